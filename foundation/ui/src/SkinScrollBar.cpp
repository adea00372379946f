/*
 * Draws a scroll bar from a bitmap of square cells and handles its mouse input itself. Range, page
 * and position live in m_si, which others set and read through the SBM_ messages that WindowProc
 * answers. Measure turns m_si and the bar's length into a Geometry, PartRect cuts that into
 * rectangles, and both drawing and hit testing use them. The mouse and timer handlers send scroll
 * requests to the parent and leave m_si.nPos alone; the thumb settles at a new place only once a
 * new position is set. m_uClicked, m_bNotify and m_bPause carry a held press from one handler to
 * the next, m_bDrag and nTrackPos a drag.
 */
#include "foundation/SkinScrollBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSkinScrollBar, CScrollBar)

BEGIN_MESSAGE_MAP(CSkinScrollBar, CScrollBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
// The thumb's caps keep their look; only its middle is tiled.
constexpr int kCap = 3;
// Room for exactly two caps; a channel shorter than this gets no thumb.
constexpr int kMinThumb = 6;
}  // namespace

CSkinScrollBar::CSkinScrollBar()
    : m_hBmp(nullptr),
      m_nWid(0),
      m_nLength(0),
      m_si{},
      m_bDrag(FALSE),
      m_ptDrag(0, 0),
      m_nDragPos(0),
      m_uClicked(PART_NONE),
      m_bNotify(FALSE),
      m_uHtPrev(PART_NONE),
      m_bPause(FALSE),
      m_bTrace(FALSE) {
  m_si.cbSize = sizeof(SCROLLINFO);
  // -1 stands for no drag; OnLButtonUp puts it back.
  m_si.nTrackPos = -1;
}

CSkinScrollBar::~CSkinScrollBar() = default;

BOOL CSkinScrollBar::IsVertical() const {
  return m_hWnd && (GetStyle() & SBS_VERT) != 0;
}

void CSkinScrollBar::SetBitmap(HBITMAP bitmap) {
  m_hBmp = bitmap;
  BITMAP bm{};
  // A bitmap 144 pixels wide gives cells of 16, which is also the bar's thickness and the length
  // of an arrow. Only the handle is kept, so the bitmap has to stay alive while the bar draws with
  // it.
  m_nWid = bitmap && ::GetObject(bitmap, sizeof(bm), &bm) ? bm.bmWidth / 9 : 0;
  if (!m_hWnd) return;
  CRect rc;
  GetWindowRect(&rc);
  // MoveWindow takes a child's place in its parent's coordinates, not the screen's.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rc);
  if (IsVertical())
    MoveWindow(rc.left, rc.top, m_nWid, rc.Height());
  else
    MoveWindow(rc.left, rc.top, rc.Width(), m_nWid);
}

// Example: length 200 and cell 16 give a channel of 168. With a range of 0 to 99 and a page of 10,
// range is 90, the thumb 10 * 168 / 100 = 16 and the run 152; a tracked position of 45 puts the
// thumb at offset 45 * 152 / 90 = 76.
CSkinScrollBar::Geometry CSkinScrollBar::Measure(BOOL forDrawing) const {
  Geometry g{};
  const int s = m_nWid;
  g.channel = std::max(0, m_nLength - 2 * s);
  // Without room for a channel the arrows share the length: 20 pixels with a cell of 16 give 10
  // each.
  g.arrow = g.channel == 0 ? m_nLength / 2 : s;
  g.range = m_si.nMax - m_si.nMin - static_cast<int>(m_si.nPage) + 1;
  const long long span = static_cast<long long>(m_si.nMax) - m_si.nMin + 1;
  if (g.channel >= kMinThumb && span > 0) {
    g.thumb = static_cast<int>(std::min<unsigned long long>(
        static_cast<unsigned long long>(m_si.nPage) * static_cast<unsigned>(g.channel) /
            static_cast<unsigned long long>(span),
        static_cast<unsigned>(g.channel)));
    g.thumb = std::max(g.thumb, kMinThumb);
  }
  // Range 0 means that the page covers everything, as with 0 to 99 and a page of 100. Drawing then
  // drops the thumb and the two channel halves meet in the middle, while a hit test still finds
  // it.
  if (forDrawing && g.range == 0) g.thumb = 0;
  g.run = g.channel - g.thumb;
  const int p = TrackedPosition();
  if (g.range == 0) {
    g.offset = g.run / 2;
  } else if (g.range > 0 && p > 0) {
    g.offset = static_cast<int>(static_cast<unsigned long long>(p) * static_cast<unsigned>(g.run) /
                                static_cast<unsigned>(g.range));
  }
  // A position beyond the range never puts the thumb past the channel.
  g.offset = std::clamp(g.offset, 0, g.run);
  return g;
}

// The parts follow one another along the bar. In the example at Measure they are 0 to 16, 16 to
// 92, the thumb 92 to 108, then 108 to 184 and 184 to 200.
CRect CSkinScrollBar::PartRect(const Geometry& g, int part) const {
  int from = 0, to = 0;
  switch (part) {
    case PART_FIRSTARROW: from = 0; to = g.arrow; break;
    case PART_CHANNELBEFORE: from = g.arrow; to = g.arrow + g.offset; break;
    case PART_THUMB: from = g.arrow + g.offset; to = from + g.thumb; break;
    case PART_CHANNELAFTER: from = g.arrow + g.offset + g.thumb; to = m_nLength - g.arrow; break;
    case PART_SECONDARROW: from = m_nLength - g.arrow; to = m_nLength; break;
    default: return CRect(0, 0, 0, 0);
  }
  if (to < from) to = from;
  return IsVertical() ? CRect(0, from, m_nWid, to) : CRect(from, 0, to, m_nWid);
}

CRect CSkinScrollBar::GetPartRect(int part) const { return PartRect(Measure(FALSE), part); }

int CSkinScrollBar::HitTest(CPoint point) const {
  const int along = Along(point);
  if (along < 0) return PART_NONE;
  const Geometry g = Measure(FALSE);
  static const int kOrder[] = {PART_FIRSTARROW, PART_CHANNELBEFORE, PART_THUMB, PART_CHANNELAFTER};
  for (int part : kOrder) {
    const CRect rc = PartRect(g, part);
    const int from = IsVertical() ? rc.top : rc.left;
    const int to = IsVertical() ? rc.bottom : rc.right;
    // A shared edge belongs to the part that follows, so 92 in that example is the thumb; an empty
    // part never matches.
    if (along >= from && along < to) return part;
  }
  return PART_SECONDARROW;
}

void CSkinScrollBar::SendRequest(int code, int position) {
  CWnd* parent = GetParent();
  if (!parent) return;
  // Sent, not posted, so the parent can set a new position before this returns. Only the low 16
  // bits of the position fit: 70000 arrives as 4464. During a drag SBM_GETSCROLLINFO with
  // SIF_TRACKPOS gives the full value.
  parent->SendMessage(IsVertical() ? WM_VSCROLL : WM_HSCROLL,
                      MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

int CSkinScrollBar::Column(int part) const {
  // A vertical bar uses the bitmap's columns 0 to 3, a horizontal one 4 to 7, both in the order
  // first arrow, second arrow, thumb, channel.
  const int base = IsVertical() ? 0 : 4;
  switch (part) {
    case PART_FIRSTARROW: return base;
    case PART_SECONDARROW: return base + 1;
    case PART_THUMB: return base + 2;
    default: return base + 3;
  }
}

void CSkinScrollBar::TileCell(CDC* dc, CDC* cells, const CRect& rc, int cellX, int cellY,
                              int cellW, int cellH) {
  // A step of zero would keep the loops from ending.
  if (cellW <= 0 || cellH <= 0) return;
  // The last tile is cut to fit: 100 pixels with a cell of 16 take six whole tiles and one of 4.
  for (int y = rc.top; y < rc.bottom; y += cellH)
    for (int x = rc.left; x < rc.right; x += cellW)
      dc->BitBlt(x, y, std::min(cellW, static_cast<int>(rc.right) - x),
                 std::min(cellH, static_cast<int>(rc.bottom) - y), cells, cellX, cellY, SRCCOPY);
}

void CSkinScrollBar::TileChannel(CDC* dc, const CRect& rc) {
  if (!m_hBmp || rc.IsRectEmpty()) return;
  CDC cells;
  cells.CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(cells.GetSafeHdc(), m_hBmp);
  TileCell(dc, &cells, rc, Column(PART_CHANNELBEFORE) * m_nWid, 0, m_nWid, m_nWid);
  ::SelectObject(cells.GetSafeHdc(), old);
}

void CSkinScrollBar::DrawArrow(CDC* dc, const CRect& rc, int column, int row) {
  if (!m_hBmp || rc.IsRectEmpty()) return;
  CDC cells;
  cells.CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(cells.GetSafeHdc(), m_hBmp);
  // Arrows shortened by Measure no longer match the cell and are squeezed from it.
  if (rc.Width() == m_nWid && rc.Height() == m_nWid)
    dc->BitBlt(rc.left, rc.top, m_nWid, m_nWid, &cells, column * m_nWid, row * m_nWid, SRCCOPY);
  else
    dc->StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &cells, column * m_nWid,
                   row * m_nWid, m_nWid, m_nWid, SRCCOPY);
  ::SelectObject(cells.GetSafeHdc(), old);
}

void CSkinScrollBar::DrawThumb(CDC* dc, const CRect& rc, int row) {
  if (!m_hBmp || rc.IsRectEmpty()) return;
  CDC cells;
  cells.CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(cells.GetSafeHdc(), m_hBmp);
  const int cx = Column(PART_THUMB) * m_nWid, cy = row * m_nWid;
  // With a cell of 16 the middle has 10 pixels. A thumb of 40 takes two caps of 3 and fills the 34
  // between with three whole tiles and one of 4.
  const int mid = m_nWid - 2 * kCap;
  if (IsVertical()) {
    const int len = rc.Height();
    const int cap = std::min(kCap, len / 2);
    dc->BitBlt(rc.left, rc.top, m_nWid, cap, &cells, cx, cy, SRCCOPY);
    dc->BitBlt(rc.left, rc.bottom - cap, m_nWid, cap, &cells, cx, cy + m_nWid - cap, SRCCOPY);
    TileCell(dc, &cells, CRect(rc.left, rc.top + cap, rc.right, rc.bottom - cap), cx, cy + kCap,
             m_nWid, mid);
  } else {
    const int len = rc.Width();
    const int cap = std::min(kCap, len / 2);
    dc->BitBlt(rc.left, rc.top, cap, m_nWid, &cells, cx, cy, SRCCOPY);
    dc->BitBlt(rc.right - cap, rc.top, cap, m_nWid, &cells, cx + m_nWid - cap, cy, SRCCOPY);
    TileCell(dc, &cells, CRect(rc.left + cap, rc.top, rc.right - cap, rc.bottom), cx + kCap, cy,
             mid, m_nWid);
  }
  ::SelectObject(cells.GetSafeHdc(), old);
}

void CSkinScrollBar::DrawPart(CDC* dc, int part, int row) {
  const Geometry g = Measure(TRUE);
  const CRect rc = PartRect(g, part);
  switch (part) {
    case PART_FIRSTARROW:
    case PART_SECONDARROW: DrawArrow(dc, rc, Column(part), row); break;
    case PART_THUMB: DrawThumb(dc, rc, row); break;
    case PART_CHANNELBEFORE:
    case PART_CHANNELAFTER: TileChannel(dc, rc); break;
    default: break;
  }
}

// Draws straight onto the window, outside WM_PAINT. Row 0 is the plain look, 1 the one under the
// pointer and 2 the pressed one; the channel has a single look and ignores the row.
void CSkinScrollBar::RedrawPart(int part, int row) {
  if (!m_hBmp || !m_hWnd || part == PART_NONE) return;
  CClientDC dc(this);
  DrawPart(&dc, part, row);
}

// The arrows do not depend on m_si and are left alone. The three parts together cover the whole
// channel, which wipes out the thumb's old place.
void CSkinScrollBar::RedrawScrollParts() {
  if (!m_hBmp || !m_hWnd) return;
  CClientDC dc(this);
  DrawPart(&dc, PART_CHANNELBEFORE, 0);
  DrawPart(&dc, PART_CHANNELAFTER, 0);
  DrawPart(&dc, PART_THUMB, 0);
}

LRESULT CSkinScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The bar answers its scroll state itself; the standard control never
  // sees it.
  if (message == SBM_SETSCROLLINFO) {
    const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
    if (!si) return 0;
    // Only the fields named in the mask change, so a caller may set the position alone and keep
    // range and page.
    if (si->fMask & SIF_PAGE) m_si.nPage = si->nPage;
    if (si->fMask & SIF_POS) m_si.nPos = si->nPos;
    if (si->fMask & SIF_RANGE) {
      m_si.nMin = si->nMin;
      m_si.nMax = si->nMax;
    }
    if (wParam) RedrawScrollParts();
    return 1;
  }
  if (message == SBM_GETSCROLLINFO) {
    auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
    if (!si) return 0;
    if (si->fMask & SIF_PAGE) si->nPage = m_si.nPage;
    if (si->fMask & SIF_POS) si->nPos = m_si.nPos;
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = m_si.nTrackPos;
    if (si->fMask & SIF_RANGE) {
      si->nMin = m_si.nMin;
      si->nMax = m_si.nMax;
    }
    return 1;
  }
  return CScrollBar::WindowProc(message, wParam, lParam);
}

void CSkinScrollBar::OnPaint() {
  CPaintDC dc(this);
  if (!m_hBmp) return;
  const Geometry g = Measure(TRUE);
  DrawArrow(&dc, PartRect(g, PART_FIRSTARROW), Column(PART_FIRSTARROW), 0);
  DrawArrow(&dc, PartRect(g, PART_SECONDARROW), Column(PART_SECONDARROW), 0);
  DrawThumb(&dc, PartRect(g, PART_THUMB), 0);
  TileChannel(&dc, PartRect(g, PART_CHANNELBEFORE));
  TileChannel(&dc, PartRect(g, PART_CHANNELAFTER));
}

// Erasing first would flicker; the parts that OnPaint draws fill the bar's whole length.
BOOL CSkinScrollBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CSkinScrollBar::OnSize(UINT nType, int cx, int cy) {
  CScrollBar::OnSize(nType, cx, cy);
  m_nLength = IsVertical() ? cy : cx;
}

void CSkinScrollBar::OnLButtonDown(UINT, CPoint point) {
  // With the capture the button's release arrives here even when the pointer has left the bar.
  SetCapture();
  const int part = HitTest(point);
  if (part == PART_THUMB) {
    m_bDrag = TRUE;
    m_ptDrag = point;
    // The drag is reckoned from this position and point until the button is released.
    m_nDragPos = m_si.nPos;
    m_si.nTrackPos = m_si.nPos;
    return;
  }
  if (part == PART_NONE) return;
  m_uClicked = part;
  // The part's number goes out as the scroll code, so the PART_ values have to match the SB_
  // codes.
  SendRequest(part, 0);
  // The first request is sent at once, the next after 500 ms and the following ones 100 ms apart,
  // as OnTimer changes over to the repeat timer.
  SetTimer(TIMER_DELAY, 500, nullptr);
  m_bPause = FALSE;
  if (part == PART_FIRSTARROW || part == PART_SECONDARROW) RedrawPart(part, 2);
}

void CSkinScrollBar::OnLButtonUp(UINT, CPoint point) {
  ReleaseCapture();
  if (m_bDrag) {
    m_bDrag = FALSE;
    // Sent while nTrackPos still holds the dragged position, so the parent can read it in full.
    SendRequest(SB_THUMBPOSITION, m_si.nTrackPos);
    if (m_si.nTrackPos != m_si.nPos && m_hBmp) {
      CClientDC dc(this);
      // The parent has not taken the dragged position, so the thumb is about to go back. Its
      // dragged place is covered with channel now, before nTrackPos is reset and the place can no
      // longer be measured.
      TileChannel(&dc, PartRect(Measure(TRUE), PART_THUMB));
    }
    m_si.nTrackPos = -1;
    RedrawPart(PART_THUMB, HitTest(point) == PART_THUMB ? 1 : 0);
    return;
  }
  if (m_uClicked != PART_NONE) {
    // m_bNotify tells which of the two timers is running.
    KillTimer(m_bNotify ? TIMER_REPEAT : TIMER_DELAY);
    if (m_uClicked == PART_FIRSTARROW || m_uClicked == PART_SECONDARROW)
      RedrawPart(m_uClicked, 0);
    m_uClicked = PART_NONE;
    m_bNotify = FALSE;
  }
}

// The empty handler keeps a double click from the standard control.
void CSkinScrollBar::OnLButtonDblClk(UINT, CPoint) {}

void CSkinScrollBar::OnMouseMove(UINT, CPoint point) {
  // A leave request is used up by the one WM_MOUSELEAVE it brings, so OnMouseLeave clears m_bTrace
  // and the next move asks again.
  if (!m_bTrace) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    m_bTrace = ::TrackMouseEvent(&tme);
  }

  if (m_bDrag) {
    const Geometry g = Measure(FALSE);
    const int d = Along(point) - Along(m_ptDrag);
    // Reckoned from the start of the drag, so rounding does not add up over many moves. With range
    // 90 and run 152, 38 pixels make 22 positions: a drag begun at 45 stands at 67. A run of 0
    // leaves the position unchanged.
    int pos = m_nDragPos + (g.run != 0 ? static_cast<int>(static_cast<long long>(g.range) * d / g.run) : 0);
    pos = std::clamp(pos, m_si.nMin, std::max(m_si.nMin, g.range));
    if (pos != m_si.nTrackPos) {
      // Measured before nTrackPos changes, since the drawn thumb's place follows from it.
      const CRect oldThumb = PartRect(Measure(TRUE), PART_THUMB);
      m_si.nTrackPos = pos;
      const CRect newThumb = PartRect(Measure(TRUE), PART_THUMB);
      if (m_hBmp) {
        CClientDC dc(this);
        // Only the strip of the old thumb that the new one leaves uncovered.
        CRect strip = oldThumb;
        // A thumb moving from 92..108 to 98..114 leaves the strip 92..98 to be tiled.
        if (IsVertical()) {
          if (newThumb.top > oldThumb.top) strip.bottom = std::min(oldThumb.bottom, newThumb.top);
          else strip.top = std::max(oldThumb.top, newThumb.bottom);
        } else {
          if (newThumb.left > oldThumb.left) strip.right = std::min(oldThumb.right, newThumb.left);
          else strip.left = std::max(oldThumb.left, newThumb.right);
        }
        TileChannel(&dc, strip);
        DrawThumb(&dc, newThumb, 2);
      }
      SendRequest(SB_THUMBTRACK, m_si.nTrackPos);
    }
    return;
  }

  if (m_uClicked != PART_NONE) {
    // Off the pressed part the repeats pause and an arrow looks released; coming back resumes
    // both.
    const BOOL away = !GetPartRect(m_uClicked).PtInRect(point);
    if (away != m_bPause && (m_uClicked == PART_FIRSTARROW || m_uClicked == PART_SECONDARROW))
      RedrawPart(m_uClicked, away ? 0 : 2);
    m_bPause = away;
    return;
  }

  const int part = HitTest(point);
  // Redraws only when the pointer changes parts, not on every move.
  if (part != m_uHtPrev) {
    auto drawable = [](int p) {
      return p == PART_THUMB || p == PART_FIRSTARROW || p == PART_SECONDARROW;
    };
    if (drawable(m_uHtPrev)) RedrawPart(m_uHtPrev, 0);
    if (drawable(part)) RedrawPart(part, 1);
    m_uHtPrev = part;
  }
}

void CSkinScrollBar::OnMouseLeave() {
  m_bTrace = FALSE;
  // While the button is held the bar has the capture and follows the
  // pointer wherever it goes; a leave then means nothing.
  if (m_bDrag || m_uClicked != PART_NONE) return;
  m_bTrace = TRUE;  // no new request for the pointer's way out
  // This point lies on no part, so the part last under the pointer gets its plain look back.
  OnMouseMove(0, CPoint(-1, -1));
  m_bTrace = FALSE;
}

void CSkinScrollBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_DELAY) {
    KillTimer(TIMER_DELAY);
    // The first repeat goes out in this same call, below, not 100 ms later.
    m_bNotify = TRUE;
    SetTimer(TIMER_REPEAT, 100, nullptr);
  } else if (nIDEvent != TIMER_REPEAT) {
    CScrollBar::OnTimer(nIDEvent);
    return;
  }
  // While paused the timer runs on, so the repeats resume without a new delay.
  if (m_bPause || m_uClicked == PART_NONE) return;
  switch (m_uClicked) {
    case PART_FIRSTARROW:
      // At the lower end there is nothing left to ask for, so the repeat stops for this press.
      if (m_si.nPos == m_si.nMin) KillTimer(TIMER_REPEAT);
      else SendRequest(SB_LINEUP, 0);
      break;
    case PART_SECONDARROW:
      if (m_si.nPos == m_si.nMax) KillTimer(TIMER_REPEAT);
      else SendRequest(SB_LINEDOWN, 0);
      break;
    case PART_CHANNELBEFORE:
    case PART_CHANNELAFTER: {
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      // Paging stops once the thumb has come under the pointer. A timer message carries no current
      // point, so the pointer's place is asked for each time.
      if (GetPartRect(PART_THUMB).PtInRect(pt)) KillTimer(TIMER_REPEAT);
      else SendRequest(m_uClicked, 0);
      break;
    }
    default: break;
  }
}
