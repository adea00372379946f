// Window-position messages: every move, resize, show, hide and restacking is
// asked first with WM_WINDOWPOSCHANGING (what the procedure leaves in the
// WINDOWPOS is what happens) and told after with WM_WINDOWPOSCHANGED, whose
// default handling sends WM_MOVE and WM_SIZE for what changed.
#include <QWidget>
#include <QWindow>

#include <climits>
#include <functional>
#include <tuple>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Drives windows through the Win32 calls and a QWindow resize, then checks three records against
// each other: the WINDOWPOS copies in seen_, the fixture's message log and the rectangle the
// window really has. Watch fills seen_ from a handler set with On, First and Last read it back,
// and PlaceOf gives the actual place. Both records also pick up messages from setup and earlier
// steps, so a step empties what it will check before making its call. kShownFlags picks the flags
// that are compared; others in the WINDOWPOS are ignored.
constexpr UINT kShownFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_HIDEWINDOW;

// RECT has no equality operator, so the four edges are turned into a tuple that EXPECT_EQ can
// compare in one go.
std::tuple<LONG, LONG, LONG, LONG> Tie(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Holds the WINDOWPOS by value, because the structure behind lParam belongs to the sender and can
// be relied on only while the message is being handled.
struct PosSeen {
  UINT msg;
  WINDOWPOS wp;
};

class WindowPosTest : public UserTest {
 protected:
  // Keeps a copy of every WINDOWPOS hwnd is given; `changing` may alter the
  // one of WM_WINDOWPOSCHANGING before the default handling.
  void Watch(HWND hwnd, std::function<void(WINDOWPOS&)> changing = nullptr) {
    // The handler runs long after Watch has returned, so it keeps its own copy of `changing`. Its
    // false results leave each message to the default handling, without which WM_MOVE and WM_SIZE
    // would not follow.
    On(hwnd, [this, changing](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
      if (m != WM_WINDOWPOSCHANGING && m != WM_WINDOWPOSCHANGED) return false;
      auto* wp = reinterpret_cast<WINDOWPOS*>(l);
      // The change comes before the copy, so an entry for WM_WINDOWPOSCHANGING shows what the
      // handler left, not what was asked: a width of 200 clamped to 60 is recorded as 60.
      if (m == WM_WINDOWPOSCHANGING && changing) changing(*wp);
      seen_.push_back(PosSeen{m, *wp});
      return false;
    });
  }
  // The pointer leads into seen_, so it is good only until the next recorded message or clear.
  // Null means no such message came.
  const WINDOWPOS* First(UINT msg) const {
    for (const PosSeen& s : seen_)
      if (s.msg == msg) return &s.wp;
    return nullptr;
  }
  // Walks the whole list and lets each later match replace the earlier one; the result has the
  // same short life as that of First.
  const WINDOWPOS* Last(UINT msg) const {
    const WINDOWPOS* found = nullptr;
    for (const PosSeen& s : seen_)
      if (s.msg == msg) found = &s.wp;
    return found;
  }
  // The window's rectangle in its parent's client area (on the screen for a
  // top-level).
  static RECT PlaceOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // A top-level's GA_PARENT is the desktop, and its rectangle is already in screen coordinates.
    // For a child, the RECT is mapped as two points, its top-left and bottom-right corners.
    if (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && parent != GetDesktopWindow())
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // One list for all watched windows, in order of arrival; First and Last do not tell windows
  // apart.
  std::vector<PosSeen> seen_;
};

TEST_F(WindowPosTest, ClampInWindowPosChangingWinsForCallsAndForTheUsersResize) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 110, 60});
  const auto clampWidth = [](int most) {
    return [most](WINDOWPOS& wp) {
      // With SWP_NOSIZE set, cx carries no request, so it is left alone.
      if (!(wp.flags & SWP_NOSIZE) && wp.cx > most) wp.cx = most;
    };
  };
  Watch(child, clampWidth(60));
  ClearLog();
  ASSERT_TRUE(MoveWindow(child, 20, 30, 200, 80, TRUE));
  RECT r;
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 80);
  ASSERT_TRUE(Last(WM_WINDOWPOSCHANGED));
  EXPECT_EQ(Last(WM_WINDOWPOSCHANGED)->cx, 60);
  EXPECT_EQ(Last(WM_WINDOWPOSCHANGED)->x, 20);
  // The comparison is exact, so the clamp must not cause a second round of messages: one of each,
  // in this order.
  EXPECT_EQ(Numbers({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, child),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  ASSERT_FALSE(Log({WM_SIZE}).empty());
  EXPECT_EQ(Log({WM_SIZE}).back().lParam, MAKELPARAM(60, 80));

  // A top-level resized by the user through the window manager is asked the
  // same way, and the clamp holds there too.
  seen_.clear();
  Watch(top, clampWidth(250));
  ClearLog();
  QWindow* handle = platform::user::WidgetOf(top)->windowHandle();
  ASSERT_TRUE(handle);
  // Resizing the QWindow bypasses MoveWindow and SetWindowPos, so the question has to be raised by
  // the window layer itself. The event loop then runs until idle so that the outcome has settled
  // before it is checked.
  handle->resize(400, 150);
  kit::RunUntilIdle();
  ASSERT_TRUE(First(WM_WINDOWPOSCHANGING));
  EXPECT_TRUE(First(WM_WINDOWPOSCHANGING)->flags & SWP_NOMOVE);
  EXPECT_FALSE(First(WM_WINDOWPOSCHANGING)->flags & SWP_NOSIZE);
  GetClientRect(top, &r);
  EXPECT_EQ(r.right, 250);
  EXPECT_EQ(r.bottom, 150);
  ASSERT_FALSE(Log({WM_SIZE}).empty());
  // Only the last WM_SIZE counts here: 400 wide is cut to 250, while the height of 150 passes
  // untouched.
  EXPECT_EQ(Log({WM_SIZE}).back().lParam, MAKELPARAM(250, 150));
  ASSERT_TRUE(Last(WM_WINDOWPOSCHANGED));
  EXPECT_EQ(Last(WM_WINDOWPOSCHANGED)->cx, 250);
}

TEST_F(WindowPosTest, EachCallFlagsWhatItChanges) {
  // One row of the table: how the window starts out, the call made on it and what must be heard.
  // `moves` and `sizes` stand for exactly one WM_MOVE or WM_SIZE when true and none when false.
  struct Case {
    const char* what;
    bool topLevel;
    bool startShown;
    std::function<void(HWND)> call;
    UINT flags;  // of kShownFlags, in both messages; ~0u: no messages at all
    bool moves, sizes;
  };
  // The flags expected are those of the real change, not those the caller passed. Each window
  // starts 50 x 30, so "moving", which passes 50 x 30 without SWP_NOSIZE, must still be reported
  // with it. Hiding a hidden window through SetWindowPos likewise loses SWP_HIDEWINDOW, yet both
  // messages are sent.
  const Case cases[] = {
      {"moving", false, true, [](HWND h) { SetWindowPos(h, nullptr, 20, 20, 50, 30, SWP_NOZORDER); },
       SWP_NOSIZE | SWP_NOZORDER, true, false},
      {"sizing", false, true, [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 80, 40, SWP_NOMOVE | SWP_NOZORDER); },
       SWP_NOMOVE | SWP_NOZORDER, false, true},
      {"restacking", false, true, [](HWND h) { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       SWP_NOMOVE | SWP_NOSIZE, false, false},
      {"MoveWindow in place", false, true, [](HWND h) { MoveWindow(h, 10, 10, 50, 30, FALSE); },
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, false, false},
      {"MoveWindow", false, true, [](HWND h) { MoveWindow(h, 0, 0, 70, 35, TRUE); }, SWP_NOZORDER, true, true},
      {"hiding", false, true, [](HWND h) { ShowWindow(h, SW_HIDE); },
       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, false, false},
      {"showing", false, false, [](HWND h) { ShowWindow(h, SW_SHOW); },
       SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, false, false},
      {"showing a shown window", false, true, [](HWND h) { ShowWindow(h, SW_SHOW); }, ~0u, false, false},
      {"hiding a hidden window", false, false, [](HWND h) { ShowWindow(h, SW_HIDE); }, ~0u, false, false},
      {"showing while moving", false, false,
       [](HWND h) { SetWindowPos(h, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW); },
       SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOZORDER, true, false},
      {"SetWindowPos hiding a hidden window", false, false,
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW); },
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, false, false},
      {"placement", false, true,
       [](HWND h) {
         // The normal rectangle runs from 30,30 to 90,60, that is 60 x 30. Against the child's 50
         // x 30 at 10,10 both place and width change, and as the window is already shown no
         // SWP_SHOWWINDOW is expected.
         WINDOWPLACEMENT p{sizeof p, 0, SW_SHOWNORMAL, {-1, -1}, {-1, -1}, {30, 30, 90, 60}};
         SetWindowPlacement(h, &p);
       },
       SWP_NOZORDER, true, true},
      {"top-level shown without activation", true, false, [](HWND h) { ShowWindow(h, SW_SHOWNA); },
       SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE, false, false},
      {"top-level moved", true, true, [](HWND h) { MoveWindow(h, 150, 120, 50, 30, TRUE); },
       SWP_NOSIZE | SWP_NOZORDER, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 400, 300});
    HWND h = c.topLevel ? Make(WS_POPUP | (c.startShown ? WS_VISIBLE : 0), nullptr, {110, 110, 160, 140})
                        : Make(WS_CHILD | (c.startShown ? WS_VISIBLE : 0), top, {10, 10, 60, 40});
    ASSERT_TRUE(h);
    // Without this, First would return a message of the previous row.
    seen_.clear();
    Watch(h);
    // Creating the window logs WM_MOVE and WM_SIZE too, which would upset the counts below.
    ClearLog();
    c.call(h);
    const auto order = Numbers({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, h);
    if (c.flags == ~0u) {
      EXPECT_TRUE(order.empty());
      continue;
    }
    const WINDOWPOS* changing = First(WM_WINDOWPOSCHANGING);
    const WINDOWPOS* changed = First(WM_WINDOWPOSCHANGED);
    ASSERT_TRUE(changing && changed);
    EXPECT_EQ(changing->flags & kShownFlags, c.flags);
    EXPECT_EQ(changed->flags & kShownFlags, c.flags);
    EXPECT_EQ(changed->hwnd, h);
    // WM_WINDOWPOSCHANGED tells where the window now is.
    const RECT place = PlaceOf(h);
    const WINDOWPOS* last = Last(WM_WINDOWPOSCHANGED);
    // The place must be filled in even when the flags say it did not change: "restacking" passes
    // zeros for all four numbers, but the message has to tell 10,10 and 50 x 30.
    EXPECT_EQ(Tie(RECT{last->x, last->y, last->x + last->cx, last->y + last->cy}), Tie(place));
    // Asked, told, then moved and sized, and only for what changed.
    std::vector<UINT> want{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
    if (c.moves) want.push_back(WM_MOVE);
    if (c.sizes) want.push_back(WM_SIZE);
    // Guards the range below, which would run past the end of a shorter list. Only the start of
    // the list is compared; the two counts after it rule out extra moves and sizes.
    ASSERT_GE(order.size(), want.size());
    EXPECT_EQ(std::vector<UINT>(order.begin(), order.begin() + want.size()), want);
    EXPECT_EQ(Numbers({WM_MOVE}, h).size(), c.moves ? 1u : 0u);
    EXPECT_EQ(Numbers({WM_SIZE}, h).size(), c.sizes ? 1u : 0u);
    DestroyWindow(h);
    DestroyWindow(top);
  }
}

TEST_F(WindowPosTest, MoveAndSizeComeFromTheDefaultHandlingOfWindowPosChanged) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 50});
  // A procedure that takes WM_WINDOWPOSCHANGED itself hears no WM_SIZE.
  On(child, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    // True marks the message as handled, so the default handling is skipped. The child is resized
    // all the same; only the telling is lost.
    return m == WM_WINDOWPOSCHANGED;
  });
  ClearLog();
  MoveWindow(child, 0, 0, 80, 60, TRUE);
  EXPECT_EQ(Numbers({WM_WINDOWPOSCHANGED}, child).size(), 1u);
  EXPECT_TRUE(Numbers({WM_SIZE, WM_MOVE}, child).empty());
  // Once the default handling runs again, the size it had not told is told.
  On(child, nullptr);
  ClearLog();
  // Only x changes and SWP_NOSIZE is passed, yet two messages are due: the move to 5,0 and the 80
  // x 60 left untold by the call before.
  SetWindowPos(child, nullptr, 5, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  auto told = Log({WM_MOVE, WM_SIZE});
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].msg, static_cast<UINT>(WM_MOVE));
  EXPECT_EQ(told[0].lParam, MAKELPARAM(5, 0));
  EXPECT_EQ(told[1].lParam, MAKELPARAM(80, 60));
  // A window that asks to stay where it is in WM_WINDOWPOSCHANGING stays.
  On(child, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    // Adding both flags cancels the whole request for 40,40 and 10 x 10. The child stays at 5,0
    // with 80 x 60, hence the right edge at 85 and the bottom at 60.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->flags |= SWP_NOMOVE | SWP_NOSIZE;
    return false;
  });
  ClearLog();
  MoveWindow(child, 40, 40, 10, 10, TRUE);
  EXPECT_EQ(Tie(PlaceOf(child)), Tie(RECT{5, 0, 85, 60}));
  EXPECT_TRUE(Numbers({WM_SIZE, WM_MOVE}, child).empty());
}

TEST_F(WindowPosTest, SizesAWindowPosHandlerSetsOutOfRangeAreClamped) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  struct Case {
    int x, y, cx, cy;
    RECT want;  // in the parent's client area
  };
  // Sizes are held to 0..32767 and positions to -32768..32767. The limit is on the position, not
  // on the far edge: x = 32767 with a width of 10 ends at 32777.
  const Case cases[] = {
      {0, 0, -50, 20, {0, 0, 0, 20}},
      {0, 0, INT_MAX, 10, {0, 0, 32767, 10}},
      {0, 0, 10, INT_MIN, {0, 0, 10, 0}},
      {INT_MAX, INT_MIN, 10, 10, {32767, -32768, 32777, -32758}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.cx << "x" << c.cy);
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 50});
    // The handler leaves the flags alone, so its numbers count only because the call below asks
    // for both a new place and a new size.
    Watch(child, [c](WINDOWPOS& wp) {
      wp.x = c.x;
      wp.y = c.y;
      wp.cx = c.cx;
      wp.cy = c.cy;
    });
    ClearLog();
    MoveWindow(child, 1, 1, 40, 40, TRUE);
    kit::RunUntilIdle();
    EXPECT_EQ(Tie(PlaceOf(child)), Tie(c.want));
    auto size = Log({WM_SIZE});
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].lParam, MAKELPARAM(c.want.right - c.want.left, c.want.bottom - c.want.top));
    DestroyWindow(child);
  }
  // The largest window there is keeps its size and still paints, without a
  // backing image of gigabytes.
  HWND huge = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 50});
  ASSERT_TRUE(MoveWindow(huge, 0, 0, INT_MAX, INT_MAX, TRUE));
  RECT all;
  GetClientRect(huge, &all);
  EXPECT_EQ(all.right, 32767);
  EXPECT_EQ(all.bottom, 32767);
  HDC dc = GetDC(huge);
  ASSERT_NE(dc, nullptr);
  // Writing a pixel and reading it back shows that the device context of so large a window really
  // keeps what is drawn, at least near the corner.
  SetPixel(dc, 5, 5, RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(10, 20, 30));
  ReleaseDC(huge, dc);
  DestroyWindow(huge);
  // The caller's own negative sizes are no worse.
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 50});
  EXPECT_TRUE(MoveWindow(child, 0, 0, -5, -7, TRUE));
  RECT r;
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
}

}  // namespace
