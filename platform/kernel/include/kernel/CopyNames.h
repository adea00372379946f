// The names a whole-file copy (CopyFileW) gives the temporary file it writes
// beside its target before the file takes the target's name.
#pragma once

#include <string>

namespace platform {

// The temporary file's name: this prefix and six characters of mkstemp.
inline constexpr char kUnfinishedCopyPrefix[] = ".ovelle-copy-";

// Whether a file name is such a temporary file's: one that no copy is
// writing any more is the leftover of a copy that was stopped.
bool IsUnfinishedCopyName(const std::wstring& name);

}  // namespace platform
