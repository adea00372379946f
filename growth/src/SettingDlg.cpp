/*
 * Runs a settings dialog: a list on the left picks a page, and the dialog builds, shows, applies
 * and discards the pages. A choice travels from the list to the dialog as WM_COMMAND carrying the
 * page's id; the dialog shows that page and then marks the item in the list. Pages report edits
 * with UWM_SETTING_CHANGED, which enables the apply button, and closing asks about edits not yet
 * applied. Both windows paint from background DCs made once at creation, so the dialog's DC has to
 * exist before the list is created.
 */
#include "growth/SettingDlg.h"

#include <memory>

#include "foundation/BackgroundDC.h"
#include "foundation/AppConfig.h"
#include "foundation/DialogTemplates.h"
#include "foundation/ImageButton.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/Tools.h"
#include "foundation/TrackMouse.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "growth/PersonalSetting.h"
#include "growth/SystemSetting.h"

namespace {

constexpr wchar_t kSettingLayoutFile[] = L"SettingModule.xml";
// What shows where the background picture cannot be read.
constexpr COLORREF kPlainFill = RGB(0xFF, 0xF6, 0xE5);
constexpr int kBandHeight = 40;
constexpr int kPlainWidth = 640;
constexpr int kPlainHeight = 460;  // the top band the dialog is dragged by

// The list, the dialog and each new page read their layout through this one lookup, so they all
// work from the same layout file.
CXMLProfile* Profile() { return GetProfile(GetProfileMap(), kSettingLayoutFile); }

}  // namespace

// ---- the item list -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CSettingItemsWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSettingItemsWnd::CSettingItemsWnd(int page) : CBaseModuleWnd(&CSettingDlg::GetBkDC), m_nInitPage(page) {}

CSettingItemsWnd::~CSettingItemsWnd() { DestroyCtrls(); }

// Expects m_strItemImage to be set already, because the picture is loaded here and not at paint
// time. Each item owns its own picture and font, which DestroyCtrls deletes.
void CSettingItemsWnd::AddItem(const CString& caption, int id) {
  auto* item = new SettingItem;
  item->caption = caption;
  item->id = id;
  if (!m_strItemImage.empty()) {
    item->picture = Gdiplus::Image::FromFile(m_strItemImage.c_str());
    // GDI+ can return an object even when the file could not be loaded, so the status decides. A
    // failed picture becomes null, and OnPaint then draws the selected item as text alone.
    if (item->picture && item->picture->GetLastStatus() != Gdiplus::Ok) {
      delete item->picture;
      item->picture = nullptr;
    }
  }
  LOGFONTW lf = {};
  CTools::GetInstance()->ReadLayoutFont(Profile(), "SettingItem_AllCtrlFont", &lf);
  // Set after the layout font is read, so these six fields win over whatever the layout gives for
  // them.
  lf.lfCharSet = 134;
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 4;
  lf.lfPitchAndFamily = 18;
  lf.lfWeight = 600;
  item->font = new CFont;
  item->font->CreateFontIndirect(&lf);
  m_items.push_back(item);
}

// Lays the rows out again before testing, so a press that comes before the first paint, or after a
// resize, still meets current rectangles. Returns null when the point is on no row.
SettingItem* CSettingItemsWnd::HitTest(CPoint point) {
  if (GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    LayoutRows(client.Width());
  }
  // PtInRect leaves out the bottom edge, so y = 40, where the first row ends and the second
  // starts, hits only the second.
  for (SettingItem* item : m_items)
    if (::PtInRect(&item->rect, point)) return item;
  return nullptr;
}

// Item states are 0 for idle, 1 for under the mouse and 2 for selected. A hovered item keeps its 1
// here; the next mouse move or leave clears it.
void CSettingItemsWnd::SelectItem(int id) {
  for (SettingItem* item : m_items) {
    if (item->id == id)
      item->state = 2;
    else if (item->state != 1)
      item->state = 0;
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Runs from OnDestroy and again from the destructor. Emptying the list keeps the second run from
// deleting the items twice.
void CSettingItemsWnd::DestroyCtrls() {
  for (SettingItem* item : m_items) {
    delete item->picture;
    delete item->font;
    delete item;
  }
  m_items.clear();
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBitmap);
  CBaseModuleWnd::DestroyCtrls();
}

// Rows are 30 high and start 10 down: the first covers y 10 to 40, the second 40 to 70.
void CSettingItemsWnd::LayoutRows(int width) {
  int top = 10;
  for (SettingItem* item : m_items) {
    item->rect = RECT{0, top, width, top + 30};
    top += 30;
  }
}

int CSettingItemsWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  MakeBackgroundDC(this, client, m_pBkDC, m_pBkBitmap, m_pOldBitmap);
  DrawSkin(m_pBkDC);
  // The skin folder is the starting value that ReadBkImagePath works on. Both lines must come
  // before AddItem, which loads the picture from this path.
  m_strItemImage = CAppConfig::CurrentSkinFolder();
  CTools::GetInstance()->ReadBkImagePath(Profile(), "SettingItemsWnd_ItemImage", m_strItemImage);
  AddItem(CString(CTools::LoadResString(677)), ID_SETTINGS_PERSONAL);
  AddItem(CString(CTools::LoadResString(678)), ID_SETTINGS_SYSTEM);
  SettingItem* chosen = nullptr;
  for (SettingItem* item : m_items)
    if (item->id == m_nInitPage) chosen = item;
  // An initial page id that matches no item falls back to the first one, the personal settings.
  if (!chosen) chosen = m_items.front();
  chosen->state = 2;
  // Posted, not sent, because this runs inside the dialog's own OnInitDialog. The page is built
  // only once messages are dispatched again.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, chosen->id, 0);
  return 0;
}

// OnPaint copies a complete picture over the client area, so erasing first would only add flicker.
BOOL CSettingItemsWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CSettingItemsWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  CBitmap bitmap;
  if (!mem.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) return;
  CBitmap* old = mem.SelectObject(&bitmap);
  if (m_pBkDC) mem.BitBlt(0, 0, client.Width(), client.Height(), m_pBkDC, 0, 0, SRCCOPY);
  mem.SetBkMode(TRANSPARENT);
  LayoutRows(client.Width());
  for (SettingItem* item : m_items) {
    // Saving and restoring around each item keeps the hover colour from reaching the next one, and
    // takes the item's font out of the DC again.
    const int saved = mem.SaveDC();
    if (item->state == 1) mem.SetTextColor(RGB(0, 113, 191));
    if (item->state == 2 && item->picture) {
      Gdiplus::Graphics graphics(mem.GetSafeHdc());
      graphics.DrawImage(item->picture, static_cast<INT>(item->rect.left), static_cast<INT>(item->rect.top),
                         static_cast<INT>(item->rect.right - item->rect.left),
                         static_cast<INT>(item->rect.bottom - item->rect.top));
    }
    if (item->font) mem.SelectObject(item->font);
    RECT rc = item->rect;
    mem.DrawText(item->caption, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    mem.RestoreDC(saved);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // A bitmap must not be deleted while it is selected into a DC, so the old one goes back before
  // the locals are destroyed.
  mem.SelectObject(old);
}

void CSettingItemsWnd::OnMouseMove(UINT nFlags, CPoint point) {
  TrackHoverAndLeave(m_hWnd, m_bTrack, 10);
  // Hover is cleared everywhere and then set on at most one row. A selected row stays at 2 and
  // never shows as hovered.
  for (SettingItem* item : m_items)
    if (item->state == 1) item->state = 0;
  SettingItem* under = HitTest(point);
  if (under && under->state != 2) under->state = 1;
  Invalidate(FALSE);
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

void CSettingItemsWnd::OnMouseLeave() {
  m_bTrack = 1;
  for (SettingItem* item : m_items)
    if (item->state == 1) item->state = 0;
  Invalidate(FALSE);
  CBaseModuleWnd::OnMouseLeave();
}

void CSettingItemsWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  SettingItem* pressed = HitTest(point);
  if (!pressed) return;
  for (SettingItem* item : m_items)
    if (item->state == 2) item->state = 0;
  pressed->state = 2;
  const int id = pressed->id;
  // Sent, so ShowPage has finished by the time this returns. The id was copied beforehand, so the
  // call does not read the item.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, id, 0);
  if (!::IsWindow(m_hWnd)) return;
  Invalidate(FALSE);
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

void CSettingItemsWnd::OnDestroy() {
  DestroyCtrls();
  CBaseModuleWnd::OnDestroy();
}

// ---- the dialog ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSettingDlg, CDialog)
  ON_MESSAGE(UWM_SETTING_CHANGED, &CSettingDlg::OnSettingChanged)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSettingDlg::CSettingDlg(int page, CWnd* parent) : CDialog(IDD_SETTINGDLG, parent), m_nInitPage(page) {
  EnsurePopupDialogTemplate(IDD_SETTINGDLG);
}

CSettingDlg::~CSettingDlg() {
  // A dialog that ended without its window being destroyed still lets go.
  for (CImageButton* button : m_buttons) {
    if (button->GetSafeHwnd()) button->DestroyWindow();
    delete button;
  }
  m_buttons.clear();
  for (CBaseSetting* page : m_pages) {
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
  }
  m_pages.clear();
  if (m_pItemsWnd) {
    if (m_pItemsWnd->GetSafeHwnd()) m_pItemsWnd->DestroyWindow();
    delete m_pItemsWnd;
    m_pItemsWnd = nullptr;
  }
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBitmap);
}

// Given to the list's base class as a function pointer. Returns null if the owner is not this
// dialog, or if its background has not been made yet.
CDC* CSettingDlg::GetBkDC(CWnd* owner) {
  auto* dlg = dynamic_cast<CSettingDlg*>(owner);
  return dlg ? dlg->m_pBkDC : nullptr;
}

BOOL CSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CXMLProfile* profile = Profile();
  const std::wstring skin = CAppConfig::CurrentSkinFolder();

  LayoutCtrlList items;
  LoadButtonLayouts(profile, items, L"SettingDlg_");
  // The loop owns the layout items and deletes each one, whatever its type. Only buttons whose
  // window was created are kept.
  for (LayoutCtrlItem* item : items) {
    if (item->Type == L"Btn") {
      auto* button = new CImageButton(nullptr, nullptr);
      const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
      if (button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this,
                         static_cast<UINT>(item->WndID))) {
        button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
        SetSettingsCaption(button, item->BtnName);
        m_buttons.push_back(button);
      } else {
        delete button;
      }
    }
    delete item;
  }

  // The dialog takes the size of its background picture; without one it
  // takes the size the layout is made for, over a plain fill.
  std::wstring background = skin;
  CTools::GetInstance()->ReadBkImagePath(profile, "SettingDlg_ObjPhotoBK", background);
  std::unique_ptr<Gdiplus::Image> picture(Gdiplus::Image::FromFile(background.c_str()));
  if (picture && (picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0)) picture.reset();
  {
    CRect window;
    GetWindowRect(&window);
    // The resize comes before the client area is measured, since the background DC, the list and
    // the window region all take their size from it.
    MoveWindow(window.left, window.top, picture ? static_cast<int>(picture->GetWidth()) : kPlainWidth,
               picture ? static_cast<int>(picture->GetHeight()) : kPlainHeight, FALSE);
  }
  CenterWindow(AfxGetMainWnd());

  CRect client;
  GetClientRect(&client);
  MakeBackgroundDC(this, client, m_pBkDC, m_pBkBitmap, m_pOldBitmap);
  // The fill goes down first, so it shows through transparent parts of the picture and stands
  // alone when there is none.
  m_pBkDC->FillSolidRect(&client, kPlainFill);
  if (picture) {
    Gdiplus::Graphics graphics(m_pBkDC->GetSafeHdc());
    graphics.DrawImage(picture.get(), 0, 0, client.Width(), client.Height());
  }

  if (!m_pItemsWnd) {
    m_pItemsWnd = new CSettingItemsWnd(m_nInitPage);
    // With a client height of 460 the list covers y 40 to 420. It ends at x = 130, 20 short of
    // where the pages begin.
    const CRect rc(5, client.top + 40, 130, client.bottom - 40);
    if (!m_pItemsWnd->Create(nullptr, L"setting items", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this,
                             ID_SETTINGS_ITEMS)) {
      delete m_pItemsWnd;
      m_pItemsWnd = nullptr;
    }
  }

  CRgn region;
  // The region leaves out its right and bottom edges, hence the extra 1 in each direction.
  region.CreateRoundRectRgn(0, 0, client.Width() + 1, client.Height() + 1, 6, 6);
  // The system owns the region after this call, so it is detached to keep CRgn from deleting it.
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);

  if (CImageButton* apply = Button(ID_SETTINGS_APPLY)) apply->SetState(IMAGEBTN_DISABLED);
  if (CImageButton* close = Button(ID_SETTINGS_CLOSE)) close->SetToolTip(CString(CTools::LoadResString(395)));
  return TRUE;
}

// The buttons come from the layout file, so one may be absent. Callers must test for null.
CImageButton* CSettingDlg::Button(int id) const {
  for (CImageButton* button : m_buttons)
    if (button->GetSafeHwnd() && button->GetDlgCtrlID() == id) return button;
  return nullptr;
}

BOOL CSettingDlg::AnyModified() const {
  for (CBaseSetting* page : m_pages)
    if (page->IsModified()) return TRUE;
  return FALSE;
}

// Pages are built on first use and afterwards only hidden, so unapplied edits survive switching
// between them.
void CSettingDlg::ShowPage(int id) {
  BOOL found = FALSE;
  for (CBaseSetting* page : m_pages) {
    if (page->GetSafeHwnd() && page->GetDlgCtrlID() == id) {
      page->ShowWindow(SW_SHOW);
      found = TRUE;
    }
  }
  if (!found) {
    CBaseSetting* page = nullptr;
    if (id == ID_SETTINGS_PERSONAL)
      page = new CPersonalSetting;
    else if (id == ID_SETTINGS_SYSTEM)
      page = new CSystemSetting;
    if (page) {
      page->LoadLayout(Profile());
      CRect rc;
      GetClientRect(&rc);
      // A client area of 640 by 460 gives a page from (150, 40) to (640, 410).
      rc.left += 150;
      rc.top += 40;
      rc.bottom -= 50;
      if (page->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rc, this, static_cast<UINT>(id))) {
        m_pages.push_back(page);
      } else {
        delete page;
      }
    }
  }
  // The other pages are hidden even if the requested one could not be created.
  for (CBaseSetting* page : m_pages)
    if (page->GetSafeHwnd() && page->GetDlgCtrlID() != id) page->ShowWindow(SW_HIDE);
  if (m_pItemsWnd) m_pItemsWnd->SelectItem(id);
}

// Stops at the first page that refuses and returns 0 without saving the configuration. Pages
// applied before it stay applied.
int CSettingDlg::ApplyAll() {
  for (CBaseSetting* page : m_pages) {
    if (!page->IsModified()) continue;
    if (!page->Apply()) {
      // Brings the refusing page to the front once the current command has finished.
      PostMessage(WM_COMMAND, static_cast<WPARAM>(page->GetDlgCtrlID()), 0);
      return 0;
    }
  }
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->Save();
  return 1;
}

void CSettingDlg::AskAndClose(UINT flags) {
  if (AnyModified()) {
    const CString question(CTools::LoadResString(636));
    // Nobody's answer (the session ends) is Yes: what was typed is kept.
    const int answer = CTools::ShowMsgBox(question.GetString(), flags | MB_KEEPS(IDYES));
    // These answers leave the dialog open with its edits intact. No falls through to OnCancel and
    // drops them, while Yes closes only if every modified page applies.
    if (answer == IDCANCEL || answer == 8) return;
    if (answer == IDYES && !ApplyAll()) return;
  }
  CDialog::OnCancel();
}

void CSettingDlg::AskSaveAndClose() { AskAndClose(0x23); }

BOOL CSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == 0 || code == BN_CLICKED) {
    switch (id) {
      case ID_SETTINGS_PERSONAL:
      case ID_SETTINGS_SYSTEM:
        ShowPage(id);
        return TRUE;
      case ID_SETTINGS_CLOSE:
        m_nCloseMarker = 2;
        AskAndClose(3);
        return TRUE;
      case ID_SETTINGS_APPLY:
        // After a refusal the button stays enabled, so the user can correct the page and try
        // again.
        if (ApplyAll())
          if (CImageButton* apply = Button(ID_SETTINGS_APPLY)) apply->SetState(IMAGEBTN_DISABLED);
        return TRUE;
      case ID_SETTINGS_CANCEL:
        AskSaveAndClose();
        return TRUE;
      case ID_SETTINGS_OK:
        if (ApplyAll()) CDialog::OnOK();
        return TRUE;
      case IDOK:
        // Enter does not end the dialog: only the OK button applies.
        return TRUE;
      case IDCANCEL:
        // Escape is the cancel button: unapplied changes are asked about.
        AskSaveAndClose();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Any change enables the apply button; setting a value back does not disable it here.
LRESULT CSettingDlg::OnSettingChanged(WPARAM, LPARAM) {
  if (CImageButton* apply = Button(ID_SETTINGS_APPLY)) apply->SetState(IMAGEBTN_NORMAL);
  return 0;
}

BOOL CSettingDlg::PreTranslateMessage(MSG* pMsg) {
  // The low four bits of a WM_SYSCOMMAND parameter are used by the system, so they are masked off
  // before comparing. The close then takes the same path as the close button, including the
  // question.
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE) {
    SendMessage(WM_COMMAND, ID_SETTINGS_CLOSE, 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CSettingDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press at y 0 to 39 becomes a system command that lets the band act as a drag handle; y = 40
  // does not.
  if (point.y >= 0 && point.y < kBandHeight) SendMessage(WM_SYSCOMMAND, 0xF012, 0);
  CDialog::OnLButtonDown(nFlags, point);
}

BOOL CSettingDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CSettingDlg::OnPaint() {
  CPaintDC dc(this);
  if (!m_pBkDC) return;
  CRect client;
  GetClientRect(&client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), m_pBkDC, 0, 0, SRCCOPY);
}

void CSettingDlg::OnDestroy() {
  for (CImageButton* button : m_buttons) {
    // Closing a window normally destroys it, so the handle is checked again before DestroyWindow.
    // The list and the pages below are taken down the same way.
    if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    if (button->GetSafeHwnd()) button->DestroyWindow();
    delete button;
  }
  m_buttons.clear();
  if (m_pItemsWnd) {
    if (m_pItemsWnd->GetSafeHwnd()) m_pItemsWnd->SendMessage(WM_CLOSE);
    if (m_pItemsWnd->GetSafeHwnd()) m_pItemsWnd->DestroyWindow();
    delete m_pItemsWnd;
    m_pItemsWnd = nullptr;
  }
  for (CBaseSetting* page : m_pages) {
    if (page->GetSafeHwnd()) page->SendMessage(WM_CLOSE);
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
  }
  // With the containers emptied and the list pointer null, the destructor finds no children left
  // to delete.
  m_pages.clear();
  CDialog::OnDestroy();
  // Freed last, after the child windows that may draw from it are gone.
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBitmap);
}
