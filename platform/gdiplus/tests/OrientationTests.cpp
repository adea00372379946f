// Photos as cameras and phones store them: pixels kept turned or mirrored,
// with an EXIF orientation saying how, come out upright (size and pixels)
// from every way a picture is decoded; and the EXIF segment is found behind
// any segments that stand before it.
#include <QBuffer>
#include <QImage>

#include "GdiplusFixture.h"
#include "testkit/ExifJpeg.h"
#include "testkit/OrientedPicture.h"

namespace gdiplus_test {
namespace {

// The upright picture: four quarters of their own colour.
const QColor kQuarter[2][2] = {{QColor(220, 30, 40), QColor(30, 170, 60)},    // top: left, right
                               {QColor(40, 60, 210), QColor(235, 205, 30)}};  // bottom: left, right

QImage Upright(int width, int height) {
  QImage upright(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) upright.setPixelColor(x, y, kQuarter[y * 2 >= height][x * 2 >= width]);
  return upright;
}

std::string Jpeg(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 95);
  return bytes.toStdString();
}

// Whether the bitmap shows the four quarters where the upright picture has
// them, looked at in the middle of each.
void ExpectUpright(Bitmap& shown, const char* how) {
  SCOPED_TRACE(how);
  const int w = int(shown.GetWidth()), h = int(shown.GetHeight());
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      const ARGB want = kQuarter[row][column].rgba();
      const ARGB got = PixelAt(shown, w * (1 + 2 * column) / 4, h * (1 + 2 * row) / 4);
      EXPECT_TRUE(Near(got, want, 40)) << "quarter " << row << column << ": " << std::hex << got;
    }
}

uint16_t OrientationProperty(const Image& image) {
  const UINT size = image.GetPropertyItemSize(PropertyTagOrientation);
  if (size < sizeof(PropertyItem) + 2) return 0;
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  if (image.GetPropertyItem(PropertyTagOrientation, size, item) != Ok) return 0;
  return *static_cast<const uint16_t*>(item->value);
}

// Comments of 64 KB, enough of them to push what follows past `bytes`.
std::string Comments(size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += testkit::JpegSegment(0xFE, std::string(65000, 'c'));
  return out;
}

}  // namespace

TEST(GdiplusOrientation, EveryOrientationIsUprightFromEveryDecode) {
  // 200 × 120 upright; a large file is kept open and read as its picture
  // needs it.
  const QImage upright = Upright(200, 120);
  testkit::TempDir dir;
  for (bool large : {false, true})
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(testing::Message() << "orientation " << orientation << (large ? ", large file" : ""));
      const std::string name = "o" + std::to_string(orientation) + (large ? "large" : "") + ".jpg";
      std::string bytes =
          testkit::WithExif(Jpeg(testkit::StoredAs(upright, orientation)), {"2015:07:21 10:11:12", orientation});
      if (large) bytes.resize(1200 << 10, '\0');  // bytes after the picture's end are never read
      dir.Write(name, bytes);
      const std::wstring path = dir.wpath() + Wide(name);

      // Opened only: its size as its header gives it, turned.
      Bitmap opened(path.c_str());
      ASSERT_EQ(Ok, opened.GetLastStatus());
      EXPECT_EQ(200u, opened.GetWidth());
      EXPECT_EQ(120u, opened.GetHeight());
      EXPECT_EQ(1, OrientationProperty(opened)) << "the pixels handed out are upright";
      EXPECT_EQ("2015:07:21 10:11:12", DateTaken(opened));

      // A thumbnail and a small draw, decoded reduced.
      std::unique_ptr<Image> thumb(opened.GetThumbnailImage(50, 30));
      ASSERT_NE(nullptr, thumb);
      EXPECT_EQ(50u, thumb->GetWidth());
      EXPECT_EQ(30u, thumb->GetHeight());
      ExpectUpright(*static_cast<Bitmap*>(thumb.get()), "thumbnail");
      Bitmap small(100, 60, PixelFormat32bppARGB);
      ASSERT_EQ(Ok, Graphics(&small).DrawImage(&opened, 0, 0, 100, 60));
      ExpectUpright(small, "drawn at half");

      // Decoded whole for drawing, and for its exact pixels.
      Bitmap drawn(path.c_str());
      Bitmap full(200, 120, PixelFormat32bppARGB);
      ASSERT_EQ(Ok, Graphics(&full).DrawImage(&drawn, 0, 0, 200, 120));
      ExpectUpright(full, "drawn whole");
      ExpectUpright(opened, "its own pixels");
      EXPECT_EQ(200u, opened.GetWidth());
      EXPECT_EQ(120u, opened.GetHeight());
      // A copy of a picture not decoded yet decodes upright too.
      Bitmap again(path.c_str());
      std::unique_ptr<Image> copy(again.Clone());
      ASSERT_NE(nullptr, copy);
      ExpectUpright(*static_cast<Bitmap*>(copy.get()), "a copy");
    }
}

TEST(GdiplusOrientation, APortraitPhotoThumbnailIsDecodedReduced) {
  // A phone's portrait photo: stored 3000 × 2000 on its side (24 MB whole).
  testkit::TempDir dir;
  dir.Write("portrait.jpg", testkit::WithExif(Jpeg(testkit::StoredAs(Upright(2000, 3000), 6)), {"", 6}));
  Bitmap photo((dir.wpath() + L"portrait.jpg").c_str());
  ASSERT_EQ(Ok, photo.GetLastStatus());
  EXPECT_EQ(2000u, photo.GetWidth());
  EXPECT_EQ(3000u, photo.GetHeight());
  DecodeLimit limit(8);
  std::unique_ptr<Image> thumb(photo.GetThumbnailImage(100, 150));
  ASSERT_NE(nullptr, thumb);
  EXPECT_EQ(100u, thumb->GetWidth());
  EXPECT_EQ(150u, thumb->GetHeight());
  ExpectUpright(*static_cast<Bitmap*>(thumb.get()), "thumbnail");
}

TEST(GdiplusOrientation, TheExifSegmentIsFoundBehindOtherSegments) {
  const std::string plain = Jpeg(Upright(40, 24));
  const std::string xmp = testkit::JpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
  struct Case {
    const char* what;
    std::string before;
    bool bigEndian;
    bool found;
  } cases[] = {
      {"nothing", "", false, true},
      {"a comment", testkit::JpegSegment(0xFE, "taken on holiday"), false, true},
      {"a comment, big-endian EXIF", testkit::JpegSegment(0xFE, "taken on holiday"), true, true},
      {"a JFIF header and a multi-picture index",
       testkit::JpegSegment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) +
           testkit::JpegSegment(0xE2, std::string("MPF\0", 4) + std::string(300, '\x11')),
       false, true},
      {"an XMP block, also APP1", xmp, false, true},
      {"fill bytes before its marker", testkit::JpegSegment(0xFE, "x") + "\xFF\xFF", false, true},
      {"comments filling the head of a large file", Comments(1200 << 10), false, true},
      {"a segment whose length runs past the file", "\xFF\xFE\xFF\xF0", false, false},
      {"a segment whose length is too short", std::string("\xFF\xFE\x00\x01", 4), false, false},
  };
  testkit::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("p.jpg", testkit::WithExif(plain, {"2015:07:21 10:11:12", 8, c.bigEndian}, c.before));
    Bitmap photo((dir.wpath() + L"p.jpg").c_str());
    if (!c.found) {
      // Unreadable headers give no properties, and no picture on its side.
      if (photo.GetLastStatus() == Ok) {
        EXPECT_EQ("", DateTaken(photo));
      }
      continue;
    }
    ASSERT_EQ(Ok, photo.GetLastStatus());
    EXPECT_EQ("2015:07:21 10:11:12", DateTaken(photo));
    EXPECT_EQ(24u, photo.GetWidth()) << "orientation 8 stands the picture up";
    EXPECT_EQ(40u, photo.GetHeight());
  }
}

}  // namespace gdiplus_test
