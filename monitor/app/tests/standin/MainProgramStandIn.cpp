// A stand-in for the main program in Monitor's tests: a window with the main
// program's title. A close takes the window; the program then ends after a
// while, or never. Arguments: the milliseconds it lingers after its window
// went ("never": it does not end; "keep": a close is refused and the window
// stays), and a file it writes as it ends.
#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "user/MessageLoop.h"
#include "user/WinUser.h"

namespace {

bool g_keep = false;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE && g_keep) return 0;
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string linger = argv[1];
  g_keep = linger == "keep";
  QApplication app(argc, argv);
  platform::user::InitWindowLayer();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"OvelleWndClass";
  RegisterClassExW(&wc);
  if (!CreateWindowExW(0, L"OvelleWndClass", L"MyOvelle", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                       nullptr, nullptr)) {
    return 3;
  }
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) platform::user::DeliverMessage(&m);
  if (linger == "never") {
    for (;;) pause();
  }
  usleep(static_cast<useconds_t>(std::atoi(linger.c_str())) * 1000);
  std::ofstream(argv[2]) << "ended\n";
  return 0;
}
