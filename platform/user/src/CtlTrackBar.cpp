// The track bar (slider): range, position, page and line steps, tick marks,
// WM_HSCROLL/WM_VSCROLL to the parent as the user drags, custom draw of its
// parts (tics, channel, thumb) and an optional position tip while dragging.
#include <algorithm>
#include <set>
#include <string>

#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// Turns mouse, wheel and key input into a position in a range and reports it to the parent as
// scroll messages. Input goes through SetPos, which clamps and repaints, then through Notify. The
// thumb, channel and ticks are not stored but worked out from the client size and TrackState
// whenever they are drawn or hit-tested, so a resize needs no bookkeeping. Geometry is computed
// along and across the channel, and Oriented turns it into rectangles for either direction.
// Pressing the thumb starts a drag; pressing elsewhere starts paging, repeated by the timer.
constexpr UINT_PTR kPageTimer = 1;
// Being odd, it gives the thumb a middle pixel with five more on either side.
constexpr int kThumbWidth = 11;  // along the channel

// The range messages keep min <= max and pos between them; SetPos relies on this, as std::clamp
// needs ordered bounds.
struct TrackState {
  int min = 0, max = 100, pos = 0;
  int page = 20, line = 1;
  int freq = 1;
  // Set by TBM_CLEARTICS so the automatic ticks vanish too, until TBM_SETTICFREQ brings them back.
  bool autoCleared = false;
  std::set<int> tics;  // set with TBM_SETTIC
  int thumbLength = 20;
  bool dragging = false;
  bool paging = false;
  // The direction of the first page step, -1 or 1, fixed for as long as the button is held.
  int pageDir = 0;
  // Distance along the channel from the thumb's centre to the point where it was pressed.
  int grab = 0;
  bool hot = false;
  bool focus = false;
  bool trackingLeave = false;
  int wheel = 0;  // turns of the wheel short of a whole notch
  HWND tip = nullptr;
  bool ownTip = false;  // made for TBS_TOOLTIPS, not handed over
  // Holds the longest int, -2147483648, with its terminator.
  wchar_t tipText[16] = {};
};

bool TrackBarVertical(HWND hwnd) { return (StyleOf(hwnd) & TBS_VERT) != 0; }

// Client extent along and across the channel.
void Extent(HWND hwnd, int* along, int* across) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *along = TrackBarVertical(hwnd) ? rc.bottom : rc.right;
  *across = TrackBarVertical(hwnd) ? rc.right : rc.bottom;
}

// Takes the start and end along the channel (a) and across it (c), and swaps the axes for a
// vertical bar.
RECT Oriented(HWND hwnd, int a0, int c0, int a1, int c1) {
  return TrackBarVertical(hwnd) ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
}

// Space kept free at both ends of the channel: 11 / 2 + 3 = 8 pixels, so the thumb stays inside
// the client area at min and max.
int Margin() { return kThumbWidth / 2 + 3; }

// Maps a value to the centre of its mark. On a bar 216 long the span is 216 - 16 = 200, so in the
// range 0 to 100 the value 25 lands at 8 + 50 = 58.
int Coord(HWND hwnd, const TrackState* s, int value) {
  int along = 0, across = 0;
  Extent(hwnd, &along, &across);
  const int span = along - 2 * Margin();
  // An empty range or a bar too short for its margins would divide by zero or run backwards, so
  // everything sits at the start.
  if (s->max <= s->min || span <= 0) return Margin();
  return Margin() + static_cast<int>(static_cast<long long>(span) * (value - s->min) / (s->max - s->min));
}

// The inverse of Coord, rounded to the nearest value. With span 200 and range 0 to 100, coordinate
// 59 gives (51 * 100 + 100) / 200 = 26. Points beyond the ends clamp to min or max, so a drag can
// run past the bar.
int ValueAt(HWND hwnd, const TrackState* s, int coord) {
  int along = 0, across = 0;
  Extent(hwnd, &along, &across);
  const int span = along - 2 * Margin();
  if (s->max <= s->min || span <= 0) return s->min;
  const long long num = static_cast<long long>(std::clamp(coord - Margin(), 0, span)) * (s->max - s->min);
  return s->min + static_cast<int>((num + span / 2) / span);
}

int ThumbLength(HWND hwnd, const TrackState* s) {
  int along = 0, across = 0;
  Extent(hwnd, &along, &across);
  // Leaves two pixels free on both sides but never goes below 4: a length of 20 stays 20 when the
  // bar is 30 across and becomes 12 at 16.
  return std::max(4, std::min(s->thumbLength, across - 4));
}

RECT ChannelRect(HWND hwnd, const TrackState*) {
  int along = 0, across = 0;
  Extent(hwnd, &along, &across);
  return Oriented(hwnd, Margin(), across / 2 - 2, along - Margin(), across / 2 + 2);
}

RECT ThumbRect(HWND hwnd, const TrackState* s) {
  int along = 0, across = 0;
  Extent(hwnd, &along, &across);
  const int c = Coord(hwnd, s, s->pos);
  const int len = ThumbLength(hwnd, s);
  // The far edges are the near edges plus the full size, so odd sizes lose no pixel to halving: a
  // centre at 58 gives 53 to 64.
  return Oriented(hwnd, c - kThumbWidth / 2, across / 2 - len / 2, c - kThumbWidth / 2 + kThumbWidth,
                  across / 2 - len / 2 + len);
}

// The tick marks between the ends, in order.
std::vector<int> InnerTics(HWND hwnd, const TrackState* s) {
  // The set sorts the ticks and merges one set by hand with an automatic one at the same value.
  std::set<int> all = s->tics;
  // Automatic ticks count from min: 0 to 10 with a frequency of 3 gives 3, 6 and 9. The counter is
  // 64-bit so the step past max can't overflow.
  if ((StyleOf(hwnd) & TBS_AUTOTICKS) && !s->autoCleared && s->freq > 0)
    for (long long v = static_cast<long long>(s->min) + s->freq; v < s->max; v += s->freq) all.insert(static_cast<int>(v));
  std::vector<int> out;
  // Filtered here because a range change leaves the stored ticks alone; those now outside come
  // back if the range grows again.
  for (int v : all)
    if (v > s->min && v < s->max) out.push_back(v);
  return out;
}

void Notify(HWND hwnd, TrackState* s, int code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The scroll message has 16 bits for the position, so a parent with a larger range has to read
  // it with TBM_GETPOS.
  const bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  SendMessageW(parent, TrackBarVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, withPos ? static_cast<WORD>(s->pos) : 0), reinterpret_cast<LPARAM>(hwnd));
}

// No erase is needed, as WM_ERASEBKGND is answered without drawing and Paint fills the background
// itself.
void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Takes a 64-bit target so callers can add a page or a line without overflow. Returns whether the
// position changed; it tells the parent nothing, which is left to the caller.
bool SetPos(HWND hwnd, TrackState* s, long long pos) {
  const int clamped = static_cast<int>(std::clamp<long long>(pos, s->min, s->max));
  if (clamped == s->pos) return false;
  s->pos = clamped;
  Redraw(hwnd);
  return true;
}

void ShowTip(HWND hwnd, TrackState* s, bool show) {
  if (!s->tip) return;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = hwnd;
  // The tool is the bar's own window; the tip finds it by this hwnd and id pair, so both must
  // match those used in MakeTip.
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  if (!show) {
    SendMessageW(s->tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    return;
  }
  swprintf(s->tipText, 16, L"%d", s->pos);
  ti.lpszText = s->tipText;
  SendMessageW(s->tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  RECT thumb = ThumbRect(hwnd, s);
  POINT pt{thumb.left, thumb.bottom + 4};
  ClientToScreen(hwnd, &pt);
  // Text and place are sent before activation, so the tip first appears with the right number in
  // the right spot.
  SendMessageW(s->tip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
  SendMessageW(s->tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void MakeTip(HWND hwnd, TrackState* s) {
  s->tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                           hwnd, nullptr, nullptr, nullptr);
  if (!s->tip) return;
  s->ownTip = true;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // TTF_TRACK keeps the tip from reacting to hovering; it shows only when ShowTip activates it.
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  ti.lpszText = s->tipText;
  SendMessageW(s->tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void DrawTics(HWND hwnd, TrackState* s, HDC dc) {
  const DWORD style = StyleOf(hwnd);
  int along = 0, across = 0;
  Extent(hwnd, &along, &across);
  const int len = ThumbLength(hwnd, s);
  // Ticks go below or to the right by default, above or to the left with TBS_TOP, and on both
  // sides with TBS_BOTH.
  const bool before = (style & (TBS_TOP | TBS_BOTH)) != 0;
  const bool after = !(style & TBS_TOP) || (style & TBS_BOTH);
  std::vector<int> values = InnerTics(hwnd, s);
  // The ends go in first and last, so the index test in the loop can pick them out and draw them 4
  // pixels long, not 3.
  values.insert(values.begin(), s->min);
  values.push_back(s->max);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  for (size_t i = 0; i < values.size(); ++i) {
    const int c = Coord(hwnd, s, values[i]);
    const int size = (i == 0 || i + 1 == values.size()) ? 4 : 3;
    if (after) {
      // Starts two pixels beyond the thumb: for a bar 30 across and a thumb of 20, 15 + 10 + 2 =
      // 27.
      const int c0 = across / 2 + len / 2 + 2;
      FillSolid(dc, Oriented(hwnd, c, c0, c + 1, c0 + size), ink);
    }
    if (before) {
      const int c1 = across / 2 - len / 2 - 2;
      FillSolid(dc, Oriented(hwnd, c, c1 - size, c + 1, c1), ink);
    }
  }
}

void DrawChannel(HWND hwnd, TrackState* s, HDC dc) {
  const RECT rc = ChannelRect(hwnd, s);
  FillSolid(dc, rc, GetSysColor(COLOR_WINDOW));
  Frame3d(dc, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

void DrawThumb(HWND hwnd, TrackState* s, HDC dc) {
  const RECT rc = ThumbRect(hwnd, s);
  FillSolid(dc, rc, GetSysColor(s->dragging || s->hot ? COLOR_3DLIGHT : COLOR_BTNFACE));
  Frame3d(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
}

UINT ItemState(HWND hwnd, TrackState* s, DWORD part) {
  UINT state = 0;
  if (part == TBCD_THUMB) {
    // A pressed thumb reports itself pressed, not also hot.
    if (s->dragging) state |= CDIS_SELECTED;
    else if (s->hot) state |= CDIS_HOT;
  }
  // Focus and disabled belong to the whole bar, so they are reported with whichever part is asked
  // about.
  if (s->focus) state |= CDIS_FOCUS;
  if (!IsWindowEnabled(hwnd)) state |= CDIS_DISABLED;
  return state;
}

void Paint(HWND hwnd, TrackState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  NMCUSTOMDRAW cd{};
  cd.dwDrawStage = CDDS_PREPAINT;
  cd.hdc = dc;
  cd.rc = client;
  // The answer steers the rest: skip everything, ask again for each part, or send a last notice
  // after painting.
  const LRESULT whole = NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.hdr);
  if (whole & CDRF_SKIPDEFAULT) return;
  HBRUSH brush = ControlColour(hwnd, dc, WM_CTLCOLORSTATIC);
  if (brush) FillRect(dc, &client, brush);
  struct PartDraw {
    DWORD spec;
    void (*draw)(HWND, TrackState*, HDC);
  };
  // Drawing order matters: the thumb comes last because it lies over the channel.
  const PartDraw parts[] = {{TBCD_TICS, DrawTics}, {TBCD_CHANNEL, DrawChannel}, {TBCD_THUMB, DrawThumb}};
  const DWORD style = StyleOf(hwnd);
  for (const PartDraw& part : parts) {
    if (part.spec == TBCD_TICS && (style & TBS_NOTICKS)) continue;
    if (part.spec == TBCD_THUMB && (style & TBS_NOTHUMB)) continue;
    LRESULT answer = CDRF_DODEFAULT;
    if (whole & CDRF_NOTIFYITEMDRAW) {
      cd = NMCUSTOMDRAW{};
      cd.dwDrawStage = CDDS_ITEMPREPAINT;
      cd.hdc = dc;
      // The ticks have no rectangle of their own, so they report the whole client area.
      cd.rc = part.spec == TBCD_CHANNEL ? ChannelRect(hwnd, s) : part.spec == TBCD_THUMB ? ThumbRect(hwnd, s) : client;
      cd.dwItemSpec = part.spec;
      cd.uItemState = ItemState(hwnd, s, part.spec);
      answer = NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.hdr);
    }
    if (!(answer & CDRF_SKIPDEFAULT)) part.draw(hwnd, s, dc);
    // Can be set only if the parent was asked about this part, so cd still describes it and just
    // the stage needs changing.
    if (answer & CDRF_NOTIFYPOSTPAINT) {
      cd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.hdr);
    }
  }
  if (s->focus) DrawFocusRect(dc, &client);
  if (whole & CDRF_NOTIFYPOSTPAINT) {
    // Reset because the loop may have left a part's number and state in it.
    cd = NMCUSTOMDRAW{};
    cd.dwDrawStage = CDDS_POSTPAINT;
    cd.hdc = dc;
    cd.rc = client;
    NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.hdr);
  }
}

int AlongOf(HWND hwnd, POINT pt) { return TrackBarVertical(hwnd) ? pt.y : pt.x; }

// One page toward the point pressed, until the thumb reaches it.
void PageToward(HWND hwnd, TrackState* s, POINT pt) {
  const RECT thumb = ThumbRect(hwnd, s);
  // The thumb has reached the pointer, so paging stops until the pointer moves off it.
  if (PointIn(thumb, pt)) return;
  const int at = AlongOf(hwnd, pt);
  const int dir = at < (TrackBarVertical(hwnd) ? thumb.top : thumb.left) ? -1 : 1;
  // If a page step carried the thumb past the pointer, the direction is now reversed; stopping
  // here keeps it from swinging to and fro while the button is held.
  if (dir != s->pageDir) return;
  SetPos(hwnd, s, static_cast<long long>(s->pos) + dir * s->page);
  // Sent even when SetPos was already at the end of the range and changed nothing.
  Notify(hwnd, s, dir < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

}  // namespace

LRESULT TrackBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<TrackState>(hwnd);
  if (LRESULT r = 0; CommonMessage<0>(hwnd, s, msg, wParam, lParam, r)) return r;
  switch (msg) {
    case WM_CREATE:
      if (StyleOf(hwnd) & TBS_TOOLTIPS) MakeTip(hwnd, s);
      return 0;
    case WM_DESTROY:
      // A tip handed over with TBM_SETTOOLTIPS belongs to its sender and is left alone. IsWindow
      // covers a tip that is already gone, as the bar owns it and Windows destroys owned windows
      // too.
      if (s->ownTip && IsWindow(s->tip)) DestroyWindow(s->tip);
      s->tip = nullptr;
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focus = msg == WM_SETFOCUS;
      Redraw(hwnd);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const POINT pt = PointOf(lParam);
      // Capture keeps the moves and the button release coming when the pointer leaves the bar.
      SetCapture(hwnd);
      RECT thumb = ThumbRect(hwnd, s);
      if (PointIn(thumb, pt)) {
        s->dragging = true;
        // Without this offset the thumb would jump to centre itself on the pointer. Pressed at 60
        // with its centre at 58, grab is 2, and a move to 70 puts the centre at 68.
        s->grab = AlongOf(hwnd, pt) - Coord(hwnd, s, s->pos);
        ShowTip(hwnd, s, true);
        Redraw(hwnd);
        return 0;
      }
      s->paging = true;
      s->pageDir = AlongOf(hwnd, pt) < (TrackBarVertical(hwnd) ? thumb.top : thumb.left) ? -1 : 1;
      // The first page comes at once; the timer then waits 400 ms before repeating, and 100 ms
      // between later steps.
      PageToward(hwnd, s, pt);
      SetTimer(hwnd, kPageTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kPageTimer && s->paging) {
        SetTimer(hwnd, kPageTimer, 100, nullptr);
        POINT pt;
        // A timer message carries no mouse position, so the pointer is read from the system and
        // converted to client coordinates.
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        PageToward(hwnd, s, pt);
      }
      return 0;
    case WM_MOUSEMOVE: {
      const POINT pt = PointOf(lParam);
      if (s->dragging) {
        // Moves too small to change the value send no message and leave the tip as it is.
        if (SetPos(hwnd, s, ValueAt(hwnd, s, AlongOf(hwnd, pt) - s->grab))) {
          Notify(hwnd, s, TB_THUMBTRACK);
          ShowTip(hwnd, s, true);
        }
        return 0;
      }
      const bool hot = PointIn(ThumbRect(hwnd, s), pt);
      if (hot != s->hot) {
        s->hot = hot;
        Redraw(hwnd);
      }
      // A leave request is good for one WM_MOUSELEAVE, so it is made again after each one, and not
      // on every move.
      if (!s->trackingLeave) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
        s->trackingLeave = TrackMouseEvent(&tme) != FALSE;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // A notch moves one line; a turn away from the user counts as Up (toward
      // the minimum), as on the keyboard.
      s->wheel += GET_WHEEL_DELTA_WPARAM(wParam);
      // Small turns add up until they make a notch: three of 50 give 150, so one notch is used and
      // 30 is kept. Division rounds toward zero, so turns the other way behave alike.
      const int notches = s->wheel / WHEEL_DELTA;
      if (notches == 0) return 0;
      s->wheel -= notches * WHEEL_DELTA;
      SetPos(hwnd, s, static_cast<long long>(s->pos) - static_cast<long long>(notches) * s->line);
      Notify(hwnd, s, notches > 0 ? TB_LINEUP : TB_LINEDOWN);
      Notify(hwnd, s, TB_ENDTRACK);
      return 0;
    }
    case WM_MOUSELEAVE:
      s->trackingLeave = false;
      if (s->hot) {
        s->hot = false;
        Redraw(hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
    // Losing the capture for any reason ends a drag or paging just as a release does; the position
    // reached is kept.
    case WM_CAPTURECHANGED: {
      if (!s->dragging && !s->paging) return 0;
      const bool dragged = s->dragging;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure;
      // that nested call must find nothing to end, or the parent would get its closing messages
      // twice.
      s->dragging = s->paging = false;
      KillTimer(hwnd, kPageTimer);
      if (msg == WM_LBUTTONUP) ReleaseCapture();
      if (dragged) {
        ShowTip(hwnd, s, false);
        Notify(hwnd, s, TB_THUMBPOSITION);
      }
      Notify(hwnd, s, TB_ENDTRACK);
      Redraw(hwnd);
      return 0;
    }
    case WM_KEYDOWN: {
      int code = -1;
      long long to = s->pos;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; to -= s->line; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; to += s->line; break;
        case VK_PRIOR: code = TB_PAGEUP; to -= s->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; to += s->page; break;
        case VK_HOME: code = TB_TOP; to = s->min; break;
        case VK_END: code = TB_BOTTOM; to = s->max; break;
        default: return 0;
      }
      SetPos(hwnd, s, to);
      // The parent hears of the key even if the position was already at its limit. A held key
      // repeats this, and TB_ENDTRACK follows once on release.
      Notify(hwnd, s, code);
      return 0;
    }
    case WM_KEYUP:
      switch (wParam) {
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          Notify(hwnd, s, TB_ENDTRACK);
          break;
        default: break;
      }
      return 0;
    case TBM_GETPOS: return s->pos;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETPOS:
      // No scroll message is sent for a position set by the program.
      SetPos(hwnd, s, static_cast<long long>(static_cast<LONG_PTR>(lParam)));
      return 0;
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      // TBM_SETRANGE packs both ends as signed 16-bit values; the other two messages carry a full
      // int.
      if (msg == TBM_SETRANGE) {
        s->min = static_cast<SHORT>(LOWORD(lParam));
        s->max = static_cast<SHORT>(HIWORD(lParam));
      } else if (msg == TBM_SETRANGEMIN) {
        s->min = static_cast<int>(lParam);
      } else {
        s->max = static_cast<int>(lParam);
      }
      // Crossed ends are swapped: a minimum of 200 set on 0 to 100 gives 100 to 200.
      if (s->max < s->min) std::swap(s->min, s->max);
      // The page becomes a fifth of the range, at least 1, and replaces one set earlier with
      // TBM_SETPAGESIZE; a program with its own page size must set it after the range.
      s->page = std::max(1, (s->max - s->min) / 5);
      s->pos = std::clamp(s->pos, s->min, s->max);
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETTIC:
      // Ticks at the ends are refused because DrawTics adds those itself.
      if (lParam <= s->min || lParam >= s->max) return FALSE;
      s->tics.insert(static_cast<int>(lParam));
      Redraw(hwnd);
      return TRUE;
    case TBM_CLEARTICS:
      s->tics.clear();
      s->autoCleared = true;
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETTICFREQ:
      s->freq = std::max(1, static_cast<int>(wParam));
      s->autoCleared = false;
      Redraw(hwnd);
      return 0;
    case TBM_GETNUMTICS:
      if (StyleOf(hwnd) & TBS_NOTICKS) return 0;
      // The two end ticks are counted, though TBM_GETTIC does not index them: in a range of 0 to
      // 10 with ticks 3, 6 and 9 the count is 5, and index 0 is the tick at 3.
      return static_cast<LRESULT>(InnerTics(hwnd, s).size()) + 2;
    case TBM_GETTIC:
    case TBM_GETTICPOS: {
      const std::vector<int> tics = InnerTics(hwnd, s);
      if (wParam >= tics.size()) return -1;
      return msg == TBM_GETTIC ? tics[wParam] : Coord(hwnd, s, tics[wParam]);
    }
    case TBM_SETPAGESIZE: {
      const int old = s->page;
      s->page = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
      const int old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect(hwnd, s);
      return 0;
    case TBM_SETTHUMBLENGTH:
      // Without TBS_FIXEDLENGTH the request is ignored. ThumbLength may still shorten the stored
      // value to suit the bar.
      if (StyleOf(hwnd) & TBS_FIXEDLENGTH) s->thumbLength = std::max(4, static_cast<int>(wParam));
      Redraw(hwnd);
      return 0;
    case TBM_GETTHUMBLENGTH: return ThumbLength(hwnd, s);
    case TBM_SETTOOLTIPS:
      if (s->ownTip && IsWindow(s->tip)) DestroyWindow(s->tip);
      s->tip = reinterpret_cast<HWND>(wParam);
      // The new tip stays the caller's: the bar uses it but won't destroy it.
      s->ownTip = false;
      return 0;
    case TBM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tip);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
