// CTools: starting the upgrade monitor, and sharing a page through a poster
// program or as the desktop wallpaper.
#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/Tools.h"

// Whether the monitor was started: WinExec's answer (above 31 when it ran).
// The start-up does not look at it; the "check for updates" command does.
BOOL CTools::StartMonitor() {
  std::vector<wchar_t> module(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length < module.size()) break;
    module.resize(module.size() * 2);
  }
  std::wstring name(module.data(), length);
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);

  std::wstring line = MonitorCommandLine(name);
  int bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return FALSE;
  std::string command(bytes, '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, line.c_str(), -1, command.data(), bytes, nullptr, nullptr);
  // A missing monitor is not reported here: the program runs without updates.
  return WinExec(command.c_str(), SW_SHOW) > 31;
}

namespace {

// A share that failed after the page was drawn is told to the user: the page
// reports its own failed write, the desktop and the poster do not.
BOOL ToldIfFailed(BOOL done, UINT text) {
  if (!done) CTools::ShowMsgBox(CTools::LoadResString(text), MB_OK | MB_ICONERROR);
  return done;
}

constexpr UINT kTextWallpaperNotSet = 1655;
constexpr UINT kTextPosterNotStarted = 1656;

}  // namespace

BOOL CTools::SharePagePicture(CBaseModuleWnd* page, int mode, int wallpaperStyle) {
  if (!page) return 0;
  if (mode == 3) {
    std::wstring path = std::wstring(GetDataFolder()) + L"DeskTop.jpg";
    CreateParentFolders(path.c_str());
    if (!page->SaveAsImage(CString(path.c_str()))) return 0;
    return ToldIfFailed(SetWallpaper(CString(path.c_str()), wallpaperStyle), kTextWallpaperNotSet);
  }
  const wchar_t* program = mode == 1 ? L"Plovan.exe" : mode == 2 ? L"Kestrix.exe" : nullptr;
  if (!program) return 0;
  // The picture goes to the share folder, not beside the user's data: what
  // a killed poster leaves there is cleared at the next start.
  std::wstring picture = ReserveSharePicture(ShareFolder(), _time64(nullptr));
  if (picture.empty()) return ToldIfFailed(0, kShareFolderUnusableText);
  if (!page->SaveAsImage(CString(picture.c_str()))) {
    DeleteFileW(picture.c_str());
    return 0;
  }
  // The poster owns the picture from here on and deletes it when it ends.
  return ToldIfFailed(StartPoster(ExeFolder() + program, picture, SW_SHOWNORMAL), kTextPosterNotStarted);
}
