// A second program for the cross-process tests: it shows a main window the
// way the programs do ("OvelleWndClass", a "MyOvelle" title) and runs its
// message loop until the window is closed. Its exit code is the sum of the
// values posted to it, so the test sees what arrived. As "close <title>" it
// shows nothing and closes the other program's window of that title the way
// the update monitor does: 0 once answered, 2 when no such window, 3 when
// the answer did not come in time.
#include <QApplication>

#include <string>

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

int CloseOther(const char* title) {
  const std::wstring wide = QString::fromUtf8(title).toStdWString();
  HWND other = FindWindowW(nullptr, wide.c_str());
  if (!other) return 2;
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(other, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::user::InitWindowLayer();
  if (argc > 2 && std::string(argv[1]) == "close") return CloseOther(argv[2]);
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
