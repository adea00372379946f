// Files that rows name, kept inside the folder that owns them: a person's
// data folder for deletions, a page's own folder for what a page names. A
// name with "..", or a folder on the way down that is a link, never reaches
// anything outside; such a name counts as missing.
#pragma once

#include <string>

namespace pagefiles {

// True when path lies below root (never root itself), has no ".." part and no
// link on its way down from root, so deleting it cannot reach anything
// outside root. The last part may itself be a link: deleting removes the link.
bool IsInside(const std::wstring& root, const std::wstring& path);
// Deletes the file when IsInside(root, path) and it is not a folder.
bool DeleteInside(const std::wstring& root, const std::wstring& path);
// Deletes the folder with everything in it when IsInside(root, folder); a
// link in the folder's place goes by itself, links inside it likewise.
void DeleteFolderInside(const std::wstring& root, const std::wstring& folder);
// True when reading path reads a file of root: IsInside(root, path) and the
// last part is no link either.
bool ReadsInside(const std::wstring& root, const std::wstring& path);
// The file a row's name stands for in folder (separators of either kind, a
// leading one ignored), or empty when the name would lead out of the folder
// (ReadsInside fails).
std::wstring FileInside(const std::wstring& folder, const std::wstring& name);
// As FileInside, and folder itself lies below root with no link on the way
// down from root: a page's date folder is read only when every folder from
// the person's folder down to it is a real one.
std::wstring FileInside(const std::wstring& root, const std::wstring& folder, const std::wstring& name);
// As ReadsInside(folder, path), and no folder from root down to path is a link.
bool ReadsInside(const std::wstring& root, const std::wstring& folder, const std::wstring& path);

}  // namespace pagefiles
