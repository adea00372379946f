// A second program for the cross-process tests: it shows a main window the
// way the programs do ("OvelleWndClass", a "MyOvelle" title) and runs its
// message loop until the window is closed. Its exit code is the sum of the
// values posted to it, so the test sees what arrived.
#include <QApplication>

#include "user/MessageLoop.h"
#include "user/WinUser.h"

namespace {

constexpr UINT kPosted = WM_USER + 10, kSent = WM_USER + 11;
int g_sum = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kPosted:
      g_sum += static_cast<int>(wParam + lParam);
      return 0;
    case kSent:
      return static_cast<LRESULT>(wParam * 3);
    case WM_DESTROY:
      PostQuitMessage(g_sum);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::user::InitWindowLayer();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"OvelleWndClass";
  RegisterClassExW(&wc);
  const wchar_t* title = argc > 1 && argv[1][0] == 's' ? L"MyOvelle second" : L"MyOvelle 宝宝";
  HWND hwnd = CreateWindowExW(0, L"OvelleWndClass", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 100;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) platform::user::DeliverMessage(&m);
  return static_cast<int>(m.wParam);
}
