// CWnd's scrolling and caret members: the client area's pixels, the window's
// own scroll bars and the caret, over the window layer's calls.
#include <algorithm>

#include "mfc/Bitmap.h"
#include "mfc/Rgn.h"
#include "mfc/Wnd.h"

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags) {
  return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip,
                          static_cast<HRGN>(prgnUpdate->GetSafeHandle()), lpRectUpdate, flags);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  if (!lpScrollInfo) return FALSE;
  // Filled in here, so the caller sets only fMask and the fields it selects.
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
  // The system call returns the thumb position, where 0 is valid, so it is not used as a success
  // flag.
  return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  if (!lpScrollInfo) return FALSE;
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO info{};
  if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE)) return 0;
  const int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
  // The last position the thumb can reach: range 0 to 99 with page 10 gives 99 - 9 = 90, and
  // without a page 99. A page larger than the range gives nMin.
  return std::max(info.nMin, info.nMax - page);
}

void CWnd::CreateCaret(CBitmap* pBitmap) {
  ::CreateCaret(m_hWnd, static_cast<HBITMAP>(pBitmap->GetSafeHandle()), 0, 0);
}
