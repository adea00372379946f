/*
 * Paints a list box entirely by itself and lets the selection follow the mouse. OnPaint fills a
 * buffer and calls DrawListItem for the visible rows, so a change of selection or scroll position
 * has to end in a repaint. OnMouseMove selects the row under the pointer and remembers the point,
 * which OnLButtonDown uses to choose between reporting the selection and hiding the list. Painting
 * and hit testing both rely on m_nItemHeight, which must agree with the height set in the control.
 * The parent hears of selections and of showing or hiding through messages.
 */
#include "foundation/TransparentListBox.h"

#include <cstdlib>

#include "PaintBuffer.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CTransparentListBox, CListBox)

BEGIN_MESSAGE_MAP(CTransparentListBox, CListBox)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_MOUSEWHEEL()
  ON_WM_VSCROLL()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_SHOWWINDOW()
  ON_WM_CLOSE()
  ON_CONTROL_REFLECT(LBN_SELCHANGE, &CTransparentListBox::OnSelChange)
END_MESSAGE_MAP()

namespace {

const Gdiplus::Color kListBackground(255, 255, 252, 192);
const Gdiplus::Color kSelectedRow(255, 136, 217, 255);
// DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX shows an ampersand as it is
// instead of underlining the next letter.
constexpr UINT kRowFormat = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX;

}  // namespace

CTransparentListBox::CTransparentListBox()
    : m_nItemHeight(20),
      m_crText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_crSelText(::GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_bShadow(FALSE),
      m_crShadow(0),
      m_nShadowOffset(3),
      m_nIconID(-1),
      m_ptLast(-1, -1),
      m_nHoverIndex(-1),
      m_nLastSel(-1),
      m_pParent(nullptr) {}

CTransparentListBox::~CTransparentListBox() = default;

BOOL CTransparentListBox::CreateList(const RECT& rect, CWnd* parent, UINT id) {
  // LBS_HASSTRINGS makes the owner-drawn control keep the texts that GetText reads back, and
  // LBS_NOTIFY is needed for LBN_SELCHANGE.
  if (!Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
              rect, parent, id))
    return FALSE;
  if (!m_pParent) m_pParent = GetParent();
  // A negative height would turn into a huge unsigned number, hence the lower limit of 0.
  SetItemHeight(0, static_cast<UINT>(std::max(0, m_nItemHeight)));
  return TRUE;
}

// Takes font, text colour and row height from the profile sections that start with the prefix.
// Without a profile the look stays as it was, while a missing number in a profile counts as 0.
void CTransparentListBox::SetLayout(const std::wstring& file, const std::wstring& prefix) {
  CXMLProfile* profile = GetProfile(GetProfileMap(), file);
  if (!profile) return;
  const std::string base = CTools::WideToAnsi(prefix);
  const std::string font = base + "PaintSelectFont";
  LOGFONTW lf{};
  lf.lfHeight = profile->GetInt(font, "Height", 0);
  lf.lfWeight = profile->GetInt(font, "Weight", 0);
  lf.lfWidth = profile->GetInt(font, "Width", 0);
  const std::wstring face = CTools::AnsiToWide(profile->GetString(font, "FaceName", ""));
  // Copies at most 31 characters. The structure was zeroed, so the last place still ends the name.
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  lf.lfCharSet = 134;
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 4;
  lf.lfPitchAndFamily = 0x12;
  m_fontItem.DeleteObject();
  m_fontItem.CreateFontIndirect(&lf);
  // Only the low byte of each colour part counts, so 300 becomes 44.
  m_crText = RGB(profile->GetInt(font, "ColorR", 0) & 0xFF, profile->GetInt(font, "ColorG", 0) & 0xFF,
                 profile->GetInt(font, "ColorB", 0) & 0xFF);
  // The row height is read as text: a missing key is 0.
  m_nItemHeight = std::atoi(profile->GetString(base + "ListBoxItemElement", "ItemHeigh", "0").c_str());
  // Before the window exists the height is only stored, and CreateList applies it.
  if (m_hWnd) SetItemHeight(0, static_cast<UINT>(std::max(0, m_nItemHeight)));
}

void CTransparentListBox::SetItemFont(int height, const CString& faceName, COLORREF text,
                                      COLORREF selectedText, BOOL shadow, COLORREF shadowColour,
                                      int shadowOffset, int weight) {
  // A CFont must be empty before it can take a new font. Nothing is repainted here, so the new
  // look appears with the next paint. A weight of 0 means bold.
  m_fontItem.DeleteObject();
  m_fontItem.CreateFont(height, 0, 0, 0, weight == 0 ? FW_BOLD : weight, FALSE, FALSE, FALSE, 0, 2, 1,
                        4, 0, faceName);
  m_crText = text;
  m_crSelText = selectedText;
  m_bShadow = shadow;
  m_crShadow = shadowColour;
  m_nShadowOffset = shadowOffset;
}

int CTransparentListBox::AddItem(LPCTSTR text, DWORD_PTR data) {
  const int index = AddString(text);
  // A negative index is an error code from the list box. It goes back to the caller and no data is
  // attached.
  if (index >= 0) SetItemData(index, data);
  return index;
}

void CTransparentListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = static_cast<UINT>(std::max(0, m_nItemHeight));
}

// Left empty so that the control's own drawing requests put nothing on the screen; OnPaint draws
// the rows.
void CTransparentListBox::DrawItem(LPDRAWITEMSTRUCT) {}

// Windows asks for comparisons only in sorted lists without stored strings, and CreateList makes
// neither kind.
int CTransparentListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }

// Without a font of its own the list uses the control's. FromHandle may return a temporary object,
// so the pointer must not be kept.
CFont* CTransparentListBox::GetItemFont() {
  if (m_fontItem.GetSafeHandle()) return &m_fontItem;
  return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

// Draws in layers: shadow text, selection bar, icon, text. The bar comes after the shadow and
// covers it on a selected row. Text starts 5 pixels in, or 31 when there is an icon.
void CTransparentListBox::DrawListItem(CDC* dc, int index, const CRect& rect, BOOL selected) {
  if (index < 0 || index >= GetCount()) return;
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->SelectObject(GetItemFont());
  CString text;
  GetText(index, text);
  const BOOL enabled = IsWindowEnabled();
  CRect rc = rect;

  if (m_bShadow) {
    dc->SetTextColor(enabled ? m_crShadow : RGB(255, 255, 255));
    CRect shadow = rc;
    shadow.OffsetRect(m_nShadowOffset, m_nShadowOffset);
    CRect textRect = shadow;
    textRect.left += 5 + (m_nIconID != -1 ? 26 : 0);
    if (m_nIconID != -1) textRect.top += 2;
    dc->DrawText(text, &textRect, kRowFormat);
  }

  if (selected && enabled) {
    dc->SetTextColor(m_crSelText);
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    Gdiplus::SolidBrush brush(kSelectedRow);
    graphics.FillRectangle(&brush, 0, rc.top, rc.Width(), rc.Height());
  } else {
    dc->SetTextColor(m_crText);
  }

  if (m_nIconID != -1) {
    rc.top += 2;
    // LoadIcon returns a shared icon, which must not be destroyed. In a row from 0 to 20 the top
    // has already moved to 2, so the icon is drawn at 2 + 9 - 7 = 4.
    if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIconID)))
      ::DrawIconEx(dc->GetSafeHdc(), rc.left + 13, rc.top + (rc.bottom - rc.top) / 2 - 7, icon, 13, 13,
                   0, nullptr, DI_NORMAL);
  }
  CRect textRect = rc;
  textRect.left = rc.left + 5 + (m_nIconID != -1 ? 26 : 0);
  dc->DrawText(text, &textRect, kRowFormat);
  // The font is taken out again so that the buffer's DC does not hold m_fontItem when it is
  // deleted later.
  if (old) dc->SelectObject(old);
}

int CTransparentListBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CListBox::OnCreate(lpCreateStruct) == -1) return -1;
  m_pParent = GetParent();
  return 0;
}

void CTransparentListBox::OnPaint() {
  CPaintBuffer buffer(this);
  CDC& mem = buffer.Memory();
  const CRect& client = buffer.Client();
  {
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    Gdiplus::SolidBrush brush(kListBackground);
    graphics.FillRectangle(&brush, 0, 0, client.Width(), client.Height());
  }
  CRect row(0, 0, client.Width(), m_nItemHeight);
  const int count = GetCount();
  // Stops at the first row that starts below the client area: at height 20 in a client 50 high,
  // rows at 0, 20 and 40 are drawn. GetSel returns -1 on error, hence the test for more than 0.
  for (int i = GetTopIndex(); i >= 0 && i < count && row.top <= client.bottom; ++i) {
    DrawListItem(&mem, i, row, GetSel(i) > 0);
    // Without a positive height the row would never move down, so the loop ends after one item.
    if (m_nItemHeight <= 0) break;
    row.OffsetRect(0, m_nItemHeight);
  }
}

BOOL CTransparentListBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CTransparentListBox::OnMouseMove(UINT, CPoint point) {
  // Windows can send a mouse move although the pointer stands still. Acting on it would undo a
  // selection made with the keyboard.
  if (!IsWindowEnabled() || point == m_ptLast) return;
  SetFocus();
  m_ptLast = point;
  CRect client;
  GetClientRect(&client);
  const int count = GetCount();
  const int top = GetTopIndex();
  // Here k counts rows from the top of the window, not items. With height 20 and top item 3, a
  // point at y = 45 lies in row 2 and selects item 5.
  for (int k = 0; k < count && m_nItemHeight > 0; ++k) {
    const CRect row(0, k * m_nItemHeight, client.Width(), (k + 1) * m_nItemHeight);
    if (row.top > client.bottom) break;
    if (!row.PtInRect(point)) continue;
    SetCurSel(top + k);
    const int sel = GetCurSel();
    // Repaints only when the row under the pointer changes, not for each movement inside it.
    if (sel != m_nHoverIndex) Invalidate(FALSE);
    m_nHoverIndex = sel;
    return;
  }
  SetCurSel(-1);
  if (m_nHoverIndex != -1) Invalidate(FALSE);
  m_nHoverIndex = -1;
}

// Posted, so the parent acts after the list has finished its own handling. The item index travels
// in lParam, -1 when nothing is selected.
void CTransparentListBox::ReportSelection() {
  const int sel = GetCurSel();
  if (m_pParent && m_pParent->m_hWnd)
    m_pParent->PostMessage(UWM_LISTBOX_SELCHANGE, static_cast<WPARAM>(-1), sel);
  m_nLastSel = sel;
}

void CTransparentListBox::OnLButtonDown(UINT, CPoint) {
  CRect client;
  GetClientRect(&client);
  // Judges by the last point OnMouseMove stored, not by the press itself. Before the first move
  // that is (-1, -1), which lies outside the client area.
  if (client.PtInRect(m_ptLast)) {
    ReportSelection();
    return;
  }
  CRect window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  // The window rectangle includes frame and scroll bar. A point there only releases the capture,
  // while one outside the window hides the list.
  if (!window.PtInRect(m_ptLast))
    ShowWindow(SW_HIDE);
  else
    ReleaseCapture();
}

void CTransparentListBox::OnSelChange() { ReportSelection(); }

void CTransparentListBox::OnKeyDown(UINT, UINT, UINT) {
  // With redraw off, the control changes selection and scroll position without painting straight
  // to the screen. Switching it on again paints nothing by itself, so the Invalidate must follow.
  // OnChar, OnMouseWheel and OnVScroll use the same steps.
  SendMessage(WM_SETREDRAW, FALSE);
  Default();
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate(FALSE);
}

void CTransparentListBox::OnChar(UINT, UINT, UINT) {
  SendMessage(WM_SETREDRAW, FALSE);
  Default();
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate(FALSE);
}

BOOL CTransparentListBox::OnMouseWheel(UINT, short, CPoint) {
  SendMessage(WM_SETREDRAW, FALSE);
  Default();
  SendMessage(WM_SETREDRAW, TRUE);
  // RDW_FRAME also redraws the scroll bar, whose thumb moved while redraw was off. RDW_UPDATENOW
  // paints at once, so the rows keep up with quick scrolling.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
  return TRUE;
}

void CTransparentListBox::OnVScroll(UINT, UINT, CScrollBar*) {
  SendMessage(WM_SETREDRAW, FALSE);
  Default();
  SendMessage(WM_SETREDRAW, TRUE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
}

void CTransparentListBox::Reshow() {
  // A hidden list stays hidden; a shown one is repainted whole.
  if (!IsWindowVisible()) return;
  // Hiding and showing pass through OnShowWindow, so each size or move of a visible list sends the
  // parent UWM_LISTBOX_SHOWN twice, first with 0 and then with 1.
  ShowWindow(SW_HIDE);
  Invalidate(FALSE);
  UpdateWindow();
  ShowWindow(SW_SHOW);
}

void CTransparentListBox::OnSize(UINT nType, int cx, int cy) {
  CListBox::OnSize(nType, cx, cy);
  Reshow();
}

void CTransparentListBox::OnMove(int x, int y) {
  CListBox::OnMove(x, y);
  Reshow();
}

void CTransparentListBox::OnShowWindow(BOOL bShow, UINT nStatus) {
  CListBox::OnShowWindow(bShow, nStatus);
  // WM_SHOWWINDOW arrives before the change is visible, and the parent handles this message before
  // the list goes on.
  if (m_pParent && m_pParent->m_hWnd) m_pParent->SendMessage(UWM_LISTBOX_SHOWN, 0, bShow);
}

void CTransparentListBox::OnClose() {
  m_fontItem.DeleteObject();
  ReleaseCapture();
  CListBox::OnClose();
}
