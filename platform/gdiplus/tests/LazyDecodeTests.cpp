// JPEGs and PNGs decoded on demand: opening reads the header and EXIF only;
// JPEG thumbnails and draws at half size or less are decoded reduced; a
// larger draw decodes the whole picture and keeps it (a PNG with alpha kept
// premultiplied, its exact colour read again from its bytes when asked).
#include <libexif/exif-data.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <thread>

#include "GdiplusFixture.h"

namespace gdiplus_test {
namespace {

// A picture with broad colour areas and soft gradients, as photos have, in
// pixels the caller fills (24-bit rows, top first).
struct Picture {
  int width, height, stride;
  std::vector<BYTE> bytes;
  Picture(int w, int h) : width(w), height(h), stride(((w * 3) + 3) & ~3), bytes(size_t(stride) * size_t(h)) {
    for (int y = 0; y < h; ++y) {
      BYTE* row = bytes.data() + size_t(y) * size_t(stride);
      for (int x = 0; x < w; ++x) {
        const int block = ((x * 4 / w) + (y * 3 / h)) % 3;  // 4 × 3 coloured fields
        row[x * 3 + 0] = BYTE(block == 0 ? 200 : 40 + (x * 150) / w);  // blue
        row[x * 3 + 1] = BYTE(block == 1 ? 210 : 60 + (y * 120) / h);  // green
        row[x * 3 + 2] = BYTE(block == 2 ? 230 : 90);                   // red
      }
    }
  }
};

// The picture written as a JPEG by this layer's encoder.
std::string JpegOf(Picture& pic) {
  testkit::TempDir dir;
  Bitmap bmp(pic.width, pic.height, pic.stride, PixelFormat24bppRGB, pic.bytes.data());
  const CLSID jpeg = EncoderFor(L"image/jpeg");
  EXPECT_EQ(Ok, bmp.Save((dir.wpath() + L"p.jpg").c_str(), &jpeg));
  return testkit::ReadFileBytes(dir.path() + "/p.jpg");
}


// Mean and largest difference of colour channels over two same-sized bitmaps.
struct Difference {
  double mean = 0;
  int largest = 0;
};
Difference Compare(Bitmap& a, Bitmap& b) {
  Difference d;
  EXPECT_EQ(a.GetWidth(), b.GetWidth());
  EXPECT_EQ(a.GetHeight(), b.GetHeight());
  long long sum = 0, count = 0;
  for (UINT y = 0; y < a.GetHeight(); ++y)
    for (UINT x = 0; x < a.GetWidth(); ++x) {
      const ARGB p = PixelAt(a, int(x), int(y)), q = PixelAt(b, int(x), int(y));
      for (int shift = 0; shift < 24; shift += 8) {
        const int diff = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        sum += diff;
        ++count;
        d.largest = std::max(d.largest, diff);
      }
    }
  d.mean = count ? double(sum) / double(count) : 0;
  return d;
}

TEST(GdiplusLazyDecode, DamagedBodyStillReportsSizeFormatResolutionAndExif) {
  Picture pic(640, 480);
  std::string jpeg = WithExifDate(JpegOf(pic), "2012:09:14 08:30:00", EXIF_BYTE_ORDER_INTEL);
  // Units of dots per inch, 300 × 150, in the JFIF header the encoder wrote.
  const size_t jfif = jpeg.find("JFIF");
  ASSERT_NE(std::string::npos, jfif);
  jpeg[jfif + 7] = 1;
  jpeg[jfif + 8] = 0x01, jpeg[jfif + 9] = char(0x2C);
  jpeg[jfif + 10] = 0x00, jpeg[jfif + 11] = char(0x96);
  // The scan's data replaced with noise and cut short.
  const size_t scan = jpeg.find("\xFF\xDA");
  ASSERT_NE(std::string::npos, scan);
  jpeg.resize(scan + 40);
  for (int i = 0; i < 500; ++i) jpeg += char((i * 37) & 0x7F);

  testkit::TempDir dir;
  dir.Write("damaged.jpg", jpeg);
  Image image((dir.wpath() + L"damaged.jpg").c_str());
  ASSERT_EQ(Ok, image.GetLastStatus());
  EXPECT_EQ(640u, image.GetWidth());
  EXPECT_EQ(480u, image.GetHeight());
  EXPECT_EQ(PixelFormat24bppRGB, image.GetPixelFormat());
  EXPECT_NEAR(300.0, image.GetHorizontalResolution(), 0.05);
  EXPECT_NEAR(150.0, image.GetVerticalResolution(), 0.05);
  GUID format{};
  ASSERT_EQ(Ok, image.GetRawFormat(&format));
  EXPECT_EQ(0, std::memcmp(&format, &ImageFormatJPEG, sizeof format));
  EXPECT_EQ(0u, image.GetFlags() & ImageFlagsHasAlpha);
  EXPECT_EQ(1u, image.GetFrameCount(&FrameDimensionPage));
  EXPECT_EQ("2012:09:14 08:30:00", DateTaken(image));
  // Undecoded copies keep all of it.
  std::unique_ptr<Image> copy(image.Clone());
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(640u, copy->GetWidth());
  EXPECT_EQ("2012:09:14 08:30:00", DateTaken(*copy));
}

TEST(GdiplusLazyDecode, ReducedDrawsMatchTheWholePictureScaledDown) {
  Picture pic(1600, 1200);
  testkit::TempDir dir;
  dir.Write("p.jpg", JpegOf(pic));
  const std::wstring path = dir.wpath() + L"p.jpg";
  // The reference: the same file decoded whole first (a pixel read does it).
  Bitmap whole(path.c_str());
  Color first;
  ASSERT_EQ(Ok, whole.GetPixel(0, 0, &first));

  struct Case {
    const char* what;
    RectF dest;
    RectF source;
    int canvasW, canvasH;
  } cases[] = {
      {"a tenth", RectF(0, 0, 160, 120), RectF(0, 0, 1600, 1200), 160, 120},
      {"a quarter, placed", RectF(10, 5, 400, 300), RectF(0, 0, 1600, 1200), 420, 310},
      {"exactly half", RectF(0, 0, 800, 600), RectF(0, 0, 1600, 1200), 800, 600},
      {"a part of it", RectF(0, 0, 150, 100), RectF(400, 300, 600, 400), 150, 100},
      {"squeezed", RectF(0, 0, 200, 60), RectF(0, 0, 1600, 1200), 200, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap lazy(path.c_str());
    Bitmap got(c.canvasW, c.canvasH, PixelFormat32bppARGB), want(c.canvasW, c.canvasH, PixelFormat32bppARGB);
    Graphics gg(&got), gw(&want);
    gg.Clear(Color(0xFFFFFFFF));
    gw.Clear(Color(0xFFFFFFFF));
    ASSERT_EQ(Ok, gg.DrawImage(&lazy, c.dest, c.source.X, c.source.Y, c.source.Width, c.source.Height, UnitPixel));
    ASSERT_EQ(Ok, gw.DrawImage(&whole, c.dest, c.source.X, c.source.Y, c.source.Width, c.source.Height, UnitPixel));
    const Difference d = Compare(got, want);
    EXPECT_LT(d.mean, 3.0);
    EXPECT_LT(d.largest, 64);
  }

  // Thumbnails too; a later full-size draw decodes whole and gives the
  // whole picture's pixels exactly.
  Bitmap lazy(path.c_str());
  std::unique_ptr<Image> thumb(lazy.GetThumbnailImage(200, 150));
  std::unique_ptr<Image> reference(whole.GetThumbnailImage(200, 150));
  ASSERT_NE(nullptr, thumb);
  ASSERT_NE(nullptr, reference);
  EXPECT_EQ(200u, thumb->GetWidth());
  EXPECT_EQ(150u, thumb->GetHeight());
  const Difference d = Compare(*static_cast<Bitmap*>(thumb.get()), *static_cast<Bitmap*>(reference.get()));
  EXPECT_LT(d.mean, 3.0);
  Bitmap full(1600, 1200, PixelFormat32bppARGB);
  Graphics g(&full);
  ASSERT_EQ(Ok, g.DrawImage(&lazy, 0, 0, 1600, 1200));
  for (const auto& [x, y] : {std::pair{0, 0}, {799, 599}, {1599, 1199}, {1234, 77}})
    EXPECT_EQ(PixelAt(whole, x, y), PixelAt(lazy, x, y)) << x << "," << y;
}

TEST(GdiplusLazyDecode, LargeJpegThumbnailNeverDecodesWhole) {
  testkit::TempDir dir;
  {
    Picture pic(4000, 3000);
    dir.Write("big.jpg", WithExifDate(JpegOf(pic), "2013:01:02 03:04:05", EXIF_BYTE_ORDER_INTEL));
  }
  const std::wstring path = dir.wpath() + L"big.jpg";
  Bitmap image(path.c_str());
  ASSERT_EQ(Ok, image.GetLastStatus());
  EXPECT_EQ(4000u, image.GetWidth());
  EXPECT_EQ(3000u, image.GetHeight());
  {
    // 16 MB of decoded pixels at most: far from the whole picture's 48 MB.
    DecodeLimit limit(16);
    std::unique_ptr<Image> thumb(image.GetThumbnailImage(200, 150));
    ASSERT_NE(nullptr, thumb);
    auto* t = static_cast<Bitmap*>(thumb.get());
    // The fields' colours where they lie: top-left blue, the next one green.
    EXPECT_TRUE(Near(PixelAt(*t, 10, 10) & 0xFF, 200, 12)) << std::hex << PixelAt(*t, 10, 10);
    EXPECT_TRUE(Near((PixelAt(*t, 75, 10) >> 8) & 0xFF, 210, 12)) << std::hex << PixelAt(*t, 75, 10);

    Bitmap half(2000, 1500, PixelFormat32bppARGB);
    Graphics g(&half);
    EXPECT_EQ(Ok, g.DrawImage(&image, 0, 0, 2000, 1500));
    EXPECT_TRUE(Near(PixelAt(half, 100, 100) & 0xFF, 200, 12));
    EXPECT_EQ("2013:01:02 03:04:05", DateTaken(image));

    // Under the same limit a whole decode fails: the picture then reports
    // it and turns empty everywhere instead of handing out no pixels as Ok.
    Bitmap other(path.c_str());
    ASSERT_EQ(Ok, other.GetLastStatus());
    Color c;
    EXPECT_EQ(InvalidParameter, other.GetPixel(0, 0, &c));
    EXPECT_EQ(UnknownImageFormat, other.GetLastStatus());
    EXPECT_EQ(0u, other.GetWidth());
    EXPECT_EQ(nullptr, other.Clone());
    EXPECT_EQ(nullptr, other.GetThumbnailImage(20, 15));
    BitmapData bits{};
    EXPECT_NE(Ok, other.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &bits));
    EXPECT_NE(Ok, g.DrawImage(&other, 0, 0, 100, 75));
  }
  // With room again, a full-size draw decodes the picture whole and keeps it.
  Bitmap full(4000, 3000, PixelFormat32bppARGB);
  Graphics g(&full);
  ASSERT_EQ(Ok, g.DrawImage(&image, 0, 0, 4000, 3000));
  EXPECT_TRUE(Near(PixelAt(full, 3990, 2990), PixelAt(image, 3990, 2990), 0));
  {
    DecodeLimit limit(16);
    Color c;
    EXPECT_EQ(Ok, image.GetPixel(2500, 10, &c)) << "kept, not decoded again";
  }
}

TEST(GdiplusLazyDecode, ThreadsDrawingOneUndecodedPictureEachGetItsPixels) {
  // A grid's worker makes a thumbnail while the window draws the same
  // picture larger: reduced and whole decodes race on one picture.
  Picture pic(1200, 900);
  testkit::TempDir dir;
  dir.Write("p.jpg", JpegOf(pic));
  const std::wstring path = dir.wpath() + L"p.jpg";
  Bitmap whole(path.c_str());
  Color first;
  ASSERT_EQ(Ok, whole.GetPixel(0, 0, &first));

  const int sizes[][2] = {{120, 90}, {300, 225}, {1200, 900}, {60, 45}, {600, 450}, {150, 112}};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Bitmap shared(path.c_str());
    std::vector<std::unique_ptr<Bitmap>> got, want;
    for (const auto& s : sizes) {
      got.push_back(std::make_unique<Bitmap>(s[0], s[1], PixelFormat32bppARGB));
      want.push_back(std::make_unique<Bitmap>(s[0], s[1], PixelFormat32bppARGB));
      Graphics g(want.back().get());
      g.DrawImage(&whole, 0, 0, s[0], s[1]);
    }
    std::vector<Status> results(std::size(sizes), GenericError);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(sizes); ++i)
      threads.emplace_back([&, i] {
        Graphics g(got[i].get());
        results[i] = g.DrawImage(&shared, 0, 0, sizes[i][0], sizes[i][1]);
      });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < std::size(sizes); ++i) {
      EXPECT_EQ(Ok, results[i]) << sizes[i][0];
      EXPECT_LT(Compare(*got[i], *want[i]).mean, 3.0) << sizes[i][0];
    }
  }
}

// A translucent skin picture as the program's PNGs are: straight colour at
// low alpha, which premultiplied pixels cannot hold exactly, at 72 dpi.
std::string TranslucentPng(QImage* pixels) {
  QImage image(16, 12, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(200 - x * 9, 30 + y * 15, 77, 1 + x * 15));
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  *pixels = image;
  return bytes.toStdString();
}

TEST(GdiplusLazyDecode, PngIsDrawnAsDecodedWholeAndReadBackInItsExactColour) {
  testkit::TempDir dir;
  QImage pixels;
  const std::string png = TranslucentPng(&pixels);
  dir.Write("skin.png", png);
  Bitmap skin((dir.wpath() + L"skin.png").c_str());
  ASSERT_EQ(Ok, skin.GetLastStatus());
  EXPECT_EQ(16u, skin.GetWidth());
  EXPECT_EQ(PixelFormat32bppARGB, skin.GetPixelFormat());
  EXPECT_NEAR(72.0, skin.GetHorizontalResolution(), 0.05);
  EXPECT_TRUE(skin.GetFlags() & ImageFlagsHasAlpha);
  GUID raw{};
  skin.GetRawFormat(&raw);
  EXPECT_TRUE(IsEqualGUID(raw, ImageFormatPNG));

  // Drawn twice (at its size and scaled) as the same pixels given straight.
  Bitmap straight(16, 12, int(pixels.bytesPerLine()), PixelFormat32bppARGB, pixels.bits());
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    Bitmap got(48, 36, PixelFormat32bppARGB), want(48, 36, PixelFormat32bppARGB);
    for (Bitmap* target : {&got, &want}) {
      Graphics g(target);
      g.Clear(Color(255, 250, 240, 230));
      g.DrawImage(target == &got ? static_cast<Image*>(&skin) : &straight, 0, 0, 16 * scale, 12 * scale);
    }
    EXPECT_EQ(0, Compare(got, want).largest);
  }
  // Its pixels read, locked and drawn into are its exact straight colour.
  for (const auto& at : {QPoint(0, 0), QPoint(15, 11), QPoint(3, 7)})
    EXPECT_EQ(ARGB(pixels.pixel(at)), PixelAt(skin, at.x(), at.y())) << at.x() << "," << at.y();
  {
    Graphics g(&skin);
    SolidBrush brush(Color(255, 0, 0, 255));
    g.FillRectangle(&brush, 0, 0, 2, 2);
  }
  EXPECT_EQ(ARGB(0xFF0000FF), PixelAt(skin, 1, 1));
  EXPECT_EQ(ARGB(pixels.pixel(9, 9)), PixelAt(skin, 9, 9));

  // A file cut short or damaged fails when it is opened, as before.
  std::string damaged = png;
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);
  const struct {
    const char* name;
    std::string bytes;
  } broken[] = {{"cut.png", png.substr(0, png.size() - 20)}, {"damaged.png", damaged}};
  for (const auto& b : broken) {
    SCOPED_TRACE(b.name);
    dir.Write(b.name, b.bytes);
    Bitmap bad((dir.wpath() + Wide(b.name)).c_str());
    EXPECT_NE(Ok, bad.GetLastStatus());
  }
}

// A large skin picture drawn at its own size the first time is read a band of
// rows at a time, never whole: it draws as the whole picture would, at any
// whole-pixel place and for any part of it. Drawn again, it is decoded whole
// and kept, as before.
TEST(GdiplusLazyDecode, LargePngDrawnOnceAtItsSizeIsNeverDecodedWhole) {
  testkit::TempDir dir;
  for (const bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "RGBA" : "RGB");
    QImage pixels(640, 480, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
      for (int x = 0; x < pixels.width(); ++x)
        pixels.setPixel(x, y, qRgba(x * 255 / 639, y * 255 / 479, (x ^ y) & 0xFF, alpha ? (x + 3 * y) % 256 : 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(pixels));
    dir.Write("skin.png", png.toStdString());
    const std::wstring path = dir.wpath() + L"skin.png";
    Bitmap straight(640, 480, int(pixels.bytesPerLine()), alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB,
                    pixels.bits());

    const struct {
      const char* what;
      int x, y, srcX, srcY, width, height;
    } draws[] = {{"whole", 7, 5, 0, 0, 640, 480}, {"a part", 3, 2, 100, 150, 300, 200}};
    for (const auto& d : draws) {
      SCOPED_TRACE(d.what);
      Bitmap skin(path.c_str());
      ASSERT_EQ(Ok, skin.GetLastStatus());
      Bitmap got(660, 500, PixelFormat32bppARGB), want(660, 500, PixelFormat32bppARGB);
      {
        DecodeLimit limit(1);  // the whole picture is 1.2 MB
        Graphics g(&got);
        g.Clear(Color(255, 250, 240, 230));
        EXPECT_EQ(Ok, g.DrawImage(&skin, d.x, d.y, d.srcX, d.srcY, d.width, d.height, UnitPixel));
      }
      {
        Graphics g(&want);
        g.Clear(Color(255, 250, 240, 230));
        g.DrawImage(&straight, d.x, d.y, d.srcX, d.srcY, d.width, d.height, UnitPixel);
      }
      EXPECT_EQ(0, Compare(got, want).largest);
      // Drawn again it is decoded whole, which the limit now refuses.
      DecodeLimit limit(1);
      Graphics g(&got);
      EXPECT_NE(Ok, g.DrawImage(&skin, d.x, d.y, d.srcX, d.srcY, d.width, d.height, UnitPixel));
    }
  }
}

TEST(GdiplusLazyDecode, LargeJpegKeepsTheFileItOpenedWhateverBecomesOfItsName) {
  // A camera's photo: read from its file as it is decoded, not whole at once.
  testkit::TempDir dir;
  Picture first(2400, 1800);
  std::string jpeg = WithExifDate(JpegOf(first), "2014:05:06 07:08:09", EXIF_BYTE_ORDER_INTEL);
  jpeg.append(size_t(1) << 20, '\0');  // past the end of the picture, as some cameras leave
  dir.Write("photo.jpg", jpeg);
  const std::wstring path = dir.wpath() + L"photo.jpg";
  Bitmap photo(path.c_str());
  ASSERT_EQ(Ok, photo.GetLastStatus());
  std::unique_ptr<Image> copy(photo.Clone());
  ASSERT_NE(nullptr, copy);

  // The name now leads to another picture; the one opened stays what it was.
  Picture other(640, 480);
  for (size_t i = 0; i < other.bytes.size(); ++i) other.bytes[i] = BYTE(255 - other.bytes[i]);
  ASSERT_EQ(0, std::remove((dir.path() + "/photo.jpg").c_str()));
  dir.Write("photo.jpg", JpegOf(other));

  Bitmap whole(2400, 1800, first.stride, PixelFormat24bppRGB, first.bytes.data());
  EXPECT_EQ(2400u, photo.GetWidth());
  EXPECT_EQ("2014:05:06 07:08:09", DateTaken(photo));
  for (Image* picture : {static_cast<Image*>(&photo), copy.get()}) {
    std::unique_ptr<Image> thumb(picture->GetThumbnailImage(240, 180));
    ASSERT_NE(nullptr, thumb);
    Bitmap want(240, 180, PixelFormat32bppARGB);
    {
      Graphics g(&want);
      g.DrawImage(&whole, 0, 0, 240, 180);
    }
    EXPECT_LT(Compare(*static_cast<Bitmap*>(thumb.get()), want).mean, 4.0);
  }
  Color c;
  ASSERT_EQ(Ok, photo.GetPixel(10, 10, &c));
  EXPECT_TRUE(Near(c.GetValue() & 0xFF, 200, 12)) << std::hex << c.GetValue();
}

}  // namespace
}  // namespace gdiplus_test
