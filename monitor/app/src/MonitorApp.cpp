#include "monitor/MonitorApp.h"

#include <cwchar>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/CusMessageBox.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Process.h"
#include "kernel/Version.h"
#include "monitor/MonitorResources.h"
#include "user/CommCtrl.h"
#include "user/MessageLoop.h"

const wchar_t kMonitorMutexName[] = L"brenwick_monitor_mutex@#%@%@#%";
const wchar_t kUpdateQuestion[] = L"ovelle 发现新版本，是否更新？";
const wchar_t kUpdateNotNow[] = L"ovelle 还没有退出，这次没有安装更新。请关闭 ovelle，下次启动时会再次询问是否更新。";
const wchar_t kMonitorNoticeTitle[] = L"ovelle 更新通知";
const wchar_t kUpdateOvertaken[] =
    L"更新开始之前，另一个 ovelle 已经启动了，这次没有安装更新。下次启动 ovelle 时会再次询问是否更新。";

namespace {

constexpr UINT kOleFailedString = 100;
constexpr UINT kFrameResource = 128;
constexpr UINT kTrayIcon = 128;
constexpr UINT kTrayIconId = 100;
// The size word of the tray icon's record as the notification area of the
// system Monitor was written for expects it.
constexpr DWORD kTrayRecordSize = 956;
const wchar_t kTrayTip[] = L"正在更新";
// Monitor's message box (dialog 130).
constexpr UINT kMessageBoxDialog = 130;

CMonitorApp* g_pMonitorApp = nullptr;

void CopyTip(NOTIFYICONDATAW& data, const wchar_t* tip) {
  std::wmemset(data.szTip, 0, sizeof(data.szTip) / sizeof(data.szTip[0]));
  std::wcsncpy(data.szTip, tip, sizeof(data.szTip) / sizeof(data.szTip[0]) - 1);
}

// The foundation's message box on Monitor's own template. A notice of its
// own (no owner) stays above every other window and takes the keyboard: the
// main program's windows, which may have come after Monitor's, never hide it.
class CMonitorMessageBox : public CCusMessageBox {
 public:
  CMonitorMessageBox(LPCTSTR text, CWnd* owner, UINT type, BOOL onTop = FALSE)
      : CCusMessageBox(type, text), m_bOnTop(onTop) {
    m_nIDTemplate = kMessageBoxDialog;
    m_lpszTemplateName = MAKEINTRESOURCEW(kMessageBoxDialog);
    m_nIDHelp = kMessageBoxDialog;
    m_pParentWnd = owner;
  }

  BOOL OnInitDialog() override {
    CCusMessageBox::OnInitDialog();
    if (m_bOnTop) {
      ::SetWindowTextW(m_hWnd, kMonitorNoticeTitle);
      ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      ::SetForegroundWindow(m_hWnd);
    }
    return TRUE;
  }

 private:
  BOOL m_bOnTop;
};

}  // namespace

CMonitorApp* GetMonitorApp() { return g_pMonitorApp; }

// ---- the application -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CMonitorApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, &CMonitorApp::OnAppAbout)
END_MESSAGE_MAP()

CMonitorApp::CMonitorApp() { g_pMonitorApp = this; }

CMonitorApp::~CMonitorApp() {
  if (g_pMonitorApp == this) g_pMonitorApp = nullptr;
  FreeUpdateList(m_updateInfo.pFileList);
  delete m_pConfig;
}

BOOL CMonitorApp::InitInstance() {
  // One Monitor at a time: a second one ends before anything else.
  m_hMutex = ::CreateMutexW(nullptr, TRUE, kMonitorMutexName);
  if (!m_hMutex || ::GetLastError() == ERROR_ALREADY_EXISTS) {
    if (m_hMutex) ::CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    return FALSE;
  }
  RegisterMonitorResources();
  ReadArguments();

  Gdiplus::GdiplusStartupInput gdiplus;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);
  CWinApp::InitInstance();

  if (!AfxOleInit()) {
    wchar_t text[256] = {};
    ::LoadStringW(nullptr, kOleFailedString, text, 256);
    AfxMessageBox(text, MB_OK);
    return FALSE;
  }
  AfxEnableControlContainer();
  SetRegistryKey(L"应用程序向导生成的本地应用程序");
  return CreateFrame();
}

BOOL CMonitorApp::CreateFrame() {
  // The message box's pictures come from the classic skin of Monitor's own
  // folder, whatever the main program's setting.
  if (!m_pConfig) {
    m_pConfig = new CAppConfig();
    m_pConfig->m_strUIStyle = L"Classic";
  }
  CAppConfig::SetCurrent(m_pConfig);

  CMainFrame* frame = new CMainFrame(&m_updateInfo, std::wstring(m_strMainProgramPath.GetString()));
  m_pMainWnd = frame;
  if (!frame->LoadFrame(kFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // The frame deleted itself with its failed window; without it there is
    // nothing to run.
    m_pMainWnd = nullptr;
    return FALSE;
  }
  return TRUE;
}

void CMonitorApp::ReleaseMonitorMutex() {
  if (m_hMutex) ::CloseHandle(m_hMutex);
  m_hMutex = nullptr;
}

int CMonitorApp::ExitInstance() {
  ReleaseMonitorMutex();
  // The icon goes with the frame that showed it.
  if (m_trayData.hWnd) {
    ::Shell_NotifyIconW(NIM_DELETE, &m_trayData);
    m_trayData.hWnd = nullptr;
  }
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
  if (m_pMainWnd) {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
  }
  if (CAppConfig::GetCurrent() == m_pConfig) CAppConfig::SetCurrent(nullptr);
  return CWinApp::ExitInstance();
}

BOOL CMonitorApp::ReadArguments() {
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  m_strMainProgramPath = CTools::ExeFolder().c_str();
  m_strOwnerTitle = L"";
  if (args) {
    if (count > 1) m_strMainProgramPath += args[1];
    if (count > 2) m_strOwnerTitle = args[2];
    ::LocalFree(args);
  }
  return m_strMainProgramPath.IsEmpty() ? FALSE : TRUE;
}

void CMonitorApp::AddTrayIcon() {
  m_trayData = NOTIFYICONDATAW{};
  m_trayData.cbSize = kTrayRecordSize;
  m_trayData.hWnd = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  m_trayData.uID = kTrayIconId;
  m_trayData.uFlags = NIF_ICON | NIF_TIP;
  m_trayData.hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kTrayIcon));
  CopyTip(m_trayData, kTrayTip);
  ::Shell_NotifyIconW(NIM_ADD, &m_trayData);
}

void CMonitorApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

// ---- the tray tip and the message box ------------------------------------------

void SetTrayProgress(int percent) {
  CMonitorApp* app = GetMonitorApp();
  if (!app || !app->m_trayData.hWnd) return;
  wchar_t tip[128] = {};
  std::swprintf(tip, 128, L"%ls %d%%", kTrayTip, percent);
  app->m_trayData.uFlags = NIF_ICON | NIF_TIP;
  CopyTip(app->m_trayData, tip);
  ::Shell_NotifyIconW(NIM_MODIFY, &app->m_trayData);
}

int ShowMonitorMessage(CWnd* owner, LPCTSTR text, UINT type) {
  // An earlier Monitor's notice first goes (closed by the person who read it).
  AnswerUntil([] { return !::FindWindowW(nullptr, kMonitorNoticeTitle) || platform::user::SessionEnding(); },
              INFINITE);
  // An empty owner title would match any untitled window: no search then.
  CMonitorApp* app = GetMonitorApp();
  if (!owner && app && !app->m_strOwnerTitle.IsEmpty()) {
    if (HWND found = ::FindWindowW(nullptr, app->m_strOwnerTitle.GetString())) owner = CWnd::FromHandle(found);
  }
  CMonitorMessageBox box(text, owner, type);
  return static_cast<int>(box.DoModal());
}

void ShowMonitorNotice(LPCTSTR text) {
  // This Monitor's work is over: the next start's Monitor may ask while
  // the notice still waits to be read.
  if (CMonitorApp* app = GetMonitorApp()) app->ReleaseMonitorMutex();
  CMonitorMessageBox box(text, nullptr, MB_OK | MB_ICONEXCLAMATION, TRUE);
  box.DoModal();
}

BOOL GetFileVersion(const std::wstring& path, FileVersion& version) {
  version = FileVersion{};
  if (path.empty()) return FALSE;
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return FALSE;
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(path.c_str(), handle, size, block.data())) return FALSE;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return FALSE;
  }
  version.part[0] = HIWORD(fixed->dwFileVersionMS);
  version.part[1] = LOWORD(fixed->dwFileVersionMS);
  version.part[2] = HIWORD(fixed->dwFileVersionLS);
  version.part[3] = LOWORD(fixed->dwFileVersionLS);
  return TRUE;
}

// ---- the About box -------------------------------------------------------------

CAboutDlg::CAboutDlg() : CDialog(kAboutDialog, nullptr) {}

BOOL CAboutDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
