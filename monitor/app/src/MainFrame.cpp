#include "kernel/Process.h"
#include "user/Controls.h"
#include "monitor/MonitorApp.h"
#include "monitor/MonitorFolders.h"
#include "monitor/MonitorResources.h"
#include "monitor/UpdateFiles.h"

namespace {

// Replaces a worker of one kind: the old one is stopped and deleted.
template <class Worker>
void Drop(Worker*& worker) {
  if (!worker) return;
  worker->Stop();
  delete worker;
  worker = nullptr;
}

template <class Worker>
void Launch(Worker* worker, LPVOID param) {
  if (!worker->m_hThread) worker->Start(param);
}

}  // namespace

// ---- the view ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChildView, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CChildView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                     ::GetSysColorBrush(COLOR_WINDOW), nullptr);
  return TRUE;
}

void CChildView::OnPaint() {
  // Nothing to show: the paint is only validated.
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
}

// ---- the frame -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SETFOCUS()
  ON_MESSAGE(UWM_MONITOR_START_CHECK, &CMainFrame::OnStartCheck)
  ON_MESSAGE(UWM_MONITOR_CHECK_DONE, &CMainFrame::OnCheckDone)
  ON_MESSAGE(UWM_MONITOR_DOWNLOAD_DONE, &CMainFrame::OnDownloadDone)
  ON_MESSAGE(UWM_MONITOR_IDLE, &CMainFrame::OnIdle)
END_MESSAGE_MAP()

CMainFrame::CMainFrame(UpdateInfo* info, std::wstring mainProgramPath)
    : m_pInfo(info), m_strMainProgramPath(std::move(mainProgramPath)) {}

CMainFrame::~CMainFrame() {
  Drop(m_pDownloadThread);
  Drop(m_pCheckThread);
  Drop(m_pResourceThread);
  if (m_pInfo) FreeUpdateList(m_pInfo->pFileList);
  if (m_hMenu) ::DestroyMenu(m_hMenu);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.style = WS_CAPTION | WS_SYSMENU;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.lpszClass = AfxRegisterWndClass(0);
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_hMenu = CreateMonitorMenu();
  if (!m_wndView.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST, nullptr)) {
    return -1;
  }
  PostMessage(UWM_MONITOR_START_CHECK, 0, 0);
  PostMessage(UWM_MONITOR_IDLE, 0, 0);
  return 0;
}

void CMainFrame::OnSetFocus(CWnd*) {
  if (m_wndView.GetSafeHwnd()) m_wndView.SetFocus();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view sees commands first.
  if (m_wndView.GetSafeHwnd() && m_wndView.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMainFrame::OnStartCheck(WPARAM, LPARAM) {
  Drop(m_pCheckThread);
  FileVersion installed;
  auto readVersion = s_pfnFileVersion ? s_pfnFileVersion : GetFileVersion;
  const bool known = readVersion(m_strMainProgramPath, installed) != FALSE;
  m_pCheckThread = new THREAD::CCheckUpdateThread(m_pInfo, m_hWnd, known ? &installed : nullptr);
  Launch(m_pCheckThread, nullptr);
  return 0;
}

LRESULT CMainFrame::OnCheckDone(WPARAM wParam, LPARAM) {
  if (wParam == 1) {
    const std::wstring folder = UpdateDownloadFolder();
    if (m_pInfo && !folder.empty() && !UpdateDownloadNeeded(*m_pInfo, folder)) {
      // Downloaded by an earlier run and still whole.
      PostMessage(UWM_MONITOR_DOWNLOAD_DONE, 1, 0);
      return 0;
    }
    Drop(m_pDownloadThread);
    m_pDownloadThread = new THREAD::CDownLoadUpdateThread(m_pInfo, SetTrayProgress);
    Launch(m_pDownloadThread, m_hWnd);
    if (CMonitorApp* app = GetMonitorApp()) app->AddTrayIcon();
    return 0;
  }
  Drop(m_pResourceThread);
  m_pResourceThread = new THREAD::CDownLoadResourceThread(m_hWnd, ProgramFolderOf(m_strMainProgramPath));
  Launch(m_pResourceThread, nullptr);
  return 0;
}

LRESULT CMainFrame::OnDownloadDone(WPARAM wParam, LPARAM) {
  // A file that never matched: nothing is asked or run, and the next start
  // tries again.
  if (wParam == 1) Finish();
  PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

LRESULT CMainFrame::OnIdle(WPARAM, LPARAM) { return 0; }

void CMainFrame::Finish() {
  if (!m_pInfo || m_pInfo->nForceRunning == 0) return;
  if (ShowMonitorMessage(nullptr, kUpdateQuestion) != IDOK) return;
  CUpdateUnderWay update;
  // The package replaces the main program's files: it runs only once the
  // main program has ended, and only while none runs (a user switch or a
  // start that came meanwhile keeps it for the next start, which asks
  // again). One still running by the deadline keeps it too; the close it
  // holds is given up before the person is told.
  // The person hears why, above the windows that may have come meanwhile.
  if (!CloseMainProgram(s_nMainProgramEndWaitMs)) {
    update.End();
    ShowMonitorNotice(kUpdateNotNow);
  } else if (!RunPackageAlone(m_pInfo->strPackagePath.GetString())) {
    update.End();
    ShowMonitorNotice(kUpdateOvertaken);
  }
}
