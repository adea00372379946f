/*
 * Builds a skinned drop-down from a layout: a text part (edit or static), a drop button and a
 * pop-up list. The items live in m_items, and OnDropDown refills the pop-up from them at each
 * opening. A pick comes back through OnListSelChange, which updates the text, tells the parent and
 * destroys the pop-up. m_memDC keeps a copy of the background for the combo and its parts, and
 * s_pOpenCombo tells the static mouse hook which combo is open. The layout and m_bEditable must be
 * set before the window is created.
 */
#include "foundation/OvelleComboBox.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/PopupListBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/TransparentStatic.h"
#include "foundation/XMLProfile.h"

BEGIN_MESSAGE_MAP(COvelleComboBox, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(COvelleComboBox::IDC_DROP, &COvelleComboBox::OnDropDown)
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &COvelleComboBox::OnListSelChange)
END_MESSAGE_MAP()

COvelleComboBox* COvelleComboBox::s_pOpenCombo = nullptr;

namespace {
constexpr int kMaxRows = 6;
}

COvelleComboBox::COvelleComboBox() : COvelleComboBox(nullptr) {}

COvelleComboBox::COvelleComboBox(GetBkDCProc proc)
    : CBaseModuleWnd(proc),
      m_pDropBtn(nullptr),
      m_pEdit(nullptr),
      m_pStatic(nullptr),
      m_pPopup(nullptr),
      m_pfnBkDC(proc),
      m_rcClient(0, 0, 0, 0),
      m_bEditable(FALSE),
      m_bBkCaptured(FALSE),
      m_nIconID(-1),
      m_nFontHeight(0),
      m_nFontWeight(0),
      m_nCurIndex(-1),
      m_crText(RGB(0, 0, 0)),
      m_crSelText(RGB(0, 0, 0)),
      m_hMouseHook(nullptr) {}

COvelleComboBox::~COvelleComboBox() {
  // A combo that goes without DestroyCtrls leaves no hook pointing at it.
  CloseHook();
  DestroyPopup();
}

// Handed to the text part and the button as their background source. A window that is not a
// COvelleComboBox yields nullptr.
CDC* COvelleComboBox::ComboBkDC(CWnd* combo) {
  auto* self = dynamic_cast<COvelleComboBox*>(combo);
  return self ? &self->m_memDC : nullptr;
}

// Call before the window is created: OnCreate reads both strings to find the layout.
void COvelleComboBox::SetLayout(std::wstring file, std::wstring prefix) {
  m_strLayoutFile = std::move(file);
  m_strPrefix = std::move(prefix);
}

// Keeps the values as well as applying them, because the pop-up is created later and takes its
// font from these fields in OnDropDown.
void COvelleComboBox::SetComboFont(int height, CString faceName, COLORREF text, COLORREF selectedText,
                                   int weight) {
  m_nFontHeight = height;
  m_strFaceName = faceName;
  m_crText = text;
  m_crSelText = selectedText;
  m_nFontWeight = weight;
  if (m_pStatic) m_pStatic->SetTextStyle(text, weight, height, faceName);
  if (m_pEdit) m_pEdit->SetEditFont(height, faceName, text, weight);
  if (m_pPopup) m_pPopup->SetListFont(height, faceName, text, selectedText, FALSE, 0, 0, weight);
}

// The edit is used only once it has a window; otherwise the text goes into the static, and with
// neither part it is dropped.
void COvelleComboBox::ShowText(const CString& text, BOOL repaint) {
  if (m_pEdit && m_pEdit->m_hWnd) {
    m_pEdit->SetWindowText(text);
  } else if (m_pStatic) {
    m_pStatic->m_strText = text;
    if (repaint && m_pStatic->m_hWnd) m_pStatic->Invalidate();
  }
}

// Returns the new item count, not the index: the first item gives 1. While the shown text is
// empty, the first item is put on display, which also sets m_nCurIndex to 0.
int COvelleComboBox::AddString(LPCTSTR text) {
  m_items.emplace_back(text);
  CString shown;
  GetWindowText(shown);
  if (shown.IsEmpty()) {
    SetWindowText(m_items[0]);
    if (m_pStatic && m_pStatic->m_hWnd) m_pStatic->Invalidate();
  }
  return static_cast<int>(m_items.size());
}

void COvelleComboBox::ResetContent() {
  m_items.clear();
  if (m_pPopup && m_pPopup->m_listBox.m_hWnd) m_pPopup->m_listBox.ResetContent();
  ShowText(L"", TRUE);
  DestroyPopup();
}

// Out-of-range indexes are ignored. The choice goes through the text, so with items A, B, A an
// index of 2 leaves m_nCurIndex at 0.
void COvelleComboBox::SetCurSel(int index) {
  if (index < 0 || index >= GetCount()) return;
  SetWindowText(m_items[static_cast<size_t>(index)]);
  // The text part draws the chosen item at once, as a pick in the list does.
  if (m_pStatic && m_pStatic->m_hWnd) m_pStatic->Invalidate();
  if (m_hWnd) Invalidate();
}

// The first item equal to the text becomes current; text that matches no item is still shown and
// leaves m_nCurIndex as it was.
void COvelleComboBox::SetWindowText(LPCTSTR text) {
  const CString value = text ? text : L"";
  ShowText(value, FALSE);
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[static_cast<size_t>(i)] == value) {
      m_nCurIndex = i;
      break;
    }
}

void COvelleComboBox::GetWindowText(CString& out) {
  if (m_pEdit && m_pEdit->m_hWnd)
    m_pEdit->CWnd::GetWindowText(out);
  else if (m_pStatic)
    out = m_pStatic->m_strText;
  else
    out.Empty();
}

int COvelleComboBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // CreateParts stretches the text part down to m_rcClient.bottom, so the size is recorded before
  // the parts are made.
  m_rcClient.SetRect(0, 0, lpCreateStruct->cx, lpCreateStruct->cy);
  SetLayoutSection(m_strPrefix);
  ModifyStyle(0, WS_CHILD);
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  LoadLayout(GetProfile(GetProfileMap(), m_strLayoutFile));
  CreateParts();
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  // For a zero width or height GDI would give a 1 by 1 monochrome bitmap, so each side is at least
  // 1.
  m_memBitmap.CreateCompatibleBitmap(&dc, std::max(1, m_rcClient.Width()), std::max(1, m_rcClient.Height()));
  m_memDC.SelectObject(&m_memBitmap);
  return 0;
}

void COvelleComboBox::CreateParts() {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item) continue;
    if (item->WndID == IDC_TEXT && !m_pEdit && !m_pStatic) {
      const CRect rc(item->Left, item->Top, item->Left + item->Width, m_rcClient.bottom);
      if (m_bEditable) {
        m_pEdit = new CTransparentEdit(&COvelleComboBox::ComboBkDC);
        m_pEdit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rc, this, IDC_TEXT);
      } else {
        m_pStatic = new CTransparentStatic(&COvelleComboBox::ComboBkDC);
        m_pStatic->m_strText = item->BtnName.c_str();
        m_pStatic->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, rc, this, IDC_TEXT);
      }
    } else if (item->WndID == IDC_DROP && !m_pDropBtn) {
      m_pDropBtn = new CImageButton(&COvelleComboBox::ComboBkDC, this);
      m_pDropBtn->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                         CRect(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh), this,
                         IDC_DROP);
      m_pDropBtn->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      if (item->InitState == L"Disable") m_pDropBtn->SetState(3);
    }
  }
}

// Captures the background into m_memDC once; m_bBkCaptured then makes later calls return at once
// until DestroyCtrls clears it. The parent's picture is read at the combo's own position: a combo
// at 40, 10 copies from 40, 10 of the source.
BOOL COvelleComboBox::OnEraseBkgnd(CDC*) {
  if (m_bBkCaptured || !m_memDC.GetSafeHdc()) return TRUE;
  if (m_pfnBkDC) {
    CWnd* parent = GetParent();
    CDC* source = parent ? m_pfnBkDC(parent) : nullptr;
    if (source && source->GetSafeHdc()) {
      CRect rc;
      GetWindowRect(&rc);
      parent->ScreenToClient(&rc);
      m_memDC.BitBlt(0, 0, rc.Width(), rc.Height(), source, rc.left, rc.top, SRCCOPY);
    }
  } else {
    m_memDC.FillSolidRect(0, 0, m_rcClient.Width(), m_rcClient.Height(), RGB(255, 255, 255));
  }
  m_bBkCaptured = TRUE;
  return TRUE;
}

void COvelleComboBox::OnPaint() {
  CPaintDC dc(this);
  if (!m_bBkCaptured) OnEraseBkgnd(&dc);
  CRect rc;
  GetClientRect(&rc);
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &m_memDC, 0, 0, SRCCOPY);
}

HBRUSH COvelleComboBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  if (m_pEdit && pWnd && pWnd->m_hWnd == m_pEdit->m_hWnd) m_pEdit->OnEraseBkgnd(pDC);
  // A hollow brush leaves the background already drawn visible behind the text.
  return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
}

void COvelleComboBox::OnDropDown() {
  if (GetCount() == 0) return;
  CRect rc;
  GetWindowRect(&rc);
  if (!m_pPopup) {
    m_pPopup = new CPopupListBox;
    m_pPopup->SetListLayout(m_strLayoutFile, m_strPrefix);
  }
  int rowHeight = 0;
  if (CXMLProfile* profile = GetProfile(GetProfileMap(), m_strLayoutFile))
    rowHeight = std::atoi(
        profile->GetString(CTools::WideToAnsi(m_strPrefix) + "ListBoxItemElement", "ItemHeigh", "0").c_str());
  // The height covers at most kMaxRows rows: 10 items of height 20 give 6 * 20 = 120, and the
  // inflation below makes it 122. Without a profile the row height stays 0.
  CRect popup(rc.left, rc.bottom, rc.right, rc.bottom + std::min(GetCount(), kMaxRows) * rowHeight);
  popup.InflateRect(1, 1);

  if (!m_pPopup->m_hWnd) {
    m_pPopup->SetListFont(m_nFontHeight, m_strFaceName, m_crText, m_crSelText, FALSE, 0, 0, m_nFontWeight);
    m_pPopup->m_pOwner = this;
    m_pPopup->m_rcWnd = popup;
    m_pPopup->Create(CPopupListBox::IDD, nullptr);
  }
  CTransparentListBox& list = m_pPopup->m_listBox;
  list.ResetContent();
  for (int i = 0; i < GetCount(); ++i) list.AddString(m_items[static_cast<size_t>(i)]);
  CString text;
  GetWindowText(text);
  m_nCurIndex = list.SelectString(0, text);
  if (m_nIconID != -1) list.SetIconID(m_nIconID);

  // One combo is open at a time. CloseHook clears s_pOpenCombo, hence the local copy.
  if (s_pOpenCombo && s_pOpenCombo != this) {
    COvelleComboBox* other = s_pOpenCombo;
    other->CloseHook();
    if (other->m_pPopup && other->m_pPopup->m_hWnd) other->m_pPopup->ShowWindow(SW_HIDE);
  }
  m_pPopup->MoveWindow(&popup);
  m_pPopup->ShowWindow(SW_SHOW);
  s_pOpenCombo = this;
  // A combo dropped again while open keeps its hook; a second one would overwrite the handle
  // needed to remove the first.
  if (!m_hMouseHook)
    m_hMouseHook = ::SetWindowsHookExW(WH_MOUSE, &COvelleComboBox::MouseHookProc, nullptr, ::GetCurrentThreadId());
}

// Closes the open list on a left click outside it. The click is passed on, so this hook does not
// swallow it. A hook procedure gets no object pointer, so s_pOpenCombo supplies it.
LRESULT CALLBACK COvelleComboBox::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  COvelleComboBox* open = s_pOpenCombo;
  // Read before CloseHook sets the member to null, so that CallNextHookEx still gets the handle.
  const HHOOK hook = open ? open->m_hMouseHook : nullptr;
  if (code == HC_ACTION && wParam == WM_LBUTTONDOWN && open && open->m_pPopup && open->m_pPopup->m_hWnd) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    CRect rc;
    open->m_pPopup->GetWindowRect(&rc);
    if (!rc.PtInRect(info->pt)) {
      open->CloseHook();
      open->m_pPopup->ShowWindow(SW_HIDE);
    }
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

// Ends the open state without hiding the pop-up; the callers hide or destroy it. A repeated call
// does nothing.
void COvelleComboBox::CloseHook() {
  if (m_hMouseHook) {
    ::UnhookWindowsHookEx(m_hMouseHook);
    m_hMouseHook = nullptr;
  }
  if (s_pOpenCombo == this) s_pOpenCombo = nullptr;
}

void COvelleComboBox::DestroyPopup() {
  if (!m_pPopup) return;
  // The list goes with its pop-up: the hook must not look at it any more.
  if (s_pOpenCombo == this) CloseHook();
  if (m_pPopup->m_hWnd) m_pPopup->DestroyWindow();
  delete m_pPopup;
  m_pPopup = nullptr;
}

// A wParam of -1 stands for the combo's own control id. The parent's message is posted, not sent,
// so this handler does not wait for the parent before it updates the text and index.
LRESULT COvelleComboBox::OnListSelChange(WPARAM wParam, LPARAM lParam) {
  const WPARAM id = static_cast<int>(wParam) == -1 ? static_cast<WPARAM>(GetDlgCtrlID()) : wParam;
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_LISTBOX_SELCHANGE, id, lParam);
  if (m_pPopup) {
    CString text;
    // The text must be read before DestroyPopup deletes the list.
    m_pPopup->GetText(static_cast<int>(lParam), text);
    m_nCurIndex = static_cast<int>(lParam);
    ShowText(text, TRUE);
    CloseHook();
    DestroyPopup();
  }
  return 0;
}

// The hook and pop-up go first, then each part's window is closed before its object is deleted.
// Clearing m_bBkCaptured lets a window created later capture its background again.
void COvelleComboBox::DestroyCtrls() {
  CloseHook();
  DestroyPopup();
  if (m_pStatic) {
    if (m_pStatic->m_hWnd) m_pStatic->SendMessage(WM_CLOSE);
    delete m_pStatic;
    m_pStatic = nullptr;
  }
  if (m_pEdit) {
    if (m_pEdit->m_hWnd) m_pEdit->SendMessage(WM_CLOSE);
    delete m_pEdit;
    m_pEdit = nullptr;
  }
  if (m_pDropBtn) {
    if (m_pDropBtn->m_hWnd) m_pDropBtn->SendMessage(WM_CLOSE);
    delete m_pDropBtn;
    m_pDropBtn = nullptr;
  }
  // The DC goes first, since a bitmap must not be deleted while still selected into one.
  m_memDC.DeleteDC();
  m_memBitmap.DeleteObject();
  m_bBkCaptured = FALSE;
  m_items.clear();
  CBaseModuleWnd::DestroyCtrls();
}
