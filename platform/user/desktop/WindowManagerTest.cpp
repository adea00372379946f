// Owned and modal windows under a real window manager (Xvfb with openbox):
// what the manager is told of each top-level, and that owned windows stay
// above their owners whatever raises the owner, the manager's own click
// included.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testkit/VirtualDesktop.h"
#include "user/TestKit.h"
#include "user/WindowBridge.h"
#include "user/WinUser.h"

namespace {

namespace kit = platform::user::test;
using testkit::VirtualDesktop;

VirtualDesktop* g_desktop = nullptr;

std::vector<UINT> g_keys;  // WM_CHAR codes each window received

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) g_keys.push_back(static_cast<UINT>(wParam));
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = CreateSolidBrush(RGB(200, 220, 240));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class WindowManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_desktop = new VirtualDesktop;
    ASSERT_TRUE(g_desktop->ok()) << g_desktop->error();
    g_desktop->UseForThisProcess();
    kit::EnsureApplication();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"WmTestWindow";
    wc.hInstance = GetModuleHandleW(nullptr);
    RegisterClassW(&wc);
  }
  static void TearDownTestSuite() {
    kit::RunUntilIdle();
    delete g_desktop;
    g_desktop = nullptr;
  }
  void SetUp() override {
    if (!g_desktop || !g_desktop->ok()) GTEST_SKIP() << "no desktop";
    g_keys.clear();
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
    kit::RunUntilIdle(500);
  }

  VirtualDesktop& desk() { return *g_desktop; }

  HWND Make(int x, int y, int w, int h, HWND owner = nullptr, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
            DWORD exStyle = 0) {
    HWND hwnd = CreateWindowExW(exStyle, L"WmTestWindow", L"wm test", style, x, y, w, h, owner, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    made_.push_back(hwnd);
    return hwnd;
  }
  static uint32_t Xid(HWND hwnd) {
    QWidget* widget = platform::user::WidgetOf(hwnd);
    return widget && widget->windowHandle() ? static_cast<uint32_t>(widget->winId()) : 0;
  }
  bool Managed(HWND hwnd) {
    const auto stack = desk().Stacking();
    return std::find(stack.begin(), stack.end(), Xid(hwnd)) != stack.end();
  }
  // Waits, pumping this process's messages, until X says so; a machine busy
  // with other work may take its time.
  bool Until(const std::function<bool()>& condition, int ms = 30000) {
    return desk().WaitFor(condition, ms, [] { kit::RunFor(20); });
  }
  bool ShowAndWait(HWND hwnd, int cmd = SW_SHOW) {
    const auto shown = [&] { return Managed(hwnd) && desk().Viewable(Xid(hwnd)); };
    ShowWindow(hwnd, cmd);
    if (Until(shown, 4000)) return true;
    // A manager that has only just started can miss the first window mapped
    // on its display; a user's manager runs long before: map it once more.
    ShowWindow(hwnd, SW_HIDE);
    kit::RunFor(50);
    ShowWindow(hwnd, cmd);
    return Until(shown);
  }
  // An owner shown with its owned window above it, and a window of the
  // owner's size made over both, not shown yet; all null when the desktop did
  // not show them.
  struct Trio {
    HWND owner = nullptr, owned = nullptr, other = nullptr;
  };
  Trio ShowOwnerAndOwned() {
    Trio made;
    made.owner = Make(100, 100, 600, 400);
    made.owned = Make(200, 150, 300, 200, made.owner);
    made.other = Make(150, 120, 600, 400);
    return ShowAndWait(made.owner) && ShowAndWait(made.owned) ? made : Trio{};
  }
  // The middle of a window's client area on the screen.
  POINT ScreenPoint(HWND hwnd, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return pt;
  }

  std::vector<HWND> made_;
};

TEST_F(WindowManagerTest, AnOwnedWindowIsADialogTransientForItsOwnerFromItsFirstShowing) {
  HWND owner = Make(100, 100, 600, 400);
  ASSERT_TRUE(ShowAndWait(owner));
  HWND owned = Make(200, 150, 300, 200, owner);
  ASSERT_TRUE(ShowAndWait(owned));
  EXPECT_EQ(desk().TransientFor(Xid(owned)), Xid(owner));
  const auto types = desk().Types(Xid(owned));
  EXPECT_NE(std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG"), types.end());
  EXPECT_TRUE(desk().Above(Xid(owned), Xid(owner)));

  // An owned window shown before its owner ever was is linked once the owner
  // appears, and stays above it.
  HWND lateOwner = Make(700, 100, 500, 400);
  HWND early = Make(750, 150, 250, 150, lateOwner);
  ASSERT_TRUE(ShowAndWait(early));
  ASSERT_TRUE(ShowAndWait(lateOwner));
  EXPECT_TRUE(Until([&] { return desk().TransientFor(Xid(early)) == Xid(lateOwner); }));
  EXPECT_TRUE(Until([&] { return desk().Above(Xid(early), Xid(lateOwner)); }));
}

TEST_F(WindowManagerTest, WhateverRaisesTheOwnerItsOwnedWindowStaysAboveIt) {
  const Trio made = ShowOwnerAndOwned();
  ASSERT_TRUE(made.owner);
  const HWND owner = made.owner, owned = made.owned, other = made.other;
  struct Raise {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Raise> raises = {
      {"SetWindowPos HWND_TOP", [&] { SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"BringWindowToTop", [&] { BringWindowToTop(owner); }},
      {"SetForegroundWindow", [&] { SetForegroundWindow(owner); }},
      {"a click on the owner", [&] {
         const POINT pt = ScreenPoint(owner, 20, 300);  // outside the owned window and the other one
         desk().Click(pt.x, pt.y);
       }},
  };
  for (const Raise& r : raises) {
    ASSERT_TRUE(ShowAndWait(other));
    // The other window is the active one, for X and for the program, before
    // the owner is raised: an activation still on its way would raise the
    // other window again afterwards.
    SetForegroundWindow(other);
    ASSERT_TRUE(Until([&] {
      return desk().ActiveWindow() == Xid(other) && GetActiveWindow() == other && desk().Above(Xid(other), Xid(owned));
    })) << r.what;
    if (std::string(r.what) == "a click on the owner") {
      // Out of the way of the click, once the desktop has it there.
      MoveWindow(other, 650, 500, 300, 200, TRUE);
      ASSERT_TRUE(Until([&] { return desk().Geometry(Xid(other)).x >= 650; })) << r.what;
    }
    r.run();
    // The owner comes up and its owned window follows it there: the manager
    // restacks them one after the other, so the test waits for both.
    EXPECT_TRUE(Until([&] { return desk().Above(Xid(owner), Xid(other)) && desk().Above(Xid(owned), Xid(owner)); }))
        << r.what << ": owner above the other " << desk().Above(Xid(owner), Xid(other)) << ", owned above the owner "
        << desk().Above(Xid(owned), Xid(owner));
    MoveWindow(other, 150, 120, 600, 400, TRUE);
  }
}

// A program's own restacking reaches the desktop as the call returns, not
// when the program next turns its message loop: one busy after the call, or
// waiting on something else, still has its window where it put it. The test
// watches the desktop without pumping this process's messages.
TEST_F(WindowManagerTest, ARestackingReachesTheDesktopWithoutTheMessageLoop) {
  const Trio made = ShowOwnerAndOwned();
  ASSERT_TRUE(made.owner);
  const HWND owner = made.owner, owned = made.owned, other = made.other;
  ASSERT_TRUE(ShowAndWait(other));
  const std::function<bool()> ownerOnTop = [&] {
    return desk().Above(Xid(owner), Xid(other)) && desk().Above(Xid(owned), Xid(owner));
  };
  const std::function<bool()> otherOnTop = [&] {
    return desk().Above(Xid(other), Xid(owned)) && desk().Above(Xid(other), Xid(owner));
  };
  struct Restack {
    const char* what;
    HWND first;  // the window brought to the front before
    std::function<void()> run;
    std::function<bool()> done;
  };
  const std::vector<Restack> restacks = {
      {"SetWindowPos HWND_TOP", other, [&] { SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       ownerOnTop},
      {"BringWindowToTop", other, [&] { BringWindowToTop(owner); }, ownerOnTop},
      {"SetWindowPos HWND_BOTTOM", owner,
       [&] { SetWindowPos(owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); },
       [&] { return desk().Above(Xid(other), Xid(owner)); }},
  };
  for (const Restack& r : restacks) {
    SetForegroundWindow(r.first);
    ASSERT_TRUE(Until(r.first == other ? otherOnTop : ownerOnTop)) << r.what;
    kit::RunUntilIdle();  // nothing left for the program to hear from the desktop
    r.run();
    EXPECT_TRUE(desk().WaitFor(r.done, 30000)) << r.what;
  }
}

TEST_F(WindowManagerTest, AClickOnADisabledOwnerBringsUpTheModalWindowWhichTakesTheKeys) {
  HWND owner = Make(100, 100, 700, 500);
  ASSERT_TRUE(ShowAndWait(owner));
  HWND modal = Make(300, 200, 300, 200, owner);
  ASSERT_TRUE(ShowAndWait(modal));
  EnableWindow(owner, FALSE);
  // The manager raises and focuses what is clicked; the disabled owner hands
  // both to the window it waits for.
  const POINT pt = ScreenPoint(owner, 40, 420);
  desk().Click(pt.x, pt.y);
  EXPECT_TRUE(Until([&] { return desk().ActiveWindow() == Xid(modal) && GetActiveWindow() == modal; }));
  EXPECT_TRUE(desk().Above(Xid(modal), Xid(owner)));
  desk().Type("k");
  EXPECT_TRUE(Until([&] { return !g_keys.empty(); }));
  EXPECT_EQ(g_keys, std::vector<UINT>{'k'});
  EnableWindow(owner, TRUE);
}

TEST_F(WindowManagerTest, ABoxWithoutAnOwnerStandsAboveTheActiveWindow) {
  HWND main = Make(100, 100, 700, 500);
  ASSERT_TRUE(ShowAndWait(main));
  SetForegroundWindow(main);
  ASSERT_TRUE(Until([&] { return GetActiveWindow() == main; }));
  uint32_t box = 0, boxTransient = 0;
  bool boxAbove = false;
  QTimer::singleShot(0, [&] {
    Until([&] {
      const auto stack = desk().Stacking();
      if (stack.empty() || stack.back() == Xid(main)) return false;
      box = stack.back();
      boxTransient = desk().TransientFor(box);
      boxAbove = desk().Above(box, Xid(main));
      return true;
    });
    // The key goes to the box once the manager made it active; pressed again
    // while the box stays (a key lost on the way), so the test never hangs.
    Until([&] { return box && desk().ActiveWindow() == box; }, 5000);
    desk().Key("Return");
  });
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, [&] { desk().Key("Return"); });
  again.start(2000);
  EXPECT_EQ(MessageBoxW(nullptr, L"没有找到。", L"wm test", MB_OK), IDOK);
  again.stop();
  EXPECT_EQ(boxTransient, Xid(main));
  EXPECT_TRUE(boxAbove);
}

TEST_F(WindowManagerTest, ADropListHasNoFrameAndNoTaskbarEntry) {
  HWND owner = Make(100, 100, 600, 400);
  ASSERT_TRUE(ShowAndWait(owner));
  SetForegroundWindow(owner);
  ASSERT_TRUE(Until([&] { return GetActiveWindow() == owner; }));
  // As a combo box makes its list: a tool window that takes no activation.
  HWND list = Make(150, 200, 200, 150, owner, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE);
  ShowWindow(list, SW_SHOWNA);
  ASSERT_TRUE(Until([&] { return Xid(list) && desk().Viewable(Xid(list)); }));
  // Either the manager leaves it alone, or it is told to keep it off the
  // taskbar; either way it sits where it was put, without a frame.
  if (!desk().OverrideRedirect(Xid(list))) {
    const auto states = desk().States(Xid(list));
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
  }
  const auto place = desk().Geometry(Xid(list));
  EXPECT_EQ(place.x, 150);
  EXPECT_EQ(place.y, 200);
  // Showing the list took no activation from its owner.
  kit::RunUntilIdle(200);
  EXPECT_EQ(GetActiveWindow(), owner);
}

// The frame carries the buttons a window asks for, whatever the manager makes
// of the Motif hints: a dialog with a title and a close button only (an owned
// window without minimise and maximise boxes, or a Qt dialog as the cloud
// disk's wait window makes it) can be neither minimised nor maximised, while
// the boxes a window's styles name stay.
TEST_F(WindowManagerTest, TheFrameCarriesTheButtonsTheWindowAsksFor) {
  const auto allowed = [&](uint32_t xid, const char* action) {
    const auto actions = desk().AllowedActions(xid);
    return std::find(actions.begin(), actions.end(), std::string("_NET_WM_ACTION_") + action) != actions.end();
  };
  // Once the manager has said what it allows (it says so as it takes the
  // window in), whether the window can be minimised and maximised.
  const auto sizeButtons = [&](uint32_t xid) {
    EXPECT_TRUE(Until([&] { return allowed(xid, "CLOSE"); }));
    return std::make_pair(allowed(xid, "MINIMIZE"), allowed(xid, "MAXIMIZE_HORZ") || allowed(xid, "MAXIMIZE_VERT"));
  };
  HWND main = Make(100, 100, 600, 400, nullptr, WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(ShowAndWait(main));
  EXPECT_EQ(sizeButtons(Xid(main)), std::make_pair(true, true));
  // An owned window keeps the minimise box its styles name; one without
  // either box, as a dialog has, can be neither minimised nor maximised.
  const struct {
    const char* what;
    DWORD style;
    bool minimise;
  } owned[] = {
      {"a dialog's styles", WS_POPUP | WS_CAPTION | WS_SYSMENU, false},
      {"a minimise box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true},
      {"both boxes and a sizing frame", WS_OVERLAPPEDWINDOW, true},
  };
  for (const auto& o : owned) {
    HWND window = Make(200, 150, 300, 200, main, o.style);
    ASSERT_TRUE(ShowAndWait(window)) << o.what;
    const auto [minimise, maximise] = sizeButtons(Xid(window));
    EXPECT_EQ(minimise, o.minimise) << o.what;
    if (!o.minimise) {
      EXPECT_FALSE(maximise) << o.what;
    }
    DestroyWindow(window);
  }

  QDialog wait;
  wait.setWindowTitle(QString::fromUtf8("网盘"));
  wait.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  wait.resize(280, 80);
  wait.show();
  const uint32_t xid = static_cast<uint32_t>(wait.winId());
  ASSERT_TRUE(Until([&] { return desk().Viewable(xid); }));
  EXPECT_EQ(sizeButtons(xid), std::make_pair(false, false));
}

}  // namespace
