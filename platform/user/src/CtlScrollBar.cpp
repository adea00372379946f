// The scroll-bar control and the scroll-information calls. The control only
// reports what the user does (WM_HSCROLL/WM_VSCROLL to its parent); the
// parent moves the position. A window's own bars (NonClient.cpp) keep their
// information here and are measured and drawn as the control is.
#include <algorithm>
#include <map>
#include <mutex>

#include "CtlCommon.h"
#include "UserInternal.h"

namespace platform::user::ctl {
namespace {

using Part = BarPart;
using Info = BarInfo;

constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: a held arrow or track press steps at once, again after 400, then every 50, so
// steps come at 0, 400, 450, 500 and so on.
constexpr UINT kFirstDelay = 400, kRepeatDelay = 50;

// State of one control. `info.pos` changes only through the SBM_ messages, while `trackPos`
// follows the mouse; `trackPos` and `grab` carry meaning only while `pressed` is `Part::Thumb`.
struct ScrollState {
  Info info;
  int trackPos = 0;
  UINT arrows = ESB_ENABLE_BOTH;
  Part pressed = Part::None;
  int grab = 0;  // where on the thumb the press was
};

// Keeps page and position inside the range, as the bars do.
void Clamp(Info* i) {
  if (i->max < i->min) i->max = i->min;
  // Counted in 64 bits, because a range running from a large negative to a large positive number
  // does not fit an int.
  const long long span = static_cast<long long>(i->max) - i->min + 1;
  if (i->page > span) i->page = static_cast<UINT>(span);
  // The last position is the one where the final page just fits. With a range of 0 to 99 and a
  // page of 10, top is 90, so a position of 95 becomes 90. A page of 0 or 1 lets the position
  // reach max.
  const int top = i->max - std::max(static_cast<int>(i->page) - 1, 0);
  i->pos = std::clamp(i->pos, i->min, std::max(i->min, top));
}

// Fields whose mask bit is not set keep their values. Clamping waits until all are copied, so a
// new position is judged against the range and page that came with it.
void Apply(Info* i, const SCROLLINFO* si) {
  if (si->fMask & SIF_RANGE) {
    i->min = si->nMin;
    i->max = si->nMax;
  }
  if (si->fMask & SIF_PAGE) i->page = si->nPage;
  if (si->fMask & SIF_POS) i->pos = si->nPos;
  Clamp(i);
}

void Fill(const Info& i, int trackPos, SCROLLINFO* si) {
  if (si->fMask & SIF_RANGE) {
    si->nMin = i.min;
    si->nMax = i.max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = i.page;
  if (si->fMask & SIF_POS) si->nPos = i.pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = trackPos;
}

bool ScrollBarVertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }

using Geometry = BarGeometry;

// `pos` is passed apart from the state so that `Paint` can show the thumb under the mouse while
// `info.pos` still holds the old position. A disabled window, or one with both arrows disabled, is
// measured as unusable.
Geometry Measure(HWND hwnd, const ScrollState* s, int pos) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool vert = ScrollBarVertical(hwnd);
  return MeasureBar(vert ? rc.bottom : rc.right, vert ? rc.right : rc.bottom, s->info, pos,
                    IsWindowEnabled(hwnd) && s->arrows != ESB_DISABLE_BOTH);
}

int Along(HWND hwnd, POINT pt) { return ScrollBarVertical(hwnd) ? pt.y : pt.x; }

Part PartAt(HWND hwnd, const ScrollState* s, POINT pt) {
  return BarPartAt(Measure(hwnd, s, s->info.pos), Along(hwnd, pt));
}

// Only the low 16 bits of the position fit in the message. A parent with a longer range gets the
// full value by asking for SIF_TRACKPOS during a drag.
void Send(HWND hwnd, int code, int pos = 0) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessageW(parent, ScrollBarVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

// The thumb has no step of its own: its messages come from the mouse-move and release cases.
void SendPart(HWND hwnd, Part part) {
  switch (part) {
    case Part::LineUp: Send(hwnd, SB_LINEUP); break;
    case Part::LineDown: Send(hwnd, SB_LINEDOWN); break;
    case Part::PageUp: Send(hwnd, SB_PAGEUP); break;
    case Part::PageDown: Send(hwnd, SB_PAGEDOWN); break;
    default: break;
  }
}

RECT Span(const RECT& rc, bool vertical, int from, int to) {
  return vertical ? RECT{rc.left, rc.top + from, rc.right, rc.top + to}
                  : RECT{rc.left + from, rc.top, rc.left + to, rc.bottom};
}

// Swapping the light and dark edges makes the button look sunken while it is pressed.
void DrawButton(HDC dc, const RECT& rc, bool pressed) {
  FillSolid(dc, rc, GetSysColor(COLOR_BTNFACE));
  const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), lo = GetSysColor(COLOR_BTNSHADOW);
  Frame3d(dc, rc, pressed ? lo : hi, pressed ? hi : lo);
}

void DrawArrow(HDC dc, const RECT& rc, bool vertical, bool up, bool enabled) {
  const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  // Half the arrow's base, a quarter of the button's shorter side. In a 16 by 16 button r is 4, so
  // an up arrow has its base 2 below the centre, 8 wide, and its tip 2 above it.
  const int r = std::max(2, static_cast<int>(std::min(rc.right - rc.left, rc.bottom - rc.top)) / 4);
  POINT p[3];
  if (vertical) {
    const int d = up ? -1 : 1;
    p[0] = {cx - r, cy - d * r / 2};
    p[1] = {cx + r, cy - d * r / 2};
    p[2] = {cx, cy + d * r / 2};
  } else {
    const int d = up ? -1 : 1;
    p[0] = {cx - d * r / 2, cy - r};
    p[1] = {cx - d * r / 2, cy + r};
    p[2] = {cx + d * r / 2, cy};
  }
  HBRUSH brush = CreateSolidBrush(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, p, 3);
  // The old brush goes back first, since a brush must not be deleted while it is selected into a
  // DC.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
}

void Paint(HWND hwnd, ScrollState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool thumbMoving = s->pressed == Part::Thumb;
  const Geometry g = Measure(hwnd, s, thumbMoving ? s->trackPos : s->info.pos);
  DrawBar(dc, rc, ScrollBarVertical(hwnd), g, s->pressed, ControlColour(hwnd, dc, WM_CTLCOLORSCROLLBAR));
}

// The position under the mouse while the thumb is dragged.
int PosFromThumb(HWND hwnd, const ScrollState* s, POINT pt) {
  // The position given to `Measure` does not affect the result: `BarPosFromThumb` reads only the
  // length, arrow and thumb sizes.
  return BarPosFromThumb(Measure(hwnd, s, s->info.pos), s->info, Along(hwnd, pt), s->grab);
}

// Guards both map pairs below. They are indexed by SB_HORZ or SB_VERT, so each function checks
// `bar` before it indexes them.
std::mutex g_barsMu;
std::map<HWND, Info> g_bars[2];  // a window's own horizontal and vertical scroll information
std::map<HWND, UINT> g_arrows[2];

}  // namespace

// Worked example: length 200, breadth 16, range 0 to 99, page 10, position 45. The arrows take 16
// each, leaving a track of 168; the thumb is 168 * 10 / 100 = 16 long, top is 90 and room is 152,
// so the thumb starts at 16 + 152 * 45 / 90 = 92.
BarGeometry MeasureBar(int length, int breadth, const BarInfo& i, int pos, bool usable) {
  Geometry g;
  g.length = length;
  g.breadth = breadth;
  // A bar shorter than two square buttons is split between its arrows and has no track.
  g.arrow = std::max(0, std::min(g.breadth, g.length / 2));
  const int track = g.length - 2 * g.arrow;
  const long long span = static_cast<long long>(i.max) - i.min + 1;
  // No thumb is sized when there is nothing to scroll, the page covers the whole range, the track
  // is under 8 pixels or the bar is unusable. Callers take a `thumbLen` of 0 to mean this.
  if (i.max <= i.min || (i.page > 0 && static_cast<long long>(i.page) >= span) || track < 8 || !usable) return g;
  // The thumb shows the page's share of the range but never shrinks below 8 pixels; without a page
  // it is as long as the bar is broad.
  g.thumbLen = i.page > 0 ? static_cast<int>(std::max<long long>(8, track * static_cast<long long>(i.page) / span))
                          : std::min(g.breadth, track);
  g.thumbLen = std::min(g.thumbLen, track);
  const int top = i.max - std::max(static_cast<int>(i.page) - 1, 0);
  const int room = track - g.thumbLen;
  const int at = std::clamp(pos, i.min, std::max(i.min, top));
  g.thumbStart = g.arrow + (top > i.min ? static_cast<int>(static_cast<long long>(room) * (at - i.min) / (top - i.min)) : 0);
  return g;
}

// Each part includes its first pixel and excludes its end: with a thumb of 16 at 92, 91 is PageUp,
// 92 to 107 the thumb and 108 PageDown. The arrows are tested first, so they are reported even on
// a bar without a thumb, and so are points beyond either end.
BarPart BarPartAt(const BarGeometry& g, int at) {
  if (at < g.arrow) return Part::LineUp;
  if (at >= g.length - g.arrow) return Part::LineDown;
  if (g.thumbLen == 0) return Part::None;
  if (at < g.thumbStart) return Part::PageUp;
  if (at >= g.thumbStart + g.thumbLen) return Part::PageDown;
  return Part::Thumb;
}

// The reverse of the thumb placement in `MeasureBar`. `grab` is taken off so that the thumb's
// start, not the mouse, is converted.
int BarPosFromThumb(const BarGeometry& g, const BarInfo& i, int along, int grab) {
  const int room = g.length - 2 * g.arrow - g.thumbLen;
  const int top = i.max - std::max(static_cast<int>(i.page) - 1, 0);
  if (room <= 0) return i.min;
  const int start = std::clamp(along - grab, g.arrow, g.arrow + room);
  const long long num = static_cast<long long>(start - g.arrow) * (top - i.min);
  // Adding half of room rounds to the nearest position. With room 152 and top 90, a start 77
  // pixels into the track gives (6930 + 76) / 152 = 46, where plain division would give 45.
  return i.min + static_cast<int>((num + room / 2) / room);
}

void DrawThumb(HDC dc, const RECT& rc, bool dragged) {
  FillSolid(dc, rc, dragged ? RGB(160, 160, 160) : RGB(192, 192, 192));
  Frame3d(dc, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
}

void DrawBar(HDC dc, const RECT& rc, bool vertical, const BarGeometry& g, BarPart pressed, HBRUSH trackBrush) {
  const RECT track = Span(rc, vertical, g.arrow, g.length - g.arrow);
  // With no brush the track is left as it was.
  if (trackBrush) FillRect(dc, &track, trackBrush);
  const bool enabled = g.thumbLen > 0;
  const RECT up = Span(rc, vertical, 0, g.arrow), down = Span(rc, vertical, g.length - g.arrow, g.length);
  DrawButton(dc, up, pressed == Part::LineUp);
  DrawArrow(dc, up, vertical, true, enabled);
  DrawButton(dc, down, pressed == Part::LineDown);
  DrawArrow(dc, down, vertical, false, enabled);
  // The pale rest of the track reads as the room left to scroll.
  if (enabled) DrawThumb(dc, Span(rc, vertical, g.thumbStart, g.thumbStart + g.thumbLen), pressed == Part::Thumb);
}

// Returns a copy taken under the lock, so the caller may use it freely afterwards; a window with
// nothing stored gets the default values.
BarInfo WindowBarInfo(HWND hwnd, int bar) {
  if (bar != SB_HORZ && bar != SB_VERT) return Info{};
  std::lock_guard<std::mutex> lock(g_barsMu);
  auto it = g_bars[bar].find(hwnd);
  return it == g_bars[bar].end() ? Info{} : it->second;
}

UINT WindowBarArrows(HWND hwnd, int bar) {
  if (bar != SB_HORZ && bar != SB_VERT) return ESB_ENABLE_BOTH;
  std::lock_guard<std::mutex> lock(g_barsMu);
  auto it = g_arrows[bar].find(hwnd);
  return it == g_arrows[bar].end() ? ESB_ENABLE_BOTH : it->second;
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<ScrollState>(hwnd);
  if (LRESULT r = 0; CommonMessage<kRepaintsOnEnable>(hwnd, s, msg, wParam, lParam, r)) return r;
  switch (msg) {
    // `Paint` covers the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_LBUTTONDOWN:
    // The second of two quick clicks can arrive as a double click; it must count as a press of its
    // own.
    case WM_LBUTTONDBLCLK: {
      const POINT pt = PointOf(lParam);
      const Part part = PartAt(hwnd, s, pt);
      // An arrow is hit even when the bar has no thumb, so the thumb length is tested as well to
      // keep such a bar inert.
      if (part == Part::None || Measure(hwnd, s, s->info.pos).thumbLen == 0) return 0;
      // With capture, the moves and the release still arrive when the mouse leaves the control.
      SetCapture(hwnd);
      s->pressed = part;
      if (part == Part::Thumb) {
        // Remembering where the thumb was gripped keeps it from jumping to the mouse on the first
        // move. `trackPos` starts at the current position, so a release without a move reports no
        // change.
        s->grab = Along(hwnd, pt) - Measure(hwnd, s, s->info.pos).thumbStart;
        s->trackPos = s->info.pos;
      } else {
        SendPart(hwnd, part);
        SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_TIMER:
      if (wParam != kRepeatTimer) return 0;
      // Setting a timer with the same id replaces it, which turns the long first delay into the
      // short repeat.
      SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
      if (s->pressed != Part::None && s->pressed != Part::Thumb) {
        POINT pt;
        // WM_TIMER carries no mouse position. `pressed` stays set when the mouse wanders off, so
        // the steps pause and go on when it returns.
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        // A page press repeats only while the mouse stays on that side of the thumb.
        if (PartAt(hwnd, s, pt) == s->pressed) SendPart(hwnd, s->pressed);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s->pressed == Part::Thumb) {
        const int pos = PosFromThumb(hwnd, s, PointOf(lParam));
        if (pos != s->trackPos) {
          // Stored before the parent is told, so that a parent calling `GetScrollInfo` from its
          // handler reads the new tracking position.
          s->trackPos = pos;
          Send(hwnd, SB_THUMBTRACK, pos);
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    // Losing the capture ends a press just as a release does, and a drag cut short this way still
    // reports its last position.
    case WM_CAPTURECHANGED: {
      if (s->pressed == Part::None) return 0;
      const Part was = s->pressed;
      // Cleared before `ReleaseCapture`, which sends WM_CAPTURECHANGED back here; that nested call
      // then returns at once instead of reporting the end twice.
      s->pressed = Part::None;
      KillTimer(hwnd, kRepeatTimer);
      if (msg == WM_LBUTTONUP) ReleaseCapture();
      if (was == Part::Thumb) Send(hwnd, SB_THUMBPOSITION, s->trackPos);
      Send(hwnd, SB_ENDSCROLL);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_KEYDOWN: {
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: Send(hwnd, SB_LINEUP); break;
        case VK_DOWN:
        case VK_RIGHT: Send(hwnd, SB_LINEDOWN); break;
        case VK_PRIOR: Send(hwnd, SB_PAGEUP); break;
        case VK_NEXT: Send(hwnd, SB_PAGEDOWN); break;
        case VK_HOME: Send(hwnd, SB_TOP); break;
        case VK_END: Send(hwnd, SB_BOTTOM); break;
        default: return 0;
      }
      Send(hwnd, SB_ENDSCROLL);
      return 0;
    }
    // Without this a dialog would use the arrow keys to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETPOS: {
      const int old = s->info.pos;
      s->info.pos = static_cast<int>(wParam);
      Clamp(&s->info);
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case SBM_GETPOS: return s->info.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int old = s->info.pos;
      s->info.min = static_cast<int>(wParam);
      s->info.max = static_cast<int>(lParam);
      // A smaller range can move the position: with a page of 10 and position 90, a new range of 0
      // to 49 puts it at 40. The return value is the position before that.
      Clamp(&s->info);
      if (msg == SBM_SETRANGEREDRAW) InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->info.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->info.max;
      return 0;
    case SBM_SETSCROLLINFO: {
      auto si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return s->info.pos;
      Apply(&s->info, si);
      if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
      // The position after clamping, which may differ from the one asked for.
      return s->info.pos;
    }
    case SBM_GETSCROLLINFO: {
      auto si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      // During a drag the tracking position is the mouse's; otherwise it equals the stored one.
      Fill(s->info, s->pressed == Part::Thumb ? s->trackPos : s->info.pos, si);
      return TRUE;
    }
    case SBM_ENABLE_ARROWS:
      s->arrows = static_cast<UINT>(wParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl

using namespace platform::user::ctl;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || !IsWindow(hwnd)) return 0;
  if (bar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  int pos;
  {
    std::lock_guard<std::mutex> lock(g_barsMu);
    // The first call for a window creates its entry, with default values for whatever the mask
    // leaves out.
    Info& i = g_bars[bar][hwnd];
    Apply(&i, info);
    pos = i.pos;
  }
  // Done after the lock is released: the mutex is not recursive, so a redraw that read the bar
  // through `WindowBarInfo` on this thread would block on it.
  if (redraw) platform::user::RedrawNonClient(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  Info i;
  {
    std::lock_guard<std::mutex> lock(g_barsMu);
    auto it = g_bars[bar].find(hwnd);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    // A window that has the bar's style but no stored information reports the defaults; the call
    // fails only when it has neither.
    if (it == g_bars[bar].end() && !(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return FALSE;
    if (it != g_bars[bar].end()) i = it->second;
  }
  // The stored position stands as the tracking position unless `TrackedThumbPos` writes another.
  int track = i.pos;
  platform::user::TrackedThumbPos(hwnd, bar, &track);
  Fill(i, track, info);
  return TRUE;
}

// Returns the earlier position, or 0 when it could not be read, because `old` starts zeroed.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &old);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

// The page and position are kept but clamped to the new range. The result tells only whether the
// window exists.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return IsWindow(hwnd);
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  const BOOL ok = GetScrollInfo(hwnd, bar, &si);
  // On failure these are written as 0, unless the call itself filled them.
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return ok;
}

// Showing or hiding a window's own bar changes its client area: the window
// hears of it as of a change of its frame (WM_NCCALCSIZE, then WM_SIZE).
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const DWORD wanted = show ? (style | bits) : (style & ~bits);
  // An unchanged style returns early, so the window is not measured again and hears of no change.
  if (wanted == style) return TRUE;
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  if (platform::user::UpdateNonClient(hwnd)) platform::user::ReportMoveSize(hwnd);
  return TRUE;
}

// The setting is kept apart from the scroll information, so later `SetScrollInfo` calls leave it
// alone. SB_BOTH stores it for both bars.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  {
    std::lock_guard<std::mutex> lock(g_barsMu);
    if (bar == SB_HORZ || bar == SB_BOTH) g_arrows[SB_HORZ][hwnd] = arrows;
    if (bar == SB_VERT || bar == SB_BOTH) g_arrows[SB_VERT][hwnd] = arrows;
  }
  platform::user::RedrawNonClient(hwnd);
  return TRUE;
}
