#include "foundation/NumberEdit.h"

#include <cwchar>

#include "user/Ole.h"

IMPLEMENT_DYNAMIC(CNumberEdit, CTransparentEdit)

BEGIN_MESSAGE_MAP(CNumberEdit, CTransparentEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_CONTROL_REFLECT(EN_CHANGE, &CNumberEdit::OnChange)
  ON_WM_RBUTTONDOWN()
  ON_MESSAGE(WM_PASTE, &CNumberEdit::OnPaste)
END_MESSAGE_MAP()

CNumberEdit::CNumberEdit(GetBkDCProc proc) : CTransparentEdit(proc) {}

CNumberEdit::~CNumberEdit() = default;

void CNumberEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if ((nChar >= L'0' && nChar <= L'9') || nChar == VK_BACK) CTransparentEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CNumberEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The edit pastes on Ctrl+V and Shift+Insert by itself; pasted text must
  // pass the same filter as typed text.
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  if ((ctrl && nChar == 'V') || (shift && !ctrl && nChar == VK_INSERT)) {
    PasteFromClipboard();
    return;
  }
  CTransparentEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT CNumberEdit::OnPaste(WPARAM, LPARAM) {
  PasteFromClipboard();
  return 0;
}

void CNumberEdit::PasteFromClipboard() {
  if (GetStyle() & ES_READONLY) return;
  CString text;
  if (!::OpenClipboard(m_hWnd)) return;
  if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(::GlobalLock(block))) {
      const size_t room = ::GlobalSize(block) / sizeof(wchar_t);
      text = CString(p, static_cast<int>(wcsnlen(p, room)));
      ::GlobalUnlock(block);
    }
  }
  ::CloseClipboard();
  if (!text.IsEmpty()) PasteText(text);
}

void CNumberEdit::PasteText(const CString& text) {
  CString digits;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] >= L'0' && text[i] <= L'9') digits += text[i];
  if (!digits.IsEmpty()) ReplaceSel(digits, TRUE);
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
