// A window's kept background: a memory DC holding a bitmap of the client
// size, drawn once with the skin (or a picture) and copied under every
// paint. The window owns the DC and bitmap; these routines make, fill and
// free them together.
#pragma once

#include <algorithm>

#include "gdiplus/GdiPlus.h"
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

// The same over the window's own client rectangle.
inline void MakeBackgroundDC(CWnd* wnd, CDC*& bkDC, CBitmap*& bkBitmap, CBitmap*& oldBitmap) {
  CRect client;
  wnd->GetClientRect(&client);
  MakeBackgroundDC(wnd, client, bkDC, bkBitmap, oldBitmap);
}

// A window's picture kept in a memory DC (the DC and its bitmap members of
// the window): makes them, compatible with the window's DC and width x
// height, when the DC has none yet, and draws the picture over all of it.
inline void PaintPictureDC(CWnd* wnd, CDC& memDC, CBitmap& memBitmap, Gdiplus::Image* picture, int width,
                           int height) {
  if (!memDC.GetSafeHdc()) {
    CClientDC dc(wnd);
    memDC.CreateCompatibleDC(&dc);
    memBitmap.CreateCompatibleBitmap(&dc, width, height);
    memDC.SelectObject(&memBitmap);
  }
  Gdiplus::Graphics g(memDC.GetSafeHdc());
  g.DrawImage(picture, 0, 0, width, height);
}
