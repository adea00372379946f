#include "foundation/Thread.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace THREAD {

namespace {
const DWORD kStopSliceMs = 200;
}

CThread::CThread()
    : m_bForceTerminate(FALSE),
      m_hThread(nullptr),
      m_hStopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_dwThreadId(0),
      m_bStopped(FALSE),
      m_bFinished(FALSE),
      m_dwExitCode(0),
      m_startBlock{this, nullptr} {}

CThread::~CThread() {
  // Only the base part is left here, so this is the base Stop. Workers whose
  // Run uses members of their own stop in their own destructor first.
  CThread::Stop();
  for (StopWait* wait = m_pStopWait; wait; wait = wait->outer) wait->deleted = true;
  if (m_hStopEvent) {
    CloseHandle(m_hStopEvent);
    m_hStopEvent = nullptr;
  }
  if (m_hThread) {
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  m_bFinished = TRUE;
}

BOOL CThread::Start(LPVOID param) {
  if (m_hThread) return FALSE;  // a worker runs only once at a time
  m_startBlock.pThis = this;
  m_startBlock.pParam = param;
  // A Stop that raced the end of the previous run may have left the event
  // signalled; a new run starts with no stop requested.
  if (m_hStopEvent) ResetEvent(m_hStopEvent);
  m_hThread = CreateThread(nullptr, 0, &CThread::ThreadProc, &m_startBlock, 0, &m_dwThreadId);
  return m_hThread != nullptr;
}

DWORD WINAPI CThread::ThreadProc(LPVOID startBlock) {
  StartBlock* block = static_cast<StartBlock*>(startBlock);
  if (!block || !block->pThis) return 1;
  CThread* self = block->pThis;
  self->Run(block->pParam);
  GiveBackFreedMemory();
  self->m_bFinished = TRUE;
  // Reset so that the same object can be started again.
  if (self->m_hStopEvent) ResetEvent(self->m_hStopEvent);
  // Returning ends the thread with this code, as ExitThread would.
  return self->m_dwExitCode;
}

BOOL CThread::Stop() {
  if (!m_hThread) return TRUE;
  const HANDLE thread = m_hThread;

  // Once Run has returned there is nothing to signal.
  const bool running = WaitForSingleObject(thread, 0) != WAIT_OBJECT_0;
  if (running) {
    // A forced stop does not kill the thread: the worker is asked like any
    // other and waited for, and the stop is reported as forced.
    if (m_hStopEvent) SetEvent(m_hStopEvent);
    StopWait wait{m_pStopWait, false};
    m_pStopWait = &wait;
    for (;;) {
      // Keep the calling thread's windows alive: a worker that posts or sends
      // to them must not deadlock with the thread waiting for it. A quit
      // request (the main window went while its worker was being stopped)
      // stays queued for the loop outside.
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, WM_QUIT - 1, PM_REMOVE) ||
             PeekMessageW(&msg, nullptr, WM_QUIT + 1, 0xFFFFFFFF, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // What a message did to this worker is looked at before the next one.
        if (wait.deleted || m_hThread != thread) break;
      }
      // A handler stopped the worker and deleted it: it has ended, and
      // nothing of the object may be touched any more.
      if (wait.deleted) return TRUE;
      // A handler's own Stop saw the worker end and closed the handle (a
      // handler may even have started the next run already).
      if (m_hThread != thread) break;
      // Wakes when the thread ends or a message arrives for this thread; with
      // a quit request waiting, a message wait would end at once.
      const bool quitting = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
      const DWORD woke = quitting ? WaitForSingleObject(thread, kStopSliceMs)
                                  : MsgWaitForMultipleObjects(1, &thread, FALSE, kStopSliceMs, QS_ALLINPUT);
      // A handle that cannot be waited on never becomes signalled.
      if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
    }
    m_pStopWait = wait.outer;
    m_bStopped = TRUE;
  }
  if (m_hThread == thread) {
    CloseHandle(thread);
    m_hThread = nullptr;
  }
  if (running && m_bForceTerminate) {
    m_bFinished = TRUE;
    return FALSE;
  }
  return TRUE;
}

BOOL CThread::IsStopRequested() {
  if (!m_hStopEvent) return FALSE;
  return WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace THREAD
