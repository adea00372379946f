// Menus: building and querying them, and a pop-up menu chosen from.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "UserFixture.h"

using namespace usertest;

namespace {

// Checks a Win32-style menu layer that runs on Qt: items are added, looked up and removed, a
// pop-up is chosen from, and a window's system menu is extended and then reverted. Where a choice
// is needed, a single-shot QTimer is armed first, because TrackPopupMenu does not return until the
// menu closes. The timer then finds the open QMenu and triggers one of its actions. Results come
// back through return values and the fixture's message log.
class MenuTest : public UserTest {};

TEST_F(MenuTest, ItemsAreFoundByCommandAndPosition) {
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 301, L"子项");
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 101, L"打开(&O)"));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"更多");
  // Inserting at position 0 shifts the rest down by one: 100, 101, the separator, the pop-up. The
  // positions 0, 2 and 3 below count on this order.
  ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 100, L"first"));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), 100u);
  EXPECT_EQ(GetMenuItemID(menu, 2), 0u);                       // separator
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));  // pop-up
  EXPECT_EQ(GetSubMenu(menu, 3), sub);
  // For a pop-up item the byte above the flags holds the item count of its sub-menu; sub has the
  // one item 301, so the shift gives 1.
  EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION) >> 8, 1u);  // items of the pop-up

  // By command, the search reaches into the sub-menu.
  EXPECT_EQ(EnableMenuItem(menu, 301, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(menu, 301, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  // No item here or in the sub-menu has the command 999, and -1 sets that apart from a previous
  // state.
  EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(-1));
  EXPECT_EQ(CheckMenuItem(menu, 101, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  wchar_t text[32];
  // The length leaves out the terminator but counts the ampersand: two characters, then "(&O)"
  // with four, make 6.
  EXPECT_EQ(GetMenuStringW(menu, 101, text, 32, MF_BYCOMMAND), 6);
  EXPECT_STREQ(text, L"打开(&O)");

  EXPECT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));  // the sub-menu stays
  EXPECT_TRUE(IsMenu(sub));
  // Attached again, so that DestroyMenu has a sub-menu to destroy.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"更多");
  EXPECT_TRUE(DestroyMenu(menu));  // and takes its sub-menus along
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, L"x"));
}

TEST_F(MenuTest, TrackPopupMenuReturnsOrPostsTheChoice) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 200});
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 201, L"甲");
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 202, L"乙");
  AppendMenuW(menu, MF_STRING, 203, L"丙");
  // Static, so the timer's lambda reaches it without a capture; cleared because it outlives one
  // run of the test.
  static std::vector<bool> enabled;
  enabled.clear();
  // Must be called before TrackPopupMenu: the delay lets the menu open, and the callback then runs
  // inside the menu's own loop.
  auto choose = [](int index) {
    QTimer::singleShot(30, [index] {
      auto q = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!q) return;
      for (QAction* a : q->actions()) enabled.push_back(a->isEnabled());
      q->actions().at(index)->trigger();
      q->hide();
    });
  };
  choose(2);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 50, 50, 0, owner, nullptr), 203);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Numbers({WM_INITMENUPOPUP}, owner).size(), 1u);

  // Without TPM_RETURNCMD the command is posted to the owner.
  choose(0);
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 50, 50, 0, owner, nullptr));
  // The command is only posted, so the queue must be pumped before the log can show it.
  platform::user::test::RunUntilIdle();
  auto commands = Log({WM_COMMAND});
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), 201);
  DestroyMenu(menu);
}

TEST_F(MenuTest, TheSystemMenuTakesItemsAndAltSpaceChoosesFromIt) {
  HWND win = Make(WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, {10, 10, 210, 110});
  HWND child = Make(WS_CHILD | WS_VISIBLE, win, {0, 0, 50, 20});
  HMENU sys = GetSystemMenu(win, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(win, FALSE), sys);  // the same copy each time
  // Taken before the two items are added, so the count can be compared again after the revert.
  const int standard = GetMenuItemCount(sys);
  EXPECT_EQ(GetMenuItemID(sys, standard - 1), static_cast<UINT>(SC_CLOSE));
  ASSERT_TRUE(AppendMenuW(sys, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(sys, MF_STRING, 16, L"&About..."));

  // Alt+Space on the child with the keyboard shows the top-level's menu;
  // the chosen item reaches the top-level as WM_SYSCOMMAND.
  static std::vector<QString> shown;
  shown.clear();
  QTimer::singleShot(30, [] {
    auto q = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!q) return;
    for (QAction* a : q->actions()) shown.push_back(a->text());
    // The last action is the item with command 16, appended just above.
    q->actions().back()->trigger();
    q->hide();
  });
  SetFocus(child);
  ClearLog();
  platform::user::test::Key(win, Qt::Key_Space, Qt::AltModifier);
  platform::user::test::RunUntil([] { return !Log({WM_SYSCOMMAND}).empty() && Log({WM_SYSCOMMAND}).back().wParam == 16; });
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), QString("&About..."));
  std::vector<WPARAM> commands;
  for (const Seen& s : Log({WM_SYSCOMMAND}))
    if (s.hwnd == win) commands.push_back(s.wParam);
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU, 16}));

  // Revert gives the standard menu back.
  EXPECT_EQ(GetSystemMenu(win, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(win, FALSE);
  EXPECT_EQ(GetMenuItemCount(fresh), standard);
  // The menu goes with its window.
  DestroyWindow(win);
  EXPECT_FALSE(IsMenu(fresh));
  EXPECT_EQ(GetSystemMenu(win, FALSE), nullptr);
}

}  // namespace
