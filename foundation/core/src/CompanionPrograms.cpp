// Command lines and files handed to the companion programs, the desktop
// wallpaper, and the story export's temporary file.
#include "foundation/CompanionPrograms.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwctype>
#include <vector>

#include "ToolsPrivate.h"
#include "foundation/Tools.h"
#include "kernel/Process.h"

const wchar_t kDefaultPostText[] = L"请输入发布内容";
const wchar_t kInstanceMutexName[] = L"my ovelle";
const wchar_t kUpdateMutexName[] = L"ovelle update";

BOOL IsUpdateUnderWay() {
  HANDLE update = ::OpenMutexW(SYNCHRONIZE, FALSE, kUpdateMutexName);
  if (!update) return FALSE;
  ::CloseHandle(update);
  return TRUE;
}

std::wstring QuoteCommandArgument(const std::wstring& argument) {
  return platform::QuotedArgument(argument);
}

std::wstring MonitorCommandLine(const std::wstring& ownFileName) {
  return L"Monitor.exe " + QuoteCommandArgument(ownFileName);
}

std::wstring PosterParameters(const std::wstring& picture, const std::wstring& text, BOOL deletePicture) {
  return QuoteCommandArgument(picture) + L" " + QuoteCommandArgument(text) + L" " +
         QuoteCommandArgument(deletePicture ? L"1" : L"0");
}

std::wstring ShareFolder() {
  // The user's own cache, with the links on its way resolved once here: a
  // cache the user moved to another disk through a link is still the user's.
  // Only the share folder itself is then held to be a real, private folder
  // (a folder in a shared temporary folder could be a link another user
  // planted).
  wchar_t scratch[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, scratch, CSIDL_COMMON_TEMPLATES, FALSE) || !scratch[0])
    return std::wstring();
  char* resolved = ::realpath(platform::NativePath(scratch).c_str(), nullptr);
  if (!resolved) return std::wstring();
  const std::wstring base = platform::FromNativePath(resolved);
  ::free(resolved);
  return tools_detail::WithTrailingSeparator(base) + L"share/";
}

namespace {

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A name ReserveSharePicture gives: "<seconds>.jpg" or "<seconds>_<n>.jpg".
bool IsSharePictureName(const std::string& name) {
  static const std::string kTail = ".jpg";
  if (name.size() <= kTail.size() || name.compare(name.size() - kTail.size(), kTail.size(), kTail) != 0)
    return false;
  std::string stem = name.substr(0, name.size() - kTail.size());
  const size_t cut = stem.find('_');
  if (cut != std::string::npos) {
    if (!AllDigits(stem.substr(cut + 1))) return false;
    stem.resize(cut);
  }
  if (!stem.empty() && stem[0] == '-') stem.erase(0, 1);
  return AllDigits(stem);
}

// The share folder opened when it is a real folder of the user's: itself
// no link, owned by the user and made the user's alone (0700), and no link
// on its way but the user's own (a cache moved to another disk) or the
// system's (owned by root): another user could plant any other. -1 otherwise.
int OpenOwnFolder(const std::wstring& folder) {
  const std::string native = platform::NativePath(tools_detail::WithoutTrailingSeparators(folder));
  if (native.empty() || native[0] != '/') return -1;
  std::string walked;
  size_t start = 1;
  while (start <= native.size()) {
    size_t end = native.find('/', start);
    if (end == std::string::npos) end = native.size();
    const std::string part = native.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (part == "." || part == "..") return -1;
    walked += "/" + part;
    struct stat st;
    if (::lstat(walked.c_str(), &st) != 0) return -1;
    if (S_ISLNK(st.st_mode) && st.st_uid != 0 && st.st_uid != ::geteuid()) return -1;
  }
  const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void RemoveStaleSharePictures(const std::wstring& folder) {
  if (folder.empty()) return;
  const int fd = OpenOwnFolder(folder);
  if (fd < 0) return;
  const int listed = ::dup(fd);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    ::close(fd);
    return;
  }
  std::vector<std::string> pictures;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st;
    if (IsSharePictureName(entry->d_name) && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      pictures.push_back(entry->d_name);
  }
  ::closedir(dir);
  const std::wstring base = tools_detail::WithTrailingSeparator(folder);
  for (const std::string& name : pictures) {
    if (!platform::IsFileArgumentOfRunningProgram(base + platform::FromNativePath(name)))
      ::unlinkat(fd, name.c_str(), 0);
  }
  ::close(fd);
}

std::wstring ReserveSharePicture(const std::wstring& folder, __time64_t now) {
  if (folder.empty()) return std::wstring();
  const std::wstring own = tools_detail::WithoutTrailingSeparators(folder);
  CTools::CreateParentFolders(own.c_str());
  CTools::CreateOwnerOnlyFolder(own.c_str());
  // The picture goes only into a folder of the user's alone.
  const int fd = OpenOwnFolder(own);
  if (fd < 0) return std::wstring();
  ::close(fd);
  const std::wstring base = own + L"/" + std::to_wstring(static_cast<int32_t>(now));
  // A poster may still hold the picture of an earlier share of this second.
  for (int n = 0; n < 1000; ++n) {
    std::wstring path = n == 0 ? base + L".jpg" : base + L"_" + std::to_wstring(n) + L".jpg";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return std::wstring();
}

BOOL StartPoster(const std::wstring& program, const std::wstring& picture, int show) {
  std::wstring parameters = PosterParameters(picture);
  HINSTANCE result =
      ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, show);
  if (reinterpret_cast<INT_PTR>(result) > 32) return 1;
  // The picture was made for the poster alone.
  DeleteFileW(picture.c_str());
  return 0;
}

// ---- wallpaper -------------------------------------------------------------

namespace {

std::wstring EnvironmentText(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::wstring();
  std::vector<wchar_t> buffer(size + 1, 0);
  DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length >= buffer.size()) return std::wstring();
  return std::wstring(buffer.data(), length);
}

// Desktops that keep their background under the GNOME settings schema.
bool IsGnomeLikeDesktop() {
  std::wstring desktops = EnvironmentText(L"XDG_CURRENT_DESKTOP");
  for (wchar_t& c : desktops) c = static_cast<wchar_t>(std::towlower(c));
  size_t start = 0;
  while (start <= desktops.size()) {
    size_t end = desktops.find(L':', start);
    if (end == std::wstring::npos) end = desktops.size();
    std::wstring name = desktops.substr(start, end - start);
    if (name.find(L"gnome") != std::wstring::npos || name == L"unity" || name == L"budgie" ||
        name == L"pantheon") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// file:// address of a path, every byte but the unreserved ones and '/'
// percent-encoded (so no quote can end the settings value early).
std::wstring FileUri(const std::wstring& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string native = platform::NativePath(path);
  std::wstring uri = L"file://";
  for (unsigned char c : native) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<wchar_t>(c);
    } else {
      uri += L'%';
      uri += static_cast<wchar_t>(kHex[c >> 4]);
      uri += static_cast<wchar_t>(kHex[c & 15]);
    }
  }
  return uri;
}

// Runs "gsettings set <schema> <key> '<value>'" and waits for it a bounded
// time; TRUE when it ended with exit code 0.
BOOL SetDesktopSetting(const wchar_t* key, const std::wstring& value) {
  std::wstring line = L"gsettings set org.gnome.desktop.background ";
  line += key;
  line += L" " + QuoteCommandArgument(L"'" + value + L"'");
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return FALSE;
  }
  DWORD exitCode = 1;
  DWORD waited = WaitForSingleObject(process.hProcess, 3000);
  if (waited == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &exitCode);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return waited == WAIT_OBJECT_0 && exitCode == 0;
}

}  // namespace

BOOL CTools::SetWallpaper(const CString& path, int style) {
  // Centred, tiled, stretched.
  static const wchar_t* const kOptions[] = {L"centered", L"wallpaper", L"stretched"};
  if (style < 0 || style > 2 || path.IsEmpty()) return 0;
  DWORD attributes = GetFileAttributesW(path.GetString());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // Only a desktop whose own background setting is known can be changed.
  if (!IsGnomeLikeDesktop()) return 0;
  if (!SetDesktopSetting(L"picture-options", kOptions[style])) return 0;
  std::wstring uri = FileUri(path.GetString());
  if (!SetDesktopSetting(L"picture-uri", uri)) return 0;
  // Newer desktops keep a second picture for their dark style; older ones
  // lack the key, which is no failure.
  SetDesktopSetting(L"picture-uri-dark", uri);
  return 1;
}

CString CTools::GetTempMpegPath(CString destination) {
  if (destination.FindOneOf(L"\\/") < 0) return CString();
  wchar_t folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_TEMPLATES, FALSE) || !folder[0]) {
    return CString();
  }
  std::wstring path = tools_detail::WithTrailingSeparator(folder) + L"ovelle_tmp.mpg";
  return CString(path.c_str());
}
