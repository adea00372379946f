/*
 * Puts bitmap-drawn scroll bars in place of a window's own by nesting it: the frame holds a clip
 * window, m_wndLimit, which holds the wrapped window, and two scroll bar controls lie beside the
 * clip. A hook on the wrapped window's procedure places these bars whenever its frame is
 * calculated, then posts a layout message that shrinks the clip so the native bars fall outside
 * it. Input on the skinned bars is forwarded to the window, and its scroll state comes back
 * through SyncBar. m_bOp keeps the hook passive while the frame itself causes messages.
 */
#include "foundation/SkinScrollWnd.h"

IMPLEMENT_DYNAMIC(CSkinScrollWnd, CWnd)

BEGIN_MESSAGE_MAP(CSkinScrollWnd, CWnd)
  ON_MESSAGE(UWM_SKINSCROLL_LAYOUT, &CSkinScrollWnd::OnLayout)
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_TIMER()
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// The frame style bit that the frame's own class leaves alone.
constexpr DWORD kFrameMark = 0x100;

// nTrackPos is not compared, so a difference in it alone causes no update.
bool SameState(const SCROLLINFO& a, const SCROLLINFO& b) {
  return a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
}

// While a window is skinned, its GWLP_USERDATA slot holds the frame pointer, so no other code may
// store a value there.
CSkinScrollWnd* FrameOf(HWND hwnd) {
  return reinterpret_cast<CSkinScrollWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

CSkinScrollWnd::CSkinScrollWnd()
    : m_nScrollWid(16),
      m_hBmpScroll(nullptr),
      m_bOp(FALSE),
      m_nAngleType(CORNER_NONE),
      m_funOldProc(nullptr),
      m_dwShownBars(0) {}

CSkinScrollWnd::~CSkinScrollWnd() = default;

// Looked up as the clip window's first child on each call instead of being stored, so it gives
// null before the window is moved in and after it has left.
HWND CSkinScrollWnd::Wrapped() const {
  return m_wndLimit.m_hWnd ? ::GetWindow(m_wndLimit.m_hWnd, GW_CHILD) : nullptr;
}

BOOL CSkinScrollWnd::SkinWindow(CWnd* wnd, HBITMAP bitmap) {
  if (!wnd || !wnd->m_hWnd) return FALSE;
  m_hBmpScroll = bitmap;
  BITMAP bm{};
  // The strip is nine cells wide and a cell is as wide as a bar: 144 pixels give 16. Without a
  // bitmap the default of 16 stays.
  if (bitmap && ::GetObject(bitmap, sizeof(bm), &bm)) m_nScrollWid = bm.bmWidth / 9;

  CWnd* parent = wnd->GetParent();
  CRect frame;
  wnd->GetWindowRect(&frame);
  if (parent) parent->ScreenToClient(&frame);
  CRect inner(0, 0, frame.Width(), frame.Height());
  // The frame takes over the control ID and place of the window, so the parent's lookup by that ID
  // finds the frame.
  const UINT id = static_cast<UINT>(wnd->GetDlgCtrlID());
  const DWORD style = wnd->GetStyle();
  const DWORD exStyle = wnd->GetExStyle();

  DWORD frameStyle = WS_CHILD | kFrameMark | (style & WS_VISIBLE);
  const DWORD frameExStyle = (exStyle & WS_EX_TOOLWINDOW) ? (WS_EX_TOPMOST | WS_EX_TOOLWINDOW) : 0;
  DWORD frameExtra = 0;
  // Borders move from the window to the frame, so they enclose the skinned bars too. The inner
  // size loses both sides: with a 2-pixel edge, a width of 200 becomes 196.
  if (style & WS_BORDER) {
    wnd->ModifyStyle(WS_BORDER, 0);
    frameStyle |= WS_BORDER;
    inner.right -= 2 * ::GetSystemMetrics(SM_CXBORDER);
    inner.bottom -= 2 * ::GetSystemMetrics(SM_CXBORDER);
  }
  if (exStyle & WS_EX_CLIENTEDGE) {
    wnd->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    frameExtra |= WS_EX_CLIENTEDGE;
    inner.right -= 2 * ::GetSystemMetrics(SM_CXEDGE);
    inner.bottom -= 2 * ::GetSystemMetrics(SM_CXEDGE);
  }

  if (!CreateEx(frameExStyle | frameExtra, AfxRegisterWndClass(0), L"SkinScrollBarFrame",
                frameStyle, frame, parent, id))
    return FALSE;
  m_wndLimit.Create(nullptr, L"LIMIT", WS_CHILD | WS_VISIBLE, frame, this, ID_LIMIT);
  m_sbHorz.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 0, 0), this, ID_HSCROLL);
  m_sbVert.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, ID_VSCROLL);
  m_sbHorz.SetBitmap(bitmap);
  m_sbVert.SetBitmap(bitmap);

  wnd->SetParent(&m_wndLimit);
  ::SetWindowLongPtrW(wnd->m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The user data is set before the procedure is swapped, because the hook finds its frame there
  // and falls back to DefWindowProcW without it.
  m_funOldProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      wnd->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSkinScrollWnd::HookWndProc)));
  wnd->MoveWindow(&inner);
  RecalcWrappedFrame();

  SetTimer(TIMER_SYNC, 500, nullptr);
  return TRUE;
}

void CSkinScrollWnd::RecalcWrappedFrame() {
  HWND hwnd = Wrapped();
  if (!hwnd) return;
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  // Remembered so OnTimer can notice a bar that came or went since the last recalculation.
  m_dwShownBars = style & (WS_VSCROLL | WS_HSCROLL);
  // The window's frame is asked again (WM_NCCALCSIZE), which the hook
  // answers with the skinned bars' places.
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

LRESULT CALLBACK CSkinScrollWnd::HookWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CSkinScrollWnd* frame = FrameOf(hwnd);
  if (!frame) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  // Copied before unskinning, which destroys the frame's window; the frame is not touched after
  // that.
  WNDPROC old = frame->m_funOldProc;
  if (msg == WM_DESTROY || msg == WM_CLOSE) {
    UnSkinWndScroll(CWnd::FromHandle(hwnd));
    return ::CallWindowProcW(old, hwnd, msg, wParam, lParam);
  }
  // The original procedure runs first, so for WM_NCCALCSIZE the rectangle already holds the client
  // area it worked out, and the code below only adjusts it.
  const LRESULT result = ::CallWindowProcW(old, hwnd, msg, wParam, lParam);
  if (frame->m_bOp) return result;

  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  // A background erase hints that the content changed, so the bars are compared with the window's
  // scroll state.
  if (msg == WM_ERASEBKGND) {
    if (style & WS_VSCROLL) frame->SyncBar(frame->m_sbVert, SB_VERT, TRUE);
    if (style & WS_HSCROLL) frame->SyncBar(frame->m_sbHorz, SB_HORZ, TRUE);
  } else if (msg == WM_NCCALCSIZE && wParam) {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    const BOOL left = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    const int s = frame->m_nScrollWid;
    RECT& rc = params->rgrc[0];
    // The window's own bars become exactly as thick as the skinned ones.
    if (style & WS_VSCROLL) {
      // With a system bar of 17 and a skinned one of 16, extra is 1: the client area grows by one
      // pixel and 16 remain for the native bar.
      const int extra = ::GetSystemMetrics(SM_CXVSCROLL) - s;
      if (left) rc.left -= extra;
      else rc.right += extra;
    }
    if (style & WS_HSCROLL) rc.bottom += ::GetSystemMetrics(SM_CYHSCROLL) - s;

    const int vx = left ? rc.left - s : rc.right;
    frame->m_sbVert.MoveWindow(vx, rc.top, s, rc.bottom - rc.top);
    frame->m_sbHorz.MoveWindow(rc.left, rc.bottom, rc.right - rc.left, s);
    frame->m_sbVert.ShowWindow((style & WS_VSCROLL) ? SW_SHOW : SW_HIDE);
    frame->m_sbHorz.ShowWindow((style & WS_HSCROLL) ? SW_SHOW : SW_HIDE);
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL))
      frame->m_nAngleType = left ? CORNER_LEFT : CORNER_RIGHT;
    else
      frame->m_nAngleType = CORNER_NONE;
    // Posted, not sent, because OnLayout moves the window, which is still in the middle of its
    // size calculation here.
    frame->PostMessage(UWM_SKINSCROLL_LAYOUT, (style & WS_VSCROLL) != 0, left);
  }
  return result;
}

// Copies state one way, from the wrapped window to the skinned bar. With onlyWhenDifferent set, an
// equal state returns early and spares a redraw.
void CSkinScrollWnd::SyncBar(CSkinScrollBar& bar, int which, BOOL onlyWhenDifferent) {
  HWND hwnd = Wrapped();
  if (!hwnd || !bar.m_hWnd) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(hwnd, which, &si)) return;
  SCROLLINFO mine{};
  mine.cbSize = sizeof(mine);
  mine.fMask = SIF_ALL;
  bar.GetScrollInfo(&mine, SIF_ALL);
  if (onlyWhenDifferent && SameState(si, mine)) return;
  // The track position can be read but not set, so it is dropped from the mask.
  si.fMask = SIF_PAGE | SIF_POS | SIF_RANGE;
  bar.SetScrollInfo(&si, TRUE);
  // With a range of 0 to 99, a page of 100 shows everything and disables the bar, while a page of
  // 99 leaves it enabled.
  bar.EnableWindow(static_cast<int>(si.nPage) <= si.nMax);
}

// Sizes the clip to the client area less the bars: 300 by 200 with both 16-pixel bars on the right
// and bottom gives 284 by 184. m_bOp is held so these moves do not set off the hook's own
// handling.
LRESULT CSkinScrollWnd::OnLayout(WPARAM wParam, LPARAM lParam) {
  HWND hwnd = Wrapped();
  if (!hwnd) return 0;
  m_bOp = TRUE;
  CRect rc;
  GetClientRect(&rc);
  if (m_sbHorz.IsWindowVisible()) rc.bottom -= m_nScrollWid;
  if (wParam) {
    // For a left bar the clip starts one bar width further in and the window is shifted back by
    // the same amount, which cuts off its native bar.
    if (lParam) rc.left += m_nScrollWid;
    else rc.right -= m_nScrollWid;
  }
  m_wndLimit.MoveWindow(&rc);
  ::SetWindowPos(hwnd, nullptr, (wParam && lParam) ? -m_nScrollWid : 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_bOp = FALSE;
  Invalidate();
  return 0;
}

void CSkinScrollWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (cx <= 0 || cy <= 0) return;
  if (HWND hwnd = Wrapped()) {
    ::MoveWindow(hwnd, 0, 0, cx, cy, TRUE);
    RecalcWrappedFrame();
  }
}

// Replays a skinned bar's message on the wrapped window, then reads back the position it settled
// on. That step is skipped during thumb tracking, so the bar under the user's drag is not reset.
void CSkinScrollWnd::Forward(UINT message, UINT code, UINT pos, CScrollBar* bar) {
  HWND hwnd = Wrapped();
  if (!hwnd) return;
  m_bOp = TRUE;
  ::SendMessageW(hwnd, message, MAKEWPARAM(code, pos), 0);
  m_bOp = FALSE;
  if (code == SB_THUMBTRACK || !bar) return;
  CSkinScrollBar& sender = bar->m_hWnd == m_sbVert.m_hWnd ? m_sbVert : m_sbHorz;
  SyncBar(sender, message == WM_VSCROLL ? SB_VERT : SB_HORZ, FALSE);
}

void CSkinScrollWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  Forward(WM_VSCROLL, nSBCode, nPos, pScrollBar);
}

void CSkinScrollWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  Forward(WM_HSCROLL, nSBCode, nPos, pScrollBar);
}

void CSkinScrollWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_SYNC) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  HWND hwnd = Wrapped();
  if (!hwnd) return;
  // A bar added or removed without a frame recalculation (the window layer
  // sends none on a style change) is laid out here.
  const DWORD bars = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL);
  if (bars != m_dwShownBars) RecalcWrappedFrame();
  // A bar being dragged is left alone, since the window's position could pull the thumb away from
  // the mouse.
  if (m_sbVert.IsWindowVisible() && !m_sbVert.IsDragging()) SyncBar(m_sbVert, SB_VERT, TRUE);
  if (m_sbHorz.IsWindowVisible() && !m_sbHorz.IsDragging()) SyncBar(m_sbHorz, SB_HORZ, TRUE);
}

// Fills only the square where two bars meet, from the ninth cell: at a width of 16 the source
// starts at (128, 0) for a right corner and (128, 16) for a left one.
void CSkinScrollWnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_hBmpScroll || m_nAngleType == CORNER_NONE) return;
  CRect rc;
  GetClientRect(&rc);
  const int s = m_nScrollWid;
  CDC cells;
  cells.CreateCompatibleDC(&dc);
  HGDIOBJ old = ::SelectObject(cells.GetSafeHdc(), m_hBmpScroll);
  if (m_nAngleType == CORNER_RIGHT)
    dc.BitBlt(rc.right - s, rc.bottom - s, s, s, &cells, 8 * s, 0, SRCCOPY);
  else
    dc.BitBlt(rc.left, rc.bottom - s, s, s, &cells, 8 * s, s, SRCCOPY);
  ::SelectObject(cells.GetSafeHdc(), old);
}

CSkinScrollWnd* SkinWndScroll(CWnd* wnd, HBITMAP bitmap) {
  auto* frame = new CSkinScrollWnd;
  frame->SkinWindow(wnd, bitmap);
  return frame;
}

// Also returns TRUE for a window that is not skinned, so a repeated call does nothing.
BOOL UnSkinWndScroll(CWnd* wnd) {
  if (!wnd || !wnd->m_hWnd) return TRUE;
  CSkinScrollWnd* frame = FrameOf(wnd->m_hWnd);
  if (!frame) return TRUE;
  ::SetWindowLongPtrW(wnd->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frame->m_funOldProc));
  ::SetWindowLongPtrW(wnd->m_hWnd, GWLP_USERDATA, 0);
  if (frame->m_hWnd) {
    CRect rc;
    frame->GetWindowRect(&rc);
    CWnd* parent = frame->GetParent();
    if (parent) parent->ScreenToClient(&rc);
    // The window must leave before DestroyWindow, which would destroy it along with the frame's
    // other descendants. It takes the frame's current rectangle, not the one it had when skinned.
    wnd->SetParent(parent);
    wnd->MoveWindow(&rc);
    frame->DestroyWindow();
  }
  return TRUE;
}
