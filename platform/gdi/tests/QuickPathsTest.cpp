// The drawing layer's quick paths give what the plain ones give: a whole
// copy that shares its source's pixels leaves both images independent, a new
// bitmap reads black however it is first used, AlphaBlend's row blend keeps
// the exact arithmetic, and remembered text widths belong to their font.
#include <functional>
#include <random>
#include <vector>

#include "GdiFixture.h"

using gdi_test::Canvas;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00A000u;

void FillDc(HDC dc, RECT r, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

HBITMAP TopDownSection(int width, int height, uint32_t** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
}

// What a premultiplied source pixel at full strength leaves over dst: each
// channel plus dst's share of what the source's alpha leaves, rounded and
// capped; alpha 0 leaves dst alone.
uint32_t Over(uint32_t src, uint32_t dst) {
  const uint32_t keep = 255 - (src >> 24);
  if (keep == 255) return dst;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t c = ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * keep + 127) / 255;
    out |= std::min(c, 255u) << shift;
  }
  return out;
}

}  // namespace

// A whole copy onto a memory bitmap or onto an image that keeps its own
// pixels (a window's) is the source's picture, and stays it whatever is
// drawn into either side afterwards or when the source bitmap goes.
TEST(WholeCopy, BothImagesStayIndependent) {
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "onto a window's image" : "onto a memory bitmap");
    Canvas src(8, 8, RGB(255, 0, 0));
    Canvas memory(8, 8);
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFFFFFFFFu);
    HDC imageDc = platform::gdi::CreateImageDC(&image, nullptr, true);
    HDC dst = window ? imageDc : memory.dc;
    auto px = [&](int x, int y) { return window ? image.pixel(x, y) : memory.Px(x, y); };

    ASSERT_TRUE(BitBlt(dst, 0, 0, 8, 8, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(px(3, 3), kRed);
    FillDc(src.dc, {0, 0, 8, 8}, RGB(0, 0, 255));  // the source drawn into
    EXPECT_EQ(px(0, 0), kRed);
    EXPECT_EQ(px(7, 7), kRed);
    FillDc(dst, {0, 0, 1, 1}, RGB(0, 160, 0));  // the copy drawn into
    EXPECT_EQ(px(0, 0), kGreen);
    EXPECT_EQ(src.Px(0, 0), kBlue);

    // Copied again, then the source bitmap deleted.
    ASSERT_TRUE(BitBlt(dst, 0, 0, 8, 8, src.dc, 0, 0, SRCCOPY));
    HBITMAP other = CreateCompatibleBitmap(src.dc, 8, 8);
    SelectObject(src.dc, other);
    DeleteObject(src.bmp);
    src.bmp = other;
    EXPECT_EQ(px(5, 5), kBlue);
    platform::gdi::DeleteImageDC(imageDc);
  }
}

// Images whose pixels others reach directly are written in place: DIB
// sections (the program holds their bits) and an image its owner did not
// offer for sharing; a clip or an origin keeps a copy from being whole.
TEST(WholeCopy, ImagesReachedDirectlyAndPartCopiesAreWrittenInPlace) {
  Canvas red(6, 6, RGB(255, 0, 0));

  uint32_t* bits = nullptr;
  HBITMAP section = TopDownSection(6, 6, &bits);
  ASSERT_TRUE(section);
  HDC sectionDc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSection = SelectObject(sectionDc, section);
  ASSERT_TRUE(BitBlt(sectionDc, 0, 0, 6, 6, red.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(bits[5 * 6 + 5], kRed) << "the section's bits show the copy";

  // A section as the source: later writes to its bits stay out of the copy.
  Canvas copy(6, 6);
  ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 6, 6, sectionDc, 0, 0, SRCCOPY));
  bits[0] = kBlue;
  EXPECT_EQ(copy.Px(0, 0), kRed);
  EXPECT_EQ(GetPixel(sectionDc, 0, 0), RGB(0, 0, 255));
  SelectObject(sectionDc, oldSection);
  DeleteDC(sectionDc);
  DeleteObject(section);

  // A caller's image keeps its memory.
  QImage image(6, 6, QImage::Format_ARGB32_Premultiplied);
  image.fill(0xFFFFFFFFu);
  const uchar* memory = image.constBits();
  HDC imageDc = platform::gdi::CreateImageDC(&image);
  ASSERT_TRUE(BitBlt(imageDc, 0, 0, 6, 6, red.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(image.constBits(), memory);
  EXPECT_EQ(image.pixel(2, 2), kRed);
  platform::gdi::DeleteImageDC(imageDc);

  struct Case {
    const char* name;
    std::function<void(HDC)> setUp;
    QPoint untouched;
  };
  const Case cases[] = {
      {"clipped", [](HDC dc) { ExcludeClipRect(dc, 4, 4, 5, 5); }, {4, 4}},
      {"moved origin", [](HDC dc) { SetViewportOrgEx(dc, 1, 0, nullptr); }, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas dst(6, 6);
    c.setUp(dst.dc);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 6, 6, red.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Px(c.untouched.x(), c.untouched.y()), 0xFFFFFFFFu);
    EXPECT_EQ(dst.Px(2, 2), kRed);
  }
}

// A new compatible bitmap is black with alpha 0 whichever call meets it
// first, also where a freed white bitmap lay; an operation that sets every
// pixel leaves nothing of the black.
TEST(NewBitmap, ReadsBlackUntilOverwritten) {
  constexpr int kSide = 64;
  struct Case {
    const char* name;
    std::function<uint32_t(HDC dc, HBITMAP bmp)> use;  // the pixel at (2, 2) after it
    uint32_t expected;
  };
  const Case cases[] = {
      {"read as an image", [](HDC, HBITMAP bmp) { return platform::gdi::BitmapImage(bmp)->pixel(2, 2); }, 0},
      {"GetPixel", [](HDC dc, HBITMAP) { return uint32_t(GetPixel(dc, 2, 2)); }, 0},
      {"GetDIBits",
       [](HDC dc, HBITMAP bmp) {
         BITMAPINFO bi{};
         bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
         std::vector<uint32_t> rows(kSide * kSide, 0xFFFFFFFFu);
         GetDIBits(dc, bmp, 0, kSide, rows.data(), &bi, DIB_RGB_COLORS);
         return rows[2 * kSide + 2];
       },
       0},
      {"copied onto white",
       [](HDC dc, HBITMAP) {
         Canvas white(kSide, kSide);
         BitBlt(white.dc, 0, 0, kSide, kSide, dc, 0, 0, SRCCOPY);
         return white.Px(2, 2);
       },
       0},
      {"inverted (reads itself)",
       [](HDC dc, HBITMAP bmp) {
         PatBlt(dc, 0, 0, kSide, kSide, DSTINVERT);
         return platform::gdi::BitmapImage(bmp)->pixel(2, 2);
       },
       0x00FFFFFFu},
      {"part filled",
       [](HDC dc, HBITMAP bmp) {
         FillDc(dc, {0, 0, 2, 2}, RGB(0, 0, 255));
         return platform::gdi::BitmapImage(bmp)->pixel(2, 2);
       },
       0},
      {"blended onto",
       [](HDC dc, HBITMAP bmp) {
         Canvas half(kSide, kSide);
         platform::gdi::BitmapImage(half.bmp)->fill(0x80000080u);
         AlphaBlend(dc, 0, 0, kSide, kSide, half.dc, 0, 0, kSide, kSide, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
         return platform::gdi::BitmapImage(bmp)->pixel(2, 2);
       },
       0x80000080u},
      {"wholly filled",
       [](HDC dc, HBITMAP bmp) {
         FillDc(dc, {0, 0, kSide, kSide}, RGB(0, 160, 0));
         return platform::gdi::BitmapImage(bmp)->pixel(2, 2);
       },
       kGreen},
      {"wholly copied over",
       [](HDC dc, HBITMAP bmp) {
         Canvas red(kSide, kSide, RGB(255, 0, 0));
         BitBlt(dc, 0, 0, kSide, kSide, red.dc, 0, 0, SRCCOPY);
         return platform::gdi::BitmapImage(bmp)->pixel(2, 2);
       },
       kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Canvas freed(kSide, kSide);  // white memory for the next bitmap to land on
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kSide, kSide);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(c.use(dc, bmp), c.expected);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
}

// The per-pixel blend at full strength over rows of every length and
// offset, against the arithmetic pixel by pixel: translucent, opaque and
// empty source pixels, an empty one with colour left in it, and channels
// above their alpha that must cap.
TEST(AlphaBlend, RowsBlendLikeSinglePixels) {
  constexpr int kWidth = 48, kHeight = 3;
  std::mt19937 random(7);
  Canvas src(kWidth, kHeight), dst(kWidth, kHeight);
  QImage* s = platform::gdi::BitmapImage(src.bmp);
  QImage* d = platform::gdi::BitmapImage(dst.bmp);
  const uint32_t fixed[] = {0x00000000u, 0x00FF8040u, 0xFF123456u, 0x80800000u, 0x80FF00FFu, 0x01010101u};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t p = random();
      const uint32_t a = p >> 24;
      p = (a << 24) | (std::min((p >> 16) & 0xFF, a) << 16) | (std::min((p >> 8) & 0xFF, a) << 8) | std::min(p & 0xFF, a);
      s->setPixel(x, y, (x + y) % 3 == 0 ? fixed[(x / 3 + y) % 6] : p);
      d->setPixel(x, y, random());
    }
  }
  const QImage source = s->copy();
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (int width : {1, 3, 4, 5, 17, 37}) {
    SCOPED_TRACE(width);
    const QImage before = d->copy();
    const int x = 2, y = 1, xSrc = 5, ySrc = 0;
    ASSERT_TRUE(AlphaBlend(dst.dc, x, y, width, 2, src.dc, xSrc, ySrc, width, 2, blend));
    for (int yy = 0; yy < kHeight; ++yy) {
      for (int xx = 0; xx < kWidth; ++xx) {
        const bool inside = xx >= x && xx < x + width && yy >= y && yy < y + 2;
        const uint32_t expected = inside ? Over(source.pixel(xx - x + xSrc, yy - y + ySrc), before.pixel(xx, yy))
                                         : before.pixel(xx, yy);
        ASSERT_EQ(d->pixel(xx, yy), expected) << std::hex << "at " << std::dec << xx << "," << yy;
      }
    }
  }
}

// Blending a bitmap onto itself reads the pixels as they were before.
TEST(AlphaBlend, OntoItsOwnBitmapReadsTheOriginal) {
  Canvas c(8, 1);
  for (int x = 0; x < 8; ++x) platform::gdi::BitmapImage(c.bmp)->setPixel(x, 0, 0xFF000000u | uint32_t(x * 30));
  ASSERT_TRUE(AlphaBlend(c.dc, 1, 0, 7, 1, c.dc, 0, 0, 7, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  for (int x = 1; x < 8; ++x) EXPECT_EQ(c.Px(x, 0), 0xFF000000u | uint32_t((x - 1) * 30)) << x;
}

// Widths measured for one font are not handed to another: a caption
// measured in turn in two sizes keeps each size's width.
TEST(Text, WidthsBelongToTheirFont) {
  Canvas c(10, 10);
  HFONT small = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  HFONT large = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  auto width = [&](HFONT font) {
    SelectObject(c.dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(c.dc, L"宝宝成长日记 Ovelle", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    return r.right;
  };
  const int first = width(small), second = width(large);
  EXPECT_GT(second, first);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(width(small), first);
    EXPECT_EQ(width(large), second);
  }
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(small);
  DeleteObject(large);
}
