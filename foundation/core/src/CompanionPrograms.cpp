// Command lines and files handed to the companion programs, the desktop
// wallpaper, and the story export's temporary file.
#include "foundation/CompanionPrograms.h"

#include <cwctype>
#include <vector>

#include "ToolsPrivate.h"
#include "foundation/Tools.h"
#include "kernel/Process.h"

const wchar_t kDefaultPostText[] = L"请输入发布内容";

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
  wchar_t scratch[MAX_PATH] = {};
  std::wstring folder;
  if (SHGetSpecialFolderPathW(nullptr, scratch, CSIDL_COMMON_TEMPLATES, FALSE) && scratch[0]) {
    folder = scratch;
  } else {
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp, length < MAX_PATH ? length : 0) + L"Ovelle";
  }
  return tools_detail::WithTrailingSeparator(folder) + L"share/";
}

void RemoveStaleSharePictures(const std::wstring& folder) {
  if (folder.empty()) return;
  const std::wstring base = tools_detail::WithTrailingSeparator(folder);
  std::vector<std::wstring> pictures;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) pictures.push_back(base + found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  for (const std::wstring& picture : pictures) {
    if (!platform::IsFileArgumentOfRunningProgram(picture)) DeleteFileW(picture.c_str());
  }
}

std::wstring ReserveSharePicture(const std::wstring& folder, __time64_t now) {
  const std::wstring base =
      tools_detail::WithTrailingSeparator(folder) + std::to_wstring(static_cast<int32_t>(now));
  CTools::CreateParentFolders((base + L".jpg").c_str());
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
