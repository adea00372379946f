// Private helpers of the profile functions, for other settings files of the
// kernel that share the ini format (the service settings).
#pragma once

#include <optional>
#include <string>

#include "kernel/WinTypes.h"

namespace platform::profile {

// The value of `key` in `section` of the file at the native path, quotes
// taken off; nothing when the file, the section or the key is missing.
std::optional<std::wstring> ReadEntry(const std::string& native, LPCWSTR section, LPCWSTR key);
// WritePrivateProfileStringW on a native path; `utf8` writes the file as
// UTF-8 without a mark instead of UTF-16LE.
BOOL WriteEntry(const std::string& native, LPCWSTR section, LPCWSTR key, LPCWSTR value, bool utf8);

}  // namespace platform::profile
