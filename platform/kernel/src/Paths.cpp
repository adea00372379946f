/*
 * Turns paths with either kind of slash, and letter case that may differ from the disk, into UTF-8
 * names for system calls. NativePath is the main route: NormalizePath unifies the separators,
 * drive paths are diverted to a name that cannot be opened, and the rest go through ResolvePath,
 * which looks on the disk for the real spelling. JoinPath and the file name helpers work on the
 * text alone.
 */
#include "kernel/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "FileText.h"
#include "FolderNames.h"

namespace platform {

using filetext::FromUtf8;
using filetext::ToUtf8;

// Drops "." parts and repeated separators but keeps "..": "a\.\b\\c\" becomes "a/b/c/".
std::wstring NormalizePath(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  std::wstring out;
  out.reserve(path.size());
  size_t i = 0;
  const bool absolute = !path.empty() && path[0] == L'/';
  if (absolute) out.push_back(L'/');
  while (i < path.size()) {
    while (i < path.size() && path[i] == L'/') ++i;
    size_t end = path.find(L'/', i);
    if (end == std::wstring::npos) end = path.size();
    std::wstring part = path.substr(i, end - i);
    i = end;
    if (part.empty()) break;
    if (part == L"." ) continue;
    if (!out.empty() && out.back() != L'/') out.push_back(L'/');
    out += part;
  }
  // Keep a trailing separator: callers append names to folders that end in one.
  if (!path.empty() && path.back() == L'/' && !out.empty() && out.back() != L'/') out.push_back(L'/');
  // Only "." parts were given, as in "./"; an empty path stays empty.
  if (out.empty() && !path.empty()) out = L".";
  return out;
}

bool IsDrivePath(const std::wstring& path) {
  if (path.size() < 2 || path[1] != L':') return false;
  const wchar_t d = path[0];
  if (!((d >= L'A' && d <= L'Z') || (d >= L'a' && d <= L'z'))) return false;
  // "C:" and "C:\x" match, but "C:x" does not.
  return path.size() == 2 || path[2] == L'\\' || path[2] == L'/';
}

namespace {

bool Exists(const std::string& native) {
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as existing.
  return lstat(native.c_str(), &st) == 0;
}

using foldernames::FindNoCase;

}  // namespace

std::wstring ResolvePath(std::wstring path) {
  path = NormalizePath(std::move(path));
  // The indexing below relies on a path that is not empty.
  if (path.empty() || IsDrivePath(path)) return path;
  const std::string whole = ToUtf8(path);
  if (Exists(whole)) return path;

  const bool absolute = path[0] == L'/';
  const bool trailing = path.size() > 1 && path.back() == L'/';
  // Most misses are a new name in a folder spelt as it is on the disk: then
  // only the last name is looked for, without walking the folders above.
  const size_t nameEnd = trailing ? path.size() - 1 : path.size();
  // Searching from before nameEnd skips a trailing slash: in "/a/B/" nameEnd is 4, the slash found
  // is at 2 and the name is "B".
  const size_t slash = path.rfind(L'/', nameEnd - 1);
  if (slash != std::wstring::npos && slash > 0 && slash + 1 < nameEnd) {
    const std::wstring name = path.substr(slash + 1, nameEnd - slash - 1);
    const std::string parent = ToUtf8(path.substr(0, slash));
    if (name != L".." && Exists(parent)) {
      std::string found;
      // With no match the caller's spelling stands, so a new file gets the name as given.
      if (!FindNoCase(parent, name, &found)) return path;
      return FromUtf8(parent + "/" + found + (trailing ? "/" : ""));
    }
  }
  std::vector<std::wstring> parts;
  for (size_t i = absolute ? 1 : 0; i < path.size();) {
    size_t end = path.find(L'/', i);
    if (end == std::wstring::npos) end = path.size();
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  std::string prefix = absolute ? "/" : "";
  bool resolving = true;
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string part = ToUtf8(parts[k]);
    // At this point prefix is empty or ends in a slash, so the part can be appended directly. An
    // exact match wins over one that differs in case.
    if (resolving && parts[k] != L".." && !Exists(prefix + part)) {
      std::string found;
      if (FindNoCase(prefix, parts[k], &found)) {
        part = found;
      } else {
        resolving = false;  // nothing below a missing component exists
      }
    }
    prefix += part;
    if (k + 1 < parts.size()) prefix += "/";
  }
  if (trailing) prefix += "/";
  return FromUtf8(prefix);
}

std::string NativePath(const std::wstring& path) {
  if (IsDrivePath(NormalizePath(path))) {
    // No drive exists here: a path below a character device fails every
    // open, stat and create with "not a folder", whoever asks.
    return "/dev/null/" + ToUtf8(NormalizePath(path));
  }
  return ToUtf8(ResolvePath(path));
}

std::string NativePath(const wchar_t* path) { return NativePath(std::wstring(path ? path : L"")); }

std::wstring FromNativePath(const std::string& native) { return FromUtf8(native); }

bool FitsFileName(const std::wstring& name) { return ToUtf8(name).size() <= kMaxFileNameBytes; }

// Shortens the stem, never the tail, to fit the limit in UTF-8 bytes. Were the limit 10,
// "abcdefgh" with ".txt" would give "abcdef.txt".
std::wstring FitFileName(const std::wstring& stem, const std::wstring& tail) {
  const size_t tailBytes = ToUtf8(tail).size();
  if (tailBytes > kMaxFileNameBytes) return std::wstring();
  // Characters are taken whole: a UTF-8 sequence is never cut.
  size_t keep = 0;
  size_t bytes = tailBytes;
  for (; keep < stem.size(); ++keep) {
    const size_t more = ToUtf8(stem.substr(keep, 1)).size();
    if (bytes + more > kMaxFileNameBytes) break;
    bytes += more;
  }
  // An empty result means that not even one character of the stem fits; an empty stem just yields
  // the tail.
  if (keep == 0 && !stem.empty()) return std::wstring();
  return stem.substr(0, keep) + tail;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring f = NormalizePath(folder);
  std::wstring n = NormalizePath(name);
  // Here the name keeps its leading slash; below it is stripped, so that "/x" lands under the
  // folder.
  if (f.empty() || f == L".") return n;
  while (!n.empty() && n[0] == L'/') n.erase(0, 1);
  if (n.empty()) return f;
  if (f.back() != L'/') f.push_back(L'/');
  return f + n;
}

bool IsPlainName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.find_first_of(L"/\\") == std::wstring::npos && !IsDrivePath(name);
}

// Returns an empty string for a name that is not a single component, so callers must check for it.
std::wstring JoinListedName(const std::wstring& folder, const std::wstring& name) {
  return IsPlainName(name) ? JoinPath(folder, name) : std::wstring();
}

}  // namespace platform
