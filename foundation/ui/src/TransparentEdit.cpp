/*
 * Makes an edit control look transparent by painting its text over a copy of the parent's
 * background. The base edit still keeps the text, the selection and the input. OnCreate prepares a
 * memory DC with a bitmap of the client size at that moment, and OnPaint composes background, text
 * and caret there before copying it to the screen. Typed characters pass through OnChar, while
 * pasted text goes through PasteFromClipboard and PasteText when FiltersPaste asks for it.
 */
#include "foundation/TransparentEdit.h"

#include <cwchar>

#include "user/Ole.h"

IMPLEMENT_DYNAMIC(CTransparentEdit, CEdit)

BEGIN_MESSAGE_MAP(CTransparentEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_CHAR()
  ON_WM_RBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_MESSAGE(WM_PASTE, &CTransparentEdit::OnPaste)
END_MESSAGE_MAP()

CTransparentEdit::CTransparentEdit(GetBkDCProc proc) : m_pfnGetBkDC(proc) {}

CTransparentEdit::~CTransparentEdit() {
  // Deselected first, since a bitmap still held by a DC cannot be deleted.
  if (m_memDC.GetSafeHdc() && m_pOldBitmap) m_memDC.SelectObject(m_pOldBitmap);
}

// Shifts the start left of the middle by a fixed indent for one to three characters, without
// measuring the font. Width 40 with two characters gives 20 - 7 = 13. Other lengths start at the
// middle, here 20.
int CTransparentEdit::CenteredNumberX(int width, int length) {
  int indent = 0;
  switch (length) {
    case 1: indent = 4; break;
    case 2: indent = 7; break;
    case 3: indent = 11; break;
    default: indent = 0; break;
  }
  return width / 2 - indent;
}

// Works before and after the window exists. Before, the font is only stored and OnCreate selects
// it. After, both the memory DC and the base edit receive it, and the DC must have it because
// OnPaint selects no font itself.
void CTransparentEdit::SetEditFont(int height, CString face, COLORREF color, int weight) {
  m_crText = color;
  if (m_font.GetSafeHandle()) {
    // The memory DC must not keep a deleted font.
    if (m_memDC.GetSafeHdc()) m_memDC.SelectStockObject(SYSTEM_FONT);
    m_font.DeleteObject();
  }
  m_font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, 2, 1, 4, 0,
                    face.GetString());
  if (m_memDC.GetSafeHdc()) m_memDC.SelectObject(&m_font);
  if (GetSafeHwnd())
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

int CTransparentEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CEdit::OnCreate(lpCreateStruct) == -1) return -1;
  RECT client;
  GetClientRect(&client);
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  m_memBitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
  m_pOldBitmap = m_memDC.SelectObject(&m_memBitmap);
  if (m_font.GetSafeHandle()) m_memDC.SelectObject(&m_font);
  ModifyStyle(ES_UPPERCASE | ES_LOWERCASE, ES_AUTOHSCROLL);
  return 0;
}

// Serves WM_ERASEBKGND and also OnPaint, which passes the memory DC. It returns TRUE even when
// there is nothing to copy, so the default brush never fills the edit.
BOOL CTransparentEdit::OnEraseBkgnd(CDC* pDC) {
  if (!pDC || !pDC->GetSafeHdc() || !m_pfnGetBkDC || !GetSafeHwnd()) return TRUE;
  CWnd* parent = GetParent();
  CDC* background = parent ? m_pfnGetBkDC(parent) : nullptr;
  if (!background || !background->GetSafeHdc()) return TRUE;
  RECT rc;
  GetWindowRect(&rc);
  // The edit's place in the parent's client area is also the source position in the background DC.
  parent->ScreenToClient(&rc);
  pDC->BitBlt(0, 0, rc.right - rc.left, rc.bottom - rc.top, background, rc.left, rc.top, SRCCOPY);
  return TRUE;
}

void CTransparentEdit::OnPaint() {
  CPaintDC dc(this);
  if (!m_memDC.GetSafeHdc()) return;
  RECT client;
  GetClientRect(&client);

  CString text;
  GetWindowText(text);
  // One star replaces each character, so the real text is never drawn and the caret is measured on
  // what is shown.
  if (GetStyle() & ES_PASSWORD) {
    const int length = text.GetLength();
    text.Empty();
    for (int i = 0; i < length; ++i) text += L'*';
  }
  OnEraseBkgnd(&m_memDC);
  m_memDC.SetBkMode(TRANSPARENT);
  m_memDC.SetTextColor(m_crText);

  RECT textRect = client;
  if (m_bCenterNumber) {
    textRect.left = CenteredNumberX(client.right, text.GetLength());
    m_memDC.TextOut(textRect.left, 0, text);
  } else {
    ::OffsetRect(&textRect, m_nOffsetX, m_nOffsetY);
    m_memDC.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER);
  }

  // The caret where the typed text ends up, while the edit has the focus.
  if (::GetFocus() == GetSafeHwnd()) {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // The caret stands at the end of the selection, kept within the drawn text: an end of 5 in a
    // text of 3 characters becomes 3.
    const int caret = end < 0 ? 0 : (end > text.GetLength() ? text.GetLength() : end);
    SIZE before{0, 0};
    ::GetTextExtentPoint32W(m_memDC.GetSafeHdc(), text.GetString(), caret, &before);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(m_memDC.GetSafeHdc(), &metrics);
    const int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : client.bottom;
    const int x = textRect.left + before.cx;
    // Centred on the line as DT_VCENTER does with the text: a rectangle 20 high and a line of 14
    // leave 3 pixels above. Centred numbers are drawn from the top, so their caret starts at 0.
    const int y = m_bCenterNumber ? 0 : textRect.top + (textRect.bottom - textRect.top - lineHeight) / 2;
    m_memDC.FillSolidRect(x, y, 1, lineHeight, m_crText);
  }
  dc.BitBlt(0, 0, client.right, client.bottom, &m_memDC, 0, 0, SRCCOPY);
}

void CTransparentEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Other control characters are dropped as well, for example the code 3 that Ctrl+C produces.
  if (m_bDigitsOnly && !(nChar >= L'0' && nChar <= L'9') && nChar != VK_BACK) return;
  CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CTransparentEdit::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_bDigitsOnly) return;
  CEdit::OnRButtonDown(nFlags, point);
}

void CTransparentEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The edit pastes on Ctrl+V and Shift+Insert by itself; a filtering box's
  // pasted text must pass the same filter as typed text.
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  // Shift+Insert counts only without Ctrl. Returning early keeps the base edit from handling the
  // key and pasting unfiltered.
  if (FiltersPaste() && ((ctrl && nChar == 'V') || (shift && !ctrl && nChar == VK_INSERT))) {
    PasteFromClipboard();
    return;
  }
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT CTransparentEdit::OnPaste(WPARAM, LPARAM) {
  // Default passes the original message to the edit, which pastes the text as it is.
  if (!FiltersPaste()) return Default();
  PasteFromClipboard();
  return 0;
}

void CTransparentEdit::PasteFromClipboard() {
  // ReplaceSel changes even a read-only edit, so the style has to be tested here.
  if (GetStyle() & ES_READONLY) return;
  CString text;
  if (!::OpenClipboard(m_hWnd)) return;
  if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(::GlobalLock(block))) {
      // The block's size limits the search for the terminator, so a text without one is not read
      // past its end.
      const size_t room = ::GlobalSize(block) / sizeof(wchar_t);
      text = CString(p, static_cast<int>(wcsnlen(p, room)));
      ::GlobalUnlock(block);
    }
  }
  ::CloseClipboard();
  // Works on the copy after the clipboard is closed, so other programs are not locked out while
  // the edit changes.
  if (!text.IsEmpty()) PasteText(text);
}

// Keeps the digits in their order: "12a-34" goes in as "1234". Text without digits leaves the
// selection as it was.
void CTransparentEdit::PasteText(const CString& text) {
  CString digits;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] >= L'0' && text[i] <= L'9') digits += text[i];
  if (!digits.IsEmpty()) ReplaceSel(digits, TRUE);
}
