/*
 * Shows a list in a bare pop-up window that hides when it loses activation or when an entry is
 * chosen. The list fills the client area but for one pixel on each side, where the grey painted by
 * OnPaint shows as a frame. A selection message is passed on to the owner window with its
 * parameters unchanged. The window is hidden rather than destroyed, so it can be shown again with
 * its list intact.
 */
#include "foundation/PopupListBox.h"

IMPLEMENT_DYNAMIC(CPopupListBox, CDialog)

BEGIN_MESSAGE_MAP(CPopupListBox, CDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CPopupListBox::OnListSelChange)
END_MESSAGE_MAP()

namespace {

// The pop-up's dialog template: a bare pop-up without controls.
void EnsureTemplate() {
  if (platform::FindDialogTemplate(CPopupListBox::IDD)) return;
  static const DialogTemplate kTemplate{WS_POPUP, 0, 0, 0, 113, 48, L"", L"MS Shell Dlg", 8, nullptr, 0};
  platform::RegisterDialogTemplate(CPopupListBox::IDD, kTemplate);
}

CRect ListRect(CWnd* popup) {
  CRect rc;
  popup->GetClientRect(&rc);
  // A client area of 100 by 60 gives the list (1, 1) to (99, 59).
  rc.DeflateRect(1, 1);
  return rc;
}

}  // namespace

CPopupListBox::CPopupListBox() : CDialog(IDD, nullptr), m_pOwner(nullptr), m_rcWnd{0, 0, 0, 0} {
  EnsureTemplate();
}

CPopupListBox::~CPopupListBox() {
  // Destroyed here while m_listBox still exists, because OnDestroy uses it.
  if (m_hWnd) DestroyWindow();
}

void CPopupListBox::SetListLayout(const std::wstring& file, const std::wstring& prefix) {
  m_listBox.SetLayout(file, prefix);
}

void CPopupListBox::SetListFont(int height, const CString& faceName, COLORREF text, COLORREF selectedText,
                                BOOL shadow, COLORREF shadowColour, int shadowOffset, int weight) {
  m_listBox.SetItemFont(height, faceName, text, selectedText, shadow, shadowColour, shadowOffset, weight);
}

int CPopupListBox::AddString(LPCTSTR text) { return m_listBox.AddItem(text, 0); }

void CPopupListBox::GetText(int index, CString& out) {
  // With no list window or an index out of range, out keeps what it held.
  if (!m_listBox.m_hWnd || index < 0 || index >= m_listBox.GetCount()) return;
  m_listBox.GetText(index, out);
}

BOOL CPopupListBox::OnInitDialog() {
  // Sized first, so that ListRect measures the final client area.
  MoveWindow(&m_rcWnd, FALSE);
  CDialog::OnInitDialog();
  m_listBox.CreateList(ListRect(this), this);
  return TRUE;
}

void CPopupListBox::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(123, 123, 123));
}

void CPopupListBox::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // A size message can come before OnInitDialog has created the list.
  if (m_listBox.m_hWnd) m_listBox.MoveWindow(ListRect(this));
}

void CPopupListBox::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE) ShowWindow(SW_HIDE);
}

void CPopupListBox::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialog::OnShowWindow(bShow, nStatus);
  m_listBox.SetHoverIndex(-1);
}

void CPopupListBox::OnDestroy() {
  if (m_listBox.m_hWnd) m_listBox.SendMessage(WM_CLOSE);
  CDialog::OnDestroy();
}

LRESULT CPopupListBox::OnListSelChange(WPARAM wParam, LPARAM lParam) {
  ShowWindow(SW_HIDE);
  // Posted, not sent: the owner acts on it after this handler has returned.
  if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->PostMessage(UWM_LISTBOX_SELCHANGE, wParam, lParam);
  return 0;
}
