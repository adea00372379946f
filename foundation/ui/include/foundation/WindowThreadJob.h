// Work a worker thread hands to a window's own thread: the window's lists
// change only there, so painting and hit tests never see them half made.
#pragma once

#include <functional>

#include "kernel/Kernel.h"
#include "user/WinUser.h"

// Whether the calling thread is the window's (a window that is gone counts
// as this thread's: nothing else could run the job).
inline bool OnWindowThread(HWND hwnd) {
  if (!::IsWindow(hwnd)) return true;
  return ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
}

// Runs the job at once on the window's thread; from another thread sends it
// (message, wParam the job's address) and returns once the window ran it or
// the window is gone.
inline void RunOnWindowThread(HWND hwnd, UINT message, const std::function<void()>& job) {
  if (OnWindowThread(hwnd))
    job();
  else
    ::SendMessage(hwnd, message, reinterpret_cast<WPARAM>(&job), 0);
}

// The window's side: runs the job the message carries.
inline LRESULT RunSentJob(WPARAM wParam) {
  if (auto* job = reinterpret_cast<const std::function<void()>*>(wParam)) (*job)();
  return 0;
}
