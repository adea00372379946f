// ScrollWindow and ScrollWindowEx: the client area's pixels move within the
// scroll and clip rectangles, what the move uncovers is returned and
// (SW_INVALIDATE) invalidated, a pending update moves with the pixels, and
// children move along with SW_SCROLLCHILDREN.
#include <QImage>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Both sizes stay below 256, so a coordinate fits in one colour channel and no two client pixels
// share a mark.
constexpr int kW = 60, kH = 40;

// Each pixel tells where it was drawn: red is x, green is y.
QRgb Marked(int x, int y) { return qRgb(x, y, 7); }

class ScrollWindowTest : public UserTest {
 protected:
  // The handler colours each pixel by its client position and touches only rcPaint. A repainted
  // pixel therefore reads Marked(x, y), while one that was merely moved still carries the mark of
  // the place it came from.
  HWND Window() {
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, kW, kH});
    On(w, [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y)
        for (int x = ps.rcPaint.left; x < ps.rcPaint.right; ++x) SetPixel(dc, x, y, RGB(x, y, 7));
      EndPaint(h, &ps);
      *r = 0;
      return true;
    });
    // The first paint has to finish here: callers copy the picture at once and expect no update
    // left pending.
    kit::RunUntilIdle();
    return w;
  }
  // RECT's right and bottom are exclusive, but a QRect built from two points includes both
  // corners, hence the -1: {0, 0, 60, 10} becomes 60 wide and 10 high.
  static QRect Rect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
};

struct Case {
  const char* name;
  int dx, dy;
  bool hasScroll;
  // Read only when hasScroll is set; otherwise a null pointer is passed and the whole client area
  // scrolls. clip works the same way with hasClip.
  RECT scroll;
  bool hasClip;
  RECT clip;
  RECT uncovered;  // what the move left to paint
};

TEST_F(ScrollWindowTest, PixelsMoveWithinTheRectanglesAndTheUncoveredBandIsReturned) {
  const Case cases[] = {
      {"down", 0, 10, false, {}, false, {}, {0, 0, kW, 10}},
      {"left", -15, 0, false, {}, false, {}, {kW - 15, 0, kW, kH}},
      {"part scrolled", 0, -5, true, {10, 10, 30, 30}, false, {}, {10, 25, 30, 30}},
      {"clipped", 20, 0, false, {}, true, {0, 0, 40, kH}, {0, 0, 20, kH}},
  };
  for (const Case& c : cases) {
    HWND w = Window();
    const QImage before = platform::user::BackingImageCopy(w);
    ASSERT_EQ(before.pixel(3, 4), Marked(3, 4)) << c.name;
    RECT update{};
    const int kind = ScrollWindowEx(w, c.dx, c.dy, c.hasScroll ? &c.scroll : nullptr, c.hasClip ? &c.clip : nullptr,
                                    nullptr, &update, 0);
    EXPECT_EQ(kind, SIMPLEREGION) << c.name;
    EXPECT_EQ(Rect(update), Rect(c.uncovered)) << c.name;
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(w, &pending, FALSE)) << c.name << ": nothing invalid without SW_INVALIDATE";

    const QImage after = platform::user::BackingImageCopy(w);
    const QRect scroll = c.hasScroll ? Rect(c.scroll) : QRect(0, 0, kW, kH);
    const QRect clip = c.hasClip ? Rect(c.clip) : QRect(0, 0, kW, kH);
    // For "clipped", columns 0..59 shift to 20..79 and the clip cuts them to 20..39. Pixels
    // outside this area, the uncovered band included, must be unchanged, since flags of 0 cause no
    // repaint.
    const QRect landed = scroll.translated(c.dx, c.dy) & clip;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const QRgb want = landed.contains(x, y) ? Marked(x - c.dx, y - c.dy) : before.pixel(x, y);
        ASSERT_EQ(after.pixel(x, y), want) << c.name << " at " << x << "," << y;
      }
    DestroyWindow(w);
  }
}

TEST_F(ScrollWindowTest, InvalidatingRepaintsTheBandAndAPendingUpdateMovesWithItsPixels) {
  HWND w = Window();
  RECT waiting{5, 5, 10, 10};
  ValidateRect(w, nullptr);
  InvalidateRect(w, &waiting, FALSE);
  // The region must exist before the call, which replaces its empty contents; the test still owns
  // it and deletes it.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(ScrollWindowEx(w, 0, 20, nullptr, nullptr, region, nullptr, SW_INVALIDATE), SIMPLEREGION);
  RECT box{};
  GetRgnBox(region, &box);
  DeleteObject(region);
  EXPECT_EQ(Rect(box), QRect(0, 0, kW, 20)) << "the uncovered band";
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
  // Only the bounding box is compared: rows 20..24 lie between the two parts and count here though
  // neither covers them.
  EXPECT_EQ(Rect(pending), QRect(0, 0, kW, 30)) << "the band and the update that moved down to 25..30";
  // Dropping the pending update matters: it would move along with the next scroll and repaint (30,
  // 20), hiding the old mark from (23, 17) that is checked below.
  ValidateRect(w, nullptr);

  // Repainted, the window shows what it draws everywhere again.
  ScrollWindow(w, 7, 3, nullptr, nullptr);
  kit::RunUntilIdle();
  const QImage after = platform::user::BackingImageCopy(w);
  EXPECT_EQ(after.pixel(2, 2), Marked(2, 2)) << "the band was painted";
  EXPECT_EQ(after.pixel(30, 20), Marked(23, 17)) << "what moved keeps its old picture";
}

// Positions carry over from one scroll to the next, so the order of the calls matters: inside goes
// from (10, 10) to (15, 8), (15, 12) and then (10, 12).
TEST_F(ScrollWindowTest, ChildrenMoveWithTheScrollWhenAsked) {
  HWND w = Window();
  HWND inside = Make(WS_CHILD | WS_VISIBLE, w, {10, 10, 20, 20});
  HWND outside = Make(WS_CHILD | WS_VISIBLE, w, {40, 25, 50, 35});
  auto place = [&](HWND c) {
    RECT r;
    GetWindowRect(c, &r);
    // GetWindowRect answers in screen coordinates; the RECT is mapped as two points into the
    // parent's client area, where the scroll offsets apply.
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    return QPoint(r.left, r.top);
  };
  ScrollWindowEx(w, 5, 0, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(place(inside), QPoint(10, 10)) << "children stay without SW_SCROLLCHILDREN";
  ScrollWindowEx(w, 5, -2, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
  EXPECT_EQ(place(inside), QPoint(15, 8));
  EXPECT_EQ(place(outside), QPoint(45, 23));
  // With a scroll rectangle, only the children meeting it move.
  RECT part{0, 0, 30, kH};
  // inside spans columns 15..24 and meets the rectangle; outside starts at column 45, beyond its
  // right edge at 30, and stays.
  ScrollWindowEx(w, 0, 4, &part, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
  EXPECT_EQ(place(inside), QPoint(15, 12));
  EXPECT_EQ(place(outside), QPoint(45, 23));
  // ScrollWindow without a rectangle moves them all.
  ScrollWindow(w, -5, 0, nullptr, nullptr);
  EXPECT_EQ(place(inside), QPoint(10, 12));
  EXPECT_EQ(place(outside), QPoint(40, 23));
  EXPECT_EQ(ScrollWindowEx(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr, 0), 0) << "ERROR for no window";
}

}  // namespace
