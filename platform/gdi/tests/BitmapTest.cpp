// Bitmaps and DIBs: section bits seen both ways, row order of bottom-up
// sections, GetDIBits, object lifetime while selected.
#include <cstring>
#include <vector>

#include "GdiFixture.h"

namespace {

BITMAPINFO Info(int width, int height, WORD bits = 32) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = bits;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

}  // namespace

TEST(DIBSection, BitsAreTheImageMemoryBothWays) {
  for (int height : {-4, 4}) {  // top-down, bottom-up
    SCOPED_TRACE(height);
    BITMAPINFO bi = Info(3, height);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bmp);
    ASSERT_TRUE(bits);
    auto* px = static_cast<uint32_t*>(bits);
    // Memory row 0 is the top row for top-down sections, the bottom row otherwise.
    const int topRow = height < 0 ? 0 : 3;
    px[topRow * 3 + 1] = 0xFF112233u;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x11, 0x22, 0x33));
    RECT r{0, 3, 3, 4};  // the bottom row, drawn through GDI
    HBRUSH brush = CreateSolidBrush(RGB(0xAA, 0xBB, 0xCC));
    FillRect(dc, &r, brush);
    const int bottomRow = height < 0 ? 3 : 0;
    EXPECT_EQ(px[bottomRow * 3 + 2], 0xFFAABBCCu);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bmp, sizeof(bm), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBits, bits);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(brush);
    DeleteObject(bmp);
  }
}

TEST(DIBSection, RefusesFormatsItCannotHold) {
  BITMAPINFO bi = Info(4, 4, 24);
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bi = Info(0, 4);
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GetDIBits, BottomUpAndTopDownRowsIn32And24Bits) {
  gdi_test::Canvas c(2, 2);
  c.Fill(0, 0, 2, 1, RGB(255, 0, 0));  // top row red, bottom row white
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(bi.bmiHeader.biWidth, 2);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  std::vector<uint32_t> out(4);
  ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, out.data(), &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0] & 0xFFFFFF, 0xFFFFFFu);  // first line is the bottom one
  EXPECT_EQ(out[2] & 0xFFFFFF, 0xFF0000u);
  bi = Info(2, -2, 24);
  std::vector<uint8_t> rgb(16);  // rows padded to 8 bytes
  ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, rgb.data(), &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rgb[2], 0xFF);  // top row first: red, stored B G R
  EXPECT_EQ(rgb[0], 0x00);
  EXPECT_EQ(rgb[8], 0xFF);
}

TEST(GetDIBits, TwentyFourBitRowsKeepEveryPixelInOrder) {
  // Seven pixels a row: a run of four taken together and three single ones.
  gdi_test::Canvas c(7, 2);
  auto colour = [](int x, int y) { return RGB(x * 30 + y + 1, x * 20 + y + 2, x * 10 + y + 3); };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) c.Fill(x, y, x + 1, y + 1, colour(x, y));
  BITMAPINFO bi = Info(7, -2, 24);
  std::vector<uint8_t> rows(2 * 24, 0xEE);  // 21 bytes a row, padded to 24
  ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, rows.data(), &bi, DIB_RGB_COLORS), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 7; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", row " << y);
      const uint8_t* p = &rows[size_t(y) * 24 + size_t(x) * 3];
      EXPECT_EQ(p[0], GetBValue(colour(x, y)));
      EXPECT_EQ(p[1], GetGValue(colour(x, y)));
      EXPECT_EQ(p[2], GetRValue(colour(x, y)));
    }
    EXPECT_EQ(rows[size_t(y) * 24 + 21], 0xEE);  // the padding is left alone
  }
}

TEST(SetDIBits, TakesBottomUpLines) {
  gdi_test::Canvas c(1, 2);
  BITMAPINFO bi = Info(1, 2);
  const uint32_t lines[2] = {0xFF0000FFu, 0xFF00FF00u};  // bottom blue, top green
  ASSERT_EQ(SetDIBits(c.dc, c.bmp, 0, 2, lines, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(c.Rgb(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.Rgb(0, 1), RGB(0, 0, 255));
}

TEST(Objects, DeletingASelectedBitmapWaitsForTheDC) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_EQ(GetObjectType(bmp), 0u);        // the handle is dead …
  EXPECT_EQ(SelectObject(dc, bmp), nullptr);
  EXPECT_NE(SetPixel(dc, 1, 1, RGB(9, 9, 9)), CLR_INVALID);  // … the pixels are not
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 9, 9));
  SelectObject(dc, old);
  DeleteDC(dc);
  // Stock objects survive deletion.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));
}

TEST(Objects, CreateBitmapFromRawPixelsAndGetObject) {
  const uint32_t pixels[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};
  HBITMAP bmp = CreateBitmap(2, 2, 1, 32, pixels);
  ASSERT_TRUE(bmp);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));  // the alpha byte is not read
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 2, 0), CLR_INVALID);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
}
