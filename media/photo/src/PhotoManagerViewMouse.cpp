// The photo time line: hit tests, hover, clicks, the wheel, scrolling and
// the cursor.
#include <algorithm>

#include "foundation/UserMessages.h"
#include "foundation/TrackMouse.h"
#include "media/PhotoManagerView.h"

namespace {

// The right and bottom edges are left out, so with a textHeight of 0 two tiles that share an edge
// never both claim a point on it.
bool HoldsPoint(const RECT& tile, POINT pt, int textHeight) {
  // The texts under a tile count as the tile.
  return pt.x >= tile.left && pt.x < tile.right && pt.y >= tile.top && pt.y < tile.bottom + textHeight;
}

}  // namespace

// Import groups are searched before the years, so they win where tiles overlap. The answer is a
// pointer to the view's own group, or nullptr between tiles, and it is as current as the last
// rcTile values.
PhotoMonthGroup* CPhotoManagerView::HitTest(POINT pt) const {
  for (PhotoMonthGroup* group : m_vecImportGroups)
    if (HoldsPoint(group->rcTile, pt, kTextBelow)) return group;
  for (const PhotoYearGroup* year : m_vecYears)
    for (PhotoMonthGroup* group : year->vecMonths)
      if (HoldsPoint(group->rcTile, pt, kTextBelow)) return group;
  return nullptr;
}

void CPhotoManagerView::ChooseCursor() {
  m_hCursor = ::LoadCursor(nullptr, m_pHoverGroup ? IDC_HAND : IDC_ARROW);
}

void CPhotoManagerView::OnMouseMove(UINT, CPoint pt) {
  TrackHoverAndLeave(m_hWnd, m_bTrackLeave);
  PhotoMonthGroup* hit = HitTest(pt);
  if (hit != m_pHoverGroup) {
    // The new hover group is stored before UpdateWindow, so the paint forced there already sees
    // it.
    m_pHoverGroup = hit;
    Invalidate(FALSE);
    UpdateWindow();
    Invalidate(FALSE);
    ChooseCursor();
    Default();
  }
}

void CPhotoManagerView::OnLButtonDown(UINT, CPoint) {
  // The click goes to the group found by the last move or scroll, not to one looked up from the
  // click's own position. The message is posted, so the group must still exist when the parent
  // gets round to it.
  if (m_pHoverGroup) {
    CWnd* parent = GetParent();
    if (parent)
      parent->PostMessage(UWM_PHOTOVIEW_SELECT, reinterpret_cast<WPARAM>(m_pHoverGroup),
                          m_pHoverGroup->vecPhotos.empty() ? 0 : 1);
    m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    m_pSelGroup = m_pHoverGroup;
    m_strSelKey = m_pHoverGroup->strKey;
  }
  Default();
}

LRESULT CPhotoManagerView::OnMouseLeave(WPARAM, LPARAM) {
  // Windows drops a leave request once it has sent WM_MOUSELEAVE. The flag is what the next
  // OnMouseMove hands to TrackHoverAndLeave.
  m_bTrackLeave = TRUE;
  m_pHoverGroup = nullptr;
  Invalidate(TRUE);
  return Default();
}

void CPhotoManagerView::OnVScroll(UINT code, UINT, CScrollBar*) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(SB_VERT, &info);
  CRect client;
  GetClientRect(&client);
  // The furthest the view scrolls: its last row at the bottom of the client area.
  const int most = std::max(info.nMin, info.nMax - std::max(0, static_cast<int>(info.nPage) - 1));
  int pos = info.nPos;
  switch (code) {
    case SB_LINEUP: pos = std::max(0, pos - kRowStep); break;
    // With nMin 0, nMax 999 and nPage 400, most is 999 - 399 = 600, so a step down from 590 stops
    // there.
    case SB_LINEDOWN: pos = std::min(most, pos + kRowStep); break;
    case SB_PAGEUP: pos = std::max(info.nMin, pos - client.Height()); break;
    case SB_PAGEDOWN: pos = std::min(most, pos + client.Height()); break;
    case SB_THUMBPOSITION:
    // nTrackPos is a full 32-bit position, while the one carried in the scroll message has just 16
    // bits.
    case SB_THUMBTRACK: pos = info.nTrackPos; break;
    default: break;
  }
  SetScrollPos(SB_VERT, pos, TRUE);
  Invalidate(FALSE);
  // The paint runs now, so the hit test below works on the tiles as that paint leaves them, and
  // the hover follows the content that moved under a resting pointer.
  UpdateWindow();
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  m_pHoverGroup = HitTest(cursor);
  ChooseCursor();
  Invalidate(FALSE);
  Default();
}
