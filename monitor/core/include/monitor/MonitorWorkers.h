// Monitor's three workers. Each runs one step on its own thread and reports
// by posting to Monitor's frame: the check (UWM_MONITOR_CHECK_DONE, wParam 1
// when an update applies), the download of the update files
// (UWM_MONITOR_DOWNLOAD_DONE, wParam 1 when every file is in place, 0 when
// one never matched; nothing when stopped) and the refresh of the resource
// databases, which tells the main program and then closes the frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Thread.h"
#include "monitor/UpdateCheck.h"
#include "user/WinUser.h"

#define UWM_MONITOR_CHECK_DONE (WM_USER + 200)
#define UWM_MONITOR_DOWNLOAD_DONE (WM_USER + 201)
#define UWM_MONITOR_START_CHECK (WM_USER + 203)
#define UWM_MONITOR_IDLE (WM_USER + 204)
#ifndef UWM_UPDATE_DOWNLOADED
#define UWM_UPDATE_DOWNLOADED (WM_USER + 234)
#endif

// The main program's window title, by which Monitor finds it.
extern const wchar_t kMainProgramTitle[];
// How long Monitor waits for the main program to handle a message.
constexpr UINT kMainProgramWaitMs = 10000;

// How long Monitor waits, once it asked the main program to close, for its
// window to go and its process to end (a close may wait for a story export
// or a sync, or for the person's answer to a save question).
constexpr DWORD kMainProgramEndWaitMs = 120000;

// Keeps this thread's windows answering until done() or, unless waitMs is
// INFINITE, the deadline; false at the deadline. A quit request stays
// queued for the loop outside. `object` (may be null) wakes the wait early.
bool AnswerUntil(const std::function<bool()>& done, DWORD waitMs, HANDLE object = nullptr);

// Sends the main program's window a message, waiting at most
// kMainProgramWaitMs and not at all when it is hung. FALSE when there is no
// such window or it did not answer.
BOOL SendToMainProgram(UINT message, WPARAM wParam, LPARAM lParam);

// Asks the main program to close for an update and waits, at most waitMs,
// until its window is gone and its process has ended, keeping this thread's
// windows answering meanwhile. TRUE when no main program runs by then (or
// none ran); FALSE when it still runs.
BOOL CloseMainProgram(DWORD waitMs);

// An update under way, as the main program sees it (kUpdateMutexName open),
// from the person's yes until End or the object's end. A close Monitor sent
// that the main program holds past that is given up there.
class CUpdateUnderWay {
 public:
  CUpdateUnderWay();
  ~CUpdateUnderWay();
  CUpdateUnderWay(const CUpdateUnderWay&) = delete;
  CUpdateUnderWay& operator=(const CUpdateUnderWay&) = delete;
  void End();

 private:
  HANDLE m_hMutex;
};

// Runs the update's package only while no main program runs: the main
// program's own instance lock is taken, as a start of it takes it, and held
// until the package has ended (a start meanwhile is refused), keeping this
// thread's windows answering. FALSE, running nothing, when a main program
// holds the lock.
BOOL RunPackageAlone(const wchar_t* package);

namespace THREAD {

class CCheckUpdateThread : public CThread {
 public:
  // info is written by the worker until it posts its result; installed is
  // the main program's version, null when it has none.
  CCheckUpdateThread(UpdateInfo* info, HWND frame, const FileVersion* installed);
  ~CCheckUpdateThread() override;
  DWORD Run(LPVOID param) override;

 private:
  UpdateInfo* m_pInfo;
  HWND m_hFrame;
  bool m_bHasVersion;
  FileVersion m_installed;
};

class CDownLoadUpdateThread : public CThread {
 public:
  // showPercent (may be empty) gets the download's percentage.
  CDownLoadUpdateThread(UpdateInfo* info, std::function<void(int)> showPercent);
  ~CDownLoadUpdateThread() override;
  // param: the frame's window.
  DWORD Run(LPVOID param) override;

 private:
  UpdateInfo* m_pInfo;
  std::function<void(int)> m_showPercent;
};

class CDownLoadResourceThread : public CThread {
 public:
  CDownLoadResourceThread(HWND frame, std::wstring programFolder);
  ~CDownLoadResourceThread() override;
  DWORD Run(LPVOID param) override;

  std::vector<UpdateFileRecord> m_records;  // the stale databases of the last run

 private:
  HWND m_hFrame;
  std::wstring m_programFolder;
};

}  // namespace THREAD
