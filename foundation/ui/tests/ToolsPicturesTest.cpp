// Picture services of the utility singleton: encoders by MIME type, a DC's
// pixels written as a picture file (or a name it cannot write told as such),
// and the date a photo was taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "ExifDate.h"
#include "ProgramWindowTest.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "testkit/ExifJpeg.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

// Exercises three picture services of CTools against real files: looking up an encoder, saving a
// device context's pixels and reading the date from a photo. The encoder lookup also serves the
// date test, which needs a plain JPEG before it can put EXIF blocks into a copy of it. The tests
// share nothing but the application that the fixture ensures before each one, and those that write
// files each use a TempDir of their own.
class ToolsPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::user::test::EnsureApplication(); }
};

using uitest::WithDateTaken;

}  // namespace

TEST_F(ToolsPicturesTest, EncoderByExactMimeType) {
  CLSID jpeg = {};
  CLSID png = {};
  EXPECT_GE(CTools::GetEncoderClsid(L"image/jpeg", &jpeg), 0);
  EXPECT_GE(CTools::GetEncoderClsid(L"image/png", &png), 0);
  EXPECT_NE(std::memcmp(&jpeg, &png, sizeof(CLSID)), 0);
  // A null output pointer is allowed: the call still returns the encoder's index, and the two
  // types have different ones.
  EXPECT_NE(CTools::GetEncoderClsid(L"image/jpeg", nullptr), CTools::GetEncoderClsid(L"image/png", nullptr));
  // Seeded with the PNG id, so a failed lookup that wrote to its output would show in the last
  // comparison.
  CLSID untouched = png;
  // Matching is case-sensitive, and an empty or null type also gives -1.
  EXPECT_EQ(CTools::GetEncoderClsid(L"image/JPEG", &untouched), -1);
  EXPECT_EQ(CTools::GetEncoderClsid(L"", &untouched), -1);
  EXPECT_EQ(CTools::GetEncoderClsid(nullptr, &untouched), -1);
  EXPECT_EQ(std::memcmp(&untouched, &png, sizeof(CLSID)), 0);
}

TEST_F(ToolsPicturesTest, SavesTheTopLeftPixelsOfADcByExtension) {
  testkit::TempDir dir;
  CDC source;
  ASSERT_TRUE(source.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&source, 80, 60));
  CBitmap* old = source.SelectObject(&bitmap);
  source.FillSolidRect(0, 0, 80, 60, RGB(0, 0, 255));
  // Red covers x 0 to 19 over the saved height, so the 40 × 30 result is red on its left half and
  // blue on its right: (5, 5) is red, (35, 25) blue.
  source.FillSolidRect(0, 0, 20, 30, RGB(255, 0, 0));

  const std::wstring png = dir.wpath() + L"page.png";
  CTools::SaveWndImage(&source, 40, 30, CString(png.c_str()));
  {
    Gdiplus::Bitmap written(png.c_str());
    ASSERT_EQ(written.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(written.GetWidth(), 40u);
    EXPECT_EQ(written.GetHeight(), 30u);
    Gdiplus::Color left, right;
    written.GetPixel(5, 5, &left);
    written.GetPixel(35, 25, &right);
    EXPECT_EQ(left.GetR(), 255);
    EXPECT_EQ(left.GetB(), 0);
    EXPECT_EQ(right.GetB(), 255);
    EXPECT_EQ(right.GetR(), 0);
    EXPECT_EQ(left.GetA(), 255);  // a page picture is opaque
  }
  // The extension chooses the encoder, whatever its case.
  CTools::SaveWndImage(&source, 40, 30, CString((dir.wpath() + L"page.JPG").c_str()));
  const std::string jpeg = testkit::ReadFileBytes(dir.path() + "/page.JPG");
  ASSERT_GT(jpeg.size(), 3u);
  // These three bytes open a JPEG stream, so the content is checked and not just the file's name.
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");

  // A name no encoder writes is told as such, and nothing is written.
  const CString format = CTools::LoadResString(458);
  // In the last name the dot belongs to a date, so ".07" is treated like any other unknown
  // extension.
  for (const char* name : {"page.gif", "page.tif", "page.txt", "page", "宝宝 2015.07"}) {
    SCOPED_TRACE(name);
    const std::wstring path = dir.wpath() + platform::FromNativePath(name);
    BOOL saved = TRUE;
    const std::vector<std::wstring> boxes =
        uitest::CollectBoxes([&] { saved = CTools::SaveWndImage(&source, 40, 30, CString(path.c_str())); });
    EXPECT_FALSE(saved);
    CString told;
    // The message names the file without its folder, so the expected text is built from the bare
    // name.
    told.Format(format.GetString(), platform::FromNativePath(name).c_str());
    EXPECT_EQ(boxes, std::vector<std::wstring>{told.GetString()});
    EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + name));
  }
  // The bitmap must leave the DC before either is destroyed, since GDI does not delete a bitmap
  // that is still selected.
  source.SelectObject(old);
}

// The comment segment and the second 0xE1 segment check that the search walks past other segments,
// including one with the same marker as EXIF.
TEST_F(ToolsPicturesTest, DateTakenOnlyFromPicturesThatHoldIt) {
  testkit::TempDir dir;
  Gdiplus::Bitmap plain(16, 16, PixelFormat32bppARGB);
  CLSID jpeg;
  ASSERT_GE(CTools::GetEncoderClsid(L"image/jpeg", &jpeg), 0);
  ASSERT_EQ(plain.Save((dir.wpath() + L"plain.jpg").c_str(), &jpeg), Gdiplus::Ok);
  const std::string bytes = testkit::ReadFileBytes(dir.path() + "/plain.jpg");
  dir.Write("dated.jpg", WithDateTaken(bytes, "2012:09:05 14:03:22"));
  // Segments of any kind may stand before the EXIF block.
  dir.Write("commented.jpg",
            testkit::WithExif(bytes, {"2015:07:21 10:11:12", 6, true},
                              testkit::JpegSegment(0xFE, "a comment") +
                                  testkit::JpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29))));

  CString out = L"kept";
  CTools::GetPhotoTakenTime((dir.wpath() + L"dated.jpg").c_str(), out);
  EXPECT_STREQ(out.GetString(), L"2012:09:05 14:03:22");
  CTools::GetPhotoTakenTime((dir.wpath() + L"commented.jpg").c_str(), out);
  EXPECT_STREQ(out.GetString(), L"2015:07:21 10:11:12");

  // A picture without a date and a missing file both leave the caller's string as it was.
  for (const std::wstring& path : {dir.wpath() + L"plain.jpg", dir.wpath() + L"missing.jpg"}) {
    out = L"kept";
    CTools::GetPhotoTakenTime(path.c_str(), &out);
    EXPECT_STREQ(out.GetString(), L"kept");
  }
  // Nothing to compare here: the call only has to return with an empty path and no output.
  CTools::GetPhotoTakenTime(L"", nullptr);
}
