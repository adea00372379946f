/*
 * Draws the side panel's tabs, follows the mouse over them and keeps one child page per tab id.
 * Creation turns the layout's items into tabs and buttons, makes a picture of the bare skin for
 * the children to copy, then posts the first page command. A click selects a tab and sends its id
 * as a command, which ends in ShowTabPage; that builds the page on first use and hides the others.
 * The mouse and paint code share the tab states in m_arrTabs. LoadLayout has to come before
 * creation, and CDairyEditTabPage reuses the drawing and mouse code.
 */
#include "diary/DairyEditTab.h"

#include <algorithm>

#include "PanelHelpers.h"
#include "foundation/BufferedPaint.h"

#include "diary/DairyEditTabPage.h"
#include "diary/model/GetDiaryEditRes.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "gdiplus/GdiPlus.h"
#include "host/MainPage.h"
#include "host/PlugInInterface.h"

IMPLEMENT_DYNAMIC(CDairyEditTab, CBaseModuleWnd)

namespace {

// The diary module's command that opens its edit page for the selected date.
constexpr WPARAM kModuleNewDiary = 10310;

// Gives the caller a picture it owns, or null for an empty path or a file GDI+ can't load, so a
// non-null pointer in a tab item is a picture that loaded.
Gdiplus::Image* LoadPicture(const std::wstring& path) {
  if (path.empty()) return nullptr;
  auto* image = new Gdiplus::Image(path.c_str());
  if (image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    return nullptr;
  }
  return image;
}

// The source tabs of a page only show their look: the mouse loops stop at
// the first of them.
bool IsSourceTab(const EditTabItem* item) {
  return item->nID == ID_EDITTAB_LOCAL || item->nID == ID_EDITTAB_ONLINE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDairyEditTab, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSELEAVE()
  ON_COMMAND_RANGE(ID_EDITTAB_FIRST, ID_EDITTAB_LAST, &CDairyEditTab::OnCommandRange)
  ON_MESSAGE(UWM_POPUP_RESULT, &CDairyEditTab::OnPopupResult)
  ON_MESSAGE(UWM_SHEET_PAGE, &CDairyEditTab::OnSheetPage)
END_MESSAGE_MAP()

CDairyEditTab::CDairyEditTab(GetBkDCProc proc) : CBaseModuleWnd(proc) {}

CDairyEditTab::~CDairyEditTab() {
  // A panel that went without its teardown still frees what it owns.
  for (CImageButton* button : m_arrButtons) delete button;
  m_arrButtons.clear();
  for (auto& entry : m_mapPages) delete entry.second;
  m_mapPages.clear();
  for (EditTabItem* item : m_arrTabs) FreeTabItem(item);
  m_arrTabs.clear();
  FreeMemDC(m_pMemDC, m_pMemBitmap, m_pOldBitmap);
}

// The section has to be chosen before the base reads the layout. The profile is kept because
// ShowTabPage hands it to pages built later, so it must outlive the panel.
int CDairyEditTab::LoadLayout(CXMLProfile* profile) {
  m_pProfile = profile;
  SetLayoutSection(L"DiaryEditTab_");
  return CBaseModuleWnd::LoadLayout(profile);
}

CDC* CDairyEditTab::GetBkDC(CWnd* owner) {
  auto* panel = dynamic_cast<CDairyEditTab*>(owner);
  return panel ? panel->m_pMemDC : nullptr;
}

// Ids without a case of their own count as backgrounds, so a command that ShowTabPage gets for an
// unlisted id still builds a page.
int CDairyEditTab::KindOfTab(UINT id) {
  switch (id) {
    case ID_EDITTAB_REGION:
      return RES_KIND_REGION;
    case ID_EDITTAB_USERPHOTO:
      return RES_KIND_USERPHOTO;
    case ID_EDITTAB_ORNAMENT:
      return RES_KIND_ORNAMENT;
    case ID_EDITTAB_THEME:
      return RES_KIND_THEME;
    case ID_EDITTAB_FONT:
      return RES_KIND_FONT;
    case ID_EDITTAB_PHOTOFRAME:
      return RES_KIND_PHOTOFRAME;
    default:
      return RES_KIND_BKGROUND;
  }
}

CDairyEditTabPage* CDairyEditTab::GetPage(UINT id) const {
  auto found = m_mapPages.find(static_cast<int>(id));
  return found == m_mapPages.end() ? nullptr : found->second;
}

// ---- tab items, buttons, memory DC -----------------------------------------------------------

EditTabItem* CDairyEditTab::MakeTabItem(const LayoutCtrlItem& item) {
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  auto* tab = new EditTabItem;
  // An empty name has to stay empty: joined to the skin folder it would give LoadPicture the
  // folder itself instead of no picture.
  tab->pNormal = LoadPicture(item.Normal.empty() ? std::wstring() : skin + item.Normal);
  tab->pHover = LoadPicture(item.Focus.empty() ? std::wstring() : skin + item.Focus);
  tab->pSelected = LoadPicture(item.Click.empty() ? std::wstring() : skin + item.Click);
  tab->pDisabled = LoadPicture(item.Disable.empty() ? std::wstring() : skin + item.Disable);
  tab->rc = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
  // States index the pictures in DrawTabs: 0 normal, 1 hover, 2 selected, 3 disabled.
  tab->nState = item.InitState == L"Disable" ? 3 : 0;
  tab->nID = item.WndID;
  return tab;
}

void CDairyEditTab::FreeTabItem(EditTabItem* item) {
  if (!item) return;
  delete item->pNormal;
  delete item->pHover;
  delete item->pSelected;
  delete item->pDisabled;
  delete item;
}

CImageButton* CDairyEditTab::MakeButton(const LayoutCtrlItem& item, GetBkDCProc proc) {
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  auto* button = new CImageButton(proc, nullptr);
  const RECT rc = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
  button->Create(item.BtnName.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW, rc, this,
                 item.WndID);
  button->SetImages(skin + item.Focus, skin + item.Click, skin + item.Normal, skin + item.Disable);
  return button;
}

// Frees what a former call left, then draws the bare skin, without tabs, into a bitmap of the
// client's size for children to copy. The arguments are references, so the page can use the same
// code for its own set of three.
void CDairyEditTab::MakeMemDC(CDC*& memDC, CBitmap*& bitmap, CBitmap*& old) {
  FreeMemDC(memDC, bitmap, old);
  RECT client;
  GetClientRect(&client);
  CClientDC dc(this);
  memDC = new CDC;
  memDC->CreateCompatibleDC(&dc);
  bitmap = new CBitmap;
  // Made from the window's DC: a bitmap compatible with the new memory DC would be monochrome. An
  // empty client still gets 1 × 1 pixel.
  bitmap->CreateCompatibleBitmap(&dc, std::max<int>(1, client.right), std::max<int>(1, client.bottom));
  old = memDC->SelectObject(bitmap);
  DrawSkin(memDC);
}

void CDairyEditTab::FreeMemDC(CDC*& memDC, CBitmap*& bitmap, CBitmap*& old) {
  // A bitmap can't be deleted while selected into a DC, so the former one goes back first. All
  // three are nulled, which lets a second call pass without effect.
  if (memDC && old) memDC->SelectObject(old);
  old = nullptr;
  delete memDC;
  memDC = nullptr;
  delete bitmap;
  bitmap = nullptr;
}

HWND CDairyEditTab::MainWindow() const {
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

// ---- creation and teardown -------------------------------------------------------------------

int CDairyEditTab::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item) continue;
    if (item->Type == L"CkBtn")
      m_arrTabs.push_back(MakeTabItem(*item));
    else if (item->Type == L"Btn")
      m_arrButtons.push_back(MakeButton(*item, &CDairyEditTab::GetBkDC));
  }
  // The first item in the layout is shown selected, while the page posted below goes by id; the
  // two agree as long as the layout lists the themes tab first.
  if (!m_arrTabs.empty()) m_arrTabs.front()->nState = 2;
  MakeMemDC(m_pMemDC, m_pMemBitmap, m_pOldBitmap);
  // The themes page comes first.
  PostMessage(WM_COMMAND, ID_EDITTAB_THEME, 0);
  return 0;
}

void CDairyEditTab::DestroyCtrls() {
  for (CImageButton* button : m_arrButtons) {
    // Sent, not posted, so the window has handled the close before its object is deleted.
    if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    delete button;
  }
  m_arrButtons.clear();
  for (EditTabItem* item : m_arrTabs) {
    auto found = m_mapPages.find(item->nID);
    if (found != m_mapPages.end()) {
      CDairyEditTabPage* page = found->second;
      // Out of the map before the close, so GetPage can't return a page on its way out and the
      // loop below can't delete it again.
      m_mapPages.erase(found);
      if (page->GetSafeHwnd()) page->SendMessage(WM_CLOSE);
      delete page;
    }
    FreeTabItem(item);
  }
  m_arrTabs.clear();
  // Pages of ids that have no tab item (commands sent by hand) go too.
  for (auto& entry : m_mapPages) {
    if (entry.second->GetSafeHwnd()) entry.second->SendMessage(WM_CLOSE);
    delete entry.second;
  }
  m_mapPages.clear();
  FreeMemDC(m_pMemDC, m_pMemBitmap, m_pOldBitmap);
  CBaseModuleWnd::DestroyCtrls();
}

// ---- pages -------------------------------------------------------------------------------------

void CDairyEditTab::ShowTabPage(UINT id) {
  CAppConfig* config = CAppConfig::GetCurrent();
  if (config && config->m_bDiaryTabFlag) {
    // The pages are built again on demand.
    std::map<int, CDairyEditTabPage*> pages;
    // The swap leaves m_mapPages empty while the old pages close, so a lookup meanwhile finds none
    // of them; the page asked for is then built anew below.
    pages.swap(m_mapPages);
    for (auto& entry : pages) {
      if (entry.second->GetSafeHwnd()) entry.second->SendMessage(WM_CLOSE);
      delete entry.second;
    }
    config->m_bDiaryTabFlag = FALSE;
  }
  CDairyEditTabPage* page = GetPage(id);
  if (!page) {
    page = new CDairyEditTabPage(KindOfTab(id), &CDairyEditTab::GetBkDC);
    page->m_pOwner = this;
    page->LoadLayout(m_pProfile);
    RECT rc = {0, 0, 0, 0};
    if (!m_listWnd.empty() && m_listWnd[0]) {
      const LayoutWndItem& item = *m_listWnd[0];
      rc = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
    }
    // Entered before Create so that GetPage finds the page during its creation; a failed Create
    // takes it out again.
    m_mapPages[static_cast<int>(id)] = page;
    if (!page->Create(nullptr, L"tab page", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this, ID_EDITTAB_PAGE)) {
      m_mapPages.erase(static_cast<int>(id));
      delete page;
      return;
    }
  }
  for (auto& entry : m_mapPages)
    if (entry.second->GetSafeHwnd()) entry.second->ShowWindow(SW_HIDE);
  if (page->GetSafeHwnd()) page->ShowWindow(SW_SHOW);
}

// ---- commands and messages -------------------------------------------------------------------

void CDairyEditTab::OnCommandRange(UINT id) {
  switch (id) {
    case ID_EDITTAB_FORWARD:
      if (HWND main = MainWindow()) ::PostMessageW(main, UWM_MODULE_COMMAND, ID_EDITTAB_FORWARD, 0);
      break;
    case ID_EDITTAB_MODULE: {
      CMainPage* host = nullptr;
      for (CWnd* wnd = GetParent(); wnd && !host; wnd = wnd->GetParent()) host = dynamic_cast<CMainPage*>(wnd);
      if (host && host->m_pCurModule) {
        LRESULT result = 0;
        host->m_pCurModule->HandleMessage(UWM_MODULE_COMMAND, kModuleNewDiary, 0, &result);
      }
      break;
    }
    case ID_EDITTAB_PREVIEW:
      // The edit page asks about its changes, then starts the story.
      if (HWND main = MainWindow()) ::PostMessageW(main, UWM_MODULE_COMMAND, ID_EDITTAB_PREVIEW, 0);
      break;
    default:
      ShowTabPage(id);
      break;
  }
}

LRESULT CDairyEditTab::OnPopupResult(WPARAM wParam, LPARAM lParam) {
  if (HWND main = MainWindow()) ::SendMessageW(main, UWM_POPUP_RESULT, wParam, lParam);
  return 0;
}

// First leg of the way to the local themes sheet: panel, themes page, sheet. Both legs post, so
// the parameters must not point at data that dies with the sender's call. Without a themes page
// the message is dropped.
LRESULT CDairyEditTab::OnSheetPage(WPARAM wParam, LPARAM lParam) {
  if (CDairyEditTabPage* themes = GetPage(ID_EDITTAB_THEME))
    if (themes->GetSafeHwnd()) themes->PostMessage(UWM_SHEET_PAGE, wParam, lParam);
  return 0;
}

// ---- painting ----------------------------------------------------------------------------------

BOOL CDairyEditTab::DrawSkin(CDC* dc) { return CBaseModuleWnd::DrawSkin(dc); }

void CDairyEditTab::DrawTabs(CDC* dc) {
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  const std::wstring band = CAppConfig::CurrentSkinFolder() + L"ToolBarWnd/Tab_BK.png";
  Gdiplus::Image background(band.c_str());
  if (background.GetLastStatus() == Gdiplus::Ok)
    graphics.DrawImage(&background, 225, 10, static_cast<INT>(background.GetWidth()),
                       static_cast<INT>(background.GetHeight()));
  for (EditTabItem* item : m_arrTabs) {
    Gdiplus::Image* pictures[4] = {item->pNormal, item->pHover, item->pSelected, item->pDisabled};
    Gdiplus::Image* picture = pictures[std::clamp(item->nState, 0, 3)];
    if (!picture) continue;
    graphics.DrawImage(picture, static_cast<INT>(item->rc.left), static_cast<INT>(item->rc.top),
                       static_cast<INT>(item->rc.right - item->rc.left),
                       static_cast<INT>(item->rc.bottom - item->rc.top));
  }
}

void CDairyEditTab::DrawWindow(CDC* dc) {
  DrawSkin(dc);
  DrawTabs(dc);
}

BOOL CDairyEditTab::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

void CDairyEditTab::OnPaint() {
  CPaintDC paint(this);
  PaintBuffered(this, paint, [this](CDC* dc) { DrawWindow(dc); });
}

// ---- the mouse over the tabs -----------------------------------------------------------------

void CDairyEditTab::OnMouseMove(UINT nFlags, CPoint point) {
  // Stays true even over no tab, so such moves repaint as well; only a hover already shown or a
  // source tab clears it.
  bool repaint = true;
  for (EditTabItem* item : m_arrTabs) {
    if (IsSourceTab(item)) {
      repaint = false;
      break;
    }
    if (::PtInRect(&item->rc, point)) {
      // This tab was already hovered: the move that set state 1 also went through the rest of the
      // list, so nothing has changed.
      if (item->nState == 1) {
        repaint = false;
        break;
      }
      if (item->nState == 0) item->nState = 1;
    } else if (item->nState != 2) {
      item->nState = 0;
    }
  }
  if (repaint) Invalidate(FALSE);
  sidepanel::TrackHoverAndLeave(m_hWnd, m_bTrack);
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

void CDairyEditTab::OnLButtonUp(UINT nFlags, CPoint point) {
  bool over = false;
  // A release outside the tabs must not touch the states, or the loop below would clear the
  // selected tab.
  for (EditTabItem* item : m_arrTabs)
    if (::PtInRect(&item->rc, point)) over = true;
  if (over) {
    UINT command = 0;
    bool repaint = true;
    for (EditTabItem* item : m_arrTabs) {
      if (IsSourceTab(item)) {
        repaint = false;
        break;
      }
      if (::PtInRect(&item->rc, point)) {
        // A click on the selected tab leaves command at 0, so its page isn't asked for again. With
        // tab 1 selected, a click on tab 3 sets tab 1 to 0 and tab 3 to 2 and stores tab 3's id.
        if (item->nState != 2) {
          item->nState = 2;
          command = static_cast<UINT>(item->nID);
        }
      } else {
        item->nState = 0;
      }
    }
    if (repaint) Invalidate(FALSE);
    if (command) SendMessage(WM_COMMAND, command, 0);
  }
  CBaseModuleWnd::OnLButtonUp(nFlags, point);
}

void CDairyEditTab::OnMouseLeave() {
  // Windows gives one leave notice per request, so the next move has to ask again.
  m_bTrack = TRUE;
  for (EditTabItem* item : m_arrTabs) {
    if (IsSourceTab(item)) break;
    if (item->nState == 1) {
      item->nState = 0;
      Invalidate(FALSE);
      UpdateWindow();
      break;
    }
  }
}
