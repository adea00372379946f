/*
 * Wraps the standard list box control, adding safe-length text retrieval and hit testing, and
 * passes owner-draw notifications from the parent back to overridable methods.
 */
#include "mfc/ListBox.h"

#include "OwnerDraw.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The control's window class must be registered before a window of it can be created.
  platform::user::RegisterStandardControls();
  return CWnd::Create(WC_LISTBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const {
  rString.Empty();
  const int length = GetTextLen(nIndex);
  // A bad index leaves the string empty.
  if (length == LB_ERR) return;
  // The control writes the text and its terminator.
  const int copied = GetText(nIndex, rString.GetBuffer(length));
  rString.ReleaseBuffer(copied == LB_ERR ? 0 : copied);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  const auto result = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
  // The reply packs two values: 0x00010003 means nearest item 3, with the point outside the client
  // area.
  bOutside = HIWORD(result) != 0;
  return LOWORD(result);
}

// The owner-draw defaults do nothing; a derived class overrides those its style needs.
void CListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) { (void)lpMeasureItemStruct; }
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  (void)lpCompareItemStruct;
  return 0;
}
void CListBox::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) { (void)lpDeleteItemStruct; }

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Messages not consumed as owner-draw go on to the base class.
  if (platform::mfc::ReflectOwnerDraw(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
