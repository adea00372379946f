// Small helpers of the drawing tests: a memory DC over a fresh bitmap and
// raw pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "gdi/Gdi.h"
#include "gdi/ImageDC.h"

namespace gdi_test {

// A memory DC with a width × height 32-bit bitmap selected, filled with `fill`.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(dc, width, height);
    old = SelectObject(dc, bmp);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The raw premultiplied BGRA pixel.
  uint32_t Px(int x, int y) const { return platform::gdi::BitmapImage(bmp)->pixel(x, y); }
  // The colour at a bitmap pixel, read past the DC's clip and origins.
  COLORREF Rgb(int x, int y) const {
    const uint32_t p = Px(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  void Fill(int l, int t, int r, int b, COLORREF c) const {
    RECT rc{l, t, r, b};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
  }
  QImage Copy() const { return platform::gdi::BitmapCopy(bmp); }
  // Pixels of the given colour inside a rectangle.
  int Count(COLORREF c, QRect area) const {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += Rgb(x, y) == c;
    return n;
  }

  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

}  // namespace gdi_test
