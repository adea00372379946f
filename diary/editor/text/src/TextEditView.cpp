/*
 * Runs the floating text editor: a rich edit for the words and two tabbed panels for the look, all
 * working on one copy, m_textObj. SetTextObj fills that copy and shows it; the panels write into
 * it directly, while typing reaches it through OnEditChange and the commit message. Each commit
 * stores the edit's text and posts the copy's address to the parent of the owner canvas. Closing
 * destroys the windows and panels but leaves the object, so the window can be created again.
 */
#include "diary/TextEditView.h"

#include <cstring>
#include <string>

#include "TextChangeTarget.h"
#include "diary/BaseEditPanel.h"
#include "diary/TextEditAdvancedSetWnd.h"
#include "diary/TextEditNormalSetWnd.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "user/Imm.h"
#include "user/Ole.h"

namespace {

constexpr UINT kTitleString = 645;
constexpr UINT kPlaceholderString = 710;
// The title strip that drags the window, left of the close button.
constexpr int kDragStripWidth = 212;
constexpr int kTitleHeight = 22;

CString Placeholder() { return CString(CTools::LoadResString(kPlaceholderString)); }

// The four pictures of a button from a layout section, in the order the
// button takes them.
void LoadButtonImages(CImageButton& button, CXMLProfile* profile, const char* section) {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  std::wstring normal = skin, pressed = skin, hover = skin, disabled = skin;
  CTools tools;
  tools.ReadButtonImages(profile, section, normal, pressed, hover, disabled);
  // The button takes hover first and normal third, unlike the order in which they are read.
  button.SetImages(hover, pressed, normal, disabled);
}

}  // namespace

namespace textedit {

// The message is posted and carries only a pointer, so the receiver sees the object as it is when
// the message is handled, not when it was posted. The object must therefore live until then.
void PostTextChanged(CBaseEditPanel* owner, const void* textObj) {
  CWnd* canvas = owner;
  CWnd* page = canvas && canvas->GetSafeHwnd() ? canvas->GetParent() : nullptr;
  if (page) page->PostMessage(UWM_TEXT_CHANGED, reinterpret_cast<WPARAM>(textObj), 0);
}

}  // namespace textedit

IMPLEMENT_DYNAMIC(CTextEditView, CWnd)

BEGIN_MESSAGE_MAP(CTextEditView, CWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_CLOSE()
  ON_COMMAND_RANGE(10950, 10963, &CTextEditView::OnTabCommand)
  ON_MESSAGE(UWM_TEXTVIEW_COMMIT, &CTextEditView::OnTextViewCommit)
  ON_MESSAGE(UWM_CLIPBOARD_TEXT, &CTextEditView::OnClipboardText)
  ON_EN_CHANGE(IDC_TEXTVIEW_EDIT, &CTextEditView::OnEditChange)
  ON_EN_KILLFOCUS(IDC_TEXTVIEW_EDIT, &CTextEditView::OnEditKillFocus)
  ON_EN_SETFOCUS(IDC_TEXTVIEW_EDIT, &CTextEditView::OnEditSetFocus)
END_MESSAGE_MAP()

CTextEditView::CTextEditView(CBaseEditPanel* pOwner) : m_pOwner(pOwner) {
  m_pEditFont = new CFont;
  m_pEditFont->CreateFont(13, 0, 0, 0, 200, FALSE, FALSE, FALSE, 134, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          4, 0x12, L"宋体");
}

CTextEditView::~CTextEditView() {
  // The window goes first, since the edit inside it still uses m_pEditFont. After OnClose the
  // panel pointers are already null and the deletes do nothing.
  if (m_hWnd) DestroyWindow();
  delete m_pNormalSetWnd;
  m_pNormalSetWnd = nullptr;
  delete m_pAdvancedSetWnd;
  m_pAdvancedSetWnd = nullptr;
  delete m_pEditFont;
  m_pEditFont = nullptr;
}

// Copies the listed fields only; anything else in m_textObj keeps its value. The source is never
// written to, and a null source changes nothing.
void CTextEditView::SetTextObj(const CTextObj* pSrc) {
  if (!pSrc) return;
  CTextObj& w = m_textObj;
  w.m_rect = pSrc->m_rect;
  w.m_color = pSrc->m_color;
  w.ReservInt1 = pSrc->ReservInt1;
  w.SerialNumber = pSrc->SerialNumber;
  w.SelfSerialNumber = pSrc->SelfSerialNumber;
  w.Layer = pSrc->Layer;
  w.m_dAngle = pSrc->m_dAngle;
  w.m_bLocked = pSrc->m_bLocked;
  w.TextContent = pSrc->TextContent;
  w.FontType = pSrc->FontType;
  w.FontSize = pSrc->FontSize;
  w.m_bBold = pSrc->m_bBold;
  w.m_bItalic = pSrc->m_bItalic;
  w.m_bUnderline = pSrc->m_bUnderline;
  w.m_bVertical = pSrc->m_bVertical;
  w.m_bOutline = pSrc->m_bOutline;
  w.m_bShadow = pSrc->m_bShadow;
  w.m_fOutlineWidth = pSrc->m_fOutlineWidth;
  // Should this raise EN_CHANGE, OnEditChange merely stores the text again; no commit is posted.
  if (m_richEdit.m_hWnd) m_richEdit.SetWindowText(w.TextContent.c_str());
  // The panels receive the working copy's address, not the source's, so their edits land in
  // m_textObj. Loading the advanced panel may itself post a change, when the object's ReservInt1
  // is zero.
  if (m_pNormalSetWnd && m_pNormalSetWnd->m_hWnd) m_pNormalSetWnd->LoadTextObj(&m_textObj);
  if (m_pAdvancedSetWnd && m_pAdvancedSetWnd->m_hWnd) m_pAdvancedSetWnd->LoadTextObj(&m_textObj);
}

// Returns 1 when the key was used and 0 when the caller should carry on with it. The message is
// sent, not posted, so the clipboard work is done on return.
int CTextEditView::HandleClipboardKey(UINT nChar) {
  if (!m_hWnd || !IsWindowVisible() || !m_richEdit.m_hWnd) return 0;
  // GetKeyState is negative while the key is down, so zero or more means Ctrl is up.
  if (::GetFocus() != m_richEdit.m_hWnd || ::GetKeyState(VK_CONTROL) >= 0) return 0;
  switch (nChar) {
    case 'V': SendMessage(UWM_CLIPBOARD_TEXT, 1, 0); return 1;
    case 'C': SendMessage(UWM_CLIPBOARD_TEXT, 0, 0); return 1;
    case 'X': SendMessage(UWM_CLIPBOARD_TEXT, 0, 1); return 1;
    default: return 0;
  }
}

// Backspace arrives as WM_CHAR like any typed character, but Delete produces none and is caught as
// a key press. An input method counts only once it delivers a result string, so an unfinished
// composition commits nothing.
BOOL CTextEditView::PreTranslateMessage(MSG* pMsg) {
  if (m_richEdit.m_hWnd && pMsg->hwnd == m_richEdit.m_hWnd) {
    // The commit is posted before the edit applies the key, so it reads the
    // text as the key left it.
    const bool typed = pMsg->message == WM_CHAR ||
                       (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) ||
                       (pMsg->message == WM_IME_COMPOSITION && (pMsg->lParam & GCS_RESULTSTR));
    if (typed) PostMessage(UWM_TEXTVIEW_COMMIT);
  }
  // Alt+F4 does not close the editor.
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE) return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

CWnd* CTextEditView::ChangeReceiver() {
  CWnd* canvas = m_pOwner;
  return canvas && canvas->GetSafeHwnd() ? canvas->GetParent() : nullptr;
}

void CTextEditView::PostCommit() {
  if (m_hWnd) PostMessage(UWM_TEXTVIEW_COMMIT);
}

// Exactly one panel is meant to show, and the tab states change along with it. The window checks
// allow for panels or buttons that do not exist.
void CTextEditView::ShowPanel(BOOL bNormal) {
  if (m_pNormalSetWnd && m_pNormalSetWnd->m_hWnd) m_pNormalSetWnd->ShowWindow(bNormal ? SW_SHOW : SW_HIDE);
  if (m_pAdvancedSetWnd && m_pAdvancedSetWnd->m_hWnd) m_pAdvancedSetWnd->ShowWindow(bNormal ? SW_HIDE : SW_SHOW);
  // The selected tab shows its disabled look and cannot be pressed again.
  if (m_btnNormal.m_hWnd) m_btnNormal.SetState(bNormal ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
  if (m_btnAdvanced.m_hWnd) m_btnAdvanced.SetState(bNormal ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
}

int CTextEditView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return 0;

  m_richEdit.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, CRect(13, 30, 219, 145), this,
                    IDC_TEXTVIEW_EDIT);
  m_richEdit.SendMessage(EM_SETWORDWRAPMODE, 0x1000);
  // A rich edit sends EN_CHANGE only if its event mask asks for it; without this OnEditChange
  // would never run.
  m_richEdit.SetEventMask(m_richEdit.GetEventMask() | ENM_CHANGE);
  m_richEdit.SetFont(m_pEditFont);

  CXMLProfile* profile = GetProfile(GetProfileMap(), textedit::LayoutProfileName());
  CRect client;
  GetClientRect(&client);
  const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  // Placed from the right edge: a client width of 232 puts the button at x 210 to 230.
  m_btnClose.Create(L"", buttonStyle, CRect(client.right - 22, client.top + 2, client.right - 2, client.top + 21),
                    this, IDC_TEXTVIEW_CLOSE);
  LoadButtonImages(m_btnClose, profile, "TextEditView_BtnClose");
  m_btnNormal.Create(L"", buttonStyle, CRect(7, 150, 77, 179), this, IDC_TEXTVIEW_NORMALTAB);
  LoadButtonImages(m_btnNormal, profile, "TextEditView_NorSet");
  m_btnAdvanced.Create(L"", buttonStyle, CRect(87, 150, 157, 179), this, IDC_TEXTVIEW_ADVANCEDTAB);
  LoadButtonImages(m_btnAdvanced, profile, "TextEditView_AdvSet");

  const CRect panel(8, 179, 223, client.bottom - 5);
  const LPCTSTR panelClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  delete m_pNormalSetWnd;
  // Both panels get the address of the same member, so what one changes the other finds in place.
  m_pNormalSetWnd = new CTextEditNormalSetWnd(&m_textObj, m_pOwner);
  m_pNormalSetWnd->Create(panelClass, L"NormalWnd", WS_CHILD | WS_VISIBLE, panel, this, IDC_TEXTVIEW_NORMALWND);
  delete m_pAdvancedSetWnd;
  m_pAdvancedSetWnd = new CTextEditAdvancedSetWnd(&m_textObj, m_pOwner);
  m_pAdvancedSetWnd->Create(panelClass, L"AdvancedWnd", WS_CHILD, panel, this, IDC_TEXTVIEW_ADVANCEDWND);

  // Comes after both panels and tab buttons exist, since it skips whatever has no window.
  ShowPanel(TRUE);
  return 0;
}

// The editor's own picture is drawn here, not in a paint handler. White goes first because it
// covers the whole client area; TRUE tells Windows that no further erasing is needed.
BOOL CTextEditView::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
  g.FillRectangle(&white, 0, 0, client.Width(), client.Height());
  Gdiplus::SolidBrush strip(Gdiplus::Color(0xFFD0E0EB));
  g.FillRectangle(&strip, 0, 0, client.Width(), kTitleHeight);
  const CString title = CTools::LoadResString(kTitleString);
  Gdiplus::FontFamily family(L"宋体");
  Gdiplus::Font font(&family, 10, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF646464));
  g.DrawString(title.GetString(), -1, &font, Gdiplus::PointF(2, 3), &ink);
  Gdiplus::Pen black(Gdiplus::Color(0xFF000000), 1);
  // Starts one pixel outside the edit's corner at (13, 30), so the control does not cover the
  // frame.
  g.DrawRectangle(&black, 12, 29, 208, 117);
  Gdiplus::Pen grey(Gdiplus::Color(0xFFE4E4E4), 2);
  g.DrawRectangle(&grey, 8, 178, 218, 172);
  return TRUE;
}

void CTextEditView::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  // The title strip drags the window.
  if (point.x >= 0 && point.x < kDragStripWidth && point.y >= 0 && point.y < kTitleHeight)
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CTextEditView::OnTabCommand(UINT nID) {
  switch (nID) {
    // Posted, so the button finishes handling its click before OnClose brings its window down.
    case IDC_TEXTVIEW_CLOSE: PostMessage(WM_CLOSE); break;
    case IDC_TEXTVIEW_NORMALTAB: ShowPanel(TRUE); break;
    case IDC_TEXTVIEW_ADVANCEDTAB: ShowPanel(FALSE); break;
    default: break;
  }
}

// The panels are closed while the view's window still exists, which lets each one free its slider.
// The pointers are cleared because the object outlives the window: OnCreate and the destructor
// both delete them again. The base call then destroys the view's window.
void CTextEditView::OnClose() {
  if (m_pNormalSetWnd) {
    if (m_pNormalSetWnd->m_hWnd) m_pNormalSetWnd->SendMessage(WM_CLOSE);
    delete m_pNormalSetWnd;
    m_pNormalSetWnd = nullptr;
  }
  if (m_pAdvancedSetWnd) {
    if (m_pAdvancedSetWnd->m_hWnd) m_pAdvancedSetWnd->SendMessage(WM_CLOSE);
    delete m_pAdvancedSetWnd;
    m_pAdvancedSetWnd = nullptr;
  }
  CWnd::OnClose();
}

// Takes the edit's whole text, even when empty, and then announces it. Storing comes first so the
// receiver finds the new text in the object.
LRESULT CTextEditView::OnTextViewCommit(WPARAM, LPARAM) {
  if (m_richEdit.m_hWnd) {
    CString text;
    m_richEdit.GetWindowText(text);
    m_textObj.TextContent = text.GetString();
  }
  textedit::PostTextChanged(m_pOwner, &m_textObj);
  return 0;
}

// A nonzero wParam pastes; otherwise the selection is copied, and a nonzero lParam also removes
// it. If the clipboard cannot be opened, nothing happens, so a cut does not lose the text.
LRESULT CTextEditView::OnClipboardText(WPARAM wParam, LPARAM lParam) {
  if (!m_richEdit.m_hWnd || !::OpenClipboard(m_hWnd)) return 0;
  if (wParam) {
    // Plain text only, whatever else the clipboard holds.
    CString text;
    bool have = false;
    // This handle stays the clipboard's property: it is unlocked after use but must not be freed.
    if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(block))) {
        // A block without its terminating NUL is read no further than its size.
        const size_t room = ::GlobalSize(block) / sizeof(wchar_t);
        size_t length = 0;
        while (length < room && chars[length] != L'\0') ++length;
        text = std::wstring(chars, length).c_str();
        ::GlobalUnlock(block);
        have = true;
      }
    }
    ::CloseClipboard();
    // The clipboard is closed before the edit changes, so it is not held longer than needed. An
    // empty text still replaces the selection, while a clipboard without text changes nothing and
    // commits nothing.
    if (have) {
      m_richEdit.ReplaceSel(text, TRUE);
      PostCommit();
    }
    return 0;
  }
  const CString selected = m_richEdit.GetSelText();
  ::EmptyClipboard();
  // Counts the terminating NUL: two characters take (2 + 1) * 2 = 6 bytes. An empty selection
  // still makes a valid block with just the NUL.
  const size_t bytes = (static_cast<size_t>(selected.GetLength()) + 1) * sizeof(wchar_t);
  if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* dest = ::GlobalLock(block)) {
      std::memcpy(dest, selected.GetString(), bytes);
      ::GlobalUnlock(block);
      // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
      // failure.
      if (!::SetClipboardData(CF_UNICODETEXT, block)) ::GlobalFree(block);
    } else {
      ::GlobalFree(block);
    }
  }
  ::CloseClipboard();
  if (lParam) {
    // FALSE keeps the removal out of the undo list, unlike the paste above.
    m_richEdit.ReplaceSel(L"", FALSE);
    PostCommit();
  }
  return 0;
}

// Keeps the object in step without posting. Empty text is skipped because OnEditSetFocus clears
// the placeholder from the edit while the object has to keep it.
void CTextEditView::OnEditChange() {
  CString text;
  m_richEdit.GetWindowText(text);
  if (!text.IsEmpty()) m_textObj.TextContent = text.GetString();
}

void CTextEditView::OnEditKillFocus() {
  // A text object never ends up empty: an emptied edit takes the placeholder.
  if (m_richEdit.GetWindowTextLength() != 0) return;
  const CString placeholder = Placeholder();
  // The object is updated before the edit, and the posted commit then reads the placeholder back
  // and announces it.
  m_textObj.TextContent = placeholder.GetString();
  m_richEdit.SetWindowText(placeholder);
  PostCommit();
}

// Clears the placeholder to make room for typing. If nothing is typed, OnEditKillFocus puts it
// back. The comparison is by text alone, so the same words typed by hand are cleared too.
void CTextEditView::OnEditSetFocus() {
  CString text;
  m_richEdit.GetWindowText(text);
  if (!text.IsEmpty() && text == Placeholder()) m_richEdit.SetWindowText(L"");
}
