/*
 * Shapes windows by a picture's alpha channel, either as a region of the pixels that are not fully
 * transparent or as a layered window blended with what lies behind it. A CPngRngWnd owns its
 * picture but not its window. LoadPng replaces the picture and then attaches and sizes the window;
 * UpdateLayered puts the picture on the screen with the blend settings held in the object.
 */
#include "foundation/PngRngWnd.h"

#include <vector>

#include "gdiplus/GdiPlus.h"

// On TRUE the caller owns the region in *out; on FALSE *out is null if it was given at all.
BOOL MakeAlphaRegion(Gdiplus::Image* picture, Gdiplus::Region** out) {
  if (out) *out = nullptr;
  if (!picture || !out) return FALSE;
  const INT width = static_cast<INT>(picture->GetWidth());
  const INT height = static_cast<INT>(picture->GetHeight());
  if (width <= 0 || height <= 0) return FALSE;

  // The copy has four bytes per pixel whatever the picture's own format, with the alpha in the
  // last.
  Gdiplus::Bitmap canvas(width, height, PixelFormat32bppARGB);
  {
    // The inner block ends the Graphics before the pixels are locked for reading.
    Gdiplus::Graphics graphics(&canvas);
    graphics.DrawImage(picture, 0, 0, width, height);
  }
  Gdiplus::Rect whole(0, 0, width, height);
  Gdiplus::BitmapData data{};
  const bool readable = canvas.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                                        &data) == Gdiplus::Ok;

  // Each row adds its runs of visible pixels: the same set as one square per
  // pixel, in far fewer pieces.
  Gdiplus::GraphicsPath path;
  for (INT y = 0; y < height; ++y) {
    const BYTE* row =
        readable ? static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride
                 : nullptr;
    INT x = 0;
    while (x < width) {
      // An unreadable pixel counts as opaque.
      auto visible = [&](INT px) { return !row || row[px * 4 + 3] != 0; };
      if (!visible(x)) {
        ++x;
        continue;
      }
      // Alphas of 0, 255, 255, 0 start a run at 1 that stops at 3, which adds one rectangle two
      // pixels wide.
      const INT start = x;
      while (x < width && visible(x)) ++x;
      path.AddRectangle(Gdiplus::Rect(start, y, x - start, 1));
    }
  }
  if (readable) canvas.UnlockBits(&data);
  *out = new Gdiplus::Region(&path);
  return TRUE;
}

HRGN MakeAlphaRegionHandle(Gdiplus::Image* picture) {
  Gdiplus::Region* region = nullptr;
  if (!MakeAlphaRegion(picture, &region)) return nullptr;
  // The GDI handle lives on without the GDI+ region. The caller has to free it or hand it to
  // SetWindowRgn, which takes it over.
  HRGN handle = region->GetHRGN(nullptr);
  delete region;
  return handle;
}

CPngRngWnd::CPngRngWnd() {
  m_blend.BlendOp = AC_SRC_OVER;
  m_blend.BlendFlags = 0;
  // A constant of 255 leaves the transparency to the picture's own alpha.
  m_blend.SourceConstantAlpha = 255;
  m_blend.AlphaFormat = AC_SRC_ALPHA;
}

CPngRngWnd::~CPngRngWnd() {
  delete m_pImage;
  m_pImage = nullptr;
}

void CPngRngWnd::LoadPng(const CString& path, CWnd* wnd) {
  delete m_pImage;
  m_pImage = new Gdiplus::Bitmap(path.GetString());
  // A failed load leaves no picture; the window is then attached without being resized.
  if (m_pImage->GetLastStatus() != Gdiplus::Ok) {
    delete m_pImage;
    m_pImage = nullptr;
  }
  AttachWnd(wnd);
}

void CPngRngWnd::UpdateLayered() {
  if (!m_pWnd || !m_pWnd->GetSafeHwnd() || !m_pImage) return;
  const int width = static_cast<int>(m_pImage->GetWidth());
  const int height = static_cast<int>(m_pImage->GetHeight());
  if (width <= 0 || height <= 0) return;

  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  {
    Gdiplus::Graphics graphics(memory);
    graphics.DrawImage(m_pImage, 0, 0, width, height);
  }
  const HWND hwnd = m_pWnd->GetSafeHwnd();
  // UpdateLayeredWindow fails on a window without the layered style.
  if (!(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED))
    ::SetWindowLongW(hwnd, GWL_EXSTYLE, ::GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  RECT rc;
  ::GetWindowRect(hwnd, &rc);
  // The window stays where it is on the screen and takes the picture's size.
  POINT at = {rc.left, rc.top};
  SIZE size = {width, height};
  POINT source = {0, 0};
  ::UpdateLayeredWindow(hwnd, screen, &at, &size, memory, &source, 0, &m_blend, ULW_ALPHA);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

// New settings show only at the next UpdateLayered; null keeps the present ones.
void CPngRngWnd::SetBlend(const BLENDFUNCTION* blend) {
  if (blend) m_blend = *blend;
}

// Keeps the bare pointer, so the window object has to outlive its use in UpdateLayered.
void CPngRngWnd::AttachWnd(CWnd* wnd) {
  m_pWnd = wnd;
  if (m_pWnd && m_pWnd->GetSafeHwnd() && m_pImage) {
    m_pWnd->MoveWindow(0, 0, static_cast<int>(m_pImage->GetWidth()),
                       static_cast<int>(m_pImage->GetHeight()), TRUE);
  }
}
