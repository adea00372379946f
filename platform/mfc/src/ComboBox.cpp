/*
 * Wraps the standard combo box: it creates the control, copies item text into a CString and passes
 * reflected owner-draw messages to the shared helper before CWnd. The item methods are do-nothing
 * defaults for derived classes to override.
 */
#include "mfc/ComboBox.h"

#include "OwnerDraw.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  platform::user::RegisterStandardControls();
  return CWnd::Create(WC_COMBOBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  // Emptied first, so that a bad index leaves an empty string and not the caller's old text.
  rString.Empty();
  const int length = GetLBTextLen(nIndex);
  if (length == CB_ERR) return;
  // The control writes the text and its terminator.
  const int copied = GetLBText(nIndex, rString.GetBuffer(length));
  // CB_ERR is negative and no length, so a failed copy is released with zero characters.
  rString.ReleaseBuffer(copied == CB_ERR ? 0 : copied);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) { (void)lpMeasureItemStruct; }
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  (void)lpCompareItemStruct;
  // Zero ranks any two items as equal, so an order among owner-drawn items needs an override.
  return 0;
}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) { (void)lpDeleteItemStruct; }

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (platform::mfc::ReflectOwnerDraw(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
