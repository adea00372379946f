// Window objects: life cycle, longs, text, geometry, hierarchy, showing and
// enabling.
#include <QWidget>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;

namespace {

// Checks the window calls one area at a time, from creation and destruction through text, geometry
// and hierarchy to activation, size limits, hooks and painting. Make creates the windows, On gives
// one of them a handler that can answer in place of the default handling, and Numbers and Log read
// back the messages, with ClearLog marking where a step begins. Window procedures and hooks are
// plain function pointers that cannot capture, so what they share with a test lives in static or
// namespace variables, emptied or set afresh before use. Posted messages and painting need
// RunUntilIdle before they can be checked.
class WindowTest : public UserTest {};

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND parent = Make(WS_POPUP, nullptr, {10, 10, 210, 110});
  ASSERT_TRUE(parent);
  // The rectangle is given by its edges, so 5,5 to 55,25 makes the 50 x 20 expected in WM_SIZE
  // below. The last argument is the control id.
  HWND child = Make(WS_CHILD | WS_VISIBLE, parent, {5, 5, 55, 25}, 0, 42);
  ASSERT_TRUE(child);
  // NCCREATE and CREATE come first, then the window learns its place.
  EXPECT_EQ(Numbers({WM_NCCREATE, WM_CREATE, WM_MOVE, WM_SIZE}, child),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_MOVE, WM_SIZE}));
  auto size = Log({WM_SIZE});
  EXPECT_EQ(size.back().lParam, MAKELPARAM(50, 20));

  ClearLog();
  EXPECT_TRUE(DestroyWindow(parent));
  auto seen = Log({WM_DESTROY, WM_NCDESTROY});
  // Two windows with two messages each. The assertion also protects the indexing that follows.
  ASSERT_EQ(seen.size(), 4u);
  // WM_DESTROY from the top down, WM_NCDESTROY from the children up.
  EXPECT_EQ(seen[0].hwnd, parent);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(seen[1].hwnd, child);
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(seen[2].hwnd, child);
  EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(seen[3].hwnd, parent);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  // A handle whose window is gone is refused at once, with the error set, and nothing is queued.
  EXPECT_FALSE(PostMessageW(child, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, RefusedCreationAndUnknownClassFailCleanly) {
  SetLastError(0);
  EXPECT_EQ(Make(WS_POPUP, nullptr, {0, 0, 10, 10}, 0, 0, L"NoSuchClass"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  // A procedure answering -1 to WM_CREATE gets no window, and the half-made
  // one is taken down.
  static std::vector<UINT> seen;
  seen.clear();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = L"RefusingWindow";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    seen.push_back(m);
    // Everything but WM_CREATE goes to the default procedure, which accepts WM_NCCREATE; otherwise
    // creation would end before WM_CREATE was reached.
    return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
  };
  RegisterClassExW(&wc);
  EXPECT_EQ(Make(WS_POPUP, nullptr, {0, 0, 10, 10}, 0, 0, L"RefusingWindow"), nullptr);
  ASSERT_FALSE(seen.empty());
  // WM_NCDESTROY as the last message shows that the refused window went through the full teardown.
  EXPECT_EQ(seen.back(), static_cast<UINT>(WM_NCDESTROY));

  // The failed window does not undo the registration, so the same class name cannot be registered
  // again.
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wchar_t name[64];
  HWND h = Make(WS_POPUP);
  EXPECT_EQ(GetClassNameW(h, name, 64), static_cast<int>(wcslen(kClass)));
  EXPECT_STREQ(name, kClass);
}

TEST_F(WindowTest, WindowLongsAndSubclassing) {
  HWND h = Make(WS_POPUP, nullptr, {0, 0, 50, 50}, WS_EX_TOOLWINDOW);
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & WS_POPUP);
  EXPECT_EQ(GetWindowLongW(h, GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOOLWINDOW));
  // The call returns the value it replaces, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 1234);
  // The class's extra bytes.
  SetWindowLongPtrW(h, 8, 0x5566);
  EXPECT_EQ(GetWindowLongPtrW(h, 8), 0x5566);
  SetLastError(0);
  // The class has room for a pointer-sized value at offset 8 but not at 16. As 0 is also a valid
  // stored value, the error is cleared beforehand and read afterwards to tell the two apart.
  EXPECT_EQ(GetWindowLongPtrW(h, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Subclassing: the new procedure sees messages first and passes the rest on.
  static WNDPROC old;
  static int seenBySubclass;
  seenBySubclass = 0;
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Counts the message and answers 77 without calling the old procedure, so the fixture
        // never hears of it.
        if (m == WM_USER + 1) return ++seenBySubclass, 77;
        return CallWindowProcW(old, w, m, wp, lp);
      })));
  // Later messages are passed on to `old`, so the test stops here if it is not the fixture's own
  // procedure.
  ASSERT_EQ(old, &UserTest::Proc);
  EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 77);
  SendMessageW(h, WM_USER + 2, 0, 0);
  EXPECT_EQ(seenBySubclass, 1);
  // The fixture's log holds only what the subclass let through: WM_USER + 2, not WM_USER + 1.
  EXPECT_EQ(Numbers({WM_USER + 1, WM_USER + 2}), std::vector<UINT>{WM_USER + 2});
}

TEST_F(WindowTest, TextIsKeptAndCutToTheBuffer) {
  HWND h = CreateWindowExW(0, kClass, L"标题 title", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The window was not created through Make, so it is added to the fixture's list by hand.
  made_.push_back(h);
  wchar_t buf[64];
  // Two Chinese characters, a space and five letters make 8; the terminator is not counted.
  EXPECT_EQ(GetWindowTextW(h, buf, 64), 8);
  EXPECT_STREQ(buf, L"标题 title");
  EXPECT_EQ(platform::user::WidgetOf(h)->windowTitle(), QString::fromWCharArray(L"标题 title"));
  EXPECT_TRUE(SetWindowTextW(h, L"abcdef"));
  EXPECT_EQ(GetWindowTextLengthW(h), 6);
  // A buffer of 4 takes three characters and the terminator, and the result counts only the three.
  EXPECT_EQ(GetWindowTextW(h, buf, 4), 3);
  EXPECT_STREQ(buf, L"abc");
  EXPECT_EQ(GetWindowTextW(h, buf, 0), 0);
}

TEST_F(WindowTest, GeometryAndCoordinates) {
  // The top-level's origin of 100,50 is the base for the sums below: the child at 10,20 lies at
  // 110,70 on the screen.
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 50, 400, 250});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 20, 60, 50}, 0, 7);
  RECT r;
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 30);
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  // Goes from the child to the screen and into the parent: 1,2 plus 110,70 is 111,72, and less
  // 100,50 that is 11,22.
  POINT p{1, 2};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 111);
  EXPECT_EQ(p.y, 72);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);
  POINT q{0, 0};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 10);
  EXPECT_EQ(q.y, 20);

  ClearLog();
  // Unlike Make, MoveWindow takes a width and a height, so the child becomes 80 x 60 at 30,40.
  ASSERT_TRUE(MoveWindow(child, 30, 40, 80, 60, TRUE));
  EXPECT_EQ(Numbers({WM_MOVE, WM_SIZE}, child), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  EXPECT_EQ(Log({WM_SIZE}).back().lParam, MAKELPARAM(80, 60));
  ClearLog();
  // Only what changed is reported.
  SetWindowPos(child, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
  // The size passed is the one the child already has, and SWP_NOMOVE makes the zero position count
  // for nothing. The left edge therefore stays at 100 + 30 = 130.
  EXPECT_TRUE(Numbers({WM_MOVE, WM_SIZE}).empty());
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.right - r.left, 80);
}

TEST_F(WindowTest, HierarchyLookups) {
  HWND top = Make(WS_POPUP);
  HWND a = Make(WS_CHILD, top, {0, 0, 10, 10}, 0, 100);
  HWND b = Make(WS_CHILD, top, {0, 0, 10, 10}, 0, 101);
  HWND grand = Make(WS_CHILD, a, {0, 0, 5, 5}, 0, 200);
  // The owner passed is the child `a`, but ownership is held by top-level windows, so it moves up
  // to `top`.
  HWND owned = Make(WS_POPUP, a);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetParent(owned), top);  // a pop-up's parent is its (top-level) owner
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(grand, GA_ROOT), top);
  EXPECT_EQ(GetDlgItem(top, 101), b);
  EXPECT_EQ(GetDlgItem(top, 200), nullptr);  // only direct children
  EXPECT_EQ(GetDlgCtrlID(grand), 200);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_TRUE(IsChild(top, grand));
  // Being owned does not make a window a descendant, which is also why `owned` is missing from the
  // enumeration below.
  EXPECT_FALSE(IsChild(top, owned));

  std::vector<HWND> all;
  // The callback cannot capture, so the list travels through lParam. Returning TRUE keeps the
  // enumeration going.
  EnumChildWindows(top, [](HWND h, LPARAM l) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&all));
  // Each child is followed by its own children before the next sibling comes, so `grand` stands
  // between `a` and `b`.
  EXPECT_EQ(all, (std::vector<HWND>{a, grand, b}));

  // Moving a child under another parent.
  EXPECT_EQ(SetParent(grand, b), a);
  EXPECT_EQ(GetParent(grand), b);
  EXPECT_EQ(GetWindow(a, GW_CHILD), nullptr);
  EXPECT_EQ(SetParent(top, grand), nullptr);  // a window cannot go under its own descendant
  // The refused SetParent must leave the tree as it was, with `a` still under `top` and `top`
  // under the desktop.
  EXPECT_EQ(GetAncestor(a, GA_PARENT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(FindWindowW(kClass, L"test"));
}

TEST_F(WindowTest, ShowAndEnableReportThePreviousState) {
  HWND top = Make(WS_POPUP, nullptr, {0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 50});
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // The result is the visibility before the call: false the first time, true once the window is
  // shown.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));
  // Two calls to show, but only the first changed anything, so WM_SHOWWINDOW was sent once.
  EXPECT_EQ(Numbers({WM_SHOWWINDOW}, top).size(), 1u);
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_FALSE(ShowWindow(top, SW_HIDE));

  // The result tells whether the window was disabled before the call, not whether the call
  // succeeded, so false is right for a window that was enabled.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, FALSE));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  auto enable = Log({WM_ENABLE});
  // Three calls but two real changes: disabling the disabled child sends nothing. wParam carries
  // the new state.
  ASSERT_EQ(enable.size(), 2u);
  EXPECT_EQ(enable[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(enable[1].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(WindowTest, CloseDestroysByDefault) {
  HWND h = Make(WS_POPUP | WS_VISIBLE);
  SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  // A window that keeps itself open on WM_CLOSE stays.
  HWND keep = Make(WS_POPUP | WS_VISIBLE);
  On(keep, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    return m == WM_CLOSE;
  });
  // The default handling of SC_CLOSE turns it into WM_CLOSE, which the handler then answers. The
  // command is posted, so it takes effect only once the loop runs.
  PostMessageW(keep, WM_SYSCOMMAND, SC_CLOSE, 0);
  platform::user::test::RunUntilIdle();
  EXPECT_TRUE(IsWindow(keep));
  EXPECT_EQ(Numbers({WM_CLOSE}, keep).size(), 1u);
}

}  // namespace

namespace {

TEST_F(WindowTest, ForegroundWindowGetsActivatedAndTheKeyboard) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, nullptr, {200, 0, 300, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, b, {0, 0, 10, 10});
  // Bringing `a` forward first gives the next call a window to deactivate; its own messages are
  // then cleared from the log.
  ASSERT_TRUE(SetForegroundWindow(a));
  ClearLog();
  ASSERT_TRUE(SetForegroundWindow(child));  // its top-level comes forward
  EXPECT_EQ(GetForegroundWindow(), b);
  auto act = Log({WM_ACTIVATE});
  ASSERT_GE(act.size(), 2u);
  EXPECT_EQ(act[0].hwnd, a);
  // The state is in the low word only; the high word tells whether the window is minimized.
  EXPECT_EQ(LOWORD(act[0].wParam), WA_INACTIVE);
  EXPECT_EQ(act[1].hwnd, b);
  EXPECT_EQ(LOWORD(act[1].wParam), WA_ACTIVE);
  // Only the top-level above the focus is checked, so the focus may be on `b` or on a window
  // inside it.
  EXPECT_EQ(GetAncestor(GetFocus(), GA_ROOT), b);
  EXPECT_FALSE(FlashWindow(b, TRUE));
}

TEST_F(WindowTest, SystemMetricsAndWorkArea) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_LE(work.right - work.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), work.right - work.left);
  // The full-screen client height leaves room for a caption, so it is smaller than the work area,
  // while the width is the same.
  EXPECT_LT(GetSystemMetrics(SM_CYFULLSCREEN), work.bottom - work.top);
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
  EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &work, 0));
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.right - desk.left, GetSystemMetrics(SM_CXSCREEN));
}

}  // namespace

namespace {

TEST_F(WindowTest, SizeLimitsOfMinMaxInfoHold) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  // Set only after creation, so the first size of 300 x 200 is not subject to these limits.
  On(h, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_GETMINMAXINFO) return false;
    auto mmi = reinterpret_cast<MINMAXINFO*>(l);
    mmi->ptMinTrackSize = POINT{100, 50};
    mmi->ptMaxTrackSize = POINT{400, 300};
    *r = 0;
    return true;
  });
  struct Case {
    int cx, cy, wantX, wantY;
  };
  // One size below, one between and one above the limits: 10 x 10 grows to 100 x 50, 250 x 120
  // stays, and 900 x 900 shrinks to 400 x 300.
  for (const Case& c : {Case{10, 10, 100, 50}, Case{250, 120, 250, 120}, Case{900, 900, 400, 300}}) {
    MoveWindow(h, 0, 0, c.cx, c.cy, FALSE);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, c.wantX) << c.cx;
    EXPECT_EQ(r.bottom, c.wantY) << c.cy;
  }
}

}  // namespace

namespace {

// Kept outside the test because the hook needs the handle to call the next one.
HHOOK g_cbt;
std::vector<HWND> g_cbtSeen;

TEST_F(WindowTest, CreationHookSubclassesBeforeTheFirstMessage) {
  static WNDPROC original;
  static std::vector<UINT> first;
  first.clear();
  g_cbtSeen.clear();
  g_cbt = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // This code comes with the window handle in wParam and the creation data in lParam, at a
        // point where the handle can already be subclassed.
        if (code == HCBT_CREATEWND) {
          HWND h = reinterpret_cast<HWND>(wParam);
          g_cbtSeen.push_back(h);
          EXPECT_STREQ(reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszName, L"hooked");
          // The framework's way: take the window over before it hears anything.
          original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
              h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                first.push_back(m);
                return CallWindowProcW(original, w, m, wp, lp);
              })));
        }
        // A nonzero answer to HCBT_CREATEWND would stop the window from being created, so the
        // result is left to the rest of the chain.
        return CallNextHookEx(g_cbt, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_TRUE(g_cbt);
  HWND h = CreateWindowExW(0, kClass, L"hooked", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(h);
  // Removed before the checks, as a failing ASSERT leaves the test and would keep the hook in
  // place for later ones.
  UnhookWindowsHookEx(g_cbt);
  // The hook ran for one window only, and the handle it saw is the one CreateWindowExW returned.
  ASSERT_EQ(g_cbtSeen, std::vector<HWND>{h});
  ASSERT_GE(first.size(), 3u);
  // A top-level window is asked for its size limits first, as on Windows.
  EXPECT_EQ(first[0], static_cast<UINT>(WM_GETMINMAXINFO));
  EXPECT_EQ(first[1], static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(first[2], static_cast<UINT>(WM_CREATE));
}

TEST_F(WindowTest, SetRedrawFalseHoldsPainting) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 30, 30});
  // Lets the first painting of the new window happen now; otherwise its WM_PAINT could be counted
  // below.
  platform::user::test::RunUntilIdle();
  ClearLog();
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  platform::user::test::RunUntilIdle();
  EXPECT_TRUE(Numbers({WM_PAINT}).empty());
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  // Invalidates again after redraw is back on, so the test does not depend on whether the earlier
  // request was kept. Either way a single WM_PAINT is expected.
  InvalidateRect(h, nullptr, TRUE);
  platform::user::test::RunUntilIdle();
  EXPECT_EQ(Numbers({WM_PAINT}).size(), 1u);
}

}  // namespace
