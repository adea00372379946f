// Running a progress dialog in a test whose worker is to close it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/ProgressDlg.h"
#include "foundation/UserMessages.h"

namespace uitest {

// Runs the dialog modally and returns its result. A dialog nobody closes is
// ended as cancelled after a generous while, so a fault fails the test
// instead of hanging it.
inline INT_PTR RunProgressDialog(CProgressDlg& dialog, std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::mutex lock;
  std::condition_variable ended;
  bool closed = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (!ended.wait_for(hold, limit, [&] { return closed; }))
      ::PostMessageW(dialog.GetSafeHwnd(), UWM_THREAD_DONE, 1, 1);
  });
  const INT_PTR result = dialog.DoModal();
  {
    std::lock_guard<std::mutex> hold(lock);
    closed = true;
  }
  ended.notify_all();
  watchdog.join();
  return result;
}

}  // namespace uitest
