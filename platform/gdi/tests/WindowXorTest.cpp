// Outlines mixed into a window's image outside painting (a rubber band or a
// drag outline drawn through the DC a window hands out): drawn twice, they
// leave the window as it was, also where they run past a child's edges.
#include <mutex>

#include "GdiFixture.h"

using namespace platform::gdi;

namespace {

// A window's image: a parent filled with one colour and a child at (20, 10),
// 60 × 40, showing a page picture with a band across it.
struct WindowImage {
  WindowImage() : image(100, 70, QImage::Format_ARGB32_Premultiplied) {
    image.fill(qRgb(40, 90, 160));
    for (int y = 10; y < 50; ++y)
      for (int x = 20; x < 80; ++x) image.setPixel(x, y, qRgb(230, 200 - y, x * 3));
  }
  QImage image;
  std::recursive_mutex lock;  // the owner's lock of the image
};

void Outline(HDC dc, int rop, int penStyle, COLORREF colour, const RECT& r) {
  HPEN pen = CreatePen(penStyle, 1, colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int oldRop = SetROP2(dc, rop);
  SetBkMode(dc, TRANSPARENT);
  POINT pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  Polyline(dc, pts, 5);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace

TEST(WindowXor, AnOutlineDrawnTwiceLeavesTheWindowAsItWas) {
  struct Case {
    const char* what;
    bool child;  // through the child's DC (origin and extent), else the parent's
    int rop, penStyle;
    COLORREF colour;
    RECT outline;  // in the DC's coordinates
    POINT onLine;  // a pixel of the image the first drawing changes
  } cases[] = {
      {"XOR, dotted white, parent", false, R2_XORPEN, PS_DOT, RGB(255, 255, 255), {5, 5, 90, 60}, {5, 5}},
      {"NOT, parent", false, R2_NOT, PS_SOLID, RGB(255, 0, 0), {5, 5, 90, 60}, {50, 5}},
      {"XOR, dotted white, child", true, R2_XORPEN, PS_DOT, RGB(255, 255, 255), {2, 2, 50, 30}, {22, 12}},
      {"NOT, child", true, R2_NOT, PS_SOLID, RGB(0, 0, 0), {2, 2, 50, 30}, {40, 12}},
      // Past the child's edges: only the child's part is drawn, each time.
      {"XOR past the child's edges", true, R2_XORPEN, PS_SOLID, RGB(255, 255, 255), {-10, 5, 80, 60}, {40, 15}},
      {"NOT past the child's edges", true, R2_NOT, PS_SOLID, RGB(0, 0, 0), {10, -5, 70, 35}, {30, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowImage window;
    const QImage before = window.image.copy();
    HDC dc = CreateImageDC(&window.image, &window.lock);
    ASSERT_TRUE(dc);
    if (c.child) {
      SetDCOrigin(dc, 20, 10);
      SetDCSize(dc, 60, 40);
    }
    Outline(dc, c.rop, c.penStyle, c.colour, c.outline);
    const QImage once = window.image.copy();
    // Both invert the colour there: NOT always, XOR with a white pen.
    EXPECT_EQ(once.pixel(c.onLine.x, c.onLine.y), before.pixel(c.onLine.x, c.onLine.y) ^ 0x00FFFFFFu);
    if (c.child) {
      // Nothing of the parent outside the child changes.
      for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
          if (x < 20 || x >= 80 || y < 10 || y >= 50) {
            ASSERT_EQ(once.pixel(x, y), before.pixel(x, y)) << x << "," << y;
          }
    }
    Outline(dc, c.rop, c.penStyle, c.colour, c.outline);
    EXPECT_EQ(window.image, before);
    DeleteImageDC(dc);
  }
}

TEST(WindowXor, AnOutlineMovedByUndrawingAndRedrawingLeavesOnlyTheLastOne) {
  // A drag: each step undraws the last outline and draws the next one.
  WindowImage window;
  const QImage before = window.image.copy();
  HDC dc = CreateImageDC(&window.image, &window.lock);
  ASSERT_TRUE(dc);
  RECT last{10, 10, 40, 30};
  Outline(dc, R2_XORPEN, PS_DOT, RGB(255, 255, 255), last);
  for (int step = 1; step <= 5; ++step) {
    const RECT next{10 + step * 7, 10 + step * 3, 40 + step * 9, 30 + step * 5};
    Outline(dc, R2_XORPEN, PS_DOT, RGB(255, 255, 255), last);
    Outline(dc, R2_XORPEN, PS_DOT, RGB(255, 255, 255), next);
    last = next;
  }
  // Exactly the last outline differs from the window; undrawn, nothing does.
  EXPECT_NE(window.image.pixel(last.left, last.top), before.pixel(last.left, last.top));
  EXPECT_EQ(window.image.pixel(10, 10), before.pixel(10, 10));
  Outline(dc, R2_XORPEN, PS_DOT, RGB(255, 255, 255), last);
  EXPECT_EQ(window.image, before);
  DeleteImageDC(dc);
}
