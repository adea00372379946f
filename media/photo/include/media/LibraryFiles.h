// The file routines of the photo and video libraries: copying imported files
// into the person's PersonalPhoto and PersonalVideo folders and deleting a
// list of files. The import workers choose free names before they copy.
#pragma once

#include <string>
#include <vector>

#include "kernel/WinTypes.h"

// One file to copy: the sub-folder under the library folder (one level), the
// source's full path and the name the copy gets.
struct CopyJob {
  std::wstring strSubFolder;
  std::wstring strSourcePath;
  std::wstring strFileName;
};

// Makes personFolder\PersonalPhoto and each job's sub-folder when missing
// (one level each), then copies every job in order, failing on an existing
// target. 0, or −1 at the first failed copy (earlier copies stay).
int CopyPhotosToLibrary(const std::wstring& personFolder, std::vector<CopyJob> items);
// The same into personFolder\PersonalVideo.
int CopyVideosToLibrary(const std::wstring& personFolder, std::vector<CopyJob> items);
// Deletes each path that exists, in order. Returns 0.
int DeleteExistingFiles(std::vector<std::wstring> paths);

// The copies an import that was stopped half-way left in the library: the
// import copies a file into a sub-folder of the library and only then stores
// its row. Deletes every file directly in a sub-folder of
// personFolder\libraryName whose name is subFolderDigits digits (the
// import's month or year folders) that no path of `recorded` names (letter
// case and separators aside) and that was made before `before`, and every
// unfinished copy there older than that. Links and anything elsewhere are
// left alone. The number of files deleted.
int RemoveUnrecordedCopies(const std::wstring& personFolder, const wchar_t* libraryName, int subFolderDigits,
                           const std::vector<std::wstring>& recorded, const FILETIME& before);
