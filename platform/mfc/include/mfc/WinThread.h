// CWinThread: a thread that runs a message loop. Its main window gets first
// look (after the target and its parents) at every queued message of the
// thread, through the window layer's pre-translate filter.
#pragma once

#include "mfc/CmdTarget.h"
#include "user/WinUser.h"

class CWnd;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

  CWinThread();
  ~CWinThread() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance();
  // The message loop: delivers messages until WM_QUIT, running OnIdle
  // whenever the queue is empty; returns ExitInstance().
  virtual int Run();
  // TRUE while more idle work is wanted. Frees the temporary objects.
  virtual BOOL OnIdle(LONG lCount);
  // The main window's share of a message, after the target's chain.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Delivers one message; FALSE when it was WM_QUIT.
  virtual BOOL PumpMessage();
  virtual CWnd* GetMainWnd();
};

// The thread object of the calling thread (the application on the thread
// that made it), or null.
CWinThread* AfxGetThread();
// The calling thread's framework state runs with this thread object.
void AfxSetThread(CWinThread* pThread);
// Offers a message to the target's PreTranslateMessage chain and then to the
// thread's main window; TRUE when one of them took it.
BOOL AfxPreTranslateMessage(MSG* pMsg);
