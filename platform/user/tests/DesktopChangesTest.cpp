// What the desktop tells a program's windows: an owner being minimised and
// restored (WM_SHOWWINDOW with SW_PARENTCLOSING / SW_PARENTOPENING to its
// owned windows, which the default procedure hides and shows), the clock
// being set (WM_TIMECHANGE to every top-level window).
#include <QWidget>

#include "../src/UserInternal.h"
#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace ut = platform::user::test;

namespace {

class DesktopChangesTest : public UserTest {
 protected:
  // The WM_SHOWWINDOW (show, status) pairs a window saw.
  static std::vector<std::pair<WPARAM, LPARAM>> ShowMessages(HWND hwnd) {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const Seen& s : Log({WM_SHOWWINDOW}))
      if (s.hwnd == hwnd) out.emplace_back(s.wParam, s.lParam);
    return out;
  }
};

TEST_F(DesktopChangesTest, MinimisingAnOwnerHidesItsOwnedWindowsUnlessTheyKeepTheMessage) {
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  HWND follows = Make(WS_POPUP | WS_VISIBLE, owner, {10, 10, 80, 60});
  HWND keeps = Make(WS_POPUP | WS_VISIBLE, owner, {100, 10, 180, 60});
  HWND hidden = Make(WS_POPUP, owner, {10, 100, 80, 160});
  HWND stranger = Make(WS_POPUP | WS_VISIBLE, nullptr, {200, 100, 280, 160});
  ASSERT_TRUE(owner && follows && keeps && hidden && stranger);
  // The notice-window way: a hide on the owner's account is answered here.
  On(keeps, [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    *result = 0;
    return msg == WM_SHOWWINDOW && lParam == SW_PARENTCLOSING;
  });
  ut::RunUntilIdle();
  ClearLog();

  const std::pair<WPARAM, LPARAM> closing{FALSE, SW_PARENTCLOSING}, opening{TRUE, SW_PARENTOPENING};
  // Minimised by the program and by the desktop (the title bar's button).
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "ShowWindow" : "desktop");
    if (round == 0) ShowWindow(owner, SW_MINIMIZE);
    else platform::user::WidgetOf(owner)->showMinimized();
    ut::RunUntilIdle();
    EXPECT_TRUE(IsIconic(owner));
    EXPECT_FALSE(IsWindowVisible(follows));
    EXPECT_TRUE(IsWindowVisible(keeps));
    EXPECT_EQ(ShowMessages(follows), (std::vector<std::pair<WPARAM, LPARAM>>{closing}));
    EXPECT_EQ(ShowMessages(keeps), (std::vector<std::pair<WPARAM, LPARAM>>{closing}));
    EXPECT_TRUE(ShowMessages(hidden).empty());
    EXPECT_TRUE(ShowMessages(stranger).empty());

    // Minimising again tells nobody twice.
    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_EQ(ShowMessages(follows).size(), 1u);

    // Restored: only the window the owner hid comes back.
    ClearLog();
    if (round == 0) ShowWindow(owner, SW_RESTORE);
    else platform::user::WidgetOf(owner)->showNormal();
    ut::RunUntilIdle();
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_TRUE(IsWindowVisible(follows));
    EXPECT_TRUE(IsWindowVisible(keeps));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(ShowMessages(follows), (std::vector<std::pair<WPARAM, LPARAM>>{opening}));
    EXPECT_TRUE(ShowMessages(keeps).empty());
    EXPECT_TRUE(ShowMessages(hidden).empty());
    ClearLog();
  }

  // A window hidden on purpose while its owner was minimised stays hidden.
  ShowWindow(owner, SW_MINIMIZE);
  ShowWindow(follows, SW_HIDE);
  ShowWindow(owner, SW_RESTORE);
  ut::RunUntilIdle();
  EXPECT_FALSE(IsWindowVisible(follows));
}

TEST_F(DesktopChangesTest, SettingTheClockTellsEveryTopLevelWindow) {
  // The watch is armed as soon as the layer is up.
  EXPECT_TRUE(platform::user::IsWatchingClock());
  HWND shown = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND hiddenTop = Make(WS_POPUP);
  HWND child = Make(WS_CHILD | WS_VISIBLE, shown, {0, 0, 20, 20});
  ASSERT_TRUE(shown && hiddenTop && child);
  ut::RunUntilIdle();
  ClearLog();
  platform::user::BroadcastTimeChange();
  ut::RunUntilIdle();
  EXPECT_EQ(Numbers({WM_TIMECHANGE}, shown).size(), 1u);
  EXPECT_EQ(Numbers({WM_TIMECHANGE}, hiddenTop).size(), 1u);
  EXPECT_TRUE(Numbers({WM_TIMECHANGE}, child).empty());
}

}  // namespace
