/*
 * Creates static controls and lets a derived class paint an owner-drawn one: the parent's
 * WM_DRAWITEM comes back through OnChildNotify and ends in DrawItem.
 */
#include "mfc/Static.h"

#include "OwnerDraw.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
  platform::user::RegisterStandardControls();
  return CWnd::Create(WC_STATICW, lpszText, dwStyle, rect, pParentWnd, nID);
}

// Paints nothing unless overridden, yet the message still counts as handled.
void CStatic::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (platform::mfc::ReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
