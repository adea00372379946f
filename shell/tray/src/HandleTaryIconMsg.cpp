#include "shell/HandleTaryIconMsg.h"

#include "foundation/AppConfig.h"
#include "foundation/ModalState.h"
#include "foundation/PendingMessages.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/PlugInInterface.h"
#include "shell/MainFrame.h"
#include "shell/OvelleApp.h"
#include "shell/TaryIconPoupDlg.h"

namespace {

// The slide of a notice: pixels per step.
constexpr int kSlideStep = 5;

// Set while a menu command runs: one that arrives meanwhile (from a modal
// window the first opened, say) is dropped.
BOOL g_bTrayCommandBusy = FALSE;

class CBusyGuard {
 public:
  CBusyGuard() { g_bTrayCommandBusy = TRUE; }
  ~CBusyGuard() { g_bTrayCommandBusy = FALSE; }
  CBusyGuard(const CBusyGuard&) = delete;
  CBusyGuard& operator=(const CBusyGuard&) = delete;
};

// A quit that waited for the cloud sync is given up.
void CancelQuitAfterSync() {
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->m_bQuitAfterSync = FALSE;
}

void AppendItem(CMenu& menu, UINT id, UINT textId, BOOL enabled) {
  const CString text(CTools::LoadResString(textId));  // copied before the next load
  menu.AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_DISABLED | MF_GRAYED), id, text);
}

}  // namespace

IMPLEMENT_DYNAMIC(CHandleTaryIconMsg, CWnd)

BEGIN_MESSAGE_MAP(CHandleTaryIconMsg, CWnd)
  ON_MESSAGE(UWM_TRAYICON, &CHandleTaryIconMsg::OnTrayIcon)
  ON_MESSAGE(UWM_TRAY_NOTICE, &CHandleTaryIconMsg::OnTrayNotice)
  ON_COMMAND_RANGE(ID_MAIN_CLOSE, ID_MENU_SWITCH_USER, &CHandleTaryIconMsg::OnTrayCommand)
END_MESSAGE_MAP()

CHandleTaryIconMsg::CHandleTaryIconMsg() = default;

CHandleTaryIconMsg::~CHandleTaryIconMsg() {
  if (m_pPoupDlg) {
    if (m_pPoupDlg->GetSafeHwnd()) m_pPoupDlg->DestroyWindow();
    delete m_pPoupDlg;
    m_pPoupDlg = nullptr;
  }
}

LRESULT CHandleTaryIconMsg::OnTrayIcon(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDBLCLK:
    // Status-notifier hosts report no double click: a single activation
    // ends in a release, which restores as well.
    case WM_LBUTTONUP: {
      CWnd* main = AfxGetMainWnd();
      if (wParam == ID_TRAY_ICON && main && main->GetSafeHwnd()) {
        CancelQuitAfterSync();
        main->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
      }
      break;
    }
    case WM_RBUTTONDOWN:
      ShowTrayMenu();
      break;
    default:
      break;
  }
  return 0;
}

void CHandleTaryIconMsg::ShowTrayMenu() {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return;

  POINT pt{0, 0};
  ::GetCursorPos(&pt);
  const BOOL modal = CModalState::IsModal();
  const BOOL pages = !modal && !main->IsIconic();  // the four items that open a page
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  AppendItem(menu, ID_MENU_SETTINGS, 390, pages);
  AppendItem(menu, ID_MENU_SWITCH_USER, 391, pages);
  AppendItem(menu, ID_MENU_GUIDE, 392, pages);
  AppendItem(menu, ID_MENU_ABOUT, 393, pages);
  menu.AppendMenu(MF_SEPARATOR);
  AppendItem(menu, ID_MAIN_CLOSE, 460, !modal);

  menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_LEFTALIGN, pt.x, pt.y, this);
  menu.DestroyMenu();
}

void CHandleTaryIconMsg::OnTrayCommand(UINT nID) {
  if (g_bTrayCommandBusy) return;
  CBusyGuard busy;

  CWnd* main = AfxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return;
  const auto showAndRestore = [main](BOOL restore) {
    main->ShowWindow(SW_SHOW);
    if (restore) main->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  };

  switch (nID) {
    case ID_MAIN_CLOSE:
      CancelQuitAfterSync();
      // Closes even while the settings keep the tray icon; a running sync
      // is stopped by the close.
      if (CMainFrame* frame = dynamic_cast<CMainFrame*>(main)) frame->m_bForceClose = TRUE;
      main->SendMessage(WM_CLOSE, 0, 0);
      break;
    case ID_MENU_SETTINGS:
      CancelQuitAfterSync();
      showAndRestore(TRUE);
      main->SendMessage(UWM_SWITCH_MODULE, ID_MODULE_SETTINGS, 0);
      break;
    case ID_MENU_SWITCH_USER:
      CancelQuitAfterSync();
      showAndRestore(TRUE);
      main->SendMessage(UWM_SWITCH_USER, 0, 0);
      break;
    case ID_MENU_GUIDE:
      CancelQuitAfterSync();
      showAndRestore(FALSE);
      main->SendMessage(UWM_SHOW_GUIDE, 0, 0);
      break;
    case ID_MENU_ABOUT:
      CancelQuitAfterSync();
      showAndRestore(TRUE);
      if (COvelleApp* app = GetOvelleApp()) app->OnAppAbout();
      break;
    default:
      break;
  }
}

LRESULT CHandleTaryIconMsg::OnTrayNotice(WPARAM wParam, LPARAM) {
  if (m_pPoupDlg) {
    try {
      if (m_pPoupDlg->GetSafeHwnd()) m_pPoupDlg->DestroyWindow();
      delete m_pPoupDlg;
    } catch (...) {
      // A notice that will not go quietly is left behind.
    }
    m_pPoupDlg = nullptr;
  }

  const wchar_t* path = reinterpret_cast<const wchar_t*>(wParam);
  CTaryIconPoupDlg* notice = new CTaryIconPoupDlg(CWnd::GetDesktopWindow(), CString(path ? path : L""));
  if (!notice->Create(IDD_TRAYICON_POPUP, nullptr)) {
    delete notice;
    return 0;
  }
  m_pPoupDlg = notice;

  CRect target;
  notice->GetWindowRect(&target);
  CRect desktop;
  CWnd::GetDesktopWindow()->GetClientRect(&desktop);
  notice->SetWindowPos(&CWnd::wndTop, desktop.Width() - target.Width(), desktop.Height(), 0, 0,
                       SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);

  // The slide pumps the queue between its steps, where another notice may
  // replace this one or the tray window may go: it stops then.
  const HWND self = m_hWnd;
  const HWND noticeWnd = notice->GetSafeHwnd();
  CRect now;
  notice->GetWindowRect(&now);
  for (int y = now.top; y >= target.top; y -= kSlideStep) {
    notice->MoveWindow(target.left, y, target.Width(), target.Height(), TRUE);
    DispatchPendingMessages();
    if (!::IsWindow(self) || !::IsWindow(noticeWnd) || m_pPoupDlg != notice) return 0;
  }
  notice->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 0;
}
