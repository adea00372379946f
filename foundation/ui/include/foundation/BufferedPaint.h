// Painting through a memory bitmap of the client size: the window shows the
// finished picture at once, never a half-drawn one.
#pragma once

#include <algorithm>

#include "mfc/Afx.h"

// draw(CDC*) fills the bitmap, which is then copied to the window in one go.
template <class Draw>
void PaintBuffered(CWnd* wnd, CPaintDC& paint, Draw draw) {
  RECT client;
  wnd->GetClientRect(&client);
  CDC buffer;
  buffer.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, std::max<int>(1, client.right), std::max<int>(1, client.bottom));
  CBitmap* old = buffer.SelectObject(&bitmap);
  draw(&buffer);
  paint.BitBlt(0, 0, client.right, client.bottom, &buffer, 0, 0, SRCCOPY);
  buffer.SelectObject(old);
}
