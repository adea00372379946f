// Shared pieces of the page-object tests: the headless application, a page
// DC to draw on and read back, and pictures generated into a private folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace objtest {

// An 800 × 600 memory DC, the size of a page, filled with one colour.
class PageDC {
 public:
  explicit PageDC(COLORREF fill = RGB(255, 255, 255)) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, 800, 600);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 800, 600, fill);
  }
  ~PageDC() { dc.SelectObject(old); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  RECT Page() const { return RECT{0, 0, 800, 600}; }

  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

inline CLSID PngEncoder() {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::string block(size, '\0');
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  Gdiplus::GetImageEncoders(count, size, encoders);
  for (UINT i = 0; i < count; ++i) {
    if (encoders[i].MimeType && std::wstring(encoders[i].MimeType) == L"image/png") return encoders[i].Clsid;
  }
  return CLSID{};
}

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
