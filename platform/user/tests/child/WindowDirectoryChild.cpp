// A peer process for the window-directory tests: publishes one top-level
// window with the class name and title given as arguments, prints "ready"
// and then one line for everything that reaches the window.
//
//   window_directory_child <class> <title>
//
// Sent messages answer wParam * 2 + lParam; WM_USER+3 renames the window
// "MyOvelle - renamed"; WM_USER+99 keeps the window busy for ten seconds (a
// hung window); a posted or sent WM_CLOSE ends the program cleanly.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "WindowDirectory.h"
#include "kernel/CodePage.h"
#include "user/WinUser.h"

namespace dir = platform::user::directory;

namespace {

std::mutex g_mu;
std::condition_variable g_cv;
bool g_closing = false;

void Say(const char* format, long long a = 0, long long b = 0, long long c = 0) {
  std::lock_guard<std::mutex> lock(g_mu);
  std::printf(format, a, b, c);
  std::printf("\n");
  std::fflush(stdout);
}

void Close() {
  std::lock_guard<std::mutex> lock(g_mu);
  g_closing = true;
  g_cv.notify_all();
}

LRESULT Incoming(HWND local, dir::Kind kind, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (kind) {
    case dir::Kind::Post:
      Say("post %lld %lld %lld", msg, (long long)wParam, (long long)lParam);
      if (msg == WM_CLOSE) Close();
      return 1;
    case dir::Kind::Send:
      Say("send %lld %lld %lld", msg, (long long)wParam, (long long)lParam);
      if (msg == WM_CLOSE) {
        Close();
        return 0;
      }
      if (msg == WM_USER + 3) return dir::UpdateTitle(local, L"MyOvelle - renamed");
      if (msg == WM_USER + 99) std::this_thread::sleep_for(std::chrono::seconds(10));
      return LRESULT(wParam) * 2 + lParam;
    case dir::Kind::Show:
      Say("show %lld", (long long)wParam);
      dir::UpdateState(local, wParam != SW_HIDE, wParam == SW_MINIMIZE || wParam == SW_SHOWMINIMIZED);
      return 1;
    case dir::Kind::Foreground:
      Say("foreground");
      return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const HWND local = reinterpret_cast<HWND>(uintptr_t{0x20004});
  dir::SetIncomingHandler(Incoming);
  if (!dir::Publish(local, platform::FromUtf8(argv[1]).c_str(), platform::FromUtf8(argv[2]).c_str(), true)) {
    Say("failed %lld", GetLastError());
    return 1;
  }
  Say("ready %lld", getpid());
  // An orphan left by a crashed test ends by itself.
  std::unique_lock<std::mutex> lock(g_mu);
  g_cv.wait_for(lock, std::chrono::seconds(60), [] { return g_closing; });
  lock.unlock();
  dir::Unpublish(local);
  return 0;
}
