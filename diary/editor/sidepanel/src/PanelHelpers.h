// The side panel's windows paint through a memory bitmap of their client
// size, so a repaint never shows half-drawn tabs or sheets.
#pragma once

#include <algorithm>

#include "mfc/Afx.h"

namespace sidepanel {

// draw(CDC*) fills the bitmap, which is then copied to the window at once.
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

}  // namespace sidepanel
