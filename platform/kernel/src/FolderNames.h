// Case-blind look-ups of a name in a folder, for the path resolution.
#pragma once

#include <string>

namespace platform::foldernames {

// The entry of `folder` whose name equals `name` ignoring case ("." and ".."
// never match). Several candidates: the smallest byte order, so the choice
// does not depend on the order the folder lists them. Thread-safe.
bool FindNoCase(const std::string& folder, const std::wstring& name, std::string* found);

}  // namespace platform::foldernames
