// Shapes, the ROP2 mix (XOR outlines), clipping, saved DC states and
// coordinate origins.
#include "GdiFixture.h"

using gdi_test::Canvas;

namespace {

// Draws the rubber band of a drag: a dotted white 5-point outline mixed by XOR.
void XorOutline(HDC dc, RECT r) {
  HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // XOR with white flips every colour bit, so an identical second pass restores each pixel
  // whatever its colour.
  int oldRop = SetROP2(dc, R2_XORPEN);
  // In OPAQUE mode the gaps between the dots would be drawn too, in the background colour.
  SetBkMode(dc, TRANSPARENT);
  // Polyline doesn't close a figure, so the first point is repeated. The final point itself is not
  // drawn, which keeps the starting corner from being inverted twice in one pass.
  POINT pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  Polyline(dc, pts, 5);
  SetROP2(dc, oldRop);
  // The pen has to leave the DC before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace

TEST(Rop2, XorOutlineDrawnTwiceVanishes) {
  Canvas c(40, 30, RGB(200, 100, 50));
  // The outline's bottom edge at y = 20 crosses this block, so undoing is checked over two
  // colours.
  c.Fill(10, 5, 20, 25, RGB(0, 60, 255));
  const QImage before = c.Copy();
  XorOutline(c.dc, RECT{3, 3, 30, 20});
  const QImage once = c.Copy();
  EXPECT_NE(once, before);
  EXPECT_EQ(c.Rgb(3, 3), RGB(200 ^ 255, 100 ^ 255, 50 ^ 255));  // the corner, inverted once
  XorOutline(c.dc, RECT{3, 3, 30, 20});
  EXPECT_EQ(c.Copy(), before);
  // The focus rectangle works the same way.
  RECT focus{5, 5, 25, 15};
  DrawFocusRect(c.dc, &focus);
  EXPECT_NE(c.Copy(), before);
  DrawFocusRect(c.dc, &focus);
  EXPECT_EQ(c.Copy(), before);
}

TEST(Rop2, NotAndCopyPen) {
  Canvas c(8, 8, RGB(10, 20, 30));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, pen);
  // R2_NOT inverts the destination and ignores the pen: 10, 20, 30 becomes 245, 235, 225 despite
  // the red pen.
  SetROP2(c.dc, R2_NOT);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 8, 1);
  EXPECT_EQ(c.Rgb(4, 1), RGB(245, 235, 225));
  SetROP2(c.dc, R2_COPYPEN);
  MoveToEx(c.dc, 0, 3, nullptr);
  LineTo(c.dc, 5, 3);
  EXPECT_EQ(c.Rgb(4, 3), RGB(255, 0, 0));
  EXPECT_EQ(c.Rgb(5, 3), RGB(10, 20, 30));  // a line leaves out its end point
  // The current position still moves to the undrawn end point, so a following LineTo would start
  // at x = 5.
  POINT pos;
  GetCurrentPositionEx(c.dc, &pos);
  EXPECT_EQ(pos.x, 5);
  SelectObject(c.dc, old);
  DeleteObject(pen);
}

TEST(Shapes, RectangleCoversLeftTopToRightBottomExclusive) {
  Canvas c(10, 10);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ oldBrush = SelectObject(c.dc, brush);
  // Right and bottom are exclusive: the frame spans x 2 to 6 and y 2 to 5, making (6,5) its last
  // corner.
  Rectangle(c.dc, 2, 2, 7, 6);  // black pen, green inside
  EXPECT_EQ(c.Rgb(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(c.Rgb(6, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.Rgb(4, 3), RGB(0, 255, 0));
  EXPECT_EQ(c.Rgb(7, 3), RGB(255, 255, 255));
  EXPECT_EQ(c.Rgb(4, 6), RGB(255, 255, 255));
  // A hollow brush draws the frame only; a null pen fills one pixel less each way.
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  // The green at (4,3) is left from the first rectangle and shows that the hollow brush paints
  // nothing inside.
  Rectangle(c.dc, 0, 0, 10, 10);
  EXPECT_EQ(c.Rgb(4, 3), RGB(0, 255, 0));
  EXPECT_EQ(c.Rgb(9, 9), RGB(0, 0, 0));
  Canvas d(10, 10);
  SelectObject(d.dc, brush);
  SelectObject(d.dc, GetStockObject(NULL_PEN));
  // With a null pen the fill ends at 3 instead of 4, so (4,4) stays white.
  Rectangle(d.dc, 0, 0, 5, 5);
  EXPECT_EQ(d.Rgb(3, 3), RGB(0, 255, 0));
  EXPECT_EQ(d.Rgb(4, 4), RGB(255, 255, 255));
  // The brush is selected into both DCs, and each must let go of it before DeleteObject.
  SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(c.dc, oldBrush);
  DeleteObject(brush);
}

TEST(Shapes, EllipseAndPolygonFillTheirInsideOnly) {
  Canvas c(20, 20);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  // (1,1) is about 12.7 from the centre (10,10), beyond the radius of 10.
  Ellipse(c.dc, 0, 0, 20, 20);
  EXPECT_EQ(c.Rgb(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(c.Rgb(1, 1), RGB(255, 255, 255));
  Canvas p(20, 20);
  SelectObject(p.dc, GetStockObject(BLACK_BRUSH));
  // The slanted side runs along x + y = 19: (3,3) sums to 6 and is inside, (16,16) sums to 32 and
  // is outside.
  POINT tri[3] = {{0, 0}, {19, 0}, {0, 19}};
  Polygon(p.dc, tri, 3);
  EXPECT_EQ(p.Rgb(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(p.Rgb(16, 16), RGB(255, 255, 255));
}

TEST(Clip, RectsRegionsAndClipBox) {
  Canvas c(20, 20);
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 2, 12, 12), SIMPLEREGION);
  // Cutting a hole out of the single rectangle makes the clip complex.
  EXPECT_EQ(ExcludeClipRect(c.dc, 5, 5, 8, 8), COMPLEXREGION);
  RECT box;
  // The box bounds the whole clip, so the hole doesn't change it; only the returned type tells
  // that the clip isn't a plain rectangle.
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 12);
  c.Fill(0, 0, 20, 20, RGB(255, 0, 0));
  EXPECT_EQ(c.Rgb(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(c.Rgb(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(c.Rgb(6, 6), RGB(255, 255, 255));   // excluded
  EXPECT_EQ(c.Rgb(12, 12), RGB(255, 255, 255));  // right/bottom exclusive
  EXPECT_EQ(GetPixel(c.dc, 6, 6), CLR_INVALID);    // outside the clip
  // A selected region replaces the clip; NULL removes it.
  HRGN ellipse = CreateEllipticRgn(0, 0, 20, 20);
  EXPECT_EQ(SelectClipRgn(c.dc, ellipse), COMPLEXREGION);
  c.Fill(0, 0, 20, 20, RGB(0, 0, 255));
  EXPECT_EQ(c.Rgb(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(c.Rgb(10, 10), RGB(0, 0, 255));
  // (0,0) is outside the ellipse, so the black fill reaching it proves that the clip was removed.
  SelectClipRgn(c.dc, nullptr);
  c.Fill(0, 0, 20, 20, RGB(0, 0, 0));
  EXPECT_EQ(c.Rgb(0, 0), RGB(0, 0, 0));
  DeleteObject(ellipse);
}

TEST(SaveDC, RestoresClipObjectsOriginsAndAttributes) {
  Canvas c(20, 20);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // SaveDC returns the depth of the saved stack, counted from 1, which RestoreDC accepts as an
  // absolute level.
  const int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  IntersectClipRect(c.dc, 0, 0, 5, 5);
  SelectObject(c.dc, red);
  SetViewportOrgEx(c.dc, 3, 3, nullptr);
  SetTextColor(c.dc, RGB(1, 2, 3));
  EXPECT_EQ(SaveDC(c.dc), 2);
  SetBkMode(c.dc, TRANSPARENT);
  // A negative argument is relative: -1 pops only the latest save. The text colour was set before
  // that save, so it survives, while the later TRANSPARENT is undone.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_FALSE(RestoreDC(c.dc, 1));  // nothing saved any more
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  // The restore also put the default brush back, so red is no longer selected and can be deleted
  // below.
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  POINT org;
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org.x, 0);
  c.Fill(0, 0, 20, 20, RGB(0, 255, 0));
  EXPECT_EQ(c.Rgb(15, 15), RGB(0, 255, 0));  // the clip is gone
  DeleteObject(red);
}

TEST(Origins, ViewportAndWindowOriginsMoveDrawing) {
  Canvas c(20, 20);
  // Device position is logical position minus window origin plus viewport origin, so this fill
  // starts at pixel (10,10).
  SetViewportOrgEx(c.dc, 10, 10, nullptr);
  c.Fill(0, 0, 2, 2, RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(255, 0, 0));  // GetPixel is logical too
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  EXPECT_EQ(c.Rgb(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(c.Rgb(0, 0), RGB(255, 255, 255));
  // The window origin is subtracted, so logical (5,5) lands on pixel (0,0).
  SetWindowOrgEx(c.dc, 5, 5, nullptr);
  c.Fill(5, 5, 6, 6, RGB(0, 0, 255));
  SetWindowOrgEx(c.dc, 0, 0, nullptr);
  EXPECT_EQ(c.Rgb(0, 0), RGB(0, 0, 255));
  POINT p{7, 7};
  SetViewportOrgEx(c.dc, 2, 1, nullptr);
  // The point is converted in place: 7 + 2 = 9 and 7 + 1 = 8.
  LPtoDP(c.dc, &p, 1);
  EXPECT_EQ(p.x, 9);
  EXPECT_EQ(p.y, 8);
}
