// A 24-bit JPEG read back through LockBits: its own 24-bit format and a
// 32-bit ARGB read both hand out the decoded colours, for the whole picture
// and for a part of it.
#include <QImage>

#include "GdiplusFixture.h"

namespace gdiplus_test {
namespace {

// A JPEG of 16 × 16 blocks of flat colour (blocks the size of the codec's
// own keep their colour), written without the GDI+ layer.
std::wstring WriteBlocks(const testkit::TempDir& dir, const QRgb* colours, int count) {
  QImage picture(16 * count, 32, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, colours[(x / 16 + y / 16) % count]);
  const std::string path = dir.path() + "/blocks.jpg";
  EXPECT_TRUE(picture.save(QString::fromStdString(path), "JPG", 100));
  return Wide(path);
}

TEST(GdiplusJpegLock, BothReadsGiveTheDecodedColours) {
  testkit::TempDir dir;
  const QRgb colours[] = {qRgb(200, 30, 40), qRgb(20, 160, 60), qRgb(30, 60, 210), qRgb(240, 220, 30),
                          qRgb(90, 90, 90)};
  const int n = int(std::size(colours));
  const std::wstring path = WriteBlocks(dir, colours, n);
  const QImage decoded = QImage(QString::fromStdWString(path)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(decoded.isNull());

  Bitmap bmp(path.c_str());
  ASSERT_EQ(Ok, bmp.GetLastStatus());
  EXPECT_EQ(PixelFormat24bppRGB, bmp.GetPixelFormat());
  const int w = int(bmp.GetWidth()), h = int(bmp.GetHeight());
  ASSERT_EQ(decoded.width(), w);
  ASSERT_EQ(decoded.height(), h);

  struct Case {
    const char* what;
    PixelFormat format;
    int bytes;  // per pixel
    Rect area;
  } cases[] = {
      {"24-bit, whole", PixelFormat24bppRGB, 3, Rect(0, 0, w, h)},
      {"24-bit, a part at odd offsets", PixelFormat24bppRGB, 3, Rect(5, 3, w - 12, h - 7)},
      {"32-bit ARGB, whole", PixelFormat32bppARGB, 4, Rect(0, 0, w, h)},
      {"32-bit ARGB, a part at odd offsets", PixelFormat32bppARGB, 4, Rect(7, 1, w - 9, h - 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitmapData data{};
    ASSERT_EQ(Ok, bmp.LockBits(&c.area, ImageLockModeRead, c.format, &data));
    EXPECT_EQ(c.format, data.PixelFormat);
    EXPECT_EQ(UINT(c.area.Width), data.Width);
    EXPECT_EQ(UINT(c.area.Height), data.Height);
    EXPECT_GE(data.Stride, c.area.Width * c.bytes);
    EXPECT_EQ(0, data.Stride % 4);
    int wrong = 0;
    for (int y = 0; y < c.area.Height; ++y) {
      const auto* row = static_cast<const unsigned char*>(data.Scan0) + ptrdiff_t(y) * data.Stride;
      for (int x = 0; x < c.area.Width; ++x) {
        const unsigned char* p = row + x * c.bytes;  // B G R (A)
        const QRgb want = decoded.pixel(c.area.X + x, c.area.Y + y);
        if (p[0] != qBlue(want) || p[1] != qGreen(want) || p[2] != qRed(want) || (c.bytes == 4 && p[3] != 0xFF))
          ++wrong;
      }
    }
    EXPECT_EQ(0, wrong);
    ASSERT_EQ(Ok, bmp.UnlockBits(&data));
  }

  // The block centres are the colours written, within the codec's loss.
  BitmapData data{};
  ASSERT_EQ(Ok, bmp.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data));
  for (int block = 0; block < n; ++block) {
    const auto* p = static_cast<const unsigned char*>(data.Scan0) + 8 * data.Stride + (block * 16 + 8) * 3;
    const QRgb want = colours[block];
    EXPECT_NEAR(p[2], qRed(want), 6) << block;
    EXPECT_NEAR(p[1], qGreen(want), 6) << block;
    EXPECT_NEAR(p[0], qBlue(want), 6) << block;
  }
  ASSERT_EQ(Ok, bmp.UnlockBits(&data));
}

}  // namespace
}  // namespace gdiplus_test
