/*
 * Wraps a rich edit window's messages for selection, character positions and formats. Selections
 * travel as CHARRANGE records, and the three format setters share SetCharFormat, differing only in
 * the scope they pass.
 */
#include "mfc/RichEditCtrl.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  platform::user::RegisterStandardControls();
  return CWnd::Create(RICHEDIT_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  nStartChar = cr.cpMin;
  nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  CHARRANGE cr{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
  SetSel(cr);
}

CString CRichEditCtrl::GetSelText() const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  CString text;
  // A selection from 3 to 8 needs 5 characters; an empty one needs 0.
  const long length = cr.cpMax > cr.cpMin ? cr.cpMax - cr.cpMin : 0;
  // The control writes the text and its terminator.
  const auto copied = static_cast<int>(
      SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.GetBuffer(length))));
  // The count is capped at the length asked for, so the string never claims more than was
  // reserved.
  text.ReleaseBuffer(copied > length ? length : copied);
  return text;
}

CPoint CRichEditCtrl::GetCharPos(long lChar) const {
  POINT pt{0, 0};
  // A rich edit control takes the address of the point in wParam and the character index in
  // lParam, whereas a plain edit control returns the point packed.
  SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), lChar);
  return CPoint(pt);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  // The control tells the versions of this structure apart by its size, so the size must be set
  // before sending.
  cf.cbSize = sizeof(CHARFORMAT);
  return static_cast<DWORD>(
      SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof(CHARFORMAT);
  return static_cast<DWORD>(
      SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}

BOOL CRichEditCtrl::SetCharFormat(WPARAM scope, CHARFORMAT& cf) {
  cf.cbSize = sizeof(CHARFORMAT);
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&cf)));
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) { return SetCharFormat(SCF_DEFAULT, cf); }
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
  return SetCharFormat(SCF_SELECTION, cf);
}
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf) {
  // SCF_WORD works only together with SCF_SELECTION; with nothing selected, the format goes to the
  // word at the caret.
  return SetCharFormat(SCF_SELECTION | SCF_WORD, cf);
}
