// The library file routines: copies into PersonalPhoto or PersonalVideo and
// the deletion of a list of files.
#include "media/LibraryFiles.h"

#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"

namespace {

// Makes the folder (one level) unless it already is one.
void MakeFolder(const std::wstring& folder) {
  if (!CTools::FolderExists(folder.c_str())) CreateDirectoryW(folder.c_str(), nullptr);
}

int CopyToLibrary(const std::wstring& personFolder, const wchar_t* libraryName,
                  const std::vector<CopyJob>& items) {
  const std::wstring root = platform::JoinPath(personFolder, libraryName);
  MakeFolder(root);
  for (const CopyJob& item : items) {
    const std::wstring sub = platform::JoinPath(root, item.strSubFolder);
    MakeFolder(sub);
    const std::wstring target = platform::JoinPath(sub, item.strFileName);
    if (!CopyFileW(item.strSourcePath.c_str(), target.c_str(), TRUE)) return -1;
  }
  return 0;
}

}  // namespace

int CopyPhotosToLibrary(const std::wstring& personFolder, std::vector<CopyJob> items) {
  return CopyToLibrary(personFolder, L"PersonalPhoto", items);
}

int CopyVideosToLibrary(const std::wstring& personFolder, std::vector<CopyJob> items) {
  return CopyToLibrary(personFolder, L"PersonalVideo", items);
}

int DeleteExistingFiles(std::vector<std::wstring> paths) {
  for (const std::wstring& path : paths)
    if (PathFileExistsW(path.c_str())) DeleteFileW(path.c_str());
  return 0;
}
