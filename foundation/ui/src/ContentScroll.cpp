/*
 * Helpers for a window that scrolls its content vertically by pixels. Target turns a scroll code
 * into a wanted position, ScrollTo limits and sets it, and UpdateBar refits the bar when content
 * or window size changes; the caller keeps the position they return.
 */
#include "foundation/ContentScroll.h"

#include <algorithm>

namespace content_scroll {

int UpdateBar(CWnd* wnd, int content, int pos) {
  CRect client;
  wnd->GetClientRect(&client);
  if (content <= client.Height()) {
    wnd->SetScrollPos(SB_VERT, 0, FALSE);
    wnd->ShowScrollBar(SB_VERT, FALSE);
    return 0;
  }
  wnd->ShowScrollBar(SB_VERT, TRUE);
  wnd->GetClientRect(&client);  // the bar may have narrowed the client area
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = content;
  info.nPage = static_cast<UINT>(client.Height());
  info.nPos = pos;
  wnd->SetScrollInfo(SB_VERT, &info, TRUE);
  // Read back because Windows may have limited pos to the new range.
  return wnd->GetScrollPos(SB_VERT);
}

int ScrollTo(CWnd* wnd, int content, int pos) {
  CRect client;
  wnd->GetClientRect(&client);
  // Content of 1000 in a client height of 400 stops at 600.
  const int most = std::max(0, content - client.Height());
  pos = std::clamp(pos, 0, most);
  wnd->SetScrollPos(SB_VERT, pos, TRUE);
  return pos;
}

// The result is not limited to the range; ScrollTo does that. Other codes return false and leave
// *out alone.
bool Target(CWnd* wnd, UINT code, int pos, int line, int* out) {
  CRect client;
  wnd->GetClientRect(&client);
  switch (code) {
    case SB_LINEUP: *out = pos - line; return true;
    case SB_LINEDOWN: *out = pos + line; return true;
    case SB_PAGEUP: *out = pos - client.Height(); return true;
    case SB_PAGEDOWN: *out = pos + client.Height(); return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info = {};
      info.cbSize = sizeof(info);
      // The 32-bit track position is asked for, as the scroll message itself carries only 16 bits.
      info.fMask = SIF_TRACKPOS;
      wnd->GetScrollInfo(SB_VERT, &info);
      *out = info.nTrackPos;
      return true;
    }
    default: return false;
  }
}

}  // namespace content_scroll
