// Picture files as cameras, phones and other programs leave them: odd sizes,
// a single pixel, a 48-megapixel photo, progressive, CMYK and grey JPEGs,
// and files cut short. Each is read, its pixels looked at and drawn scaled
// down as a thumbnail is; the ones that cannot be read say so.
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include "GdiplusFixture.h"
#include "kernel/Paths.h"

namespace gdiplus_test {
namespace {

constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kLight = 0xFFC8C8C8;
constexpr ARGB kBlack = 0xFF000000;

// Red over blue (or light grey over black), the line at half the height.
QImage TwoHalves(int w, int h, QImage::Format format, QColor top, QColor bottom) {
  QImage picture(w, h, format);
  picture.fill(bottom);
  QPainter painter(&picture);
  painter.fillRect(0, 0, w, (h + 1) / 2, top);
  return picture;
}

std::string Save(const testkit::TempDir& dir, const std::string& name, const QImage& picture, bool progressive = false) {
  const std::string path = dir.path() + "/" + name;
  QImageWriter writer(QString::fromStdString(path));
  writer.setQuality(92);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(picture)) << path << ": " << writer.errorString().toStdString();
  return path;
}

// The first `share` of the file at `from`, written as `name`.
std::string CutShort(const testkit::TempDir& dir, const std::string& from, double share, const std::string& name) {
  const std::string bytes = testkit::ReadFileBytes(from);
  return dir.Write(name, bytes.substr(0, static_cast<size_t>(bytes.size() * share)));
}

TEST(PictureFileTable, EverySizeAndKindIsReadWholeOrRefused) {
  testkit::TempDir dir;
  const QImage::Format rgb = QImage::Format_RGB32;
  const std::string odd = Save(dir, "odd.jpg", TwoHalves(333, 177, rgb, Qt::red, Qt::blue));
  const std::string large = Save(dir, "large.jpg", TwoHalves(8000, 6000, rgb, Qt::red, Qt::blue));
  const std::string progressive = Save(dir, "progressive.jpg", TwoHalves(641, 479, rgb, Qt::red, Qt::blue), true);
  const std::string png = Save(dir, "odd.png", TwoHalves(201, 99, QImage::Format_ARGB32, Qt::red, Qt::blue));

  struct Case {
    std::string path;
    int width, height;  // 0: the file may be refused
    ARGB top, bottom;
    int tolerance;
  } cases[] = {
      {odd, 333, 177, kRed, kBlue, 40},
      {large, 8000, 6000, kRed, kBlue, 40},
      {progressive, 641, 479, kRed, kBlue, 40},
      {png, 201, 99, kRed, kBlue, 2},
      {Save(dir, "one.jpg", TwoHalves(1, 1, rgb, Qt::red, Qt::red)), 1, 1, kRed, kRed, 40},
      {Save(dir, "one.png", TwoHalves(1, 1, rgb, Qt::blue, Qt::blue)), 1, 1, kBlue, kBlue, 2},
      {Save(dir, "grey.jpg", TwoHalves(99, 61, QImage::Format_Grayscale8, QColor(200, 200, 200), Qt::black)), 99,
       61, kLight, kBlack, 24},
      {Save(dir, "grey.png", TwoHalves(99, 61, QImage::Format_Grayscale8, QColor(200, 200, 200), Qt::black)), 99,
       61, kLight, kBlack, 2},
      {std::string(GDIPLUS_TEST_DATA) + "/cmyk-red-over-blue.jpg", 24, 16, kRed, kBlue, 48},
      // Cut short: what was read may be shown, the rest is never read from
      // past the bytes there are.
      {CutShort(dir, odd, 0.6, "cut.jpg"), 0, 0, 0, 0, 0},
      {CutShort(dir, progressive, 0.5, "cut-progressive.jpg"), 0, 0, 0, 0, 0},
      {CutShort(dir, large, 0.3, "cut-large.jpg"), 0, 0, 0, 0, 0},
      {CutShort(dir, png, 0.5, "cut.png"), 0, 0, 0, 0, 0},
      {CutShort(dir, odd, 0.02, "header-only.jpg"), 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Bitmap picture(platform::FromNativePath(c.path).c_str());
    if (c.width == 0) {
      if (picture.GetLastStatus() != Ok) continue;
      // Read as far as it goes: a picture of the size its header gave.
      EXPECT_GT(picture.GetWidth(), 0u);
      EXPECT_GT(picture.GetHeight(), 0u);
    } else {
      ASSERT_EQ(Ok, picture.GetLastStatus());
      ASSERT_EQ(UINT(c.width), picture.GetWidth());
      ASSERT_EQ(UINT(c.height), picture.GetHeight());
      EXPECT_TRUE(Near(PixelAt(picture, c.width / 2, c.height / 4), c.top, c.tolerance))
          << std::hex << PixelAt(picture, c.width / 2, c.height / 4);
      EXPECT_TRUE(Near(PixelAt(picture, c.width / 2, c.height - 1 - c.height / 4), c.bottom, c.tolerance))
          << std::hex << PixelAt(picture, c.width / 2, c.height - 1 - c.height / 4);
    }
    // Drawn into a thumbnail, as the libraries draw their cells.
    Bitmap thumb(160, 90, PixelFormat32bppARGB);
    Graphics g(&thumb);
    EXPECT_EQ(Ok, g.DrawImage(&picture, 0, 0, 160, 90));
    if (c.width > 0 && c.height > 1) {
      EXPECT_TRUE(Near(PixelAt(thumb, 80, 20), c.top, c.tolerance + 16)) << std::hex << PixelAt(thumb, 80, 20);
    }
  }
}

}  // namespace
}  // namespace gdiplus_test
