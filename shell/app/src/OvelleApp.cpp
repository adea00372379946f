#include "shell/OvelleApp.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "diary/model/GetDiaryEditRes.h"
#include "diary/model/PageDoc.h"
#include "foundation/AppConfig.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/ProgramResources.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "growth/DataFolderMove.h"
#include "growth/ModifyPWDDlg.h"
#include "growth/SettingDlg.h"
#include "host/AboutDlg.h"
#include "host/MainPage.h"
#include "kernel/ServiceSettings.h"
#include "mfc/FrameWnd.h"
#include "online/DownLoadUpdateThread.h"
#include "shell/DamagedFileNotice.h"
#include "shell/HandleTaryIconMsg.h"
#include "shell/MainFrame.h"
#include "shell/TranparentWndLoader.h"
#include "store/BaseDBInterface.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "user/CommCtrl.h"
#include "user/Ole.h"

namespace {

// The online services that other parts reach through hooks: the page
// model's template download, the resource library's online address (the
// resource server's root + "/Photo/") and the update list that the update
// download walks.
void ConnectOnlineServices(UpdateInfo& update) {
  CDiaryPageDoc::SetDownLoadResourceProc(
      [](int kind, const std::wstring& text) -> BOOL { return CTools::DownLoadResource(kind, CString(text.c_str())); });
  const std::wstring resourceRoot = platform::ServiceSetting(L"Resource", L"Root");
  if (!resourceRoot.empty()) CGetDiaryEditRes::SetOnlineBaseUrl(resourceRoot + L"/Photo/");
  SetUpdateFileList(&update.pFileList);
}

// A growth save shows the program's wait cursor while the store writes.
void ShowGrowthSaveBusy(bool busy) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  if (busy)
    app->BeginWaitCursor();
  else
    app->EndWaitCursor();
}

constexpr UINT kAppTitleString = 57344;
constexpr UINT kOleFailedString = 100;
// Told by a start that meets an update under way.
constexpr UINT kUpdatingString = 101;
constexpr UINT kTrayTipString = 300;
// Told when the main window cannot be made, before the program ends.
constexpr UINT kNoMainWindowString = 930;
constexpr UINT kProgramIcon = 128;
constexpr UINT kMainFrameResource = 128;
constexpr UINT kTrayWndId = 10447;
constexpr UINT kTrayIconId = 10435;
// The size word of the tray icon's record as the notification area of the
// system the program was written for expects it.
constexpr DWORD kTrayRecordSize = 956;

const wchar_t kSwitchUserArgument[] = L"SwitchUser";

// The window that tells the user of a data file the stores could not read;
// it lives from the start-up to the end of the running application.
std::unique_ptr<CDamagedFileNotice> g_damagedFileNotice;

// Runs a clean-up step; a failure in it must not stop the steps after it.
template <class Fn>
void Swallowing(Fn fn) {
  try {
    fn();
  } catch (...) {
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(COvelleApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, &COvelleApp::OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

// The host page's change-password command runs the dialog of the settings.
static void RunChangePasswordDialog(CWnd* parent) {
  CModifyPWDDlg dialog(parent);
  dialog.DoModal();
}

// The main frame's settings request runs the settings dialog.
static void RunSettingsDialog(int page) {
  CSettingDlg dialog(page, AfxGetMainWnd());
  dialog.DoModal();
}

COvelleApp::COvelleApp() : m_mutex(TRUE, kInstanceMutexName) {
  CMainPage::s_pfnChangePassword = RunChangePasswordDialog;
  CMainFrame::s_pfnSettings = RunSettingsDialog;
  SetSettingsHostProc([]() -> ISettingsHost* { return GetOvelleApp(); });
}

COvelleApp::~COvelleApp() = default;

BOOL COvelleApp::InitInstance() {
  // The program's own resources come first: the application title (string
  // 57344) that the single-instance test compares, the icons and templates.
  ovelle::RegisterProgramResources();
  wchar_t title[256] = {};
  if (::LoadStringW(nullptr, kAppTitleString, title, 256) > 0) {
    m_strTitle = title;
    m_pszAppName = m_strTitle.GetString();
  }

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = 8;
  controls.dwICC = 0xFF;
  ::InitCommonControlsEx(&controls);
  CWinApp::InitInstance();

  // Monitor runs beside the program once its first window is up.
  m_bMonitorDue = TRUE;

  ::CoInitialize(nullptr);
  if (!AfxOleInit()) {
    AfxMessageBox(kOleFailedString, MB_OK);
    return FALSE;
  }
  AfxEnableControlContainer();
  SetRegistryKey(L"Local AppWizard-Generated Applications");

  // One program per person's desktop: another start holds the mutex. While
  // Monitor installs an update (it closes the running program, then holds
  // the mutex while the package runs) the person is told instead.
  if (!m_mutex.Lock(1000)) {
    if (IsUpdateUnderWay())
      AfxMessageBox(kUpdatingString, MB_OK | MB_ICONINFORMATION);
    else
      WakeRunningInstance();
    return FALSE;
  }

  // Pictures that posters of an earlier run left behind (one that was
  // killed deletes nothing); those of posters still open stay.
  RemoveStaleSharePictures(ShareFolder());
  // A story export that was killed (a session's end that would not wait for
  // it) leaves its partial file; only a running export uses it.
  const CString exportTemp = CTools::GetTempMpegPath(CString(L"/"));
  if (!exportTemp.IsEmpty()) ::DeleteFileW(exportTemp.GetString());

  Gdiplus::GdiplusStartupInput gdiplus;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr);

  // A damaged data file is told to the user once, on this thread, whichever
  // thread read it; the stores leave the file as it is.
  if (!g_damagedFileNotice) g_damagedFileNotice = std::make_unique<CDamagedFileNotice>();
  g_damagedFileNotice->CreateNotice();
  CBaseDBInterface::SetUnreadableFileProc(&CDamagedFileNotice::ReportUnreadableFile);

  m_pAppConfig = new CAppConfig();
  CAppConfig::SetCurrent(m_pAppConfig);
  m_pAppConfig->Load();

  m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot());
  CTools::GetInstance();
  ConnectOnlineServices(m_update);
  SetBusyCursorProc(&ShowGrowthSaveBusy);

  if (!AutoLogin()) RunStartPage(CTranparentWndLoader::kModeLogin);
  for (;;) {
    // At the session's end the start pages are not shown again, whatever
    // the page that ended left as its outcome: the program ends.
    if (::GetSystemMetrics(SM_SHUTTINGDOWN) != 0 && m_nAppState != APPSTATE_MAIN) return FALSE;
    switch (m_nAppState) {
      case APPSTATE_MAIN:
        return CreateMainWindow();
      case APPSTATE_REGISTER:
        m_bRegisterPage = 1;
        RunStartPage(CTranparentWndLoader::kModeRegister);
        m_bRegisterPage = 0;
        // Back from the registration page: the login page once more, whose
        // outcome the next round acts on (state 1 again ends the program).
        if (m_nAppState == APPSTATE_LOGIN) RunStartPage(CTranparentWndLoader::kModeLogin);
        break;
      default:  // quit, login again after the login page, or nonsense
        return FALSE;
    }
  }
}

void COvelleApp::RunStartPage(int mode) {
  std::wstring skin;
  if (m_pAppConfig) m_pAppConfig->GetSkinFolder(skin);
  const bool login = mode == CTranparentWndLoader::kModeLogin;
  CXMLProfile* profile = GetProfile(GetProfileMap(), login ? L"Frame.xml" : L"SettingModule.xml");
  const std::string picture =
      profile ? profile->GetString(login ? "CLoginDlg_BkImg" : "RegisterUserPage_ObjPhotoBkImg", "BkImage", "")
              : std::string();

  CTranparentWndLoader host(mode);
  host.m_strBkImagePath = skin + CTools::AnsiToWide(picture);
  StartMonitorOnceShown();
  host.DoModal();
}

CFrameWnd* COvelleApp::NewMainFrame() { return new CMainFrame; }

// Monitor runs beside the program; the start does not wait for it, and a
// missing Monitor changes nothing here. It starts once the first window of
// the run is up, not before: a second program starting beside this one
// would compete with it for the processor. The thread timer fires from the
// first round of the loop that runs the window, which shows it first.
void COvelleApp::StartMonitorOnceShown() {
  if (!m_bMonitorDue) return;
  m_bMonitorDue = FALSE;
  ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    CTools::StartMonitor();
  });
}

BOOL COvelleApp::CreateMainWindow() {
  CFrameWnd* frame = NewMainFrame();
  m_pMainWnd = frame;
  if (!frame || !frame->LoadFrame(kMainFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // A frame whose window could not be made has deleted itself already.
    m_pMainWnd = nullptr;
    // The failed frame may have asked the loop to end; the message below
    // must still run its own loop.
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    CString text = CTools::LoadResString(kNoMainWindowString);
    CTools::ShowMsgBox(text, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  StartMonitorOnceShown();
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();

  m_pTrayWnd = new CHandleTaryIconMsg;
  CWnd* desktop = CWnd::FromHandle(::GetDesktopWindow());
  m_pTrayWnd->Create(nullptr, L"TaryWnd", WS_CHILD, CRect(0, 0, 0, 0), desktop, kTrayWndId);
  AddTrayIcon();
  return TRUE;
}

int COvelleApp::ExitInstance() {
  if (m_pAppConfig) m_pAppConfig->Save();

  Swallowing([this] {
    if (m_pUserStore) {
      delete m_pUserStore->m_pBasicInfo;
      m_pUserStore->m_pBasicInfo = nullptr;
      delete m_pUserStore;
    }
  });
  m_pUserStore = nullptr;

  Swallowing([this] { SetPerson(nullptr); });
  m_pPerson = nullptr;

  Swallowing([this] {
    if (CAppConfig::GetCurrent() == m_pAppConfig) CAppConfig::SetCurrent(nullptr);
    delete m_pAppConfig;
  });
  m_pAppConfig = nullptr;

  // Done already when the main frame closed; then this does nothing.
  CTools::Release();

  if (m_nid.hWnd && ::IsWindow(m_nid.hWnd)) ::Shell_NotifyIconW(NIM_DELETE, &m_nid);
  if (m_pTrayWnd) {
    if (m_pTrayWnd->GetSafeHwnd()) m_pTrayWnd->SendMessage(WM_CLOSE);
    if (m_pTrayWnd->GetSafeHwnd()) m_pTrayWnd->DestroyWindow();
    delete m_pTrayWnd;
    m_pTrayWnd = nullptr;
  }

  if (CWnd* main = m_pMainWnd) {
    // A frame deletes itself when its window goes; any other window object
    // is deleted here.
    const bool selfDeleting = main->IsKindOf(RUNTIME_CLASS(CFrameWnd)) && main->GetSafeHwnd();
    if (main->GetSafeHwnd()) main->SendMessage(WM_CLOSE);
    // A close that only hid the window still ends it here.
    if (m_pMainWnd == main && main->GetSafeHwnd()) main->DestroyWindow();
    if (!selfDeleting) delete main;
    m_pMainWnd = nullptr;
  }

  // Nobody is told of a damaged file any more.
  CBaseDBInterface::SetUnreadableFileProc(nullptr);
  Swallowing([] { g_damagedFileNotice.reset(); });

  if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
  m_gdiplusToken = 0;
  ::CoUninitialize();
  return CWinApp::ExitInstance();
}

int COvelleApp::AutoLogin() {
  if (!m_pUserStore || !m_pUserStore->m_pBasicInfo) return 0;
  std::vector<UserRecord> users;
  m_pUserStore->m_pBasicInfo->LoadUsers(users);
  if (users.empty()) return 0;

  // Saving a row moves it to the end of the table: the last row with a login
  // time is the account that logged in last.
  size_t last = 0;
  for (size_t i = 0; i < users.size(); ++i) {
    if (_wtoi(users[i].Time.c_str()) > 0) last = i;
  }
  UserRecord row = users[last];
  if (row.LoginSetting != 3) return 0;
  if (m_lpCmdLine && std::wcscmp(m_lpCmdLine, kSwitchUserArgument) == 0) return 0;

  CString now;
  now.Format(L"%d", static_cast<int>(static_cast<unsigned int>(_time64(nullptr))));
  row.Time = now.GetString();
  m_pUserStore->m_pBasicInfo->SaveUser(row);

  CPerson* person = new CPerson(row.Path);
  person->m_strUserName = row.UserName;
  PersonRecord profile;
  profile.UserName = row.UserName;
  person->LoadBasicInfo(profile);
  SetPerson(person);

  m_nAppState = APPSTATE_MAIN;
  return 1;
}

int COvelleApp::AddTrayIcon() {
  const CString tip = CTools::LoadResString(kTrayTipString);
  m_nid.cbSize = kTrayRecordSize;
  m_nid.hWnd = m_pTrayWnd ? m_pTrayWnd->GetSafeHwnd() : nullptr;
  m_nid.uID = kTrayIconId;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_nid.uCallbackMessage = UWM_TRAYICON;
  std::wcsncpy(m_nid.szTip, tip.GetString(), 127);
  m_nid.szTip[127] = L'\0';
  m_nid.hIcon = LoadIcon(kProgramIcon);
  ::Shell_NotifyIconW(NIM_ADD, &m_nid);
  return 0;
}

BOOL COvelleApp::SaveUserPath() {
  if (!m_pPerson || !m_pUserStore || !m_pUserStore->m_pBasicInfo) return FALSE;
  return m_pUserStore->m_pBasicInfo->UpdatePath(m_pPerson->m_strUserName, m_pPerson->GetDataFolder()) == 1;
}

void COvelleApp::OnAppAbout() {
  CModalState::CScope modal;
  CAboutDlg about;
  about.DoModal();
}

void COvelleApp::ReleaseInstanceMutex() {
  // The mutex is held once from construction and once more from the lock.
  while (m_mutex.Unlock()) {
  }
}

void COvelleApp::SetPerson(CPerson* person) {
  if (person == m_pPerson) {
    CPerson::SetCurrent(person);
    return;
  }
  CPerson* old = m_pPerson;
  m_pPerson = person;
  CPerson::SetCurrent(person);
  delete old;
  // A move of this person's folder that was killed after its switch is
  // finished now, and what stayed in the old folder is told.
  if (person) FinishInterruptedMove(person->GetDataFolder());
}

COvelleApp* GetOvelleApp() { return dynamic_cast<COvelleApp*>(AfxGetApp()); }

BOOL CALLBACK FindRunningInstanceProc(HWND hwnd, LPARAM lParam) {
  if (!lParam) return FALSE;
  wchar_t title[260] = {};
  ::GetWindowTextW(hwnd, title, 260);
  CWinApp* app = AfxGetApp();
  const wchar_t* appTitle = app && app->m_pszAppName ? app->m_pszAppName : L"";
  if (!title[0] || !appTitle[0]) return TRUE;
  // The window's title may go on after the application title.
  const size_t length = std::wcslen(appTitle);
  if (std::wcslen(title) > length) title[length] = L'\0';
  if (std::wcscmp(title, appTitle) != 0) return TRUE;

  wchar_t className[260] = {};
  ::GetClassNameW(hwnd, className, 260);
  if (std::wcscmp(className, L"OvelleWndClass") != 0 && std::wcscmp(className, L"#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(lParam) = hwnd;
  return FALSE;
}

HWND WakeRunningInstance() {
  HWND running = nullptr;
  ::EnumWindows(FindRunningInstanceProc, reinterpret_cast<LPARAM>(&running));
  if (!running || !::IsWindow(running)) return nullptr;
  if (::IsIconic(running)) {
    ::SendMessageW(running, WM_SYSCOMMAND, SC_RESTORE, 0);
  } else {
    ::SetForegroundWindow(running);
    if (!::IsWindowVisible(running)) ::ShowWindow(running, SW_SHOW);
  }
  ::PostMessageW(running, UWM_ANOTHER_INSTANCE, 0, 0);
  return running;
}
