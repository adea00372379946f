// DCs on a window's image: origin, extent and paint clip, the painter
// bridge, and drawing from worker threads under the owner's lock.
#include <thread>
#include <vector>

#include "GdiFixture.h"

using namespace platform::gdi;

TEST(ImageDC, OriginExtentAndPaintClip) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(0xFF000000u);
  HDC dc = CreateImageDC(&image);
  SetDCOrigin(dc, 10, 10);  // a child at (10, 10), 20 × 20
  SetDCSize(dc, 20, 20);
  SetDCClip(dc, QRegion(0, 0, 10, 20));  // only its left half needs painting
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(image.pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(image.pixel(19, 29), 0xFFFFFFFFu);
  EXPECT_EQ(image.pixel(20, 10), 0xFF000000u);  // outside the paint clip
  EXPECT_EQ(image.pixel(9, 9), 0xFF000000u);    // outside the child
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 20);

  QPainter p;
  ASSERT_TRUE(BeginDCPainter(dc, p));
  p.fillRect(QRect(0, 0, 100, 100), Qt::red);  // clipped like GDI
  EndDCPainter(dc, p);
  EXPECT_EQ(image.pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(25, 25), 0xFF000000u);
  DeleteImageDC(dc);
}

TEST(ImageDC, WorkerThreadsDrawUnderTheOwnersLock) {
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(0);
  std::recursive_mutex lock;
  auto worker = [&](int left, COLORREF colour) {
    HDC dc = CreateImageDC(&image, &lock);
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < 200; ++i) {
      RECT r{left, 0, left + 32, 64};
      FillRect(dc, &r, brush);
      SetPixel(dc, left + i % 32, i % 64, colour ^ 0xFFFFFF);
      TextOutW(dc, left, 10, L"宝宝", 2);
    }
    RECT r{left, 0, left + 32, 64};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    DeleteImageDC(dc);
  };
  std::thread a(worker, 0, RGB(255, 0, 0)), b(worker, 32, RGB(0, 0, 255));
  for (int i = 0; i < 50; ++i) {
    std::lock_guard<std::recursive_mutex> hold(lock);  // the owner showing its image
    (void)image.constBits()[0];
  }
  a.join();
  b.join();
  EXPECT_EQ(image.pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(60, 60), 0xFF0000FFu);
}

TEST(ImageDC, PainterAndGdiTogetherOnDibSections) {
  for (int height : {2, -2}) {  // bottom-up, top-down
    SCOPED_TRACE(height);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bmp);
    auto* px = static_cast<uint32_t*>(bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    QPainter p;
    ASSERT_TRUE(BeginDCPainter(dc, p));
    p.fillRect(QRect(0, 0, 2, 1), Qt::green);  // the top row, by the painter
    RECT bottom{0, 1, 2, 2};                    // the bottom row, by GDI meanwhile
    FillRect(dc, &bottom, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndDCPainter(dc, p);
    const int top = height > 0 ? 1 : 0;  // memory row of the top row
    EXPECT_EQ(px[top * 2], 0xFF00FF00u);
    EXPECT_EQ(px[(1 - top) * 2 + 1], 0xFF000000u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
}

TEST(ImageDC, IconsDrawWithTheirAlphaAndScale) {
  QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
  picture.fill(0);
  picture.setPixel(0, 0, 0xFFFF0000u);
  HICON icon = MakeIcon(picture);
  gdi_test::Canvas c(8, 8, RGB(0, 0, 255));
  ASSERT_TRUE(DrawIconEx(c.dc, 2, 2, icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.Rgb(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.Rgb(5, 5), RGB(0, 0, 255));  // transparent part leaves the background
  DestroyIconImage(icon);
  EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}
