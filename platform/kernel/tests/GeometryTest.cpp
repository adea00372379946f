/*
 * Pins the rectangle, point and size arithmetic of the kernel layer, first through the plain
 * functions on RECT, then through the CRect, CPoint and CSize operators, and last MulDiv. The
 * tests reuse one rectangle through several steps, so each expected value builds on the step
 * before and the statements cannot be reordered.
 */
#include <gtest/gtest.h>

#include "kernel/Geometry.h"

namespace {

TEST(Geometry, RectFunctionsEdgesAndEmptiness) {
  RECT r;
  SetRect(&r, 10, 20, 30, 40);
  // The left and top edges belong to the rectangle, the right and bottom not.
  EXPECT_TRUE(PtInRect(&r, POINT{10, 20}));
  EXPECT_TRUE(PtInRect(&r, POINT{29, 39}));
  EXPECT_FALSE(PtInRect(&r, POINT{30, 25}));
  EXPECT_FALSE(PtInRect(&r, POINT{15, 40}));

  // Besides all zeros, these have no width, no height and reversed edges: an area needs right >
  // left and bottom > top.
  const RECT empties[] = {{0, 0, 0, 0}, {5, 5, 5, 9}, {5, 5, 9, 5}, {9, 9, 5, 5}};
  for (const RECT& e : empties) EXPECT_TRUE(IsRectEmpty(&e));

  // Starts with non-zero edges, so the check after the failed intersection proves that the result
  // was cleared and not just left alone.
  RECT out{1, 1, 1, 1};
  const RECT apart{100, 100, 110, 110};
  EXPECT_FALSE(IntersectRect(&out, &r, &apart));
  EXPECT_TRUE(IsRectEmpty(&out) && out.left == 0 && out.right == 0);
  const RECT overlap{25, 0, 50, 25};
  EXPECT_TRUE(IntersectRect(&out, &r, &overlap));
  EXPECT_TRUE(EqualRect(&out, std::data({RECT{25, 20, 30, 25}})));

  const RECT none{0, 0, 0, 0};
  EXPECT_TRUE(UnionRect(&out, &none, &r));  // an empty rectangle adds nothing
  EXPECT_TRUE(EqualRect(&out, &r));
  EXPECT_TRUE(UnionRect(&out, &r, &apart));
  EXPECT_TRUE(EqualRect(&out, std::data({RECT{10, 20, 110, 110}})));
  EXPECT_FALSE(UnionRect(&out, &none, &none));

  // The move gives {0, 25, 20, 45}; growing by 2 across and by -1 down then widens it and makes it
  // lower, to {-2, 26, 22, 44}.
  OffsetRect(&r, -10, 5);
  InflateRect(&r, 2, -1);
  EXPECT_TRUE(EqualRect(&r, std::data({RECT{-2, 26, 22, 44}})));
}

TEST(Geometry, CRectArithmetic) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  EXPECT_EQ(r.Size(), CSize(100, 50));

  r.TopLeft() = CPoint(0, 0);  // the corner is the rectangle's own storage
  EXPECT_EQ(r, CRect(0, 0, 110, 70));
  r.BottomRight() += CSize(-10, -20);
  EXPECT_EQ(r, CRect(0, 0, 100, 50));

  CRect moved = r + CPoint(5, 5);
  EXPECT_EQ(moved, CRect(5, 5, 105, 55));
  moved.DeflateRect(5, 5);
  EXPECT_EQ(moved, CRect(10, 10, 100, 50));
  // Four arguments move the left, top, right and bottom edges outwards one by one: 10-1, 10-2,
  // 100+3, 50+4.
  moved.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(moved, CRect(9, 8, 103, 54));
  moved.MoveToXY(0, 0);
  EXPECT_EQ(moved, CRect(0, 0, 94, 46));

  EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(5, 5, 20, 20), CRect(5, 5, 10, 10));
  EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(5, 5, 20, 20), CRect(0, 0, 20, 20));
  // Rectangles that only touch at x = 10 share no point, since the right edge is exclusive.
  EXPECT_TRUE((CRect(0, 0, 10, 10) & CRect(10, 0, 20, 10)).IsRectEmpty());

  CRect flipped(50, 60, 10, 20);
  EXPECT_TRUE(flipped.IsRectEmpty());
  flipped.NormalizeRect();
  EXPECT_EQ(flipped, CRect(10, 20, 50, 60));
  EXPECT_TRUE(flipped.PtInRect(CPoint(10, 20)));

  CPoint a(3, 4), b(1, 1);
  EXPECT_EQ(a - b, CSize(2, 3));
  EXPECT_EQ(a + CSize(1, 1), CPoint(4, 5));
  EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELONG(-5, 7))), CPoint(-5, 7));  // mouse-message packing
}

TEST(Geometry, MulDivRounds) {
  EXPECT_EQ(MulDiv(10, 3, 4), 8);  // 7.5 rounds away from zero
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);
  // 6000000000 / 2 is 3000000000, above the 32-bit limit of 2147483647; the error value -1 is also
  // what a zero divisor gives.
  EXPECT_EQ(MulDiv(2000000000, 3, 2), -1);          // does not fit
  EXPECT_EQ(MulDiv(2000000000, 4, 8), 1000000000);  // the product is 64-bit
  EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

}  // namespace
