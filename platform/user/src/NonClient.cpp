// A window's own scroll bars (WS_VSCROLL, WS_HSCROLL): they take the right
// and bottom edges of the window, which its procedure's answer to
// WM_NCCALCSIZE gives up from the client area; they are drawn into the
// window's image there (WM_NCPAINT, as the scroll-bar control draws), and a
// press, hold or drag on one sends WM_VSCROLL/WM_HSCROLL to the window with
// a null bar handle. While a bar is pressed the window holds the capture and
// its mouse arrives as non-client messages, so the window's own mouse
// handling sees nothing of the drag.
#include <map>

#include "CtlCommon.h"
#include "UserInternal.h"

namespace platform::user {
namespace {

using ctl::BarGeometry;
using ctl::BarInfo;
using ctl::BarPart;

constexpr UINT_PTR kRepeatTimer = 0x7FFF0B5A;  // the layer's own timer on the window
constexpr UINT kFirstDelay = 400, kRepeatDelay = 50;

struct Track {
  int bar = SB_VERT;
  BarPart part = BarPart::None;
  int grab = 0;      // where on the thumb the press was
  int trackPos = 0;  // where the dragged thumb shows
  POINT last{0, 0};  // the mouse, in window coordinates
};
std::map<HWND, Track> g_tracks;  // GUI thread

bool HasBars(DWORD style) { return (style & (WS_VSCROLL | WS_HSCROLL)) != 0; }

QRect GeomOf(Window& w, QMargins* insets = nullptr) {
  std::lock_guard<std::mutex> lock(w.stateMu);
  if (insets) *insets = w.ncInsets;
  return w.geom;
}

// The bar's rectangle in window coordinates, when the window shows it.
bool BarRect(Window& w, int bar, RECT* rc) {
  QMargins m;
  const QSize size = GeomOf(w, &m).size();
  const int right = std::max(0, size.width() - m.right()), bottom = std::max(0, size.height() - m.bottom());
  if (bar == SB_VERT) {
    if (!(w.style & WS_VSCROLL) || m.right() <= 0) return false;
    *rc = RECT{right, 0, size.width(), bottom};
  } else {
    if (!(w.style & WS_HSCROLL) || m.bottom() <= 0) return false;
    *rc = RECT{0, bottom, right, size.height()};
  }
  return rc->right > rc->left && rc->bottom > rc->top;
}

bool Usable(HWND hwnd, int bar) {
  return IsWindowEnabled(hwnd) && ctl::WindowBarArrows(hwnd, bar) != ESB_DISABLE_BOTH;
}

BarGeometry Measure(HWND hwnd, int bar, const RECT& rc, int pos) {
  const bool vert = bar == SB_VERT;
  const int length = vert ? rc.bottom - rc.top : rc.right - rc.left;
  const int breadth = vert ? rc.right - rc.left : rc.bottom - rc.top;
  return ctl::MeasureBar(length, breadth, ctl::WindowBarInfo(hwnd, bar), pos, Usable(hwnd, bar));
}

int Along(int bar, const RECT& rc, POINT pt) { return bar == SB_VERT ? pt.y - rc.top : pt.x - rc.left; }

POINT WindowPoint(HWND hwnd, LPARAM screen) {
  POINT pt{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
  ScreenToClient(hwnd, &pt);  // the client area starts at the window's top-left
  return pt;
}

void Send(HWND hwnd, int bar, int code, int pos = 0) {
  SendMessageW(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

void SendPart(HWND hwnd, int bar, BarPart part) {
  switch (part) {
    case BarPart::LineUp: Send(hwnd, bar, SB_LINEUP); break;
    case BarPart::LineDown: Send(hwnd, bar, SB_LINEDOWN); break;
    case BarPart::PageUp: Send(hwnd, bar, SB_PAGEUP); break;
    case BarPart::PageDown: Send(hwnd, bar, SB_PAGEDOWN); break;
    default: break;
  }
}

void DrawBars(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  auto track = g_tracks.find(hwnd);
  RECT vert{}, horz{};
  const bool hasVert = BarRect(*w, SB_VERT, &vert), hasHorz = BarRect(*w, SB_HORZ, &horz);
  for (int bar : {SB_VERT, SB_HORZ}) {
    const RECT& rc = bar == SB_VERT ? vert : horz;
    if (!(bar == SB_VERT ? hasVert : hasHorz)) continue;
    const bool mine = track != g_tracks.end() && track->second.bar == bar;
    const BarPart pressed = mine ? track->second.part : BarPart::None;
    const int pos = pressed == BarPart::Thumb ? track->second.trackPos : ctl::WindowBarInfo(hwnd, bar).pos;
    ctl::DrawBar(dc, rc, bar == SB_VERT, Measure(hwnd, bar, rc, pos), pressed, GetSysColorBrush(COLOR_BTNFACE));
  }
  QMargins m;
  const QSize size = GeomOf(*w, &m).size();
  if (m.right() > 0 && m.bottom() > 0) {
    // The square where the two bars meet.
    const RECT corner{size.width() - m.right(), size.height() - m.bottom(), size.width(), size.height()};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(hwnd, dc);
}

void EndTrack(HWND hwnd, bool release) {
  auto it = g_tracks.find(hwnd);
  if (it == g_tracks.end()) return;
  const Track t = it->second;
  g_tracks.erase(it);
  KillTimer(hwnd, kRepeatTimer);
  if (release && GetCapture() == hwnd) ReleaseCapture();
  if (!IsWindow(hwnd)) return;
  if (t.part == BarPart::Thumb) Send(hwnd, t.bar, SB_THUMBPOSITION, t.trackPos);
  if (IsWindow(hwnd)) Send(hwnd, t.bar, SB_ENDSCROLL);
  if (IsWindow(hwnd)) RedrawNonClient(hwnd);
}

// A held arrow or page part repeats while the mouse stays on it; the timer
// also ends a press whose capture went elsewhere.
void CALLBACK Repeat(HWND hwnd, UINT, UINT_PTR, DWORD) {
  auto it = g_tracks.find(hwnd);
  if (it == g_tracks.end()) {
    KillTimer(hwnd, kRepeatTimer);
    return;
  }
  if (GetCapture() != hwnd) {
    EndTrack(hwnd, false);
    return;
  }
  SetTimer(hwnd, kRepeatTimer, kRepeatDelay, &Repeat);
  const Track t = it->second;
  if (t.part == BarPart::Thumb) return;
  auto w = FindWin(hwnd);
  RECT rc;
  if (!w || !BarRect(*w, t.bar, &rc)) return;
  const BarGeometry g = Measure(hwnd, t.bar, rc, ctl::WindowBarInfo(hwnd, t.bar).pos);
  if (ctl::BarPartAt(g, Along(t.bar, rc, t.last)) == t.part) SendPart(hwnd, t.bar, t.part);
}

void Press(HWND hwnd, int bar, LPARAM screen) {
  auto w = FindWin(hwnd);
  RECT rc;
  if (!w || !BarRect(*w, bar, &rc)) return;
  const POINT pt = WindowPoint(hwnd, screen);
  const BarInfo info = ctl::WindowBarInfo(hwnd, bar);
  const BarGeometry g = Measure(hwnd, bar, rc, info.pos);
  const BarPart part = ctl::BarPartAt(g, Along(bar, rc, pt));
  // A bar with nothing to scroll (or disabled) takes no press.
  if (part == BarPart::None || g.thumbLen == 0) return;
  SetCapture(hwnd);
  g_tracks[hwnd] = Track{bar, part, Along(bar, rc, pt) - g.thumbStart, info.pos, pt};
  SetTimer(hwnd, kRepeatTimer, kFirstDelay, &Repeat);
  if (part != BarPart::Thumb) SendPart(hwnd, bar, part);
  if (IsWindow(hwnd)) RedrawNonClient(hwnd);
}

void Drag(HWND hwnd, LPARAM screen) {
  auto it = g_tracks.find(hwnd);
  auto w = FindWin(hwnd);
  if (it == g_tracks.end() || !w) return;
  Track& t = it->second;
  t.last = WindowPoint(hwnd, screen);
  RECT rc;
  if (t.part != BarPart::Thumb || !BarRect(*w, t.bar, &rc)) return;
  const BarInfo info = ctl::WindowBarInfo(hwnd, t.bar);
  const int pos = ctl::BarPosFromThumb(Measure(hwnd, t.bar, rc, info.pos), info, Along(t.bar, rc, t.last), t.grab);
  if (pos == t.trackPos) return;
  t.trackPos = pos;
  const int bar = t.bar;
  Send(hwnd, bar, SB_THUMBTRACK, pos);
  if (IsWindow(hwnd)) RedrawNonClient(hwnd);
}

}  // namespace

QRect ClientArea(Window& w) {
  std::lock_guard<std::mutex> lock(w.stateMu);
  return QRect(0, 0, std::max(0, w.geom.width() - w.ncInsets.right()),
               std::max(0, w.geom.height() - w.ncInsets.bottom()));
}

bool UpdateNonClient(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w || !IsOwnerThread(*w) || w->destroying || !w->ncReady) return false;
  QMargins old;
  const QRect geom = GeomOf(*w, &old);
  if (!HasBars(w->style) && old.isNull()) return false;
  // As a change of size or frame asks it: the window's rectangle in its
  // parent's client area, which the answer turns into the client area.
  const RECT whole{geom.left(), geom.top(), geom.left() + geom.width(), geom.top() + geom.height()};
  NCCALCSIZE_PARAMS params{{whole, whole, whole}, nullptr};
  CallProc(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  if (!IsWindow(hwnd)) return false;
  const RECT rc = params.rgrc[0];
  // The client area stays at the window's top-left: only what the answer
  // takes from the right and the bottom is kept (a bar on the left is not
  // drawn; its window keeps the whole width).
  const QMargins insets(0, 0, std::clamp(static_cast<int>(whole.right - rc.right), 0, geom.width()),
                        std::clamp(static_cast<int>(whole.bottom - rc.bottom), 0, geom.height()));
  {
    std::lock_guard<std::mutex> lock(w->stateMu);
    w->ncInsets = insets;
  }
  const QRect client = ClientArea(*w);
  const QRect before = w->ncClient;
  w->ncClient = client;
  // What a bar gave back to the client area is painted by the window.
  if (client != before) InvalidateWin(*w, QRegion(client) - QRegion(before), true);
  RedrawNonClient(hwnd);
  return client.size() != before.size();
}

void RedrawNonClient(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w) return;
  if (!IsOwnerThread(*w)) {
    PostCall(*w->queue, [hwnd] { RedrawNonClient(hwnd); });
    return;
  }
  QMargins m;
  GeomOf(*w, &m);
  if (!HasBars(w->style) || m.isNull() || w->destroying) return;
  CallProc(hwnd, WM_NCPAINT, 1, 0);
}

bool NonClientDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_NCCALCSIZE: {
      // lParam is the window's rectangle (or, with wParam TRUE, the first of
      // NCCALCSIZE_PARAMS's): the bars come off its right (or left) and bottom.
      auto rc = reinterpret_cast<RECT*>(lParam);
      *result = 0;
      if (!rc) return true;
      const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      const bool left = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
      if ((style & WS_VSCROLL) && left) rc->left = std::min(rc->right, rc->left + GetSystemMetrics(SM_CXVSCROLL));
      if ((style & WS_VSCROLL) && !left) rc->right = std::max(rc->left, rc->right - GetSystemMetrics(SM_CXVSCROLL));
      if (style & WS_HSCROLL) rc->bottom = std::max(rc->top, rc->bottom - GetSystemMetrics(SM_CYHSCROLL));
      return true;
    }
    case WM_NCHITTEST: {
      auto w = FindWin(hwnd);
      if (!w) return false;
      const QRect client = ClientArea(*w);
      const QRect whole(QPoint(0, 0), GeomOf(*w).size());
      const POINT pt = WindowPoint(hwnd, lParam);
      const QPoint at(pt.x, pt.y);
      if (!whole.contains(at) || client.contains(at)) return false;
      RECT rc;
      if (BarRect(*w, SB_VERT, &rc) && ctl::PointIn(rc, pt)) {
        *result = HTVSCROLL;
      } else if (BarRect(*w, SB_HORZ, &rc) && ctl::PointIn(rc, pt)) {
        *result = HTHSCROLL;
      } else {
        *result = HTBORDER;
      }
      return true;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wParam != HTVSCROLL && wParam != HTHSCROLL) return false;
      Press(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, lParam);
      *result = 0;
      return true;
    case WM_NCMOUSEMOVE:
      if (!g_tracks.count(hwnd)) return false;
      Drag(hwnd, lParam);
      *result = 0;
      return true;
    case WM_NCLBUTTONUP:
      if (!g_tracks.count(hwnd)) return false;
      Drag(hwnd, lParam);
      EndTrack(hwnd, true);
      *result = 0;
      return true;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) EndTrack(hwnd, false);
      return false;
    case WM_NCPAINT:
      DrawBars(hwnd);
      *result = 0;
      return true;
    case WM_NCDESTROY:
      g_tracks.erase(hwnd);
      return false;
    default: return false;
  }
}

LRESULT TrackedBar(HWND hwnd) {
  auto it = g_tracks.find(hwnd);
  if (it == g_tracks.end()) return 0;
  return it->second.bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
}

bool TrackedThumbPos(HWND hwnd, int bar, int* pos) {
  if (!IsGuiThread()) return false;
  auto it = g_tracks.find(hwnd);
  if (it == g_tracks.end() || it->second.bar != bar || it->second.part != BarPart::Thumb) return false;
  *pos = it->second.trackPos;
  return true;
}

}  // namespace platform::user
