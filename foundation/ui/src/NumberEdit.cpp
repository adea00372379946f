#include "foundation/NumberEdit.h"

IMPLEMENT_DYNAMIC(CNumberEdit, CTransparentEdit)

BEGIN_MESSAGE_MAP(CNumberEdit, CTransparentEdit)
  ON_WM_CHAR()
  ON_CONTROL_REFLECT(EN_CHANGE, &CNumberEdit::OnChange)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CNumberEdit::CNumberEdit(GetBkDCProc proc) : CTransparentEdit(proc) {}

CNumberEdit::~CNumberEdit() = default;

void CNumberEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if ((nChar >= L'0' && nChar <= L'9') || nChar == VK_BACK) CTransparentEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CNumberEdit::OnChange() {
  if (m_bRangeCheck) {
    CString text;
    GetWindowText(text);
    const int value = _wtoi(text);
    CString clamped;
    if (static_cast<UINT>(value) >= static_cast<UINT>(m_nMax)) {
      clamped.Format(L"%d", m_nMax - 1);
    } else if (static_cast<UINT>(value) < static_cast<UINT>(m_nMin)) {
      clamped.Format(L"%d", m_nMin);
    }
    // A range whose replacement is the text itself (a maximum of 0 gives
    // "-1", which is never below it) would otherwise set it without end.
    if (!clamped.IsEmpty() && clamped != text) SetWindowText(clamped);
  }
  if (CWnd* parent = GetParent()) parent->SendMessage(UWM_NUMBER_CHANGED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void CNumberEdit::OnRButtonDown(UINT, CPoint) {}
