// The vertical scroll bar of a window that draws a column of content taller
// than itself (the diary list, the photo grid): the bar shows only while the
// content overflows, and scroll codes become positions in pixels.
#pragma once

#include "mfc/Afx.h"

namespace content_scroll {

// Shows the bar with the content's range and the client's page while the
// content is taller than the client, else hides it; the position kept (0
// without a bar).
int UpdateBar(CWnd* wnd, int content, int pos);
// The position clamped to the content, set on the bar.
int ScrollTo(CWnd* wnd, int content, int pos);
// The position a scroll code asks for: a line is `line` pixels, a page the
// client's height, the thumb its track position. False for other codes.
bool Target(CWnd* wnd, UINT code, int pos, int line, int* out);

}  // namespace content_scroll
