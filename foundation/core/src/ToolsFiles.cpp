// CTools: file and folder services.
#include <climits>
#include <vector>

#include "ToolsPrivate.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"

using tools_detail::LastSeparator;
using tools_detail::WithoutTrailingSeparators;
using tools_detail::WithTrailingSeparator;

BOOL CTools::FolderExists(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL CTools::IsFolderWritable(const wchar_t* folder) {
  if (!FolderExists(folder)) return FALSE;
  const std::wstring probe = WithTrailingSeparator(folder) + L"$$$$$$$$.$$$";
  // A probe someone left there stays; only our own is deleted again.
  const bool existed = GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(file);
  if (!existed) DeleteFileW(probe.c_str());
  return TRUE;
}

namespace {

// CreateFolder, the last level owner-only when asked; its parents are
// ordinary folders.
BOOL MakeFolder(const wchar_t* path, bool ownerOnly) {
  if (!path || !*path) return FALSE;
  if (CTools::IsFolderWritable(path)) return TRUE;
  const std::wstring text = path;
  if (text.size() >= 2 && text[0] == L'\\' && text[1] == L'\\') {
    if (text.size() <= 2) return FALSE;  // a network path needs a server name
  } else if (platform::IsDrivePath(text)) {
    return FALSE;  // no drive letter names anything here
  }
  const std::wstring trimmed = WithoutTrailingSeparators(text);
  if (trimmed.empty()) return FALSE;  // the root itself, and it cannot be written
  const size_t cut = LastSeparator(trimmed);
  if (cut != std::wstring::npos) {
    // The parent of "/name" is the root; every step makes the path shorter.
    const std::wstring parent = cut == 0 ? trimmed.substr(0, 1) : trimmed.substr(0, cut);
    if (!MakeFolder(parent.c_str(), false)) return FALSE;
  }
  const BOOL made = ownerOnly ? platform::CreateOwnerOnlyDirectory(trimmed.c_str())
                              : CreateDirectoryW(trimmed.c_str(), nullptr);
  if (made) return TRUE;
  // Another thread or program may have made the same folder a moment ago: a
  // folder that is there now and writable is what the caller asked for.
  return GetLastError() == ERROR_ALREADY_EXISTS && CTools::IsFolderWritable(trimmed.c_str());
}

}  // namespace

BOOL CTools::CreateFolder(const wchar_t* path) { return MakeFolder(path, false); }

BOOL CTools::CreateOwnerOnlyFolder(const wchar_t* path) { return MakeFolder(path, true); }

BOOL CTools::CreatePrivateFolder(const wchar_t* path) {
  return CreateOwnerOnlyFolder(path) && platform::RestrictToOwner(path);
}

DWORD CTools::CreateParentFolders(const wchar_t* path) {
  if (!path) return ERROR_INVALID_PARAMETER;
  const std::wstring text = path;
  const size_t cut = LastSeparator(text);
  if (cut == std::wstring::npos) return ERROR_INVALID_PARAMETER;
  const std::wstring folder = text.substr(0, cut + 1);
  const int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (result == ERROR_SUCCESS) return 0;
  if (result == ERROR_ALREADY_EXISTS) {
    // Already there is fine, as long as it is a folder and not a file.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  }
  return static_cast<DWORD>(result);
}

DWORD CTools::CreateEmptyFile(const wchar_t* path, BOOL unicode) {
  if (!path || !*path) return ERROR_INVALID_PARAMETER;
  const DWORD folders = CreateParentFolders(path);
  if (folders != 0) return folders;
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD result = 0;
  if (unicode) {
    static const BYTE kMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    if (!WriteFile(file, kMark, sizeof(kMark), &written, nullptr) || written != sizeof(kMark)) {
      result = GetLastError();
      if (result == 0) result = ERROR_DISK_FULL;
    }
  }
  CloseHandle(file);
  return result;
}

void CTools::DeleteFolder(const wchar_t* folder) {
  if (!folder || !*folder) return;
  const std::wstring base = WithoutTrailingSeparators(folder);
  if (base.empty()) return;  // never the whole file system
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((base + L"/*.*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // A name the file functions would read as a path ("..\\x") names
      // something outside this tree: it stays, and so does the folder.
      const std::wstring child = platform::JoinListedName(base, data.cFileName);
      if (child.empty()) continue;
#ifdef FILE_ATTRIBUTE_REPARSE_POINT
      // A link goes by itself: what it points to lies outside this tree.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!DeleteFileW(child.c_str())) RemoveDirectoryW(child.c_str());
        continue;
      }
#endif
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteFolder(child.c_str());
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(base.c_str());
}

BOOL CTools::CreateThumbCacheFiles(const wchar_t* folder) {
  // A person's photo folder and its caches are the person's alone.
  if (!CreatePrivateFolder(folder)) return FALSE;
  const std::wstring base = WithTrailingSeparator(folder);
  for (const wchar_t* name : {L"ovthumbs.db", L"ovuserthumbs.db"}) {
    CreateEmptyFile((base + name).c_str(), FALSE);
    platform::RestrictToOwner(base + name);
  }
  return TRUE;
}

int CTools::GetDiskFreeKB(const wchar_t* path) {
  if (!path || !*path) return -1;
  std::vector<wchar_t> full(32768);
  if (!GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr)) return -1;
  // The volume that will hold the path: its nearest folder that exists.
  std::wstring folder = full.data();
  while (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const std::wstring trimmed = WithoutTrailingSeparators(folder);
    const size_t cut = LastSeparator(trimmed);
    if (cut == std::wstring::npos) return -1;
    folder = cut == 0 ? trimmed.substr(0, 1) : trimmed.substr(0, cut);
  }
  if (folder.empty()) return -1;
  ULARGE_INTEGER freeToCaller, totalBytes, totalFree;
  if (!GetDiskFreeSpaceExW(folder.c_str(), &freeToCaller, &totalBytes, &totalFree)) return -1;
  const ULONGLONG kilobytes = totalFree.QuadPart >> 10;
  return kilobytes > static_cast<ULONGLONG>(INT_MAX) ? INT_MAX : static_cast<int>(kilobytes);
}
