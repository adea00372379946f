/*
 * Wraps GDI bitmaps. The inline creators pass a new handle to Attach, whose result tells the
 * caller whether it worked, and the readers and writers hand the held handle back to GDI. A bitmap
 * must therefore be created or attached before its pixels or measurements are asked for.
 */
#pragma once

#include "mfc/GdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)

 public:
  CBitmap() = default;
  static CBitmap* FromHandle(HBITMAP hBitmap);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) {
    /* bmWidthBytes is not passed on: GDI takes rows as padded to 2 bytes, so 3 pixels of 24 bits
       occupy 10 bytes, not 9. */
    return CreateBitmap(lpBitmap->bmWidth, lpBitmap->bmHeight, lpBitmap->bmPlanes,
                        lpBitmap->bmBitsPixel, lpBitmap->bmBits);
  }
  int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
    return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject),
                                              static_cast<LONG>(dwCount), lpBits));
  }
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) {
    return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
  }
  CSize GetBitmapDimension() const;
};
