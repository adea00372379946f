// A window's kept background: a memory DC holding a bitmap of the client
// size, drawn once with the skin and copied under every paint. The window
// owns the three pointers; these routines make and free them together.
#pragma once

#include <algorithm>

#include "mfc/Afx.h"

// Selects the bitmap back out, deletes DC and bitmap and clears all three.
inline void FreeBackgroundDC(CDC*& bkDC, CBitmap*& bkBitmap, CBitmap*& oldBitmap) {
  if (bkDC && oldBitmap) bkDC->SelectObject(oldBitmap);
  delete bkDC;
  delete bkBitmap;
  bkDC = nullptr;
  bkBitmap = nullptr;
  oldBitmap = nullptr;
}

// Makes the DC compatible with the window's and selects into it a new bitmap
// of client's size (at least one pixel each way); the bitmap it replaced is
// kept in oldBitmap. Whatever the pointers held before is not freed here.
inline void MakeBackgroundDC(CWnd* wnd, const CRect& client, CDC*& bkDC, CBitmap*& bkBitmap,
                             CBitmap*& oldBitmap) {
  CClientDC dc(wnd);
  bkDC = new CDC;
  bkDC->CreateCompatibleDC(&dc);
  bkBitmap = new CBitmap;
  bkBitmap->CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()));
  oldBitmap = bkDC->SelectObject(bkBitmap);
}
