// Mouse activation: a press on a window that is not the active one asks it
// (WM_MOUSEACTIVATE, before the button message) whether to activate its
// top-level window and whether the press goes on; a child's default handling
// asks its parent first.
#include "UserFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

class MouseActivateTest : public UserTest {
 protected:
  // Another top-level window is active; `top` holds a child view.
  void SetUp() override {
    UserTest::SetUp();
    other_ = Make(WS_POPUP | WS_VISIBLE, nullptr, {400, 0, 500, 100});
    top_ = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
    view_ = Make(WS_CHILD | WS_VISIBLE, top_, {10, 10, 210, 110});
    SetForegroundWindow(other_);
    kit::RunUntilIdle();
    ASSERT_EQ(GetActiveWindow(), other_);
    ClearLog();
  }
  // Makes hwnd answer WM_MOUSEACTIVATE with `answer`, after `before`.
  static void Answer(HWND hwnd, LRESULT answer, std::function<void(HWND)> before = nullptr) {
    On(hwnd, [answer, before](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_MOUSEACTIVATE) return false;
      if (before) before(h);
      *r = answer;
      return true;
    });
  }

  HWND other_ = nullptr, top_ = nullptr, view_ = nullptr;
};

TEST_F(MouseActivateTest, ViewThatTakesTheFocusWhenActivatedHasItAfterTheClick) {
  // The library views' way: take the focus, then the default handling.
  On(view_, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_MOUSEACTIVATE) SetFocus(h);
    return false;
  });
  kit::Click(view_, POINT{20, 20});
  EXPECT_EQ(GetFocus(), view_);
  EXPECT_EQ(GetActiveWindow(), top_);
  auto seen = Log({WM_MOUSEACTIVATE, WM_LBUTTONDOWN});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].hwnd, view_);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_MOUSEACTIVATE));
  EXPECT_EQ(seen[0].wParam, reinterpret_cast<WPARAM>(top_));
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(seen[1].hwnd, top_);  // the view's default handling asked its parent
  EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(seen[2].hwnd, view_);

  // Every button asks, naming its own message; a child is never the active
  // window, so it is asked each time.
  struct Case {
    kit::Button button;
    UINT message;
  };
  for (const Case& c : {Case{kit::Button::Left, WM_LBUTTONDOWN}, Case{kit::Button::Right, WM_RBUTTONDOWN},
                        Case{kit::Button::Middle, WM_MBUTTONDOWN}}) {
    ClearLog();
    kit::Click(view_, POINT{30, 30}, c.button);
    auto asked = Log({WM_MOUSEACTIVATE, c.message});
    ASSERT_EQ(asked.size(), 3u) << c.message;
    EXPECT_EQ(asked[0].lParam, MAKELPARAM(HTCLIENT, c.message));
    EXPECT_EQ(asked[2].msg, c.message);
  }
  // The active top-level's own client area is not asked.
  ClearLog();
  kit::Click(top_, POINT{250, 150});
  EXPECT_TRUE(Log({WM_MOUSEACTIVATE}).empty());
  EXPECT_EQ(Numbers({WM_LBUTTONDOWN}, top_).size(), 1u);
}

TEST_F(MouseActivateTest, AnswerDecidesActivationAndWhetherThePressIsEaten) {
  struct Case {
    LRESULT answer;
    bool activates, pressArrives;
  };
  const Case cases[] = {
      {MA_ACTIVATE, true, true},
      {MA_NOACTIVATE, false, true},
      {MA_ACTIVATEANDEAT, true, false},
      {MA_NOACTIVATEANDEAT, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetForegroundWindow(other_);
    kit::RunUntilIdle();
    ASSERT_EQ(GetActiveWindow(), other_);
    Answer(view_, c.answer);
    ClearLog();
    kit::Click(view_, POINT{20, 20});
    EXPECT_EQ(GetActiveWindow() == top_, c.activates);
    EXPECT_EQ(Numbers({WM_LBUTTONDOWN}, view_).size(), c.pressArrives ? 1u : 0u);
    // Only the press is discarded: the release still comes.
    EXPECT_EQ(Numbers({WM_LBUTTONUP}, view_).size(), 1u);
  }
}

TEST_F(MouseActivateTest, ParentsAnswerFirstAndANonZeroAnswerStands) {
  HWND inner = Make(WS_CHILD | WS_VISIBLE, view_, {10, 10, 60, 60});
  Answer(top_, MA_NOACTIVATEANDEAT);
  kit::Click(inner, POINT{5, 5});
  auto asked = Log({WM_MOUSEACTIVATE});
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].hwnd, inner);
  EXPECT_EQ(asked[1].hwnd, view_);
  EXPECT_EQ(asked[2].hwnd, top_);
  for (const Seen& s : asked) {
    EXPECT_EQ(s.wParam, reinterpret_cast<WPARAM>(top_));
    EXPECT_EQ(s.lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  }
  EXPECT_TRUE(Numbers({WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(GetActiveWindow(), other_);

  // A parent answering 0 leaves the answer to the child's own default.
  Answer(top_, 0);
  ClearLog();
  kit::Click(inner, POINT{5, 5});
  EXPECT_EQ(Numbers({WM_LBUTTONDOWN}, inner).size(), 1u);
  EXPECT_EQ(GetActiveWindow(), top_);
}

}  // namespace
