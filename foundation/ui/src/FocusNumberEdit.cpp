/*
 * Shows a whole number with its unit while the field lacks the focus, and takes the unit off for
 * editing.
 */
#include "foundation/FocusNumberEdit.h"

IMPLEMENT_DYNAMIC(CFocusNumberEdit, CNumberEdit)

BEGIN_MESSAGE_MAP(CFocusNumberEdit, CNumberEdit)
  ON_CONTROL_REFLECT(EN_SETFOCUS, &CFocusNumberEdit::OnSetFocusReflect)
  ON_CONTROL_REFLECT(EN_KILLFOCUS, &CFocusNumberEdit::OnKillFocusReflect)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CFocusNumberEdit::CFocusNumberEdit(GetBkDCProc proc) : CNumberEdit(proc) {}

CFocusNumberEdit::~CFocusNumberEdit() = default;

CString CFocusNumberEdit::WithoutUnit(CString text) const {
  // Removes each character of the unit wherever it stands, not the unit as a word: with "cm",
  // "1c2m" becomes "12".
  for (int i = 0; i < m_strUnit.GetLength(); ++i) text.Remove(m_strUnit[i]);
  return text;
}

void CFocusNumberEdit::OnSetFocusReflect() {
  CString text;
  GetWindowText(text);
  if (!m_strUnit.IsEmpty()) text.Trim(m_strUnit.GetString());
  SetWindowText(text);
}

void CFocusNumberEdit::OnKillFocusReflect() {
  CString text;
  GetWindowText(text);
  text = WithoutUnit(text);
  CString shown;
  if (text.IsEmpty()) {
    shown.Format(L"0%s", m_strUnit.GetString());
  } else {
    // _wtoi drops leading zeros and stops at the first non-digit, so "007" is shown as "7" and the
    // unit.
    shown.Format(L"%d%s", _wtoi(text), m_strUnit.GetString());
  }
  SetWindowText(shown);
}

// Only the font is chosen here; the null brush leaves the background to the parent's handling.
HBRUSH CFocusNumberEdit::CtlColor(CDC* pDC, UINT) {
  if (pDC && m_font.GetSafeHandle()) pDC->SelectObject(&m_font);
  return nullptr;
}
