// Context menu requests: the default handling turns a right button release,
// Shift+F10 and the menu key into WM_CONTEXTMENU (the window, the screen
// point or -1 from the keyboard), and a child that does not take it hands it
// to its parent.
#include "UserFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

class ContextMenuTest : public UserTest {};

TEST_F(ContextMenuTest, RightClickAsksAtTheScreenPointAndUnhandledGoesToTheParent) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 50, 400, 250});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 20, 110, 70});
  kit::Click(child, POINT{5, 6}, kit::Button::Right);
  auto seen = Log({WM_RBUTTONUP, WM_CONTEXTMENU});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_RBUTTONUP));
  for (int i : {1, 2}) {
    EXPECT_EQ(seen[i].msg, static_cast<UINT>(WM_CONTEXTMENU));
    EXPECT_EQ(seen[i].wParam, reinterpret_cast<WPARAM>(child));  // where it was asked for
    EXPECT_EQ(seen[i].lParam, MAKELPARAM(115, 76));
  }
  EXPECT_EQ(seen[1].hwnd, child);
  EXPECT_EQ(seen[2].hwnd, top);

  // A child that shows its own menu keeps the request.
  On(child, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    return m == WM_CONTEXTMENU;
  });
  ClearLog();
  kit::Click(child, POINT{5, 6}, kit::Button::Right);
  EXPECT_EQ(Numbers({WM_CONTEXTMENU}, child).size(), 1u);
  EXPECT_TRUE(Numbers({WM_CONTEXTMENU}, top).empty());
}

TEST_F(ContextMenuTest, KeyboardAsksTheFocusWindowWithoutAPoint) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 110, 60});
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool asks;
  };
  const Case cases[] = {
      {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
      {"menu key", Qt::Key_Menu, Qt::NoModifier, true},
      {"F10 alone", Qt::Key_F10, Qt::NoModifier, false},
      {"Shift+F9", Qt::Key_F9, Qt::ShiftModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFocus(child);
    ClearLog();
    kit::Key(top, c.key, c.mods);
    kit::RunUntilIdle();
    auto asked = Log({WM_CONTEXTMENU});
    if (!c.asks) {
      EXPECT_TRUE(asked.empty());
      continue;
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].hwnd, child);
    EXPECT_EQ(asked[1].hwnd, top);
    for (const Seen& s : asked) {
      EXPECT_EQ(s.wParam, reinterpret_cast<WPARAM>(child));
      EXPECT_EQ(LOWORD(s.lParam), 0xFFFF);
      EXPECT_EQ(HIWORD(s.lParam), 0xFFFF);
      EXPECT_EQ(GET_X_LPARAM(s.lParam), -1);
    }
  }
}

}  // namespace
