// What the side panel's windows share: they ask for the mouse's hover and
// leave notices once per visit.
#pragma once

#include "mfc/Afx.h"

namespace sidepanel {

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
