/*
 * Turns a bitmap into a 32-bit DIB section of the same size and uses up the one passed in.
 */
#include "gdi/Gdi.h"
#include "host/AboutDlg.h"

HBITMAP BitmapToDIBSection(HBITMAP bitmap) {
  BITMAP source{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(source), &source)) return nullptr;

  HDC screen = ::GetDC(nullptr);
  HPALETTE palette = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
  HPALETTE oldPalette = ::SelectPalette(screen, palette, FALSE);
  ::RealizePalette(screen);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = source.bmWidth;
  info.bmiHeader.biHeight = source.bmHeight;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // No file mapping is given, so the system allocates the pixels and frees them with the section.
  HBITMAP section = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section && bits) {
    ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(source.bmHeight), bits, &info, DIB_RGB_COLORS);
  }

  if (oldPalette) ::SelectPalette(screen, oldPalette, FALSE);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(bitmap);
  // The source is already deleted, even if this is null.
  return section;
}
