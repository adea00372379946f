// Hover and leave reports for a window that tracks the pointer itself.
#pragma once

#include "user/WinUser.h"

// Asks for WM_MOUSEHOVER and WM_MOUSELEAVE once armed is set, and clears it;
// the window sets it again when the leave report comes.
inline void TrackHoverAndLeave(HWND hwnd, BOOL& armed, DWORD hoverMs = 10) {
  if (!armed) return;
  TRACKMOUSEEVENT track = {};
  track.cbSize = sizeof(track);
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = hwnd;
  track.dwHoverTime = hoverMs;
  ::TrackMouseEvent(&track);
  armed = FALSE;
}
