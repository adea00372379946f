// The worker-thread base: every long job of the program runs on a worker
// derived from THREAD::CThread. The base owns the thread handle and one
// manual-reset stop event; jobs poll IsStopRequested between units of work.
#pragma once

#include "kernel/Kernel.h"

namespace THREAD {

class CThread {
 public:
  CThread();
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // The job, run on the worker thread; its result is not used.
  virtual DWORD Run(LPVOID param) = 0;
  // Asks the worker to end and waits for it while dispatching the calling
  // thread's messages. 1 after a polite stop or when no thread runs, 0 after
  // a forced one.
  virtual BOOL Stop();
  // 1 while the stop event is signalled.
  virtual BOOL IsStopRequested();

  // Starts the thread with param; 0 while a thread handle is still held.
  BOOL Start(LPVOID param);

  // The routine given to CreateThread; its argument is the start block.
  static DWORD WINAPI ThreadProc(LPVOID startBlock);

  struct StartBlock {
    CThread* pThis;
    LPVOID pParam;
  };

  // With the force flag set the worker is still only asked to stop (a killed
  // thread could die holding the process-wide lock), but Stop reports the
  // stop as forced.
  BOOL m_bForceTerminate;
  HANDLE m_hThread;     // null while no thread runs or after Stop closed it
  HANDLE m_hStopEvent;  // manual reset, not signalled at construction
  DWORD m_dwThreadId;
  BOOL m_bStopped;      // set by Stop when it has ended the thread
  BOOL m_bFinished;     // set by the worker after Run, by a forced stop and by the destructor
  DWORD m_dwExitCode;   // the thread's exit code; the job may set it
  StartBlock m_startBlock;

 private:
  // A Stop waiting for the worker. The messages it dispatches meanwhile may
  // stop the same worker again and even delete it (取消 pressed twice): the
  // destructor marks every waiting Stop so that none touches the object after.
  struct StopWait {
    StopWait* outer;
    bool deleted;
  };
  StopWait* m_pStopWait = nullptr;
};

// Hands the memory freed so far back to the system. The allocator keeps what
// is freed for later requests: the pictures a worker decoded would otherwise
// stay with the process after the worker, beside what the next job or the
// windows need. Every worker does it when its job
// ends; a long job may do it between its steps.
void GiveBackFreedMemory();

}  // namespace THREAD
