/*
 * Runs a thread's message loop: idle work while the queue is empty, then one message fetched and
 * delivered, until WM_QUIT. A thread-local pointer names the thread's object, through which
 * AfxPreTranslateMessage offers messages to the main window's tree.
 */
#include "mfc/WinThread.h"

#include "HandleMaps.h"
#include "mfc/Wnd.h"
#include "user/MessageLoop.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
thread_local CWinThread* t_thread = nullptr;
}  // namespace

CWinThread* AfxGetThread() { return t_thread; }
void AfxSetThread(CWinThread* pThread) { t_thread = pThread; }

CWinThread::CWinThread() : m_nThreadID(::GetCurrentThreadId()) {
  // The first object made on a thread becomes its current one; later ones do not replace it.
  if (!t_thread) t_thread = this;
}

CWinThread::~CWinThread() {
  if (t_thread == this) t_thread = nullptr;
}

// After WM_QUIT, m_msgCur still holds that message, and its wParam is the exit code.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  CWnd* main = GetMainWnd();
  if (CWnd::WalkPreTranslateTree(main->GetSafeHwnd(), pMsg)) return TRUE;
  // A message of a window outside the main window's tree (a modeless
  // top-level window) still passes the main window.
  if (main && main->GetSafeHwnd()) {
    CWnd* target = CWnd::FromHandle(pMsg->hwnd);
    if (!target || target->GetTopLevelParent() != main) return main->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg) {
  if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(pMsg);
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL CWinThread::OnIdle(LONG lCount) {
  (void)lCount;
  platform::mfc::DeleteTempMaps();
  return FALSE;
}

BOOL CWinThread::PumpMessage() {
  if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
  platform::user::DeliverMessage(&m_msgCur);
  return TRUE;
}

int CWinThread::Run() {
  LONG idleCount = 0;
  for (;;) {
    MSG peek;
    while (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      // OnIdle repeats until it returns FALSE or a message arrives; then PumpMessage waits without
      // spinning.
      if (!OnIdle(idleCount++)) break;
    }
    if (!PumpMessage()) return ExitInstance();
    idleCount = 0;
  }
}
