#include "shell/MainFrame.h"

#include <atomic>
#include <vector>

#include "diary/DairyEditTab.h"
#include "foundation/AppConfig.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/ModalState.h"
#include "foundation/Tools.h"
#include "foundation/TransparentContainer.h"
#include "foundation/UserMessages.h"
#include "host/BottomToolBar.h"
#include "host/GuideVariant.h"
#include "host/MainPage.h"
#include "host/PreviewDataList.h"
#include "host/RightToolBar.h"
#include "host/ThumbnailPanel.h"
#include "host/ToolBarPlayWnd.h"
#include "mfc/WinApp.h"
#include "shell/GuideMgr.h"
#include "shell/HomeWnd.h"
#include "shell/MainHomePage.h"
#include "shell/OvelleApp.h"
#include "store/DiaryIndexRecord.h"
#include "store/Person.h"
#include "user/MessageLoop.h"
#include "user/ShellApi.h"

namespace {

constexpr UINT kProgramIcon = 128;
constexpr UINT kAppTitleString = 57344;
constexpr UINT kCreatingTitle = 306;
constexpr UINT kLowSpace = 302;
constexpr UINT kSwitchUserQuestion = 410;
// The lParam that marks the user switch's own WM_CLOSE.
constexpr LPARAM kSwitchUserClose = 0x5357;
constexpr UINT kUpdateQuestion = 730;
constexpr UINT kNoUpdate = 731;
constexpr UINT kNotYetAvailable = 900;

// The type of the question box with Yes and Later.
constexpr UINT kYesLaterBox = 0xC002;

constexpr UINT_PTR kCloseAfterInstallerTimer = 1;
// Retries a guide that waits for a message box (a notice) to be answered.
constexpr UINT_PTR kDeferredGuideTimer = 2;

// The home page's code, whose tool set the right bar shows for it.
constexpr int kHomePageCode = 11;
// The first-use guide's pages that have a second version.
constexpr int kTrackPage = 7, kTrackVaccineGuide = 12;
constexpr int kDiaryListPage = 2, kDiaryOpenedGuide = 16;
constexpr int kPhotoPage = 13, kPhotoImportedGuide = 15;

CString ResString(UINT id) { return CString(CTools::LoadResString(id)); }

CAppConfig* Config() { return CAppConfig::GetCurrent(); }

// The program's own file, however long its path is.
CString ProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return CString();
    if (n < buffer.size()) return CString(buffer.data());
    buffer.resize(buffer.size() * 2);
  }
}

// The frame the story hooks answer for: the newest one, while it lives. The
// story's workers ask too, and a worker thread has no main window of its own.
std::atomic<CMainFrame*> g_pStoryFrame{nullptr};

BOOL StartWithShell(const wchar_t* path, const wchar_t* parameters) {
  const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", path, parameters, L"", SW_SHOW);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

CMainFrame::StartProgramProc CMainFrame::s_pfnStartProgram = &StartWithShell;
CMainFrame::SettingsProc CMainFrame::s_pfnSettings = nullptr;

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_GETMINMAXINFO()
  ON_WM_SYSCOMMAND()
  ON_WM_MOVE()
  ON_WM_TIMECHANGE()
  ON_WM_ACTIVATE()
  ON_WM_TIMER()
  ON_MESSAGE(UWM_SWITCH_MODULE, &CMainFrame::OnSwitchModule)
  ON_MESSAGE(UWM_MODULE_COMMAND, &CMainFrame::OnModuleCommand)
  ON_MESSAGE(UWM_PAGE_ACTIVATED, &CMainFrame::OnPageActivated)
  ON_MESSAGE(UWM_ENABLE_TOOLBUTTON, &CMainFrame::OnEnableToolButton)
  ON_MESSAGE(UWM_QUERY_MODULE_VALUE, &CMainFrame::OnQueryModuleValue)
  ON_MESSAGE(UWM_PLAY_CONTROL, &CMainFrame::OnPlayControl)
  ON_MESSAGE(UWM_SWITCH_USER, &CMainFrame::OnSwitchUser)
  ON_MESSAGE(WM_QUERYENDSESSION, &CMainFrame::OnQueryEndSession)
  ON_MESSAGE(UWM_CHECK_DISK_SPACE, &CMainFrame::OnCheckDiskSpace)
  ON_MESSAGE(UWM_SHOW_NOTICE, &CMainFrame::OnShowNotice)
  ON_MESSAGE(UWM_START_PREVIEW, &CMainFrame::OnStartPreview)
  ON_MESSAGE(UWM_SET_DATE_RANGE, &CMainFrame::OnSetDateRange)
  ON_MESSAGE(UWM_PREVIEW_STOPPED, &CMainFrame::OnPreviewStopped)
  ON_MESSAGE(UWM_PREVIEW_STATE, &CMainFrame::OnPreviewState)
  ON_MESSAGE(UWM_PREVIEW_SELECT, &CMainFrame::OnPreviewSelect)
  ON_MESSAGE(UWM_REMOVE_MOUSE_HOOK, &CMainFrame::OnRemoveMouseHook)
  ON_MESSAGE(UWM_PREVIEW_PAGE, &CMainFrame::OnPreviewPage)
  ON_MESSAGE(UWM_THREAD_DONE, &CMainFrame::OnThreadDone)
  ON_MESSAGE(UWM_USERINFO_CHANGED, &CMainFrame::OnUserInfoChanged)
  ON_MESSAGE(UWM_POPUP_RESULT, &CMainFrame::OnPopupResult)
  ON_MESSAGE(UWM_SET_CAPTION, &CMainFrame::OnSetCaption)
  ON_MESSAGE(UWM_BROADCAST, &CMainFrame::OnBroadcast)
  ON_MESSAGE(UWM_SHOW_GUIDE, &CMainFrame::OnShowGuide)
  ON_MESSAGE(UWM_START_PREVIEW_ALL, &CMainFrame::OnStartPreviewAll)
  ON_MESSAGE(UWM_UPDATE_AVAILABLE, &CMainFrame::OnUpdateAvailable)
  ON_MESSAGE(UWM_SET_VOLUME, &CMainFrame::OnSetVolume)
  ON_MESSAGE(UWM_HOME_PREVIEW, &CMainFrame::OnHomePreview)
  ON_MESSAGE(UWM_REFRESH_HOME, &CMainFrame::OnRefreshHome)
  ON_MESSAGE(UWM_PACK_STORY, &CMainFrame::OnPackStory)
  ON_MESSAGE(UWM_UPDATE_DOWNLOADED, &CMainFrame::OnUpdateDownloaded)
  ON_MESSAGE(UWM_CLOSE_FRAME_POPUP, &CMainFrame::OnCloseFramePopup)
  ON_MESSAGE(UWM_SET_DIARYTAB_FLAG, &CMainFrame::OnSetDiaryTabFlag)
  ON_MESSAGE(UWM_ANOTHER_INSTANCE, &CMainFrame::OnAnotherInstance)
  ON_MESSAGE(UWM_PREVIEW_POSITION, &CMainFrame::OnPreviewPosition)
  ON_MESSAGE(UWM_MEDIA_COMMAND, &CMainFrame::OnMediaCommand)
  ON_MESSAGE(UWM_PLAYBAR_MODE, &CMainFrame::OnPlaybarMode)
  ON_MESSAGE(UWM_SHOW_PLAY_AREA, &CMainFrame::OnShowPlayArea)
  ON_MESSAGE(UWM_VIDEO_STATE, &CMainFrame::OnVideoState)
  ON_MESSAGE(UWM_QUERY_POPUP_OPEN, &CMainFrame::OnQueryPopupOpen)
  ON_MESSAGE(UWM_VIDEO_TIME, &CMainFrame::OnVideoTime)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : CMainFrame(ProgramModuleTable()) {}

CMainFrame::CMainFrame(const ModuleTable& modules) : m_plnManager(modules) {
  m_plnManager.m_pMainWnd = this;
  m_plnManager.m_pfnHostBkDC = &CMainPage::GetBkDC;
  // The story's entry list finds its modules in the main window's host,
  // never loading one.
  g_pStoryFrame = this;
  CPreviewDataList::s_pfnFindModule = [](int moduleId) -> IPlugInInterface* {
    CMainFrame* frame = g_pStoryFrame;
    return frame ? frame->m_plnManager.GetModule(moduleId, FALSE) : nullptr;
  };
  // The strip's export stores its target in the story's list, while there
  // is a story window.
  CThumbnailPanel::s_pfnStoryList = []() -> CPreviewDataList* {
    CMainFrame* frame = g_pStoryFrame;
    return frame && frame->m_wndStory.GetSafeHwnd() ? frame->m_wndStory.GetList() : nullptr;
  };
  // The story's edit button keeps the page it opened, so that the next story
  // opens paused at that page.
  CPreviewStory::s_pfnKeepItem = [](int itemId) {
    if (CMainFrame* frame = g_pStoryFrame) frame->m_nShownItemId = itemId;
  };
  // The right tool bar's person card on the home page and side panel in the
  // diary editor.
  CRightToolBar::s_pfnMakeHomePanel = [](GetBkDCProc proc) -> CBaseModuleWnd* { return new CHomeWnd(proc); };
  CRightToolBar::s_pfnMakeTabPanel = [](GetBkDCProc proc) -> CBaseModuleWnd* { return new CDairyEditTab(proc); };
}

CMainFrame::~CMainFrame() {
  CMainFrame* self = this;
  g_pStoryFrame.compare_exchange_strong(self, nullptr);
}

// ---- creation and geometry --------------------------------------------------

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;

  WNDCLASSW wc{};
  wc.style = 0;
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kProgramIcon));
  wc.lpszClassName = OVELLE_WND_CLASS;
  if (AfxRegisterClass(&wc)) cs.lpszClass = OVELLE_WND_CLASS;

  // A borderless window: the host page draws the caption and the frame.
  // The frame's own title options (no document name, prefix title) never
  // reach the window layer.
  cs.style = WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
  cs.dwExStyle = 0;
  if (cs.hMenu) {
    ::DestroyMenu(cs.hMenu);
    cs.hMenu = nullptr;
  }

  // Centred on the primary screen's room for windows; the divisions
  // truncate toward zero when the screen is smaller than the window.
  const int width = ::GetSystemMetrics(SM_CXFULLSCREEN);
  const int height = ::GetSystemMetrics(SM_CYFULLSCREEN);
  cs.cx = MAINFRAME_WIDTH;
  cs.cy = MAINFRAME_HEIGHT;
  cs.x = (width - MAINFRAME_WIDTH) / 2;
  cs.y = (height - MAINFRAME_HEIGHT) / 2;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  SetWindowText(ResString(kCreatingTitle));

  // Read once as the program always did; the window opens at its design
  // size centred whatever the file says.
  RECT remembered;
  ReadUIConfigRect(&remembered);

  m_pMainPage = new CMainPage;
  m_pMainPage->Initialize();
  m_pMainPage->LoadLayout(m_pMainPage->m_pProfile);
  CRect client;
  GetClientRect(&client);
  if (!m_pMainPage->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           client, this, IDC_MAINPAGE)) {
    // Without its host page the window would stay blank: the frame fails.
    delete m_pMainPage;
    m_pMainPage = nullptr;
    return -1;
  }

  m_plnManager.LoadModules();
  for (int id = ID_MODULE_DIARY; id <= ID_MODULE_VIDEO; ++id) {
    if (IPlugInInterface* module = m_plnManager.GetModule(id, FALSE)) m_arrModules.push_back(module);
  }
  m_pMainPage->ShowModule(m_plnManager.GetModule(ID_MODULE_HOME, TRUE));

  ShowWindow(SW_SHOW);

  // The title another start looks for, set only now that the window is whole.
  wchar_t title[256] = {};
  if (::LoadStringW(nullptr, kAppTitleString, title, 256) <= 0) wcscpy(title, L"MyOvelle");
  SetWindowText(title);
  return 0;
}

void CMainFrame::CalcMinMaxInfo(const RECT& workArea, BOOL autoHideTaskbar, MINMAXINFO* info) {
  const int w = workArea.right - workArea.left;
  const int h = workArea.bottom - workArea.top;
  const BOOL fits = w >= MAINFRAME_WIDTH && h >= MAINFRAME_HEIGHT;
  // A hiding taskbar needs a pixel at the bottom to come up.
  const int extraHeight = autoHideTaskbar ? 1 : 4;
  info->ptMinTrackSize.x = MAINFRAME_WIDTH;
  info->ptMinTrackSize.y = MAINFRAME_HEIGHT;
  info->ptMaxPosition.x = workArea.left - 2;
  info->ptMaxPosition.y = workArea.top - 2;
  info->ptMaxSize.x = (fits ? w : MAINFRAME_WIDTH) + 4;
  info->ptMaxSize.y = (fits ? h : MAINFRAME_HEIGHT) + extraHeight;
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  APPBARDATA bar{};
  bar.cbSize = sizeof(bar);
  const BOOL autoHide = (::SHAppBarMessage(ABM_GETSTATE, &bar) & ABS_AUTOHIDE) != 0;
  CalcMinMaxInfo(work, autoHide, lpMMI);
  CFrameWnd::OnGetMinMaxInfo(lpMMI);
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  // A restore takes back a forced close that only hid the window, and the
  // user switch it was for.
  if ((nID & 0xFFF0) == SC_RESTORE) m_bForceClose = m_bSwitchUser = FALSE;
  CFrameWnd::OnSysCommand(nID, lParam);
}

void CMainFrame::OnMove(int x, int y) {
  LRESULT answer = 0;
  m_plnManager.Broadcast(static_cast<WPARAM>(x), static_cast<LPARAM>(y), &answer);
  CFrameWnd::OnMove(x, y);
}

void CMainFrame::OnTimeChange() { OnUserInfoChanged(0, 0); }

void CMainFrame::OnActivate(UINT, CWnd*, BOOL) {
  // Taken and ignored: the frame keeps no focus of its own to restore.
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kCloseAfterInstallerTimer) {
    KillTimer(kCloseAfterInstallerTimer);
    PostMessage(WM_CLOSE);
    return;
  }
  if (nIDEvent == kDeferredGuideTimer) {
    if (CModalState::IsModal()) return;
    KillTimer(kDeferredGuideTimer);
    PostMessage(UWM_SHOW_GUIDE, m_deferredGuide.first, m_deferredGuide.second);
    return;
  }
  CFrameWnd::OnTimer(nIDEvent);
}

// ---- routing -----------------------------------------------------------------

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (RouteKeyToModules(pMsg)) return TRUE;
  if (RouteMessageToModules(pMsg)) return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// Keys combine the modules' answers as the other routed messages do: each
// module starts from 0 and any one that takes the key withholds it, so the
// order of the modules does not decide which of them may keep a key.
BOOL CMainFrame::RouteKeyToModules(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN) return FALSE;
  LRESULT handled = 0;
  for (IPlugInInterface* module : m_arrModules) {
    LRESULT answer = 0;
    module->HandleMessage(pMsg->message, pMsg->wParam, pMsg->lParam, &answer);
    handled |= answer;
  }
  return handled != 0;
}

BOOL CMainFrame::RouteMessageToModules(MSG* pMsg) {
  const UINT msg = pMsg->message;
  const BOOL routed = (msg >= WM_USER + 198 && msg <= WM_USER + 216) || msg == WM_MOUSEWHEEL ||
                      msg == UWM_OBJLIST_NOTIFY;
  if (!routed) return FALSE;
  LRESULT handled = 0;
  for (IPlugInInterface* module : m_arrModules) {
    LRESULT answer = 0;
    module->HandleMessage(msg, pMsg->wParam, pMsg->lParam, &answer);
    handled |= answer;
  }
  return handled != 0;
}

IPlugInInterface* CMainFrame::CurrentModule() const { return m_pMainPage ? m_pMainPage->m_pCurModule : nullptr; }

void CMainFrame::PassToCurrentModule(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IPlugInInterface* current = CurrentModule()) {
    LRESULT answer = 0;
    current->HandleMessage(message, wParam, lParam, &answer);
  }
}

CWnd* CMainFrame::GetPreviewHost() {
  IPlugInInterface* current = CurrentModule();
  if (current && current->GetModuleId() == ID_MODULE_HOME) {
    if (auto* home = dynamic_cast<CMainHomePage*>(current); home && home->m_pPreviewArea) return home->m_pPreviewArea;
  }
  return m_pMainPage ? m_pMainPage->m_pContainer : nullptr;
}

// ---- module switch -----------------------------------------------------------

void CMainFrame::SwitchModule(int moduleId) {
  if (CModalState::IsModal() || !m_pMainPage) return;
  g_bStoryMode = 0;
  m_pMainPage->ShowModule(m_plnManager.GetModule(moduleId, TRUE));
}

LRESULT CMainFrame::OnSwitchModule(WPARAM wParam, LPARAM lParam) {
  if (CModalState::IsModal()) return 0;
  if (static_cast<int>(wParam) == ID_MODULE_SETTINGS) {
    // The story holds still, its page on screen, while the settings are up.
    if (m_wndStory.GetSafeHwnd()) m_wndStory.Stop(0, TRUE);
    if (!s_pfnSettings) {
      ShowMessage(ResString(kNotYetAvailable), MB_ICONINFORMATION);
      return 0;
    }
    {
      CModalState::CScope modal;
      s_pfnSettings(static_cast<int>(lParam));
    }
    // Whatever the dialog ended with, the chart may show changed values.
    PostMessage(UWM_CHART_REFRESH, 0, 0);
    return 0;
  }
  // A story or video preview is left first; a video left playing would go
  // on behind the new module.
  if (m_wndStory.GetSafeHwnd() || m_wndVideo.GetSafeHwnd()) LeavePreviewState();
  if (IPlugInInterface* current = CurrentModule()) {
    LRESULT handled = 0;
    current->HandleMessage(UWM_SWITCH_MODULE, wParam, lParam, &handled);
    if (handled) return 0;
  }
  SwitchModule(static_cast<int>(wParam));
  // The host page has no module tab strip to mark the current module in.
  return 0;
}

// ---- requests for the current module --------------------------------------------

LRESULT CMainFrame::OnModuleCommand(WPARAM wParam, LPARAM lParam) {
  PassToCurrentModule(UWM_MODULE_COMMAND, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnPopupResult(WPARAM wParam, LPARAM lParam) {
  PassToCurrentModule(UWM_POPUP_RESULT, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnMediaCommand(WPARAM wParam, LPARAM lParam) {
  PassToCurrentModule(UWM_MEDIA_COMMAND, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnPlaybarMode(WPARAM wParam, LPARAM lParam) {
  PassToCurrentModule(UWM_PLAYBAR_MODE, wParam, lParam);
  // Then the right bar's play panel shows the buttons of that mode.
  CToolBarPlayWnd* play =
      m_pMainPage && m_pMainPage->m_pRightToolBar ? m_pMainPage->m_pRightToolBar->GetPlayWnd() : nullptr;
  if (play && play->GetSafeHwnd()) play->ShowButtonsForMode(static_cast<int>(wParam));
  return 0;
}

LRESULT CMainFrame::OnPageActivated(WPARAM wParam, LPARAM lParam) {
  if (m_nWaitingGuide != 0 && static_cast<int>(wParam) == m_nWaitingGuide) {
    PostMessage(UWM_SHOW_GUIDE, wParam, 0);
    m_nWaitingGuide = 0;
  }
  if (!m_pMainPage || !m_pMainPage->m_pRightToolBar) return 0;
  m_pMainPage->m_pRightToolBar->ShowPageTools(static_cast<int>(wParam));
  if (lParam) m_pMainPage->m_pRightToolBar->UpdateButtons(CurrentModule(), 0);
  return 0;
}

LRESULT CMainFrame::OnRefreshHome(WPARAM, LPARAM lParam) {
  IPlugInInterface* current = CurrentModule();
  if (!current || current->GetPageCode() != kHomePageCode || !m_pMainPage->m_pRightToolBar) return 0;
  m_pMainPage->m_pRightToolBar->ShowPageTools(kHomePageCode);
  if (lParam) m_pMainPage->m_pRightToolBar->UpdateButtons(current, 0);
  return 0;
}

LRESULT CMainFrame::OnEnableToolButton(WPARAM, LPARAM lParam) {
  if (CurrentModule()) m_pMainPage->UpdateToolButton(static_cast<UINT>(lParam));
  return 0;
}

LRESULT CMainFrame::OnQueryModuleValue(WPARAM wParam, LPARAM) {
  if (static_cast<int>(wParam) == ID_MODULE_MAINPAGE) {
    return m_pMainPage ? reinterpret_cast<LRESULT>(m_pMainPage->m_pProfile) : -1;
  }
  IPlugInInterface* module = m_plnManager.GetModule(static_cast<int>(wParam), TRUE);
  return module ? reinterpret_cast<LRESULT>(module->m_pProfile) : -1;
}

LRESULT CMainFrame::OnBroadcast(WPARAM wParam, LPARAM lParam) {
  for (IPlugInInterface* module : m_arrModules) {
    LRESULT handled = 0;
    module->HandleMessage(UWM_BROADCAST, wParam, lParam, &handled);
    if (handled) break;
  }
  return 0;
}

LRESULT CMainFrame::OnQueryPopupOpen(WPARAM wParam, LPARAM lParam) {
  if (m_pMainPage) m_pMainPage->SendMessage(UWM_QUERY_POPUP_OPEN, wParam, lParam);
  return 0;
}

// ---- the host page and the settings record ------------------------------------

LRESULT CMainFrame::OnUserInfoChanged(WPARAM, LPARAM) {
  if (m_pMainPage) m_pMainPage->RefreshPage();
  return 0;
}

LRESULT CMainFrame::OnSetCaption(WPARAM wParam, LPARAM) {
  // A diary's title and date, shown by the host page.
  const auto* record = reinterpret_cast<const DiaryIndexRecord*>(wParam);
  if (record && m_pMainPage && m_pMainPage->GetSafeHwnd()) m_pMainPage->SetCaption(CTools::FormatDiaryCaption(*record));
  return 0;
}

LRESULT CMainFrame::OnRemoveMouseHook(WPARAM, LPARAM) {
  CTools::ClosePopups();
  return 0;
}

LRESULT CMainFrame::OnCloseFramePopup(WPARAM, LPARAM) {
  if (m_pPopupWnd) {
    m_pPopupWnd->DestroyWindow();
    delete m_pPopupWnd;
    m_pPopupWnd = nullptr;
  }
  // The modal flag counts levels: whoever opened the pop-up modally holds
  // its own level and gives it back when its loop ends.
  return 0;
}

LRESULT CMainFrame::OnSetDiaryTabFlag(WPARAM, LPARAM) {
  if (CAppConfig* config = Config()) config->m_bDiaryTabFlag = 1;
  return 0;
}

LRESULT CMainFrame::OnAnotherInstance(WPARAM, LPARAM) {
  if (CAppConfig* config = Config()) config->m_bQuitAfterSync = 0;
  return 0;
}

// ---- closing -------------------------------------------------------------------

namespace {

// A user switch's end: the program starts again for the login.
void StartLogin(const CString& path) {
  // The new process waits for "my ovelle"; this one no longer needs it.
  if (COvelleApp* app = GetOvelleApp()) app->ReleaseInstanceMutex();
  if (CMainFrame::s_pfnStartProgram && !path.IsEmpty()) CMainFrame::s_pfnStartProgram(path.GetString(), L"SwitchUser");
}

}  // namespace

void CMainFrame::OnClose() {
  // The user switch's own close (it may come after another close that was
  // under way when the switch was asked, or in place of it), and Monitor's
  // for an update.
  const MSG* current = GetCurrentMessage();
  const BOOL switchClose = current->message == WM_CLOSE && current->lParam == kSwitchUserClose;
  const BOOL updateClose = current->message == WM_CLOSE && current->lParam == kUpdateCloseMark;
  CAppConfig* config = Config();
  if (updateClose) {
    // Held (under a dialog) until Monitor gave up waiting: it installs
    // nothing this time, and the program goes on.
    if (!IsUpdateUnderWay()) return;
    // The update ends the program as the tray menu's exit does.
    m_bForceClose = TRUE;
    if (config) config->m_bQuitAfterSync = 0;
  }
  // Kept in the tray only where there is a tray: on a desktop without one
  // the window closes as without the setting, since nothing could bring it
  // back or end the program.
  // At the session's end (logout, shutdown, a termination signal) the
  // program ends whatever the settings say: nothing would be left to wait.
  const BOOL sessionEnds = ::GetSystemMetrics(SM_SHUTTINGDOWN) != 0;
  const BOOL keepTray =
      config && config->m_bHoldTrayIcon && !m_bForceClose && !sessionEnds && ::IsNotificationAreaAvailable();
  const BOOL waitForSync =
      config && config->m_bQuitAfterSync && !sessionEnds && m_pMainPage && m_pMainPage->IsSyncRunning();
  if (keepTray || waitForSync) {
    if (IPlugInInterface* current = CurrentModule()) current->Deactivate();
    // Hidden without a notification area the window could never be found
    // again: waiting for the sync, it goes to the taskbar instead.
    ShowWindow(::IsNotificationAreaAvailable() ? SW_HIDE : SW_MINIMIZE);
    SendMessage(UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
    return;
  }

  for (IPlugInInterface* module : m_arrModules) {
    LRESULT veto = 0;
    module->HandleMessage(WM_CLOSE, 0, 0, &veto);
    if (veto) {
      // Refused: the switch or the update goes with its own close, and a
      // later close goes to the tray again; a switch whose close still
      // waits is decided by that close.
      if (switchClose) m_bSwitchUser = FALSE;
      if (switchClose || updateClose) m_bForceClose = FALSE;
      // Refused at a session's end: the person stays, and so does the session.
      if (sessionEnds) platform::user::ForgetEndRequests();
      return;
    }
  }
  // Stopped only once the close goes on. The wait for the sync keeps the
  // windows answering: a user switch may be asked meanwhile, and its own
  // close then waits for this one.
  if (m_pMainPage) m_pMainPage->StopSyncThread();
  const BOOL switching = m_bSwitchUser;
  const CString path = switching ? ProgramPath() : CString();
  const HWND self = m_hWnd;
  CloseVideoWindow();
  CloseStoryWindow(FALSE);
  if (COvelleApp* app = GetOvelleApp()) CTools::FreeUpdateList(&app->m_update.pFileList);
  m_arrModules.clear();
  m_plnManager.CloseAll();
  if (m_pMainPage) {
    m_pMainPage->SendMessage(WM_CLOSE);
    delete m_pMainPage;
    m_pMainPage = nullptr;
  }
  CTools::Release();
  if (m_pPopupWnd) {
    m_pPopupWnd->DestroyWindow();
    delete m_pPopupWnd;
    m_pPopupWnd = nullptr;
  }
  CFrameWnd::OnClose();
  // This object is gone with its window; what follows uses only the stack.
  // A session that ended meanwhile starts no new login.
  if (switching && !::IsWindow(self) && !platform::user::SessionEnding()) StartLogin(path);
}

// The session manager's save before a shutdown: each module stores what a
// close would store, asking nothing, and the windows stay as they are (the
// shutdown may still be cancelled). A module answers non-zero when what it
// holds could not be stored.
LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM) {
  BOOL stored = TRUE;
  const std::vector<IPlugInInterface*> modules = m_arrModules;
  for (IPlugInInterface* module : modules) {
    LRESULT failed = 0;
    module->HandleMessage(WM_QUERYENDSESSION, 0, 0, &failed);
    if (failed) stored = FALSE;
  }
  return stored;
}

// ---- the user switch, the disk and the update -------------------------------------

LRESULT CMainFrame::OnSwitchUser(WPARAM, LPARAM lParam) {
  // While the session ends nobody switches: a new login would start during
  // the logout (the question's keeping answer is Cancel).
  if (platform::user::SessionEnding()) return 0;
  if (SendMessage(UWM_MODULE_COMMAND, ID_QUERY_SWITCH_USER, 0) == -1) return 0;
  if (lParam == 0 && ShowMessage(ResString(kSwitchUserQuestion), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
    return 0;
  }
  m_bForceClose = TRUE;
  m_bSwitchUser = TRUE;
  // The login starts once the window has closed: at once, or after a close
  // that was under way (the window layer holds this one meanwhile). A close
  // that a module refused leaves this process running and starts nothing; a
  // close that only hid the window (waiting for the sync to quit) switches
  // when the program ends.
  SendMessage(WM_CLOSE, 0, kSwitchUserClose);
  return 0;
}

BOOL CMainFrame::IsSpaceLow(int freeKB, int warningMB) {
  if (freeKB < 0) return FALSE;
  return freeKB / 1024 <= warningMB;
}

LRESULT CMainFrame::OnCheckDiskSpace(WPARAM, LPARAM) {
  CAppConfig* config = Config();
  CPerson* person = CPerson::GetCurrent();
  if (!config || !config->m_bLowSpaceWarn || !person) return 0;
  const int freeKB = CTools::GetDiskFreeKB(person->GetDataFolder().c_str());
  if (IsSpaceLow(freeKB, config->m_nWarningFreeSpace)) ShowMessage(ResString(kLowSpace), MB_ICONEXCLAMATION);
  return 0;
}

LRESULT CMainFrame::OnShowNotice(WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  return text ? ShowMessage(text, static_cast<UINT>(wParam)) : 0;
}

LRESULT CMainFrame::OnUpdateAvailable(WPARAM wParam, LPARAM) {
  if (wParam) {
    // Yes fetches the update's files under the progress window; the end
    // comes back as UWM_UPDATE_DOWNLOADED.
    if (ShowMessage(ResString(kUpdateQuestion), kYesLaterBox) == IDYES) CTools::DownLoadUpdate();
  } else {
    ShowMessage(ResString(kNoUpdate), 0);
  }
  return 0;
}

LRESULT CMainFrame::OnUpdateDownloaded(WPARAM wParam, LPARAM) {
  COvelleApp* app = GetOvelleApp();
  if (!wParam || !app || !app->m_update.bReady) return 0;
  RunInstaller(app->m_update.strInstallerPath);
  SetTimer(kCloseAfterInstallerTimer, 1000, nullptr);
  return 0;
}

BOOL CMainFrame::RunInstaller(const CString& path) {
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(m_hWnd, nullptr, path.GetString(), nullptr, nullptr, SW_SHOW)) > 32;
}

int CMainFrame::ShowMessage(const wchar_t* text, UINT type) { return CTools::ShowMsgBox(text, type); }

// ---- first-use guide -------------------------------------------------------------

LRESULT CMainFrame::OnShowGuide(WPARAM wParam, LPARAM lParam) {
  // Not over a story or video: the preview covers what the guide points at.
  if (g_bStoryMode) return 0;
  // Not over a message box that is up (a notice of a damaged file at the
  // first login): the guide would cover it. It comes once the box is answered.
  if (CModalState::IsModal()) {
    m_deferredGuide = {wParam, lParam};
    SetTimer(kDeferredGuideTimer, 200, nullptr);
    return 0;
  }

  IPlugInInterface* current = CurrentModule();
  int page = static_cast<int>(wParam);
  if (page != 0 && current) {
    // A page change asked for before the guide goes first; the guide asked
    // for again behind it (lParam 1) is for that page only while it shows,
    // else it waits until the page is shown again.
    MSG waiting;
    if (lParam == 0 && ::PeekMessageW(&waiting, nullptr, UWM_SHOW_MODULE_PAGE, UWM_SHOW_MODULE_PAGE, PM_NOREMOVE)) {
      PostMessage(UWM_SHOW_GUIDE, wParam, 1);
      return 0;
    }
    if (lParam != 0 && current->GetCurrentPageCode() != page) {
      m_nWaitingGuide = page;
      return 0;
    }
  }
  if (page == m_nWaitingGuide) m_nWaitingGuide = 0;
  CModalState::CScope modal;
  if (page == 0 && current) page = current->GetCurrentPageCode();
  if (current) {
    auto* variant = dynamic_cast<IGuideVariant*>(current->GetCurrentPage());
    const int id = current->GetModuleId();
    if (variant && variant->UseGuideVariant()) {
      if (id == ID_MODULE_TRACK && page == kTrackPage) page = kTrackVaccineGuide;
      else if (id == ID_MODULE_DIARY && page == kDiaryListPage) page = kDiaryOpenedGuide;
      else if (id == ID_MODULE_PHOTO && page == kPhotoPage) page = kPhotoImportedGuide;
    }
  }

  CGuideMgr guide;
  guide.Init(page);
  guide.Run();
  return 0;
}
