/*
 * Creates windows whose procedure logs each message and then offers it to the handler, if any,
 * that the test installed for that window. The log and the handlers are static because a window
 * procedure is given no fixture object to reach them through, and one mutex guards both. SetUp has
 * to run before Make, since it registers the default class, and TearDown drops the handlers before
 * it destroys the windows Make recorded.
 */
#include "UserFixture.h"

#include <algorithm>

namespace usertest {

std::mutex UserTest::mu_;
std::vector<Seen> UserTest::log_;
std::map<HWND, Handler> UserTest::handlers_;

void UserTest::SetUp() {
  platform::user::test::EnsureApplication();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Proc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = kClass;
  // The class outlives a single test, and registering the same name twice in a process fails, so
  // later tests find it here and skip the registration.
  if (!GetClassInfoExW(nullptr, kClass, &wc)) {
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  ClearLog();
}

void UserTest::TearDown() {
  // The handlers hold references to the test's own locals, which are gone by
  // now: the messages of the windows' destruction go to the plain procedure.
  {
    std::lock_guard<std::mutex> lock(mu_);
    handlers_.clear();
  }
  for (HWND h : made_)
    if (IsWindow(h)) DestroyWindow(h);
  platform::user::test::RunUntilIdle(500);
}

HWND UserTest::Make(DWORD style, HWND parent, RECT r, DWORD exStyle, UINT id, const wchar_t* cls) {
  HWND h = CreateWindowExW(exStyle, cls, L"test", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  if (h) made_.push_back(h);
  return h;
}

std::vector<Seen> UserTest::Log(std::initializer_list<UINT> msgs) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Seen> out;
  for (const Seen& s : log_)
    if (msgs.size() == 0 || std::find(msgs.begin(), msgs.end(), s.msg) != msgs.end()) out.push_back(s);
  return out;
}

std::vector<UINT> UserTest::Numbers(std::initializer_list<UINT> msgs, HWND only) {
  std::vector<UINT> out;
  for (const Seen& s : Log(msgs))
    if (!only || s.hwnd == only) out.push_back(s.msg);
  return out;
}

void UserTest::ClearLog() {
  std::lock_guard<std::mutex> lock(mu_);
  log_.clear();
}

void UserTest::On(HWND hwnd, Handler h) {
  std::lock_guard<std::mutex> lock(mu_);
  handlers_[hwnd] = std::move(h);
}

LRESULT UserTest::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The handler is copied under the lock but called after its release: it may send messages or
  // call On, and both lock mu_, which is not recursive.
  Handler h;
  {
    std::lock_guard<std::mutex> lock(mu_);
    log_.push_back(Seen{hwnd, msg, wParam, lParam, GetCurrentThreadId()});
    auto it = handlers_.find(hwnd);
    if (it != handlers_.end()) h = it->second;
  }
  LRESULT result = 0;
  if (h && h(hwnd, msg, wParam, lParam, &result)) return result;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace usertest
