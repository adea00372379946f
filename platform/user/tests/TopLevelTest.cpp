// Top-level windows among themselves: owned windows come back above their
// owner however it comes forward (and a window manager is told who owns
// them), an owner shown while one of its owned windows is active leaves the
// activation there, an activated dialog gives the keyboard back to the
// control that had it, and a child of the desktop keeps its control id.
#include <QWindow>

#include <algorithm>
#include <climits>
#include <functional>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Where a window lies in the layer's stacking: 0 is the top.
int Depth(HWND h) {
  const std::vector<HWND> order = platform::user::StackingOrder();
  auto it = std::find(order.begin(), order.end(), h);
  return it == order.end() ? INT_MAX : static_cast<int>(it - order.begin());
}

// The given windows from the top down.
std::vector<HWND> TopDown(std::vector<HWND> windows) {
  std::stable_sort(windows.begin(), windows.end(), [](HWND a, HWND b) { return Depth(a) < Depth(b); });
  return windows;
}

QWindow* Native(HWND h) {
  QWidget* widget = platform::user::WidgetOf(h);
  return widget ? widget->windowHandle() : nullptr;
}

using TopLevelTest = UserTest;

TEST_F(TopLevelTest, OwnedWindowsComeBackAboveTheirOwnerInTheirOwnOrder) {
  struct Case {
    const char* how;
    bool ownerShownFirst;
    std::function<void(HWND)> bring;
  } cases[] = {
      // The start-up host: its page is shown first, then its modal loop shows it.
      {"shown", false, [](HWND o) { ShowWindow(o, SW_SHOWNORMAL); }},
      {"HWND_TOP", true, [](HWND o) { SetWindowPos(o, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"BringWindowToTop", true, [](HWND o) { BringWindowToTop(o); }},
      {"SetForegroundWindow", true, [](HWND o) { SetForegroundWindow(o); }},
      {"click", true, [](HWND o) { kit::Click(o, POINT{5, 5}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    HWND owner = Make(WS_POPUP | (c.ownerShownFirst ? WS_VISIBLE : 0), nullptr, {0, 0, 300, 200});
    HWND low = Make(WS_POPUP | WS_VISIBLE, owner, {10, 10, 100, 100});
    HWND high = Make(WS_POPUP | WS_VISIBLE, owner, {20, 20, 120, 120});
    HWND grand = Make(WS_POPUP | WS_VISIBLE, low, {30, 30, 80, 80});
    HWND hidden = Make(WS_POPUP, owner, {40, 40, 80, 80});
    HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 400, 300});
    BringWindowToTop(high);
    SetForegroundWindow(other);
    kit::RunUntilIdle();
    ASSERT_EQ(TopDown({owner, other}).front(), other);

    c.bring(owner);
    kit::RunUntilIdle();
    // Each owned window with its own over it; the two keep their order.
    EXPECT_EQ(TopDown({owner, low, high, grand, other}), (std::vector<HWND>{high, grand, low, owner, other}));
    EXPECT_FALSE(IsWindowVisible(hidden));
    // A window manager keeps them so too: they are dialogs that name their
    // owner.
    ASSERT_TRUE(Native(owner) && Native(high) && Native(grand));
    EXPECT_EQ(Native(high)->type(), Qt::Dialog);
    EXPECT_EQ(Native(high)->transientParent(), Native(owner));
    EXPECT_EQ(Native(grand)->transientParent(), Native(low));
    for (HWND h : {other, hidden, grand, high, low, owner}) DestroyWindow(h);
  }
}

TEST_F(TopLevelTest, OwnerShownUnderItsActivePageLeavesItTheKeyboard) {
  Make(WS_POPUP | WS_VISIBLE, nullptr, {500, 0, 600, 100});
  kit::RunUntilIdle();
  HWND host = Make(WS_POPUP, nullptr, {0, 0, 300, 200});
  HWND page = Make(WS_POPUP, host, {0, 0, 300, 200});
  HWND field = Make(WS_CHILD | WS_VISIBLE, page, {10, 10, 110, 30});
  SetFocus(field);  // while the page is still hidden, in its initialisation
  ShowWindow(page, SW_SHOWNORMAL);
  kit::RunUntilIdle();
  ASSERT_EQ(GetActiveWindow(), page);
  ClearLog();

  ShowWindow(host, SW_SHOWNORMAL);
  kit::RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), page);
  EXPECT_EQ(GetFocus(), field);
  EXPECT_TRUE(Numbers({WM_KILLFOCUS}, field).empty());
  EXPECT_EQ(TopDown({host, page}).front(), page);
  kit::Type(page, "ab");
  kit::RunUntilIdle();
  EXPECT_EQ(Numbers({WM_CHAR}, field).size(), 2u);

  // Asked for by name, the owner is activated all the same; the page stays
  // above it.
  SetForegroundWindow(host);
  kit::RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), host);
  EXPECT_EQ(TopDown({host, page}).front(), page);
}

constexpr UINT kFocusTemplate = 9101;
constexpr UINT kFirst = 1101, kSecond = 1102;

const DialogItemTemplate kFocusItems[] = {
    {UserTest::kClass, L"", kFirst, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 60, 12},
    {UserTest::kClass, L"", kSecond, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 20, 60, 12},
};

// Focuses the second field in its initialisation, as pages that choose
// their first field do.
INT_PTR SecondFieldProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  SetFocus(GetDlgItem(hwnd, kSecond));
  return FALSE;
}

TEST_F(TopLevelTest, ActivatedDialogGivesTheKeyboardBackToTheControlThatHadIt) {
  platform::RegisterDialogTemplate(
      kFocusTemplate, DialogTemplate{WS_POPUP, 0, 0, 0, 100, 60, L"焦点", nullptr, 8, kFocusItems, 2});
  struct Case {
    const char* how;
    std::function<void(HWND)> activate;
  } cases[] = {
      {"SetForegroundWindow", [](HWND d) { SetForegroundWindow(d); }},
      {"click on the dialog", [](HWND d) { kit::Click(d, POINT{140, 80}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, {400, 0, 500, 100});
    kit::RunUntilIdle();
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kFocusTemplate), nullptr, SecondFieldProc, 0);
    ASSERT_TRUE(dialog);
    const HWND second = GetDlgItem(dialog, kSecond);
    EXPECT_EQ(GetFocus(), second);
    ShowWindow(dialog, SW_SHOWNORMAL);
    kit::RunUntilIdle();
    // Another window takes the activation and the keyboard.
    SetForegroundWindow(other);
    kit::RunUntilIdle();
    ASSERT_EQ(GetFocus(), other);

    c.activate(dialog);
    kit::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetFocus(), second);

    // A control that can no longer take it leaves the keyboard to the dialog.
    SetForegroundWindow(other);
    EnableWindow(second, FALSE);
    c.activate(dialog);
    kit::RunUntilIdle();
    EXPECT_EQ(GetFocus(), dialog);
    DestroyWindow(dialog);
    DestroyWindow(other);
  }
}

TEST_F(TopLevelTest, ChildOfTheDesktopKeepsItsControlId) {
  HWND h = Make(WS_CHILD, GetDesktopWindow(), {0, 0, 10, 10}, 0, 10447);
  ASSERT_TRUE(h);
  EXPECT_EQ(GetDlgCtrlID(h), 10447);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_ID), 10447);
  // A pop-up has no control id (its number would be a menu).
  HWND popup = Make(WS_POPUP, nullptr, {0, 0, 10, 10}, 0, 5);
  EXPECT_EQ(GetDlgCtrlID(popup), 0);
}

}  // namespace
