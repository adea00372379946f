// What the tests of the page objects and of the diary's page, drag and
// canvas share: an 800 × 600 page DC to draw on and read back, and the
// pictures they write (the encoder of a MIME type, a bitmap saved by its
// file's extension).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"

namespace diarytest {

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

// The encoder of a MIME type ("image/png"), or a zero id when there is none.
inline CLSID Encoder(const wchar_t* mime) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::string block(size, '\0');
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  Gdiplus::GetImageEncoders(count, size, encoders);
  for (UINT i = 0; i < count; ++i)
    if (encoders[i].MimeType && std::wstring(encoders[i].MimeType) == mime) return encoders[i].Clsid;
  return CLSID{};
}

// Saves the bitmap as JPEG when the path ends in ".jpg", else as PNG.
inline std::wstring SaveByExtension(Gdiplus::Bitmap& bitmap, const std::wstring& path) {
  const bool jpeg = path.size() > 4 && path.substr(path.size() - 4) == L".jpg";
  const CLSID clsid = Encoder(jpeg ? L"image/jpeg" : L"image/png");
  EXPECT_EQ(bitmap.Save(path.c_str(), &clsid), Gdiplus::Ok);
  return path;
}

}  // namespace diarytest
