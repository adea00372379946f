// A stand-in for the main program in Monitor's tests: a window with the main
// program's title, in a process that holds the main program's instance lock
// as the main program does (a start that cannot take it within a second
// ends with status 5). A close takes the window; the program then ends after
// a while, or never. Arguments: what it does on a close, and a file it
// writes as it ends:
//   <ms>     the milliseconds it lingers after its window went
//   never    it does not end
//   keep     a close is refused and the window stays
//   switch   as a user switch: it gives up the lock, starts its successor
//            (which takes the lock and, a moment later, shows a window of
//            the same title)
//            and ends once the successor runs
//   start    a start that ends at once (status 0) when it got the lock
// Each close it gets is noted in <file>.closes, one line each: its lParam
// and whether Monitor's update was under way then, "<lParam> <0|1>".
#include <QApplication>

#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/CompanionPrograms.h"
#include "kernel/Sync.h"
#include "user/MessageLoop.h"
#include "user/WinUser.h"

extern char** environ;

namespace {

std::string g_mode;
std::string g_file;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    std::ofstream(g_file + ".closes", std::ios::app) << lParam << ' ' << (IsUpdateUnderWay() ? 1 : 0) << '\n';
    if (g_mode == "keep") return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Starts this program again as the successor of a user switch and waits
// until it holds the lock.
void StartSuccessor(const char* self) {
  const std::string running = g_file + ".successor";
  std::string program = self, mode = "successor", file = g_file;
  char* argv[] = {program.data(), mode.data(), file.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return;
  for (int i = 0; i < 500 && !std::ifstream(running); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  g_mode = argv[1];
  g_file = argv[2];
  // No stand-in outlives its test program's run, even one killed before it
  // could end the stand-in (an orphan would hold the test run's output open).
  alarm(90);
  HANDLE lock = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
  const DWORD got = lock ? WaitForSingleObject(lock, 1000) : WAIT_FAILED;
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) return 5;
  if (g_mode == "start") return 0;
  // The successor says it runs, with its process id.
  if (g_mode == "successor") std::ofstream(g_file + ".successor") << getpid() << '\n';
  // A new login process shows its window a moment after it took the lock.
  if (g_mode == "successor") std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  QApplication app(argc, argv);
  platform::user::InitWindowLayer();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"OvelleWndClass";
  RegisterClassExW(&wc);
  if (!CreateWindowExW(0, L"OvelleWndClass", L"MyOvelle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                       nullptr, nullptr)) {
    return 3;
  }
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) platform::user::DeliverMessage(&m);
  if (g_mode == "never" || g_mode == "successor") {
    for (;;) pause();
  }
  if (g_mode == "switch") {
    while (ReleaseMutex(lock)) {
    }
    StartSuccessor(argv[0]);
  } else {
    usleep(static_cast<useconds_t>(std::atoi(g_mode.c_str())) * 1000);
  }
  std::ofstream(g_file) << "ended\n";
  return 0;
}
