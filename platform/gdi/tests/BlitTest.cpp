// Pixel results of the transfers: BitBlt raster operations, overlapping
// copies, StretchBlt, AlphaBlend's premultiplied arithmetic, TransparentBlt.
#include "GdiFixture.h"

using gdi_test::Canvas;

// Source pixel (x, y) lands at (x + 2, y + 2), so the translucent pixel set at (1, 1) is checked
// at (3, 3). That check uses Px because Rgb drops the alpha byte.
TEST(BitBlt, SrcCopyKeepsPixelsAndAlphaAndHonoursTheDestinationClip) {
  Canvas src(4, 4), dst(8, 8);
  // A translucent premultiplied pixel must arrive bit for bit.
  platform::gdi::BitmapImage(src.bmp)->setPixel(1, 1, 0x80402010u);
  src.Fill(2, 2, 4, 4, RGB(0, 0, 255));
  // The right bound is exclusive: columns 0 to 4 stay writable. Source column 2 still arrives at x
  // = 4, while column 3 would land at x = 5 and is cut.
  IntersectClipRect(dst.dc, 0, 0, 5, 8);  // the copy's right column falls outside
  ASSERT_TRUE(BitBlt(dst.dc, 2, 2, 4, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Px(3, 3), 0x80402010u);
  EXPECT_EQ(dst.Rgb(4, 4), RGB(0, 0, 255));
  EXPECT_EQ(dst.Rgb(5, 5), RGB(255, 255, 255));  // clipped
  EXPECT_EQ(dst.Rgb(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(dst.Rgb(1, 1), RGB(255, 255, 255));  // outside the copy
}

TEST(BitBlt, RasterOperations) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  const COLORREF s = RGB(0xF0, 0x0F, 0x55), d = RGB(0xCC, 0x33, 0xFF), p = RGB(0x11, 0x22, 0x44);
  // Complementing a COLORREF also sets its unused top byte (~s is 0xFFAAF00F), but Rgb returns
  // that byte as zero, so it is masked off before comparing.
  auto bits = [](COLORREF c) { return c & 0xFFFFFF; };
  // Worked for SRCERASE: red 0xF0 & 0x33 = 0x30, green 0x0F & 0xCC = 0x0C, blue 0x55 & 0x00 = 0,
  // giving RGB(0x30, 0x0C, 0x00).
  const Case cases[] = {
      {SRCCOPY, s},
      {SRCPAINT, bits(s | d)},
      {SRCAND, bits(s & d)},
      {SRCINVERT, bits(s ^ d)},
      {SRCERASE, bits(s & ~d)},
      {NOTSRCCOPY, bits(~s)},
      {NOTSRCERASE, bits(~(s | d))},
      {MERGECOPY, bits(s & p)},
      {MERGEPAINT, bits(~s | d)},
      {PATCOPY, p},
      {PATINVERT, bits(p ^ d)},
      {DSTINVERT, bits(~d)},
      {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    // Fresh canvases for each case, since a shared destination would carry one operation's result
    // into the next one's d.
    Canvas src(2, 2, s), dst(2, 2, d);
    HBRUSH brush = CreateSolidBrush(p);
    // MERGECOPY, PATCOPY and PATINVERT take p from the brush selected in the destination DC, not
    // from the source.
    HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(dst.Rgb(1, 1), c.expected) << std::hex << "rop " << c.rop;
    SelectObject(dst.dc, oldBrush);
    DeleteObject(brush);
  }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
  Canvas c(1, 6);
  for (int y = 0; y < 6; ++y) c.Fill(0, y, 1, y + 1, RGB(y * 40, 0, 0));
  // Rows 0 to 4 move to rows 1 to 5. A plain top-down copy would read row 1 after overwriting it
  // and smear row 0's black through the whole column; row 5 must get row 4's 160 instead.
  ASSERT_TRUE(BitBlt(c.dc, 0, 1, 1, 5, c.dc, 0, 0, SRCCOPY));  // scroll down by one
  for (int y = 1; y < 6; ++y) EXPECT_EQ(c.Rgb(0, y), RGB((y - 1) * 40, 0, 0)) << y;
}

TEST(BitBlt, RefusesDeadHandles) {
  Canvas dst(2, 2);
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 2, 2, gone, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(gone, 0, 0, 2, 2, dst.dc, 0, 0, SRCCOPY));
}

TEST(StretchBlt, ScalesAndMirrors) {
  Canvas src(2, 1), dst(4, 2);
  src.Fill(0, 0, 1, 1, RGB(255, 0, 0));
  src.Fill(1, 0, 2, 1, RGB(0, 0, 255));
  // This mode repeats or drops pixels without averaging, so the exact source colours can be
  // expected.
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(dst.Rgb(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.Rgb(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.Rgb(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(dst.Rgb(3, 0), RGB(0, 0, 255));
  // A negative destination width mirrors.
  ASSERT_TRUE(StretchBlt(dst.dc, 4, 0, -4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  // The area runs left from x = 4 and covers columns 3 to 0, so the red source pixel 0 ends up on
  // the right. Both checked pixels change colour from the first stretch.
  EXPECT_EQ(dst.Rgb(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.Rgb(3, 1), RGB(255, 0, 0));
}

TEST(AlphaBlend, PremultipliedArithmetic) {
  struct Case {
    uint32_t src;  // premultiplied ARGB
    BYTE constant;
    BYTE format;
    uint32_t expected;  // over opaque white
  };
  // Each channel is the scaled source plus the white that the scaled alpha lets through. In the
  // last case alpha 0x80 at constant 128 scales to 128 * 128 / 255, about 64, which leaves 255 -
  // 64 = 191, or 0xBF.
  const Case cases[] = {
      // Half-transparent red, per-pixel alpha: red stays, the rest keeps half the white.
      {0x80800000u, 255, AC_SRC_ALPHA, 0xFFFF7F7Fu},
      // Fully transparent source leaves the destination.
      {0x00000000u, 255, AC_SRC_ALPHA, 0xFFFFFFFFu},
      // Opaque blue at constant alpha 128 without per-pixel alpha.
      {0xFF0000FFu, 128, 0, 0xFF7F7FFFu},
      // Both: half-transparent black at half constant alpha covers a quarter.
      {0x80000000u, 128, AC_SRC_ALPHA, 0xFFBFBFBFu},
  };
  for (const Case& c : cases) {
    Canvas src(1, 1), dst(1, 1);
    // Written straight into the image because Fill takes a COLORREF, which cannot carry alpha.
    platform::gdi::BitmapImage(src.bmp)->setPixel(0, 0, c.src);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, c.format};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, blend));
    EXPECT_EQ(dst.Px(0, 0), c.expected) << std::hex << c.src << " @" << int(c.constant);
  }
}

TEST(AlphaBlend, RefusesASourceRectangleOutsideTheSource) {
  Canvas src(2, 2), dst(4, 4);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 4, 4, blend));
  // Here the source rectangle fits and the negative width alone causes the refusal; StretchBlt
  // would mirror instead.
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, -1, 4, src.dc, 0, 0, 2, 2, blend));
}

TEST(TransparentBlt, LeavesKeyColouredPixelsOut) {
  Canvas src(2, 2, RGB(255, 0, 255)), dst(4, 4, RGB(0, 128, 0));
  src.Fill(0, 0, 1, 1, RGB(10, 20, 30));
  ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, RGB(255, 0, 255)));
  EXPECT_EQ(dst.Rgb(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(dst.Rgb(1, 1), RGB(10, 20, 30));  // stretched twice
  EXPECT_EQ(dst.Rgb(2, 2), RGB(0, 128, 0));
  EXPECT_EQ(dst.Rgb(3, 0), RGB(0, 128, 0));
}

TEST(FillRect, AcceptsSystemColourIndexesAndNullBrushPaintsNothing) {
  Canvas c(4, 4, RGB(1, 2, 3));
  RECT r{0, 0, 2, 2};
  // A colour index stands in for a brush handle when one is added, which keeps index 0 distinct
  // from a null handle.
  EXPECT_TRUE(FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)));
  EXPECT_EQ(c.Rgb(1, 1), GetSysColor(COLOR_WINDOW));
  RECT all{0, 0, 4, 4};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(c.Rgb(3, 3), RGB(1, 2, 3));
}

TEST(PatternBrush, TilesFromTheBrushOrigin) {
  Canvas tile(2, 2, RGB(255, 255, 255));
  tile.Fill(0, 0, 1, 1, RGB(0, 0, 0));
  tile.Fill(1, 1, 2, 2, RGB(0, 0, 0));
  HBRUSH brush = CreatePatternBrush(tile.bmp);
  tile.Fill(0, 0, 2, 2, RGB(9, 9, 9));  // the brush keeps its own copy
  Canvas c(6, 6);
  RECT all{0, 0, 6, 6};
  FillRect(c.dc, &all, brush);
  EXPECT_EQ(c.Rgb(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.Rgb(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(c.Rgb(5, 5), RGB(0, 0, 0));
  // The origin affects only later fills, hence the second FillRect. Pixel x now shows tile column
  // (x - 1) mod 2, so (0, 0) takes the white tile pixel (1, 0).
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  FillRect(c.dc, &all, brush);
  EXPECT_EQ(c.Rgb(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(c.Rgb(1, 0), RGB(0, 0, 0));
  DeleteObject(brush);
}
