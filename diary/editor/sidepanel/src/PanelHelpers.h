// What the side panel's windows share: they paint through a memory bitmap of
// their client size, so a repaint never shows half-drawn tabs or sheets, and
// they ask for the mouse's hover and leave notices once per visit.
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

// Asks for the window's hover (after 10 ms) and leave notices when track is
// set, and clears it; the leave handler sets it again.
inline void TrackHoverAndLeave(HWND hwnd, BOOL& track) {
  if (!track) return;
  TRACKMOUSEEVENT request = {};
  request.cbSize = sizeof(request);
  request.dwFlags = TME_LEAVE | TME_HOVER;
  request.hwndTrack = hwnd;
  request.dwHoverTime = 10;
  ::TrackMouseEvent(&request);
  track = FALSE;
}

}  // namespace sidepanel
