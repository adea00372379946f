// Path helpers the strip's two sources share.
#pragma once

#include <string>

namespace objlist {

// A path from the root or a drive; cache rows of installed items hold bare
// names, which are never looked for where the program happens to run.
inline bool IsAbsolutePath(const std::wstring& path) {
  return !path.empty() && (path[0] == L'/' || path[0] == L'\\' || (path.size() > 1 && path[1] == L':'));
}

}  // namespace objlist
