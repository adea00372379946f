// The library file routines: copies into PersonalPhoto or PersonalVideo and
// the deletion of a list of files.
#include "media/LibraryFiles.h"

#include <cstdint>
#include <cwctype>

#include "foundation/Tools.h"
#include "kernel/CopyNames.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "store/FolderBounds.h"

namespace {

// The library, its folders and its copies are the person's alone, as the
// rest of the data folder, whatever the pictures' own modes are.
int CopyToLibrary(const std::wstring& personFolder, const wchar_t* libraryName,
                  const std::vector<CopyJob>& items) {
  const std::wstring root = platform::JoinPath(personFolder, libraryName);
  CTools::CreatePrivateFolder(root.c_str());
  for (const CopyJob& item : items) {
    const std::wstring sub = platform::JoinPath(root, item.strSubFolder);
    CTools::CreatePrivateFolder(sub.c_str());
    const std::wstring target = platform::JoinPath(sub, item.strFileName);
    if (!CopyFileW(item.strSourcePath.c_str(), target.c_str(), TRUE)) return -1;
    platform::RestrictToOwner(target);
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

namespace {

// A path as the rows and the disk may both write it: '\' separators, one
// letter case.
std::wstring Folded(std::wstring path) {
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
  return path;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

uint64_t Ticks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The entries of a folder (not "." and "..", nor a name the file functions
// would read as a path), with what the search tells.
std::vector<WIN32_FIND_DATAW> Entries(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> entries;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(platform::JoinPath(folder, L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    if (platform::IsPlainName(found.cFileName)) entries.push_back(found);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return entries;
}

bool AllDigits(const std::wstring& text, int count) {
  if (static_cast<int>(text.size()) != count) return false;
  for (wchar_t c : text)
    if (c < L'0' || c > L'9') return false;
  return true;
}

}  // namespace

int RemoveUnrecordedCopies(const std::wstring& personFolder, const wchar_t* libraryName, int subFolderDigits,
                           const std::vector<std::wstring>& recorded, const FILETIME& before) {
  if (personFolder.empty() || !libraryName || !*libraryName) return 0;
  std::vector<std::wstring> named;
  named.reserve(recorded.size());
  for (const std::wstring& path : recorded) named.push_back(Folded(path));
  const std::wstring root = platform::JoinPath(personFolder, libraryName);
  int removed = 0;
  for (const WIN32_FIND_DATAW& sub : Entries(root)) {
    const std::wstring subName = sub.cFileName;
    if (!(sub.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (sub.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !AllDigits(subName, subFolderDigits))
      continue;
    const std::wstring folder = platform::JoinPath(root, subName);
    for (const WIN32_FIND_DATAW& file : Entries(folder)) {
      const std::wstring name = file.cFileName;
      if (file.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      // Made during this run: an import may be on its way to the row.
      if (Ticks(file.ftCreationTime) >= Ticks(before)) continue;
      if (!platform::IsUnfinishedCopyName(name)) {
        // The path the import's row gives it, also when a row holds a longer one.
        const std::wstring relative = Folded(std::wstring(L"\\") + libraryName + L"\\" + subName + L"\\" + name);
        bool isNamed = false;
        for (const std::wstring& path : named)
          if (EndsWith(path, relative)) isNamed = true;
        if (isNamed) continue;
      }
      if (pagefiles::DeleteInside(personFolder, platform::JoinPath(folder, name))) ++removed;
    }
  }
  return removed;
}

int DeleteExistingFiles(std::vector<std::wstring> paths) {
  for (const std::wstring& path : paths)
    if (PathFileExistsW(path.c_str())) DeleteFileW(path.c_str());
  return 0;
}
