#include "kernel/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "FileText.h"
#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"

namespace {

std::string Home() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback.
std::string BaseFolder(const char* variable, const char* fallback) {
  const char* value = getenv(variable);
  if (value && value[0] == '/') return value;
  return Home() + "/" + fallback;
}

// A user folder from user-dirs.dirs ("XDG_PICTURES_DIR="$HOME/Pictures"").
std::string UserFolder(const char* key, const char* fallback) {
  std::string bytes;
  DWORD error = 0;
  const std::string file = BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
  if (platform::filetext::ReadWholeFile(file, &bytes, &error)) {
    const std::string prefix = std::string(key) + "=";
    size_t i = 0;
    while (i < bytes.size()) {
      size_t end = bytes.find('\n', i);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(i, end - i);
      i = end + 1;
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) continue;
      std::string value = line.substr(start + prefix.size());
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
      // A value that is not a folder below $HOME or absolute is not usable.
      if (value.empty() || value[0] != '/') break;
      while (value.size() > 1 && value.back() == '/') value.pop_back();
      // "$HOME" itself means the user turned the folder off; keep the usual one.
      if (value == Home()) break;
      return value;
    }
  }
  return Home() + "/" + fallback;
}

bool FolderOf(int csidl, std::string* folder) {
  switch (csidl & 0xFF) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
      *folder = BaseFolder("XDG_DATA_HOME", ".local/share");
      return true;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: *folder = UserFolder("XDG_DESKTOP_DIR", "Desktop"); return true;
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS: *folder = UserFolder("XDG_DOCUMENTS_DIR", "Documents"); return true;
    case CSIDL_MYPICTURES: *folder = UserFolder("XDG_PICTURES_DIR", "Pictures"); return true;
    case CSIDL_MYMUSIC: *folder = UserFolder("XDG_MUSIC_DIR", "Music"); return true;
    case CSIDL_MYVIDEO: *folder = UserFolder("XDG_VIDEOS_DIR", "Videos"); return true;
    case CSIDL_TEMPLATES: *folder = UserFolder("XDG_TEMPLATES_DIR", "Templates"); return true;
    // The program's scratch folder (downloads in progress, packages on their
    // way to the cloud disk): the user's cache, never the templates folder
    // whose files file managers offer as new documents.
    case CSIDL_COMMON_TEMPLATES: *folder = BaseFolder("XDG_CACHE_HOME", ".cache") + "/Ovelle"; return true;
    default: return false;
  }
}

// The folder's path into a MAX_PATH buffer, made first when asked.
DWORD FillFolder(int csidl, bool create, LPWSTR path) {
  std::string folder;
  if (!FolderOf(csidl, &folder)) return ERROR_INVALID_PARAMETER;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::wstring wide = platform::FromNativePath(folder);
  if (wide.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  // The scratch folder is made on first use: callers write into it at once.
  if (create || (csidl & 0xFF) == CSIDL_COMMON_TEMPLATES) {
    const int error = SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) return static_cast<DWORD>(error);
  }
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = L'\0';
  return ERROR_SUCCESS;
}

}  // namespace

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD error = FillFolder(csidl, create || (csidl & CSIDL_FLAG_CREATE), path);
  if (error) {
    path[0] = L'\0';
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  const DWORD error = FillFolder(csidl, (csidl & CSIDL_FLAG_CREATE) != 0, path);
  if (error == ERROR_SUCCESS) return S_OK;
  path[0] = L'\0';
  if (error == ERROR_INVALID_PARAMETER) return E_INVALIDARG;
  return static_cast<HRESULT>(0x80070000u | (error & 0xFFFF));
}
