/*
 * Wraps the standard edit control, turning calls into EM_ messages and their packed results into
 * plain values. The work lies in the conversions: widths, signs and the buffer size that
 * EM_GETLINE expects inside the buffer itself.
 */
#include "mfc/Edit.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  platform::user::RegisterStandardControls();
  return CWnd::Create(WC_EDITW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD start = 0;
  DWORD end = 0;
  // Positions are fetched through the pointers because the message's return value has only 16 bits
  // for each.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  // Widening through INT_PTR keeps a start of -1, which means no selection, as -1 in the wider
  // WPARAM.
  SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(nStartChar)),
              static_cast<LPARAM>(nEndChar));
  if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  // The room is written into the first character below, so the buffer must hold at least one.
  if (!lpszBuffer || nMaxLength <= 0) return 0;
  // The control reads the room from the buffer's first character.
  lpszBuffer[0] = static_cast<TCHAR>(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
  return static_cast<int>(
      SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer) const {
  // The caller's buffer announces its own room in its first character.
  if (!lpszBuffer) return 0;
  return static_cast<int>(
      SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

CPoint CEdit::PosFromChar(UINT nChar) const {
  const auto pos = static_cast<DWORD>(SendMessage(EM_POSFROMCHAR, nChar));
  // The words are read as signed because a character scrolled out of view can have negative
  // coordinates: 0xFFFB is -5, not 65531.
  return CPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
}
