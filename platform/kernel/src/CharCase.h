// Case folding shared by CString and the C run-time functions: wide text by
// the C library beyond ASCII, narrow (UTF-8) text only in ASCII, so that
// multi-byte characters stay intact.
#pragma once

#include <cwctype>

namespace platform {

inline wchar_t LowerChar(wchar_t c) {
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? c + 32 : c;
  return static_cast<wchar_t>(std::towlower(c));
}
inline wchar_t UpperChar(wchar_t c) {
  if (c < 0x80) return c >= L'a' && c <= L'z' ? c - 32 : c;
  return static_cast<wchar_t>(std::towupper(c));
}
inline char LowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
inline char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace platform
