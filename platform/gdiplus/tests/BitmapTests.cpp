// Bitmap pixels: straight and premultiplied colour, locking in each format,
// a caller's memory, turns, clones, thumbnails and the bridges to GDI bitmaps.
#include <functional>

#include "GdiplusFixture.h"
#include "gdi/Gdi.h"

namespace gdiplus_test {
namespace {

// The width of 800 makes the strides exact. A 24-bit row takes 800 × 3 = 2400 bytes, already a
// multiple of four, so no padding joins it, and a 32-bit row takes 800 × 4 = 3200.
TEST(GdiplusBitmap, LockBitsHandsOutEachFormat) {
  Bitmap bmp(800, 2, PixelFormat32bppARGB);
  bmp.SetPixel(1, 1, Color(0x80, 0xFF, 0x00, 0x00));  // half-transparent red
  bmp.SetPixel(0, 0, Color(0xFF, 0x10, 0x20, 0x30));
  struct Case {
    PixelFormat format;
    INT stride;
    std::vector<unsigned char> at00;  // bytes of pixel (0, 0)
    std::vector<unsigned char> at11;  // bytes of pixel (1, 1)
  } cases[] = {
      {PixelFormat24bppRGB, 2400, {0x30, 0x20, 0x10}, {0x80, 0x00, 0x00}},  // B G R, red over black
      {PixelFormat32bppARGB, 3200, {0x30, 0x20, 0x10, 0xFF}, {0x00, 0x00, 0xFF, 0x80}},
      {PixelFormat32bppPARGB, 3200, {0x30, 0x20, 0x10, 0xFF}, {0x00, 0x00, 0x80, 0x80}},
  };
  for (const Case& c : cases) {
    BitmapData data{};
    ASSERT_EQ(Ok, bmp.LockBits(nullptr, ImageLockModeRead, c.format, &data));
    EXPECT_EQ(c.stride, data.Stride);
    EXPECT_EQ(800u, data.Width);
    // Scan0 is the first byte of row 0, and row 1 begins Stride bytes later, not width times pixel
    // size later. The byte count of one pixel comes from the expected list, so the loop below
    // covers alpha where the format has it.
    const auto* row0 = static_cast<const unsigned char*>(data.Scan0);
    const auto* row1 = row0 + data.Stride;
    const size_t bpp = c.at00.size();
    for (size_t k = 0; k < bpp; ++k) {
      EXPECT_NEAR(c.at00[k], row0[k], 1) << "format " << std::hex << c.format << " byte " << k;
      if (c.format != PixelFormat24bppRGB) {
        EXPECT_NEAR(c.at11[k], row1[bpp + k], 1) << "format " << std::hex << c.format << " byte " << k;
      }
    }
    // The second lock is tried while the first is still held, and with the same data. The unlock
    // that follows must still succeed, so the refused call may not spoil the lock in force.
    EXPECT_EQ(WrongState, bmp.LockBits(nullptr, ImageLockModeRead, c.format, &data)) << "one lock at a time";
    ASSERT_EQ(Ok, bmp.UnlockBits(&data));
  }
  BitmapData data{};
  // The rectangle starts inside the bitmap but ends at column 790 + 20 = 810, past the width of
  // 800. It must be refused as a whole, not cut down to the ten columns that exist.
  const Rect outside(790, 0, 20, 2);
  EXPECT_EQ(InvalidParameter, bmp.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data));
  EXPECT_EQ(InvalidParameter, bmp.LockBits(nullptr, ImageLockModeRead, PixelFormat8bppIndexed, &data));
}

TEST(GdiplusBitmap, WriteLockChangesOnlyItsRectangle) {
  Bitmap bmp(10, 10, PixelFormat32bppARGB);
  // The Graphics is a temporary that ends with this statement, so it no longer exists when the
  // bitmap is locked.
  Graphics(&bmp).Clear(Color(0xFF, 0, 0, 0xFF));
  // Covers columns 2 to 5 and rows 3 to 4. The checks at the end read both corners, (2, 3) and (5,
  // 4), then the neighbours just outside: (6, 4) on the right and (2, 5) below.
  const Rect part(2, 3, 4, 2);
  BitmapData data{};
  ASSERT_EQ(Ok, bmp.LockBits(&part, ImageLockModeWrite, PixelFormat32bppARGB, &data));
  for (UINT y = 0; y < data.Height; ++y) {
    // Rows are stepped by Stride in bytes and converted to pixels afterwards. The stride need not
    // equal Width × 4 for a partial lock, so treating the buffer as one packed array could write
    // to the wrong pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(data.Scan0) + y * data.Stride);
    for (UINT x = 0; x < data.Width; ++x) row[x] = 0x8000FF00;
  }
  ASSERT_EQ(Ok, bmp.UnlockBits(&data));
  EXPECT_TRUE(Near(0x8000FF00, PixelAt(bmp, 2, 3)));
  EXPECT_TRUE(Near(0x8000FF00, PixelAt(bmp, 5, 4)));
  EXPECT_EQ(0xFF0000FFu, PixelAt(bmp, 6, 4));
  EXPECT_EQ(0xFF0000FFu, PixelAt(bmp, 2, 5));
}

// Straight colours that must come back as written; premultiplied storage
// would lose the colour bytes of the first two.
constexpr ARGB kStraight[] = {0x00C86432, 0x0AC86432, 0x80C86432, 0xFFC86432};

// Reads one pixel through a lock of the whole bitmap, so the value is what the lock's conversion
// to the format gives. The offset x * 4 limits it to formats of four bytes a pixel, and x and y
// must lie inside the bitmap. The bytes B, G, R, A copied into a little-endian integer give
// 0xAARRGGBB.
ARGB LockedPixel(Bitmap& bmp, int x, int y, PixelFormat format) {
  BitmapData data{};
  EXPECT_EQ(Ok, bmp.LockBits(nullptr, ImageLockModeRead, format, &data));
  ARGB value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(data.Scan0) + y * data.Stride + x * 4, 4);
  EXPECT_EQ(Ok, bmp.UnlockBits(&data));
  return value;
}

TEST(GdiplusBitmap, StraightArgbReadsBackExactly) {
  for (ARGB c : kStraight) {
    Bitmap bmp(4, 2, PixelFormat32bppARGB);
    ASSERT_EQ(Ok, bmp.SetPixel(1, 0, Color(c)));
    // The comparison is exact, which a premultiplied store could not pass. At alpha 10, red 200
    // would be kept as 200 × 10 / 255, rounded to 8, and come back as 8 × 255 / 10 = 204.
    EXPECT_EQ(c, PixelAt(bmp, 1, 0)) << std::hex << c;

    const Rect cell(2, 1, 2, 1);
    BitmapData data{};
    ASSERT_EQ(Ok, bmp.LockBits(&cell, ImageLockModeWrite, PixelFormat32bppARGB, &data));
    std::memcpy(static_cast<unsigned char*>(data.Scan0) + 4, &c, 4);  // pixel (3, 1)
    ASSERT_EQ(Ok, bmp.UnlockBits(&data));
    EXPECT_EQ(c, PixelAt(bmp, 3, 1)) << std::hex << c;
    EXPECT_EQ(c, LockedPixel(bmp, 1, 0, PixelFormat32bppARGB)) << std::hex << c;
    EXPECT_EQ(c, LockedPixel(bmp, 3, 1, PixelFormat32bppARGB)) << std::hex << c;

    // Drawing elsewhere on the bitmap, and copying it, keeps them as they are.
    SolidBrush blue(Color(0xFF, 0, 0, 0xFF));
    // The fill covers column 0 in both rows and so misses the two pixels under test, (1, 0) and
    // (3, 1). A conversion of the whole bitmap to premultiplied form and back for drawing would
    // still show up in them.
    ASSERT_EQ(Ok, Graphics(&bmp).FillRectangle(&blue, 0, 0, 1, 2));
    EXPECT_EQ(0xFF0000FFu, PixelAt(bmp, 0, 1));
    EXPECT_EQ(c, PixelAt(bmp, 1, 0)) << std::hex << c << " after drawing";
    EXPECT_EQ(c, LockedPixel(bmp, 3, 1, PixelFormat32bppARGB)) << std::hex << c << " after drawing";
    // The cloned area starts at column 1, so the source's pixel (1, 0) becomes (0, 0) of the
    // clone. The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<Bitmap> part(bmp.Clone(Rect(1, 0, 3, 2), PixelFormat32bppARGB));
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(c, PixelAt(*part, 0, 0)) << std::hex << c << " in a clone";
    // Clone without arguments returns an Image pointer. The cast to Bitmap below relies on the
    // copy of a Bitmap being a Bitmap too.
    std::unique_ptr<Image> whole(bmp.Clone());
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(c, PixelAt(*static_cast<Bitmap*>(whole.get()), 3, 1)) << std::hex << c << " in a clone";
  }
}

TEST(GdiplusBitmap, PremultipliedLockOfAStraightBitmap) {
  struct Case {
    ARGB straight, premultiplied;
  } cases[] = {
      {0x00C86432, 0x00000000}, {0x0AC86432, 0x0A080402}, {0x80C86432, 0x80643219}, {0xFFC86432, 0xFFC86432}};
  // Each colour channel is multiplied by alpha / 255 and rounded. For 0x0AC86432 the channels 200,
  // 100 and 50 become 7.8, 3.9 and 2.0, which gives 0x0A080402; with alpha 0 every channel falls
  // to 0.
  for (const Case& c : cases) {
    Bitmap bmp(2, 1, PixelFormat32bppARGB);
    bmp.SetPixel(1, 0, Color(c.straight));
    const ARGB read = LockedPixel(bmp, 1, 0, PixelFormat32bppPARGB);
    EXPECT_TRUE(Near(c.premultiplied, read, 1)) << std::hex << c.straight << " gave " << read;
    EXPECT_EQ(c.straight, PixelAt(bmp, 1, 0)) << "a read lock changes nothing";

    // Premultiplied pixels written through the lock land as straight colour.
    Bitmap written(2, 1, PixelFormat32bppARGB);
    BitmapData data{};
    ASSERT_EQ(Ok, written.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppPARGB, &data));
    std::memcpy(static_cast<unsigned char*>(data.Scan0) + 4, &c.premultiplied, 4);
    ASSERT_EQ(Ok, written.UnlockBits(&data));
    const ARGB back = PixelAt(written, 1, 0);
    EXPECT_EQ(c.straight >> 24, back >> 24);
    // Below half alpha the straight colour cannot be recovered closely: 8 at alpha 10 turns back
    // into 204, not 200. At 0x80 a stored step is worth about two straight steps, so 100 comes
    // back as about 199, within the tolerance of 2.
    if ((c.straight >> 24) >= 0x80) {
      EXPECT_TRUE(Near(c.straight, back, 2)) << std::hex << back;
    }
    // The premultiplied value must survive the trip exactly even where the straight colour does
    // not: 8 at alpha 10 is stored as 204, and 204 × 10 / 255 gives 8 again.
    EXPECT_EQ(c.premultiplied, LockedPixel(written, 1, 0, PixelFormat32bppPARGB)) << std::hex << c.straight;
  }
  // A premultiplied bitmap hands out straight colour to an ARGB lock.
  Bitmap pargb(1, 1, PixelFormat32bppPARGB);
  // SetPixel takes a straight colour whatever the bitmap's format. The two locks below then see it
  // premultiplied, with 200 as 100, and converted back, with a tolerance of 2 for the rounding.
  pargb.SetPixel(0, 0, Color(0x80C86432));
  EXPECT_TRUE(Near(0x80643219, LockedPixel(pargb, 0, 0, PixelFormat32bppPARGB), 1));
  EXPECT_TRUE(Near(0x80C86432, LockedPixel(pargb, 0, 0, PixelFormat32bppARGB), 2));
}

TEST(GdiplusBitmap, DrawingFromABitmapSeesEveryWrite) {
  // Each write to the source, then the source drawn 1:1 onto a copy target.
  Bitmap source(2, 1, PixelFormat32bppARGB);
  Bitmap target(2, 1, PixelFormat32bppPARGB);
  // Source copy mode replaces the target pixel, alpha included. With blending, the half
  // transparent case would mix with the colour left by the case before it.
  auto drawn = [&] {
    Graphics g(&target);
    g.SetCompositingMode(CompositingModeSourceCopy);
    EXPECT_EQ(Ok, g.DrawImage(&source, 0, 0));
    return PixelAt(target, 0, 0);
  };
  struct Case {
    const char* name;
    std::function<void()> write;
    ARGB expected;  // pixel (0, 0) drawn
  } cases[] = {
      {"SetPixel", [&] { source.SetPixel(0, 0, Color(0xFF102030)); }, 0xFF102030},
      {"lock",
       [&] {
         BitmapData data{};
         // ASSERT_EQ returns from the function it stands in, so these lambdas must return void. A
         // failure here leaves the lambda only, and the loop still goes on to its comparisons.
         ASSERT_EQ(Ok, source.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data));
         *static_cast<uint32_t*>(data.Scan0) = 0xFF405060;
         ASSERT_EQ(Ok, source.UnlockBits(&data));
       },
       0xFF405060},
      {"Graphics",
       [&] {
         SolidBrush brush(Color(0xFF708090));
         Graphics(&source).FillRectangle(&brush, 0, 0, 1, 1);
       },
       0xFF708090},
      {"GDI",
       [&] {
         Graphics g(&source);
         HDC dc = g.GetHDC();
         ASSERT_NE(nullptr, dc);
         HBRUSH brush = CreateSolidBrush(RGB(0xA0, 0xB0, 0xC0));
         RECT r{0, 0, 1, 1};
         FillRect(dc, &r, brush);
         DeleteObject(brush);
         // The device context is handed back before the source is drawn or read. The filled pixel
         // is expected to be opaque, although the GDI colour carries no alpha.
         g.ReleaseHDC(dc);
       },
       0xFFA0B0C0},
      {"half alpha", [&] { source.SetPixel(0, 0, Color(0x80C86432)); }, 0x80C86432},
  };
  for (const Case& c : cases) {
    // The cases share one source, and each writes a colour unlike the one before, so a stale copy
    // kept for drawing would show. The draw is checked before the source is read back, so that the
    // reading cannot be what brings the copy up to date.
    c.write();
    EXPECT_TRUE(Near(c.expected, drawn())) << c.name << std::hex << " drew " << PixelAt(target, 0, 0);
    EXPECT_TRUE(Near(c.expected, PixelAt(source, 0, 0))) << c.name;
  }
}

TEST(GdiplusBitmap, DrawingOverCallerMemoryWritesIt) {
  struct Case {
    PixelFormat format;
    int bytesPerPixel;
    std::vector<unsigned char> green;  // the bytes of one green pixel
  } cases[] = {
      {PixelFormat32bppARGB, 4, {0x00, 0xFF, 0x00, 0xFF}},
      {PixelFormat24bppRGB, 3, {0x00, 0xFF, 0x00}},
  };
  for (const Case& c : cases) {
    const int stride = 8 * c.bytesPerPixel;
    std::vector<unsigned char> cells(size_t(stride) * 4, 0);
    {
      // The bitmap works on the memory of cells, which must outlive it. The inner scope ends the
      // Graphics first and then the bitmap, so by the time the bytes are examined the drawing must
      // have reached the vector.
      Bitmap bmp(8, 4, stride, c.format, cells.data());
      ASSERT_EQ(Ok, bmp.GetLastStatus());
      Graphics g(&bmp);
      SolidBrush green(Color(0xFF, 0, 0xFF, 0));
      ASSERT_EQ(Ok, g.FillRectangle(&green, 4, 0, 4, 4));
    }
    const std::vector<unsigned char> first(cells.begin(), cells.begin() + c.bytesPerPixel);
    const std::vector<unsigned char> inside(cells.begin() + 4 * c.bytesPerPixel, cells.begin() + 5 * c.bytesPerPixel);
    // The last pixel of the last row, (7, 3). With four bytes a pixel that is 3 × 32 + 7 × 4 =
    // 124, with three it is 3 × 24 + 7 × 3 = 93.
    const size_t last = size_t(3 * stride + 7 * c.bytesPerPixel);
    const std::vector<unsigned char> corner(cells.begin() + ptrdiff_t(last), cells.begin() + ptrdiff_t(last) + c.bytesPerPixel);
    EXPECT_EQ(std::vector<unsigned char>(size_t(c.bytesPerPixel), 0), first) << std::hex << c.format;
    EXPECT_EQ(c.green, inside) << std::hex << c.format;
    EXPECT_EQ(c.green, corner) << std::hex << c.format;
  }
  std::vector<unsigned char> cells(64);
  // Eight pixels of four bytes need a stride of at least 32. A constructor returns no status, so
  // the refusal is read from GetLastStatus.
  Bitmap bad(8, 4, 3, PixelFormat32bppARGB, cells.data());
  EXPECT_EQ(InvalidParameter, bad.GetLastStatus()) << "a stride shorter than a row";
}

TEST(GdiplusBitmap, RotateFlipMovesAMarkedCorner) {
  struct Case {
    RotateFlipType type;
    UINT width;
    int x, y;  // where the top-left marker lands
  } cases[] = {
      {RotateNoneFlipNone, 3, 0, 0}, {Rotate90FlipNone, 2, 1, 0}, {Rotate180FlipNone, 3, 2, 1},
      {Rotate270FlipNone, 2, 0, 2},  {RotateNoneFlipX, 3, 2, 0},  {RotateNoneFlipY, 3, 0, 1},
  };
  for (const Case& c : cases) {
    Bitmap bmp(3, 2, PixelFormat32bppARGB);
    Graphics(&bmp).Clear(Color(0xFF, 0, 0, 0));
    bmp.SetPixel(0, 0, Color(0xFF, 0xFF, 0xFF, 0xFF));
    // The bitmap turns in place. After a quarter turn 3 × 2 becomes 2 × 3: clockwise, the top-left
    // pixel goes to the top right, (1, 0); by 270 degrees it goes to the bottom left, (0, 2).
    ASSERT_EQ(Ok, bmp.RotateFlip(c.type));
    EXPECT_EQ(c.width, bmp.GetWidth()) << c.type;
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(bmp, c.x, c.y)) << c.type;
  }
}

TEST(GdiplusBitmap, ClonesAndThumbnailsAreIndependentCopies) {
  Bitmap bmp(20, 10, PixelFormat32bppARGB);
  Graphics(&bmp).Clear(Color(0xFF, 0x40, 0x40, 0x40));
  bmp.SetPixel(5, 5, Color(0xFF, 0xFF, 0, 0));
  std::unique_ptr<Bitmap> part(bmp.Clone(Rect(5, 5, 4, 3), PixelFormat24bppRGB));
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(PixelFormat24bppRGB, part->GetPixelFormat());
  EXPECT_EQ(0xFFFF0000u, PixelAt(*part, 0, 0));
  part->SetPixel(0, 0, Color(0xFF, 0, 0, 0xFF));
  EXPECT_EQ(0xFFFF0000u, PixelAt(bmp, 5, 5));
  // Columns 18 to 21 would be needed and the last one is 19. No clone is made for an area that is
  // partly outside.
  EXPECT_EQ(nullptr, bmp.Clone(Rect(18, 0, 4, 4), PixelFormat32bppARGB));

  // The thumbnail takes exactly the size asked for, although 8 × 6 does not have the 2 to 1
  // proportions of the source.
  std::unique_ptr<Image> thumb(bmp.GetThumbnailImage(8, 6));
  ASSERT_NE(nullptr, thumb);
  EXPECT_EQ(8u, thumb->GetWidth());
  EXPECT_EQ(6u, thumb->GetHeight());
}

TEST(GdiplusBitmap, GdiBitmapBridges) {
  // From GDI: the colour bytes as they lie, alpha ignored (GDI leaves it 0).
  const uint32_t raw[4] = {0x00112233, 0x00FF0000, 0x0000FF00, 0x000000FF};
  // Each raw value fills one 32-bit pixel, two to a row, so raw[3] is pixel (1, 1). Read back, the
  // colours must be opaque in spite of their zero top byte.
  HBITMAP hbm = CreateBitmap(2, 2, 1, 32, raw);
  ASSERT_NE(nullptr, hbm);
  std::unique_ptr<Bitmap> fromGdi(Bitmap::FromHBITMAP(hbm, nullptr));
  ASSERT_EQ(Ok, fromGdi->GetLastStatus());
  EXPECT_EQ(PixelFormat32bppRGB, fromGdi->GetPixelFormat());
  EXPECT_EQ(0xFF112233u, PixelAt(*fromGdi, 0, 0));
  EXPECT_EQ(0xFF0000FFu, PixelAt(*fromGdi, 1, 1));
  DeleteObject(hbm);

  // To GDI: the picture over the background colour.
  Bitmap bmp(3, 1, PixelFormat32bppARGB);
  bmp.SetPixel(0, 0, Color(0xFF, 0x10, 0x20, 0x30));
  bmp.SetPixel(2, 0, Color(0x80C86432));  // half over white
  HBITMAP out = nullptr;
  // The half transparent pixel mixes with white: red is 200 × 128 / 255 + 127 = 227 (0xE3), green
  // 177 (0xB1), blue 152 (0x98). Pixel 1 was not set, so it is transparent and shows the plain
  // background. The caller owns the returned handle and deletes it.
  ASSERT_EQ(Ok, bmp.GetHBITMAP(Color(0xFF, 0xFF, 0xFF, 0xFF), &out));
  uint32_t back[3] = {};
  ASSERT_EQ(LONG(sizeof back), GetBitmapBits(out, sizeof back, back));
  EXPECT_EQ(0x102030u, back[0] & 0xFFFFFF);
  EXPECT_EQ(0xFFFFFFu, back[1] & 0xFFFFFF);
  EXPECT_TRUE(Near(0xFFE3B198, back[2])) << std::hex << back[2];
  DeleteObject(out);
}

TEST(GdiplusBitmap, MatrixOrderAndInverse) {
  struct Case {
    MatrixOrder order;
    PointF expected;  // (1, 0) after translating by (10, 0) and turning 90 degrees
  } cases[] = {{MatrixOrderAppend, PointF(0, 11)}, {MatrixOrderPrepend, PointF(10, 1)}};
  for (const Case& c : cases) {
    Matrix m;
    m.Translate(10, 0);
    // Append turns after the move: (1, 0) goes to (11, 0) and then to (0, 11). Prepend turns
    // before it: (1, 0) goes to (0, 1) and then to (10, 1).
    m.Rotate(90, c.order);
    PointF p(1, 0);
    m.TransformPoints(&p);
    EXPECT_NEAR(c.expected.X, p.X, 1e-4) << c.order;
    EXPECT_NEAR(c.expected.Y, p.Y, 1e-4) << c.order;
    // The matrix is inverted in place and applied to the point already transformed, so whichever
    // order was used, the point must return to (1, 0).
    ASSERT_EQ(Ok, m.Invert());
    m.TransformPoints(&p);
    EXPECT_NEAR(1, p.X, 1e-4);
    EXPECT_NEAR(0, p.Y, 1e-4);
  }
  // The determinant is 1 × 4 − 2 × 2 = 0, so there is no inverse. Element 1 is read afterwards to
  // see that it still holds its 2.
  Matrix singular(1, 2, 2, 4, 0, 0);
  EXPECT_EQ(InvalidParameter, singular.Invert());
  REAL e[6];
  singular.GetElements(e);
  EXPECT_EQ(2.0f, e[1]) << "a failed inversion changes nothing";
}

}  // namespace
}  // namespace gdiplus_test
