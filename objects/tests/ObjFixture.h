// Shared pieces of the page-object tests: the headless application, a page
// DC to draw on and read back, and pictures generated into a private folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"
#include "PagePictures.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace objtest {

using diarytest::PageDC;

inline CLSID PngEncoder() { return diarytest::Encoder(L"image/png"); }

// Writes a w × h PNG whose pixel (x, y) is colour(x, y) (ARGB, straight).
inline std::wstring WritePicture(const testkit::TempDir& dir, const std::wstring& name, int w, int h,
                                 const std::function<Gdiplus::ARGB(int, int)>& colour) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(colour(x, y)));
  const std::wstring path = dir.wpath() + name;
  const CLSID png = PngEncoder();
  EXPECT_EQ(bitmap.Save(path.c_str(), &png), Gdiplus::Ok);
  return path;
}

inline std::wstring WriteFlat(const testkit::TempDir& dir, const std::wstring& name, int w, int h,
                              Gdiplus::ARGB argb) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(argb));
  }
  const std::wstring path = dir.wpath() + name;
  const CLSID png = PngEncoder();
  EXPECT_EQ(bitmap.Save(path.c_str(), &png), Gdiplus::Ok);
  return path;
}

// Colour channels of a COLORREF.
inline int R(COLORREF c) { return GetRValue(c); }
inline int G(COLORREF c) { return GetGValue(c); }
inline int B(COLORREF c) { return GetBValue(c); }

#define EXPECT_RGB_NEAR(got, r, g, b, slack)   \
  do {                                         \
    const COLORREF got_ = (got);               \
    EXPECT_NEAR(objtest::R(got_), (r), slack); \
    EXPECT_NEAR(objtest::G(got_), (g), slack); \
    EXPECT_NEAR(objtest::B(got_), (b), slack); \
  } while (0)

class ObjTest : public testing::Test {
 protected:
  void SetUp() override { platform::user::test::EnsureApplication(); }
  testkit::TempDir dir;
};

}  // namespace objtest
