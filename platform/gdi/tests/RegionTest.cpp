// Regions: shapes, combination modes and their result types, moves.
#include "GdiFixture.h"

// The probe points form a truth table: (0,0) lies only in a, (7,7) in both squares, (12,12) only
// in b. XOR therefore expects true, false, true, and RGN_COPY gives a's own answers because it
// ignores b.
TEST(Regions, CombineModes) {
  struct Case {
    int mode;
    int type;
    bool in0, in7, in12;  // points (0,0), (7,7), (12,12)
  };
  // a = [0,10)², b = [5,15)²
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, false, true, false},
      {RGN_OR, COMPLEXREGION, true, true, true},
      {RGN_XOR, COMPLEXREGION, true, false, true},
      {RGN_DIFF, COMPLEXREGION, true, false, false},
      {RGN_COPY, SIMPLEREGION, true, true, false},
  };
  for (const Case& c : cases) {
    // CombineRgn fills an existing region rather than creating one, so out starts as an empty
    // rectangle.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type) << c.mode;
    EXPECT_EQ(bool(PtInRegion(out, 0, 0)), c.in0) << c.mode;
    EXPECT_EQ(bool(PtInRegion(out, 7, 7)), c.in7) << c.mode;
    EXPECT_EQ(bool(PtInRegion(out, 12, 12)), c.in12) << c.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
  // These squares don't overlap, so AND leaves a empty but still a valid handle; NULLREGION is a
  // success result, distinct from ERROR.
  HRGN a = CreateRectRgn(0, 0, 2, 2), b = CreateRectRgn(5, 5, 6, 6);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), NULLREGION);  // the destination may be a source
  DeleteObject(b);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), ERROR);  // a deleted handle
  DeleteObject(a);
}

TEST(Regions, ShapesBoxesAndMoves) {
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  RECT box;
  EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  // The move happens in place: the centre (10,5) goes to (110,55).
  EXPECT_EQ(OffsetRgn(e, 100, 50), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(e, 110, 55));
  DeleteObject(e);

  // The corner ellipses are 10 across, so rounding takes 5 pixels per side and (15,0) is on the
  // straight top edge.
  HRGN rr = CreateRoundRectRgn(0, 0, 30, 30, 10, 10);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_TRUE(PtInRegion(rr, 15, 0));
  EXPECT_TRUE(PtInRegion(rr, 29, 15));
  EXPECT_FALSE(PtInRegion(rr, 30, 15));
  DeleteObject(rr);

  POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(t, 2, 2));
  EXPECT_FALSE(PtInRegion(t, 8, 8));
  DeleteObject(t);
}

TEST(Regions, AlphaRegionTakesNonTransparentPixels) {
  QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
  image.fill(0);
  EXPECT_TRUE(platform::gdi::AlphaRegion(image).isEmpty());
  // Alpha 1 is already enough to count, and the opaque black pixel shows that colour doesn't
  // matter.
  image.setPixel(1, 1, 0x01010101u);
  image.setPixel(2, 1, 0xFF000000u);
  const QRegion r = platform::gdi::AlphaRegion(image);
  EXPECT_EQ(r.boundingRect(), QRect(1, 1, 2, 1));
  HRGN h = platform::gdi::MakeRegion(r);
  EXPECT_TRUE(PtInRegion(h, 2, 1));
  EXPECT_FALSE(PtInRegion(h, 3, 1));
  DeleteObject(h);
}
