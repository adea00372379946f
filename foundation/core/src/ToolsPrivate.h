// Helpers shared by the sources of CTools and CAppConfig.
#pragma once

#include <string>

namespace tools_detail {

// Paths built here use '/', stored Windows paths use '\': both count.
inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Index of the last separator, or npos.
inline size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// The text cut before its last separator (empty when it has none).
inline std::wstring CutBeforeLastSeparator(const std::wstring& path) {
  size_t pos = LastSeparator(path);
  return pos == std::wstring::npos ? std::wstring() : path.substr(0, pos);
}

// The path with one separator at its end (an empty path stays empty).
inline std::wstring WithTrailingSeparator(std::wstring path) {
  if (!path.empty() && !IsSeparator(path.back())) path += L'/';
  return path;
}

// The path without the separators at its end.
inline std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  return path;
}

}  // namespace tools_detail
