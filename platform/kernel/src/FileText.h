// Private helpers of the file functions: UTF-8 for native paths, the
// conversions between file times and the C library's times, error codes of
// paths, and whole-file reads and atomic replacement.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "kernel/WinTypes.h"

namespace platform::filetext {

// Bytes that are not UTF-8 map to U+DC80..U+DCFF and back, so odd names
// on disk still round-trip.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);
// Strict check used where non-UTF-8 text must be refused (profiles).
bool IsValidUtf8(const std::string& bytes);

// Folds one character for the case-blind comparisons of names.
wchar_t FoldCase(wchar_t c);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);

FILETIME FileTimeFromTimespec(const timespec& ts);
timespec TimespecFromFileTime(const FILETIME& ft);

// The Win32 attribute bits of a stat result.
DWORD AttributesFromStat(const struct stat& st);

// ERROR_FILE_NOT_FOUND when the folder of a missing path exists,
// ERROR_PATH_NOT_FOUND when the folder itself is missing.
DWORD MissingPathError(const std::string& native);
// The Win32 code of a failed call on `native` (ENOENT told apart as above).
DWORD ErrorForPath(int err, const std::string& native);

// The name a file being written whole has beside its place until it is
// renamed over it, for mkstemp: the prefix, the writing process's id, '-'
// and six characters made afresh.
constexpr const char* kTemporaryPrefix = ".ovelle-";
std::string TemporaryName();

// Writes the bytes to a temporary file (TemporaryName) beside `native` (a name made afresh,
// never opened through a link planted there), syncs it and renames it over
// `native`: readers see the old file or the new one, never half. The file
// gets `mode`, or with -1 the mode of the file it replaces (0644 for none).
bool WriteWholeFile(const std::string& native, const std::string& bytes, DWORD* error, int mode = -1);
bool ReadWholeFile(const std::string& native, std::string* bytes, DWORD* error);

}  // namespace platform::filetext
