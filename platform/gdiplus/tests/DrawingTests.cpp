// Drawing results by pixel: recolouring, brushes, clip and transform,
// regions, and drawing through a GDI device context.
#include "GdiplusFixture.h"
#include "gdi/Gdi.h"

namespace gdiplus_test {
namespace {

// A row stands for an input (red, green, blue, alpha and a constant 1) and a column for an output.
// Ones on the diagonal pass each channel through, and the tests change single entries from there.
ColorMatrix Identity() {
  ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
  return m;
}

TEST(GdiplusDrawing, ColorMatrixRecoloursEachPixel) {
  struct Case {
    const char* name;
    ColorMatrix matrix;
    ARGB source, expected;
  };
  ColorMatrix brighter = Identity();  // +0.4 on red, green and blue
  // Row 4 is added to the channels, on a scale where 1 means 255. So 0.4 adds 102 (0x66), and
  // 0x204060 becomes 0x86A6C6.
  brighter.m[4][0] = brighter.m[4][1] = brighter.m[4][2] = 0.4f;
  ColorMatrix faded = Identity();  // alpha × 0.5
  // Alpha falls from 255 to 127.5, rounded to 0x80. The colour bytes are expected unchanged, since
  // the matrix works on straight colour.
  faded.m[3][3] = 0.5f;
  ColorMatrix swap{};  // red and blue change places
  // This one starts from zeros, not from the identity: leftover ones at [0][0] and [2][2] would
  // add red and blue to themselves. Green, alpha and the constant keep their places.
  swap.m[0][2] = swap.m[2][0] = swap.m[1][1] = swap.m[3][3] = swap.m[4][4] = 1;
  const Case cases[] = {
      {"brighter", brighter, 0xFF204060, 0xFF86A6C6},
      {"faded", faded, 0xFF204060, 0x80204060},
      {"swap", swap, 0xFF102030, 0xFF302010},
  };
  for (const Case& c : cases) {
    Bitmap source(2, 2, PixelFormat32bppARGB);
    Graphics(&source).Clear(Color(c.source));
    Bitmap target(2, 2, PixelFormat32bppARGB);
    ImageAttributes attributes;
    attributes.SetColorMatrix(&c.matrix);
    Graphics g(&target);
    // With source copy the result is stored as the matrix made it. Blending would mix the faded
    // colour with the target.
    g.SetCompositingMode(CompositingModeSourceCopy);
    ASSERT_EQ(Ok, g.DrawImage(&source, Rect(0, 0, 2, 2), 0, 0, 2, 2, UnitPixel, &attributes));
    EXPECT_TRUE(Near(c.expected, PixelAt(target, 1, 1))) << c.name << std::hex << " got " << PixelAt(target, 1, 1);
  }
}

TEST(GdiplusDrawing, APictureDrawnAgainAndAgainKeepsItsTranslucentPixelsBlended) {
  // The same picture is drawn several times unchanged (the layer looks at
  // whether it is opaque once it sees it again): an opaque one lands as it
  // is, a translucent pixel is blended every time, and a pixel made
  // translucent between draws is blended from then on.
  struct Case {
    const char* name;
    ARGB pixel;
    ARGB expected;  // on white
  };
  const Case cases[] = {
      {"opaque", 0xFF336699, 0xFF336699},
      {"half", 0x80000000, 0xFF7F7F7F},
  };
  for (const Case& c : cases) {
    Bitmap source(3, 2, PixelFormat32bppARGB);
    Graphics(&source).Clear(Color(0xFF, 0x10, 0x20, 0x30));
    source.SetPixel(1, 1, Color(c.pixel));
    // Three rounds, because later draws of an unchanged picture may take another path than the
    // first. Each round has a new white target, so a blend that is skipped or done twice cannot
    // hide behind the round before.
    for (int round = 0; round < 3; ++round) {
      Bitmap target(3, 2, PixelFormat32bppARGB);
      Graphics g(&target);
      g.Clear(Color(0xFF, 0xFF, 0xFF, 0xFF));
      ASSERT_EQ(Ok, g.DrawImage(&source, RectF(0, 0, 3, 2), 0, 0, 3, 2, UnitPixel));
      // Black at alpha 0x80 over white leaves 255 × 127 / 255 = 127, or 0x7F, in each channel. The
      // opaque corner next to it is compared exactly.
      EXPECT_TRUE(Near(c.expected, PixelAt(target, 1, 1), 3)) << c.name << " round " << round << std::hex << " got "
                                                               << PixelAt(target, 1, 1);
      EXPECT_EQ(0xFF102030u, PixelAt(target, 0, 0)) << c.name << " round " << round;
    }
  }
  Bitmap source(2, 1, PixelFormat32bppARGB);
  Graphics(&source).Clear(Color(0xFF, 0x10, 0x20, 0x30));
  Bitmap target(2, 1, PixelFormat32bppARGB);
  Graphics g(&target);
  // These draws give the layer its chance to note that the source is opaque. SetPixel then has to
  // undo that finding: if it stayed, the transparent pixel would be copied and not leave the white
  // below it.
  for (int round = 0; round < 3; ++round) g.DrawImage(&source, RectF(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel);
  source.SetPixel(1, 0, Color(0x00, 0x00, 0x00, 0x00));
  g.Clear(Color(0xFF, 0xFF, 0xFF, 0xFF));
  for (int round = 0; round < 3; ++round) g.DrawImage(&source, RectF(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel);
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(target, 1, 0));
  EXPECT_EQ(0xFF102030u, PixelAt(target, 0, 0));
}

TEST(GdiplusDrawing, DrawingFromAndIntoAStraightPictureInAnyOrderShowsItsPixels) {
  // A translucent straight picture drawn once, then drawn into, drawn from
  // again and again, changed, and drawn again: every draw lands the pixels it
  // holds at that moment, and the pixel drawing never touched keeps its exact
  // straight colour.
  Bitmap source(2, 1, PixelFormat32bppARGB);
  source.SetPixel(0, 0, Color(0x80, 0xFF, 0x00, 0x00));
  source.SetPixel(1, 0, Color(0x80, 0xFF, 0x00, 0x00));
  // Each call draws onto a new white target, so the pair it returns depends on the source alone
  // and not on earlier draws.
  auto drawn = [&source]() {
    Bitmap target(2, 1, PixelFormat32bppARGB);
    Graphics g(&target);
    g.Clear(Color(0xFF, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Ok, g.DrawImage(&source, RectF(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel));
    return std::make_pair(PixelAt(target, 0, 0), PixelAt(target, 1, 0));
  };
  auto expect = [](std::pair<ARGB, ARGB> got, ARGB left, ARGB right, const char* step) {
    EXPECT_TRUE(Near(left, got.first, 3)) << step << std::hex << " got " << got.first;
    EXPECT_TRUE(Near(right, got.second, 3)) << step << std::hex << " got " << got.second;
  };
  // Red at alpha 0x80 over white: red stays at 255, while green and blue keep 127 (0x7F) of the
  // white.
  const ARGB halfRed = 0xFFFF7F7F;
  expect(drawn(), halfRed, halfRed, "first draw");
  {
    // The scope ends this Graphics before the source is drawn from again. Its fill covers pixel
    // (0, 0) only, so pixel (1, 0) must keep its straight value to the bit.
    Graphics into(&source);
    SolidBrush blue(Color(0xFF, 0x00, 0x00, 0xFF));
    into.FillRectangle(&blue, 0, 0, 1, 1);
  }
  for (const char* step : {"after drawing into it", "again", "and again"}) expect(drawn(), 0xFF0000FF, halfRed, step);
  EXPECT_EQ(0x80FF0000u, PixelAt(source, 1, 0));
  EXPECT_EQ(0xFF0000FFu, PixelAt(source, 0, 0));
  source.SetPixel(1, 0, Color(0xFF, 0x00, 0xFF, 0x00));
  for (const char* step : {"changed", "changed, again", "changed, once more"})
    expect(drawn(), 0xFF0000FF, 0xFF00FF00, step);
  // Opaque now: drawn as it is, read back exactly, and a translucent pixel
  // written afterwards keeps its straight colour and is blended.
  EXPECT_EQ(0xFF00FF00u, PixelAt(source, 1, 0));
  // At alpha 1 a premultiplied copy would round these colour bytes to 0, so the exact reading
  // shows that the straight value is kept. Over white it changes 255 to 254, hence 0xFEFEFE below.
  source.SetPixel(1, 0, Color(0x01, 0x12, 0x34, 0x56));
  EXPECT_EQ(0x01123456u, PixelAt(source, 1, 0));
  for (const char* step : {"translucent again", "translucent, again"}) expect(drawn(), 0xFF0000FF, 0xFFFEFEFE, step);
  EXPECT_EQ(0x01123456u, PixelAt(source, 1, 0));
}

TEST(GdiplusDrawing, ColorKeyMakesMatchingPixelsTransparent) {
  Bitmap source(4, 1, PixelFormat32bppARGB);
  source.SetPixel(0, 0, Color(0xFF, 0xFF, 0x00, 0xFF));  // the key
  source.SetPixel(1, 0, Color(0xFF, 0xFA, 0x05, 0xFA));  // inside the key range
  source.SetPixel(2, 0, Color(0xFF, 0x00, 0x80, 0x00));
  source.SetPixel(3, 0, Color(0xFF, 0xFF, 0x00, 0x00));
  Bitmap target(4, 1, PixelFormat32bppARGB);
  Graphics g(&target);
  g.Clear(Color(0xFF, 0xFF, 0xFF, 0xFF));
  ImageAttributes attributes;
  // The key is a range for each channel: red F0 to FF, green 00 to 10, blue F0 to FF. A pixel must
  // lie within all three: FA 05 FA does, while pure red passes for red and green but fails for
  // blue and stays visible.
  attributes.SetColorKey(Color(0xF0, 0x00, 0xF0), Color(0xFF, 0x10, 0xFF));
  ASSERT_EQ(Ok, g.DrawImage(&source, Rect(0, 0, 4, 1), 0, 0, 4, 1, UnitPixel, &attributes));
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(target, 0, 0));
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(target, 1, 0));
  EXPECT_EQ(0xFF008000u, PixelAt(target, 2, 0));
  EXPECT_EQ(0xFFFF0000u, PixelAt(target, 3, 0));
}

TEST(GdiplusDrawing, SourcePastThePictureWrapsByTheAttributesMode) {
  // Columns red, green, blue; the source runs two columns past each end.
  Bitmap source(3, 1, PixelFormat32bppARGB);
  source.SetPixel(0, 0, Color(0xFF, 0xFF, 0, 0));
  source.SetPixel(1, 0, Color(0xFF, 0, 0xFF, 0));
  source.SetPixel(2, 0, Color(0xFF, 0, 0, 0xFF));
  const ARGB r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF, w = 0xFFFFFFFF;
  struct Case {
    const char* name;
    WrapMode mode;
    ARGB expected[7];
  } cases[] = {
      {"tile", WrapModeTile, {g, b, r, g, b, r, g}},
      {"flip", WrapModeTileFlipXY, {g, r, r, g, b, b, g}},
      {"clamp draws nothing outside", WrapModeClamp, {w, w, r, g, b, w, w}},
  };
  for (const Case& c : cases) {
    Bitmap target(7, 1, PixelFormat32bppARGB);
    Graphics graphics(&target);
    graphics.Clear(Color(0xFF, 0xFF, 0xFF, 0xFF));
    ImageAttributes attributes;
    attributes.SetWrapMode(c.mode);
    // The source starts at column −2, so target column x shows source column x − 2. Tiling maps −2
    // to column 1 (green) and −1 to column 2 (blue). Mirroring maps −1 to column 0 and −2 to
    // column 1, so an edge column appears twice in a row.
    ASSERT_EQ(Ok, graphics.DrawImage(&source, Rect(0, 0, 7, 1), -2, 0, 7, 1, UnitPixel, &attributes));
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(c.expected[x], PixelAt(target, x, 0)) << c.name << " column " << x << std::hex << " got "
                                                      << PixelAt(target, x, 0);
  }
}

TEST(GdiplusDrawing, LinearGradientRunsFromFirstToSecondColour) {
  Bitmap bmp(100, 10, PixelFormat32bppARGB);
  Graphics g(&bmp);
  LinearGradientBrush horizontal(Rect(0, 0, 100, 10), Color(0xFF, 0xFF, 0, 0), Color(0xFF, 0, 0, 0xFF),
                                 LinearGradientModeHorizontal);
  ASSERT_EQ(Ok, g.FillRectangle(&horizontal, 0, 0, 100, 10));
  // The colour changes by about 2.5 a column, so the end pixels are near the end colours but not
  // equal to them. The tolerance of 8 leaves about three columns.
  EXPECT_TRUE(Near(0xFFFF0000, PixelAt(bmp, 0, 5), 8));
  EXPECT_TRUE(Near(0xFF0000FF, PixelAt(bmp, 99, 5), 8));
  const ARGB middle = PixelAt(bmp, 50, 5);
  EXPECT_TRUE(Near(0xFF800080, middle, 12)) << std::hex << middle;

  LinearGradientBrush points(PointF(0, 0), PointF(0, 10), Color(0xFF, 0, 0xFF, 0), Color(0xFF, 0, 0, 0));
  ASSERT_EQ(Ok, g.FillRectangle(&points, 0, 0, 100, 10));
  // Over ten rows the colour steps by about 25. The middle of the first or last row is half a
  // step, about 13, from the end colour, so 16 is needed here.
  EXPECT_TRUE(Near(0xFF00FF00, PixelAt(bmp, 40, 0), 16));
  EXPECT_TRUE(Near(0xFF000000, PixelAt(bmp, 40, 9), 16));
}

TEST(GdiplusDrawing, TextureBrushTilesOrPaintsOnce) {
  Bitmap tile(2, 2, PixelFormat32bppARGB);
  tile.SetPixel(0, 0, Color(0xFF, 0xFF, 0, 0));
  tile.SetPixel(1, 0, Color(0xFF, 0, 0xFF, 0));
  tile.SetPixel(0, 1, Color(0xFF, 0, 0, 0xFF));
  tile.SetPixel(1, 1, Color(0xFF, 0xFF, 0xFF, 0));
  struct Case {
    WrapMode wrap;
    ARGB at20, at30, at03;  // pixels (2,0), (3,0), (0,3)
  } cases[] = {
      {WrapModeTile, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
      {WrapModeTileFlipX, 0xFF00FF00, 0xFFFF0000, 0xFF0000FF},
      {WrapModeClamp, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    Bitmap bmp(4, 4, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(0xFF, 0xFF, 0xFF, 0xFF));
    // The tile is two pixels wide. Plain tiling repeats red and green at columns 2 and 3, and the
    // horizontal flip swaps them. Row 3 repeats row 1 in both modes, since that flip leaves rows
    // alone. Clamping paints nothing beyond the tile, so the white stays.
    TextureBrush brush(&tile, c.wrap);
    ASSERT_EQ(Ok, g.FillRectangle(&brush, 0, 0, 4, 4));
    EXPECT_EQ(0xFFFF0000u, PixelAt(bmp, 0, 0)) << c.wrap;
    EXPECT_EQ(c.at20, PixelAt(bmp, 2, 0)) << c.wrap;
    EXPECT_EQ(c.at30, PixelAt(bmp, 3, 0)) << c.wrap;
    EXPECT_EQ(c.at03, PixelAt(bmp, 0, 3)) << c.wrap;
  }
}

TEST(GdiplusDrawing, MirroredTextureBrushPaintsThePictureWhereTheFillStaysInIt) {
  // A mirrored brush filling inside its picture paints the picture itself;
  // a fill that runs past an edge, after the brush or the drawing moved,
  // still shows the mirror image there.
  Bitmap tile(2, 2, PixelFormat32bppARGB);
  tile.SetPixel(0, 0, Color(0xFF, 0xFF, 0, 0));
  tile.SetPixel(1, 0, Color(0xFF, 0, 0xFF, 0));
  tile.SetPixel(0, 1, Color(0xFF, 0, 0, 0xFF));
  tile.SetPixel(1, 1, Color(0xFF, 0xFF, 0xFF, 0));
  const ARGB r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF, y = 0xFFFFFF00, w = 0xFFFFFFFF;
  struct Case {
    const char* name;
    float brushDx, drawDx;  // the brush's shift, the drawing's shift
    Rect fill;
    ARGB row0[4], row1[4];
  } cases[] = {
      {"inside", 0, 0, Rect(0, 0, 2, 2), {r, g, w, w}, {b, y, w, w}},
      {"brush moved, inside", 1, 0, Rect(1, 0, 2, 2), {w, r, g, w}, {w, b, y, w}},
      {"drawing moved, inside", 0, 1, Rect(0, 0, 2, 2), {w, r, g, w}, {w, b, y, w}},
      {"brush moved, past the left edge", 1, 0, Rect(0, 0, 3, 2), {r, r, g, w}, {b, b, y, w}},
      {"past the right edge", 0, 0, Rect(0, 0, 4, 2), {r, g, g, r}, {b, y, y, b}},
  };
  for (const Case& c : cases) {
    Bitmap bmp(4, 2, PixelFormat32bppARGB);
    Graphics graphics(&bmp);
    graphics.Clear(Color(0xFF, 0xFF, 0xFF, 0xFF));
    TextureBrush brush(&tile, WrapModeTileFlipXY);
    // The brush's shift moves the picture but not the filled area. The drawing's shift on the next
    // line moves both, which is why the two "moved, inside" cases use different fills and expect
    // the same pixels.
    brush.TranslateTransform(c.brushDx, 0);
    graphics.TranslateTransform(c.drawDx, 0);
    // With the brush at 1 and a fill from 0, column 0 lies one pixel left of the picture and
    // mirrors its first column, so red appears twice. A painter that treated this fill as inside
    // the picture would miss that.
    ASSERT_EQ(Ok, graphics.FillRectangle(&brush, c.fill));
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(c.row0[x], PixelAt(bmp, x, 0)) << c.name << " row 0 column " << x;
      EXPECT_EQ(c.row1[x], PixelAt(bmp, x, 1)) << c.name << " row 1 column " << x;
    }
  }
}

TEST(GdiplusDrawing, ClipStaysInDeviceSpaceWhileTransformsMoveDrawing) {
  Bitmap bmp(40, 40, PixelFormat32bppARGB);
  Graphics g(&bmp);
  g.Clear(Color(0xFF, 0, 0, 0));
  SolidBrush white(Color(0xFF, 0xFF, 0xFF, 0xFF));
  // Set before the transform, so it covers device columns 0 to 19. The fill below lands on columns
  // 10 to 29 and is cut at 20, which leaves pixel (25, 5) black.
  g.SetClip(Rect(0, 0, 20, 40));
  g.TranslateTransform(10, 0);  // the clip does not move with it
  ASSERT_EQ(Ok, g.FillRectangle(&white, 0, 0, 20, 10));
  EXPECT_EQ(0xFF000000u, PixelAt(bmp, 5, 5));
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(bmp, 15, 5));
  EXPECT_EQ(0xFF000000u, PixelAt(bmp, 25, 5)) << "clipped";

  // Captures the clip and the shift by 10 together. Both are reset for the rotated fill, and
  // Restore has to bring both back.
  const GraphicsState saved = g.Save();
  g.ResetClip();
  g.ResetTransform();
  g.TranslateTransform(30, 30);
  g.RotateTransform(90);  // prepended: rotate first, then move
  ASSERT_EQ(Ok, g.FillRectangle(&white, 0, 0, 5, 2));  // lands at x 28..30, y 30..35
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(bmp, 29, 33));
  EXPECT_EQ(0xFF000000u, PixelAt(bmp, 33, 31));
  g.Restore(saved);
  // Moved by 10 again, the fill would cover columns 10 to 39, and the clip ends it at 20. Pixel
  // (12, 22) shows that the clip allows drawing, (22, 22) that it cuts.
  ASSERT_EQ(Ok, g.FillRectangle(&white, 0, 20, 30, 5));  // clipped and moved again
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(bmp, 12, 22));
  EXPECT_EQ(0xFF000000u, PixelAt(bmp, 22, 22));
}

TEST(GdiplusDrawing, RegionsCombineAndBecomeGdiRegions) {
  struct Case {
    const char* name;
    CombineMode mode;
    bool inA, inB, inBoth;
  } cases[] = {
      {"union", CombineModeUnion, true, true, true},
      {"intersect", CombineModeIntersect, false, false, true},
      {"exclude", CombineModeExclude, true, false, false},
      {"xor", CombineModeXor, true, true, false},
  };
  for (const Case& c : cases) {
    Region r(Rect(0, 0, 10, 10));
    // The squares cover 0 to 9 and 5 to 14 in both directions. Point (2, 2) lies in the first
    // alone, (12, 12) in the second alone, (7, 7) in both, and (10, 2) in neither, one pixel
    // beyond the first square's right edge.
    const Rect b(5, 5, 10, 10);
    switch (c.mode) {
      case CombineModeUnion: r.Union(b); break;
      case CombineModeIntersect: r.Intersect(b); break;
      case CombineModeExclude: r.Exclude(b); break;
      default: r.Xor(b);
    }
    // The handle is independent of the Region and belongs to the caller, who deletes it. With no
    // Graphics given, the coordinates are taken as they are.
    HRGN rgn = r.GetHRGN(nullptr);
    ASSERT_NE(nullptr, rgn) << c.name;
    EXPECT_EQ(c.inA, PtInRegion(rgn, 2, 2) != 0) << c.name;
    EXPECT_EQ(c.inB, PtInRegion(rgn, 12, 12) != 0) << c.name;
    EXPECT_EQ(c.inBoth, PtInRegion(rgn, 7, 7) != 0) << c.name;
    EXPECT_FALSE(PtInRegion(rgn, 10, 2)) << c.name << ": right edge is outside";
    DeleteObject(rgn);
  }
  Region infinite;
  EXPECT_TRUE(infinite.IsInfinite());
  // An infinite region has no finite GDI counterpart, so the result is null and there is nothing
  // to delete.
  EXPECT_EQ(nullptr, infinite.GetHRGN(nullptr));

  // A region of single pixels made through a path, as window shapes are.
  GraphicsPath pixels;
  pixels.AddRectangle(Rect(3, 4, 1, 1));
  pixels.AddRectangle(Rect(6, 4, 1, 1));
  // The temporary Region ends with this statement, but the handle stays valid. The right side of
  // the box is exclusive, so the pixel at column 6 gives 7. The box also spans column 5, so the
  // gap has to be checked with PtInRegion.
  HRGN shape = Region(&pixels).GetHRGN(nullptr);
  RECT box;
  GetRgnBox(shape, &box);
  EXPECT_EQ(3, box.left);
  EXPECT_EQ(7, box.right);
  EXPECT_TRUE(PtInRegion(shape, 6, 4));
  EXPECT_FALSE(PtInRegion(shape, 5, 4));
  DeleteObject(shape);
}

TEST(GdiplusDrawing, PathsFillByTheirRuleAndWiden) {
  Bitmap bmp(30, 30, PixelFormat32bppARGB);
  Graphics g(&bmp);
  g.Clear(Color(0xFF, 0, 0, 0));
  SolidBrush white(Color(0xFF, 0xFF, 0xFF, 0xFF));
  GraphicsPath ring;  // alternate rule: the inner square is a hole
  ring.AddRectangle(Rect(0, 0, 30, 30));
  ring.AddRectangle(Rect(10, 10, 10, 10));
  // A point inside the inner square is enclosed by two outlines. Under the alternate rule an even
  // count is outside, so the black stays there.
  ASSERT_EQ(Ok, g.FillPath(&white, &ring));
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(bmp, 5, 5));
  EXPECT_EQ(0xFF000000u, PixelAt(bmp, 15, 15));

  GraphicsPath line;
  line.AddLine(0, 15, 30, 15);
  Pen thick(Color(0xFF, 0xFF, 0xFF, 0xFF), 6);
  // Widen replaces the line by the outline of its stroke. A width of 6 around y = 15 reaches from
  // 12 to 18, which gives the expected top and height, and makes a point at y = 13 lie inside.
  ASSERT_EQ(Ok, line.Widen(&thick));
  RectF bounds;
  line.GetBounds(&bounds);
  EXPECT_NEAR(12, bounds.Y, 0.5);
  EXPECT_NEAR(6, bounds.Height, 0.5);
  EXPECT_TRUE(line.IsVisible(15.0f, 13.0f));

  GraphicsPath figure;  // consecutive lines join into one figure
  figure.AddLine(0, 0, 10, 0);
  // This line starts at (10, 10), not where the first one ended, so a joining edge from (10, 0) is
  // added. CloseFigure adds the edge on the left, and the result is a square around (5, 5).
  figure.AddLine(10, 10, 0, 10);
  figure.CloseFigure();
  EXPECT_TRUE(figure.IsVisible(5.0f, 5.0f));
}

TEST(GdiplusDrawing, GraphicsOnADcDrawsThroughItsOrigin) {
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateCompatibleBitmap(screen, 20, 20);
  HGDIOBJ old = SelectObject(screen, surface);
  // Moves the logical origin to device pixel (5, 5). The Graphics made next has to take this over,
  // so the red square at (0, 0) lands on device pixels 5 and 6.
  SetViewportOrgEx(screen, 5, 5, nullptr);
  {
    Graphics g(screen);
    ASSERT_EQ(Ok, g.GetLastStatus());
    SolidBrush red(Color(0xFF, 0xFF, 0, 0));
    ASSERT_EQ(Ok, g.FillRectangle(&red, 0, 0, 2, 2));
    // The Graphics clip narrows the DC's drawing further.
    g.SetClip(Rect(10, 0, 2, 20));
    SolidBrush blue(Color(0xFF, 0, 0, 0xFF));
    // The fill spans logical columns 0 to 14, but the clip leaves 10 and 11. With the origin at 5
    // these are device columns 15 and 16, in rows 10 and 11.
    ASSERT_EQ(Ok, g.FillRectangle(&blue, 0, 5, 15, 2));
  }
  // The origin is put back so that GetPixel counts from the corner of the surface. The Graphics is
  // gone by now, so its drawing must already be on the bitmap.
  SetViewportOrgEx(screen, 0, 0, nullptr);
  EXPECT_EQ(RGB(0xFF, 0, 0), GetPixel(screen, 5, 5));
  EXPECT_EQ(RGB(0xFF, 0, 0), GetPixel(screen, 6, 6));
  // Pixels that should be untouched are only compared as not having the colour, since nothing here
  // gave the surface a known background.
  EXPECT_NE(RGB(0xFF, 0, 0), GetPixel(screen, 4, 4));
  EXPECT_EQ(RGB(0, 0, 0xFF), GetPixel(screen, 15, 10));  // logical (10, 5) of the moved DC
  EXPECT_EQ(RGB(0, 0, 0xFF), GetPixel(screen, 16, 11));
  EXPECT_NE(RGB(0, 0, 0xFF), GetPixel(screen, 17, 10));
  EXPECT_NE(RGB(0, 0, 0xFF), GetPixel(screen, 14, 10));
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back in first, then the surface and the context are released.
  SelectObject(screen, old);
  DeleteObject(surface);
  DeleteDC(screen);
  // A null device context gives an object that reports the error through its status, as no status
  // can be returned by a constructor.
  EXPECT_EQ(InvalidParameter, Graphics(HDC(nullptr)).GetLastStatus());
}

}  // namespace
}  // namespace gdiplus_test
