#include "host/MainPage.h"

#include "LayoutButton.h"
#include "PaintBuffer.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/ModalState.h"
#include "foundation/Thread.h"
#include "foundation/Tools.h"
#include "foundation/TrackMouse.h"
#include "foundation/TransparentContainer.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Time.h"
#include "host/AboutDlg.h"
#include "host/BottomToolBar.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "host/RightToolBar.h"
#include "host/ThumbnailPanel.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

IMPLEMENT_DYNAMIC(CMainPage, CBaseModulePage)

namespace {

constexpr int kPageCode = 1;
constexpr int kModuleAreaCut = 20;  // the module area leaves this much of the container's bottom
constexpr int kPictureHome = 1;     // the picture drawn only while the home page is shown
// The header: the person's name and the date, over the title area.
constexpr int kHeaderLeft = 232;
constexpr int kHeaderTop = 18;
constexpr int kHeaderWidth = 560;
constexpr int kHeaderHeight = 24;

// Texts of the page.
constexpr UINT kTextNotYet = 900;
constexpr UINT kTextHeader = 915;     // name, year, month, day, weekday
constexpr UINT kTextWeekdays = 916;   // seven names separated by blanks
constexpr UINT kTextMonitorFailed = 917;
constexpr UINT kTextPageNotOpened = 1650;  // no browser took the page
constexpr UINT kTextMonitorStarted = 734;
constexpr UINT kTextSyncFailed = 728;
constexpr UINT kTextSyncKeptCopies = 729;  // the list of kept copies
constexpr UINT kTextSyncPagesLeft = 735;   // the pages a sync left behind
constexpr UINT kTextSyncPagesMoved = 736;  // pages of one second kept apart
constexpr UINT kTextSyncPagesBack = 737;   // pages deleted here that another computer changed
constexpr UINT kTextSyncLogRebuilt = 741;  // the disk's change log made again
constexpr UINT kTextSyncKeptHere = 742;    // pages gone from the disk, kept here
constexpr UINT kTextSyncLogMissing = 743;  // the disk's change log not found: nothing done
constexpr UINT kTextSyncPicturesMissing = 745;  // pictures of pages sent that are missing here
constexpr UINT kTextSyncOverHalfSent = 738;     // pages sent over another computer's half-sent version
constexpr UINT kTextSyncTakenHalf = 739;        // pictures of pages taken half-sent
constexpr UINT kTextSignInFailed = 1765;   // the cloud-disk client adds why
constexpr UINT kTextDiskRefusedAccount = 1762;
constexpr UINT kTextSyncFolderMissing = 1768;  // no folder at the disk's address
constexpr UINT kTextDiskUnreachable = 1761;    // no connection made: the network and the disk's address

CString MainPageLoadText(UINT id) { return CString(CTools::LoadResString(id)); }

// One line per page a sync names: its day and its title.
CString KeptCopiesText(const std::vector<int>& copies) {
  CDiaryStore* store = CPerson::CurrentDiaryStore();
  CString lines;
  for (int serial : copies) {
    std::vector<DiaryIndexRecord> rows;
    if (store && store->m_pDiaryDB) store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr);
    const __time64_t when = serial;
    std::tm day = {};
    _localtime64_s(&day, &when);
    CString line;
    line.Format(L"%d月%d日 %s\n", day.tm_mon + 1, day.tm_mday,
                rows.empty() ? L"" : rows.front().DiaryName.c_str());
    lines += line;
  }
  return lines;
}

void CopyText(WCHAR* to, const wchar_t* from) {
  size_t n = 0;
  while (n + 1 < 260 && from[n]) {
    to[n] = from[n];
    ++n;
  }
  to[n] = 0;
}

// The name of a weekday (0 Sunday) from the blank-separated list.
CString WeekdayName(int day) {
  const CString all = MainPageLoadText(kTextWeekdays);
  int start = 0;
  for (int i = 0; i < day; ++i) {
    const int blank = all.Find(L' ', start);
    if (blank < 0) return CString();
    start = blank + 1;
  }
  const int end = all.Find(L' ', start);
  return end < 0 ? all.Mid(start) : all.Mid(start, end - start);
}

void DeleteImage(Gdiplus::Image*& image) {
  try {
    delete image;
  } catch (...) {
  }
  image = nullptr;
}

// Closes a child window and deletes its object; a failure of one does not
// keep the others.
template <class T>
void CloseAndDelete(T*& wnd) {
  try {
    if (wnd && wnd->GetSafeHwnd()) wnd->SendMessage(WM_CLOSE);
    delete wnd;
  } catch (...) {
  }
  wnd = nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainPage, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_COMMAND(ID_MAIN_MINIMIZE, &CMainPage::OnMinimize)
  ON_COMMAND(ID_MAIN_CLOSE, &CMainPage::OnCloseButton)
  ON_COMMAND(ID_MAIN_MENU, &CMainPage::OnMenuButton)
  ON_COMMAND(ID_SYNC_START, &CMainPage::OnSyncStart)
  ON_COMMAND_RANGE(ID_MENU_SETTINGS, ID_MENU_FEEDBACK, &CMainPage::OnMenuCommand)
  ON_COMMAND_RANGE(ID_PAGE_GUIDE, ID_PAGE_SETTINGS, &CMainPage::OnPictureCommand)
  ON_MESSAGE(UWM_BOTTOMBAR_MODE, &CMainPage::OnBottomBarMode)
  ON_MESSAGE(UWM_PACKING_BUSY, &CMainPage::OnPackingBusy)
  ON_MESSAGE(UWM_SYNC_FINISHED, &CMainPage::OnSyncFinished)
  ON_MESSAGE(UWM_SYNC_PROGRESS, &CMainPage::OnSyncProgress)
  ON_MESSAGE(UWM_SYNC_UPLOAD_STEP, &CMainPage::OnSyncUploadStep)
  ON_MESSAGE(UWM_SYNC_DELETE_STEP, &CMainPage::OnSyncDeleteStep)
  ON_MESSAGE(UWM_QUERY_POPUP_OPEN, &CMainPage::OnQueryPopupOpen)
END_MESSAGE_MAP()

CMainPage::CMainPage() {
  m_nPageCode = kPageCode;
  SetLayoutSection(L"Main_");
  m_info.dwModuleId = ID_MODULE_MAINPAGE;
  CopyText(m_info.szDescription, L"Show plugin list page");
  CopyText(m_info.szName, L"MainPage");
}

CMainPage::~CMainPage() {
  m_netDisk.ResetError();
  StopSyncThread();
  CMainPage::DestroyCtrls();
  delete m_pPlayData;
  m_pPlayData = nullptr;
}

HWND CMainPage::MainHwnd() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

CDC* CMainPage::GetBkDC(CWnd* page) {
  CMainPage* self = dynamic_cast<CMainPage*>(page);
  return self ? &self->m_memDC : nullptr;
}

// ---- the module interface ---------------------------------------------------------------

HRESULT CMainPage::Initialize() {
  if (m_nInitialized) return S_OK;
  return IPlugInInterface::Initialize();
}

HRESULT CMainPage::Activate(CWnd* host, const RECT* area) {
  if (FAILED(IPlugInInterface::Activate(host, area))) return E_UNEXPECTED;
  CreateChildWnds(1, 0);
  if (GetSafeHwnd()) {
    PrepareShow();
    if (area) MoveWindow(area->left, area->top, area->right - area->left, area->bottom - area->top, TRUE);
    ShowWindow(SW_SHOW);
  }
  return S_OK;
}

HRESULT CMainPage::Deactivate() {
  if (FAILED(IPlugInInterface::Deactivate())) return E_UNEXPECTED;
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  return S_OK;
}

HRESULT CMainPage::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  (void)msg;
  (void)wParam;
  (void)lParam;
  (void)result;
  return m_nActive > 0 ? S_OK : E_UNEXPECTED;
}

const wchar_t* CMainPage::GetLayoutFile() { return L"Frame.xml"; }

void CMainPage::Show(BOOL show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

HRESULT CMainPage::GetPlugInInterface(IPlugInInterface** out) {
  if (out) *out = static_cast<IPlugInInterface*>(this);
  return S_OK;
}

int CMainPage::LoadLayout(CXMLProfile* profile) {
  // The page reads its layout once; a second call would double its controls.
  if (!m_listWnd.empty() || !m_listCtrl.empty() || !m_listPhoto.empty()) return 0;
  SetLayoutSection(L"Main_");
  return CBaseModulePage::LoadLayout(profile);
}

int CMainPage::CreateChildWnds(int flag, int param) {
  (void)flag;
  (void)param;
  return 0;
}

// ---- creation ----------------------------------------------------------------------------

int CMainPage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModulePage::OnCreate(lpCreateStruct) == -1) return -1;

  RECT client;
  GetClientRect(&client);
  if (CWnd* parent = GetParent()) {
    HRGN region = ::CreateRoundRectRgn(0, 0, client.right + 1, client.bottom + 1, 16, 16);
    if (region) parent->SetWindowRgn(region, FALSE);
  }
  m_pCurrentPage = this;
  // The home page's picture waits for the home page.
  if (m_listPhoto.size() > static_cast<size_t>(kPictureHome) && m_listPhoto[kPictureHome])
    m_listPhoto[kPictureHome]->bVisible = FALSE;
  {
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    m_memBitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
    m_memDC.SelectObject(&m_memBitmap);
  }
  RefreshPage();
  CreateWindowItems();
  CreateButtonItems();
  return 0;
}

void CMainPage::CreateWindowItems() {
  RECT client;
  GetClientRect(&client);
  HWND main = MainHwnd();
  if (!main && GetParent()) main = GetParent()->GetSafeHwnd();
  for (LayoutWndItem* item : m_listWnd) {
    if (!item || item->pWnd) continue;
    // Created where the page's size puts them, so their first background
    // copy is taken at their final place.
    RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    RECT placed;
    if (PlaceItem(*item, client.right, client.bottom, &placed)) rc = placed;
    switch (item->WndID) {
      case IDC_MAINPAGE_CONTAINER:
        m_pContainer = new CTransparentContainer(&CMainPage::GetBkDC);
        m_pContainer->SetLayoutSection(L"MainContainer_");
        m_pContainer->LoadLayout(m_pProfile);
        m_pContainer->Create(nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc, this,
                             IDC_MAINPAGE_CONTAINER);
        item->pWnd = m_pContainer;
        break;
      case IDC_MAINPAGE_RIGHTBAR:
        m_pRightToolBar = new CRightToolBar(main, &CMainPage::GetBkDC);
        m_pRightToolBar->LoadLayout(m_pProfile);
        m_pRightToolBar->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, this,
                                IDC_MAINPAGE_RIGHTBAR);
        item->pWnd = m_pRightToolBar;
        break;
      case IDC_MAINPAGE_BOTTOMBAR:
        m_pBottomToolBar = new CBottomToolBar(&CMainPage::GetBkDC, main);
        m_pBottomToolBar->LoadLayout(m_pProfile);
        m_pBottomToolBar->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, this,
                                 IDC_MAINPAGE_BOTTOMBAR);
        item->pWnd = m_pBottomToolBar;
        break;
      case IDC_MAINPAGE_STRIP:
        // Hidden until the page enters play mode; it paints over the page.
        m_pThumbnailPanel = new CThumbnailPanel(&CMainPage::GetBkDC);
        m_pThumbnailPanel->m_pOwner = this;
        m_pThumbnailPanel->LoadLayout(m_pProfile);
        m_pThumbnailPanel->Create(nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS, rc, this, IDC_MAINPAGE_STRIP);
        item->pWnd = m_pThumbnailPanel;
        break;
      default:
        break;
    }
  }
}

void CMainPage::CreateButtonItems() {
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"Btn") continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    const BOOL disabled = item->InitState == L"Disable";
    CImageButton** slot = nullptr;
    UINT tip = 0;
    switch (item->WndID) {
      case ID_MAIN_MINIMIZE: slot = &m_pBtnMin; tip = 394; break;
      case ID_MAIN_CLOSE: slot = &m_pBtnClose; tip = 395; break;
      case ID_MAIN_MENU: slot = &m_pBtnMenu; tip = 396; break;
      case ID_SYNC_START: slot = &m_pBtnSync; tip = 389; break;
      case ID_PAGE_GUIDE:
      case ID_PAGE_SETTINGS: {
        PictureButton* button = new PictureButton;
        button->pImages[0] = new Gdiplus::Bitmap((skin + item->Normal).c_str());
        button->pImages[1] = new Gdiplus::Bitmap((skin + item->Focus).c_str());
        button->pImages[2] = new Gdiplus::Bitmap((skin + item->Click).c_str());
        button->pImages[3] = new Gdiplus::Bitmap((skin + item->Disable).c_str());
        button->rc = rc;
        button->nState = disabled ? 3 : 0;
        button->nCommand = static_cast<UINT>(item->WndID);
        m_arrPictureButtons.push_back(button);
        continue;
      }
      default:
        // A button the page does not keep leaves nothing behind.
        continue;
    }
    if (*slot) continue;
    CImageButton* button = NewLayoutButton(*item, this, &CMainPage::GetBkDC, WS_CHILD | WS_VISIBLE, skin);
    button->SetToolTip(MainPageLoadText(tip));
    *slot = button;
  }
}

// ---- the skin --------------------------------------------------------------------------------

BOOL CMainPage::DrawSkin(CDC* dc) {
  // A skin that cannot be read still leaves a plain, usable page.
  if (dc && dc->GetSafeHdc() && GetSafeHwnd()) {
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 248, 238));
  }
  return CBaseModulePage::DrawSkin(dc);
}

void CMainPage::RedrawSkin() {
  if (!m_memDC.GetSafeHdc()) return;
  DrawSkin(&m_memDC);
  ReopenPictures();
  DrawHeader(&m_memDC);
}

void CMainPage::DrawHeader(CDC* dc) {
  if (!dc || !dc->GetSafeHdc()) return;
  CString name;
  if (CPerson* person = CPerson::GetCurrent()) {
    PersonRecord record;
    person->GetBasicInfo(record);
    name = record.NickName.empty() ? person->m_strUserName.c_str() : record.NickName.c_str();
  }
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  CString text;
  text.Format(MainPageLoadText(kTextHeader), name.GetString(), static_cast<int>(now.wYear),
              static_cast<int>(now.wMonth), static_cast<int>(now.wDay),
              WeekdayName(now.wDayOfWeek).GetString());
  text.Trim();

  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::Font font(L"宋体", 16.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  Gdiplus::StringFormat format;
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  // Warm cocoa reads well on the peach title band.
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0x7A, 0x42, 0x2A));
  const Gdiplus::RectF box(kHeaderLeft, kHeaderTop, kHeaderWidth, kHeaderHeight);
  graphics.DrawString(text.GetString(), text.GetLength(), &font, box, &format, &brush);
}

void CMainPage::RefreshPage() {
  RedrawSkin();
  if (m_pRightToolBar && m_pRightToolBar->GetSafeHwnd())
    m_pRightToolBar->PostMessage(UWM_USERINFO_CHANGED, 0, 0);
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

BOOL CMainPage::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

void CMainPage::OnPaint() {
  CPaintDC paint(this);
  CPaintBuffer buffer(this, paint);
  buffer.CopySkin(m_memDC);
  {
    Gdiplus::Graphics graphics(buffer.GetSafeHdc());
    for (PictureButton* button : m_arrPictureButtons) {
      Gdiplus::Image* image = button->pImages[std::clamp(button->nState, 0, 3)];
      if (!image || image->GetLastStatus() != Gdiplus::Ok) continue;
      graphics.DrawImage(image, static_cast<INT>(button->rc.left), static_cast<INT>(button->rc.top),
                         static_cast<INT>(button->rc.right - button->rc.left),
                         static_cast<INT>(button->rc.bottom - button->rc.top));
    }
  }
}

// ---- the picture buttons and the window drag ---------------------------------------------------

int CMainPage::HitPictureButton(POINT point) const {
  for (size_t i = 0; i < m_arrPictureButtons.size(); ++i)
    if (::PtInRect(&m_arrPictureButtons[i]->rc, point)) return static_cast<int>(i);
  return -1;
}

void CMainPage::OnMouseMove(UINT nFlags, CPoint point) {
  const int hit = HitPictureButton(point);
  BOOL changed = FALSE;
  for (size_t i = 0; i < m_arrPictureButtons.size(); ++i) {
    const int state = static_cast<int>(i) == hit ? 1 : 0;
    if (m_arrPictureButtons[i]->nState != state) changed = TRUE;
    m_arrPictureButtons[i]->nState = state;
  }
  // The whole page is drawn again only when a button's look changed.
  if (changed) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  TrackHoverAndLeave(GetSafeHwnd(), m_bTrackLeave);
  CBaseModulePage::OnMouseMove(nFlags, point);
}

void CMainPage::OnMouseLeave() {
  m_bTrackLeave = 1;
  for (PictureButton* button : m_arrPictureButtons) {
    if (button->nState == 1) {
      button->nState = 0;
      Invalidate(FALSE);
      break;
    }
  }
  CBaseModulePage::OnMouseLeave();
}

void CMainPage::OnLButtonDown(UINT nFlags, CPoint point) {
  const int hit = HitPictureButton(point);
  if (hit < 0) {
    // Beside the buttons the page drags the main window.
    if (HWND main = MainHwnd()) ::PostMessageW(main, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  } else {
    for (size_t i = 0; i < m_arrPictureButtons.size(); ++i)
      m_arrPictureButtons[i]->nState = static_cast<int>(i) == hit ? 2 : 0;
    Invalidate(FALSE);
    // The command runs on the press, not on the release.
    SendMessage(WM_COMMAND, m_arrPictureButtons[hit]->nCommand, 0);
  }
  CBaseModulePage::OnLButtonDown(nFlags, point);
}

void CMainPage::OnLButtonUp(UINT nFlags, CPoint point) { CBaseModulePage::OnLButtonUp(nFlags, point); }

// ---- modules ---------------------------------------------------------------------------------------

BOOL CMainPage::ShowModule(IPlugInInterface* module) {
  if (!module) return FALSE;
  ModuleInfo info{};
  info.cbSize = 1052;
  module->GetModuleInfo(&info);

  RECT area = {0, 0, 0, 0};
  if (m_pContainer && m_pContainer->GetSafeHwnd()) {
    m_pContainer->GetWindowRect(&area);
    ScreenToClient(&area);
  } else if (GetSafeHwnd()) {
    GetClientRect(&area);
  }

  if (m_pCurModule) {
    ModuleInfo current{};
    current.cbSize = 1052;
    m_pCurModule->GetModuleInfo(&current);
    if (current.dwModuleId == info.dwModuleId) {
      if (m_pCurModule->m_nActive > 0) return FALSE;
      area.bottom -= kModuleAreaCut;
      m_pCurModule->Activate(this, &area);
      return FALSE;
    }
    m_pCurModule->Deactivate();
  }

  if (m_listPhoto.size() > static_cast<size_t>(kPictureHome) && m_listPhoto[kPictureHome])
    m_listPhoto[kPictureHome]->bVisible = info.dwModuleId == ID_MODULE_HOME ? TRUE : FALSE;
  RedrawSkin();
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }

  m_pCurModule = module;
  module->SetParentWnd(this);
  module->Show(TRUE);
  if (GetSafeHwnd()) {
    HWND bar = ::GetDlgItem(GetSafeHwnd(), IDC_MAINPAGE_BOTTOMBAR);
    if (bar) ::PostMessageW(bar, UWM_BOTTOMBAR_MODE, info.dwModuleId, 0);
  }
  area.bottom -= kModuleAreaCut;
  const BOOL activated = module->Activate(this, &area) >= 0 ? TRUE : FALSE;
  // Pages a sync brought while another module was shown.
  TellSyncEnded(module, FALSE);
  return activated;
}

void CMainPage::UpdateToolButton(UINT buttonId) {
  if (!m_pCurModule) return;
  ModuleInfo info{};
  info.cbSize = 1052;
  m_pCurModule->GetModuleInfo(&info);
  if (m_pBottomToolBar) m_pBottomToolBar->UpdateUndoRedo(m_pCurModule, buttonId);
  if (m_pRightToolBar) m_pRightToolBar->UpdateButtons(m_pCurModule, buttonId);
}

CWnd* CMainPage::EnterPreview(BOOL story) {
  g_bPreviewMode = 1;
  if (m_pRightToolBar && m_pRightToolBar->GetSafeHwnd()) m_pRightToolBar->ShowWindow(SW_HIDE);
  if (m_pContainer && m_pContainer->GetSafeHwnd()) m_pContainer->ShowWindow(SW_SHOW);
  if (m_pCurModule) m_pCurModule->Show(FALSE);
  // The strip exports only a story, never a video.
  if (m_pThumbnailPanel && m_pThumbnailPanel->GetSafeHwnd()) {
    m_pThumbnailPanel->m_bLastButtonEnabled = story ? TRUE : FALSE;
    m_pThumbnailPanel->UpdateButtons();
    m_pThumbnailPanel->ShowWindow(SW_SHOW);
  }
  if (m_pBottomToolBar && m_pBottomToolBar->GetSafeHwnd()) {
    m_pBottomToolBar->SetAltTips(story ? FALSE : TRUE);
    m_pBottomToolBar->SendMessage(UWM_BOTTOMBAR_MODE, 8, 0);
  }
  return m_pContainer;
}

void CMainPage::LeavePreview() {
  g_bPreviewMode = 0;
  if (m_pCurModule) m_pCurModule->Show(TRUE);
  if (m_pContainer && m_pContainer->GetSafeHwnd()) m_pContainer->ShowWindow(SW_HIDE);
  if (m_pRightToolBar && m_pRightToolBar->GetSafeHwnd()) m_pRightToolBar->ShowWindow(SW_SHOW);
  if (m_pThumbnailPanel) {
    m_pThumbnailPanel->m_nSelected = 0;
    if (m_pThumbnailPanel->GetSafeHwnd()) m_pThumbnailPanel->ShowWindow(SW_HIDE);
  }
  m_nStripItemId = 0;
  if (m_pBottomToolBar && m_pBottomToolBar->GetSafeHwnd())
    m_pBottomToolBar->PostMessage(UWM_BOTTOMBAR_MODE, 2, 0);
}

void CMainPage::SetCaption(CString text) {
  if (!m_pBottomToolBar || !m_pBottomToolBar->GetSafeHwnd()) return;
  m_pBottomToolBar->SetCaption(text);
  m_pBottomToolBar->UpdateWindow();
}

FILETIME* CMainPage::GetSelectedDate(FILETIME* out) {
  if (m_pRightToolBar) return m_pRightToolBar->GetSelectedDate(out);
  if (out) ::GetSystemTimeAsFileTime(out);
  return out;
}

void CMainPage::ShowSideBars(BOOL hide) {
  if (!m_pRightToolBar || !m_pRightToolBar->GetSafeHwnd()) return;
  m_pRightToolBar->EnableWindow(hide ? FALSE : TRUE);
  m_pRightToolBar->ShowWindow(hide ? SW_HIDE : SW_SHOW);
}

// ---- the play list ---------------------------------------------------------------------------

void CMainPage::EmptyPlayList() {
  m_arrPlayList.clear();
  // The strip may show the entries' pictures: it lets go of them first.
  if (m_pThumbnailPanel) m_pThumbnailPanel->Fill(nullptr);
  if (!m_pPlayData) return;
  // The entries show pictures lent by the module that made them.
  for (int i = 0; i < m_pPlayData->GetCount(); ++i) {
    if (CPreviewData* entry = m_pPlayData->GetAt(i)) {
      entry->m_pPageImage = nullptr;
      entry->m_pThumbnail = nullptr;
    }
  }
  m_pPlayData->Clear();
}

void CMainPage::ShowPlayItems(int param) {
  EmptyPlayList();
  if (!m_pCurModule) return;
  if (!m_pPlayData) m_pPlayData = new CPreviewDataList;
  if (FAILED(m_pCurModule->GetPlayItems(m_pPlayData, param, 0))) {
    EmptyPlayList();
    return;
  }
  // Each entry's label is the video's full path; the strip shows its
  // picture and title, with the video that plays selected.
  for (int i = 0; i < m_pPlayData->GetCount(); ++i) {
    const CPreviewData* entry = m_pPlayData->GetAt(i);
    if (!entry) continue;
    m_arrPlayList.push_back(PlayItem{entry->m_nItemId, entry->m_strLabel});
    if (m_pThumbnailPanel) {
      Gdiplus::Image* picture = entry->m_pPageImage ? entry->m_pPageImage : entry->m_pThumbnail;
      m_pThumbnailPanel->AddItem(picture, entry->m_strTitle, entry->m_nItemId);
    }
  }
  if (m_pThumbnailPanel) m_pThumbnailPanel->SelectById(param);
}

int CMainPage::GetPlayItemLabel(CString* out, int itemId) {
  if (!out) return 0;
  out->Empty();
  for (const PlayItem& item : m_arrPlayList) {
    if (item.nItemId == itemId) {
      *out = item.strLabel;
      break;
    }
  }
  return out->GetLength();
}

int CMainPage::GetAdjacentPlayItem(int itemId, CString* out, BOOL forward, int* outItemId) {
  if (out) out->Empty();
  const int count = static_cast<int>(m_arrPlayList.size());
  for (int i = 0; i < count; ++i) {
    if (m_arrPlayList[i].nItemId != itemId) continue;
    const int next = forward ? i + 1 : i - 1;
    if (next < 0 || next >= count) return 0;
    if (out) *out = m_arrPlayList[next].strLabel;
    if (outItemId) *outItemId = m_arrPlayList[next].nItemId;
    return m_arrPlayList[next].strLabel.GetLength();
  }
  return 0;
}

// ---- the sync ------------------------------------------------------------------------------------

BOOL CMainPage::IsSyncRunning() const {
  if (!m_pSynThread || !m_pSynThread->m_hThread) return FALSE;
  return ::WaitForSingleObject(m_pSynThread->m_hThread, 0) != WAIT_OBJECT_0;
}

void CMainPage::StopSyncThread() {
  if (!m_pSynThread) return;
  m_pSynThread->Stop();
  delete m_pSynThread;
  m_pSynThread = nullptr;
}

int CMainPage::AuthorizeDisk(NetDiskRecord& record) { return m_netDisk.Authorize(record); }

void CMainPage::OnSyncStart() {
  // While a run goes on, the client is the worker's: the run is left to
  // finish (the right tool bar's button is disabled meanwhile too).
  if (IsSyncRunning()) return;
  // Set only for the run the sign-in after a refusal starts.
  const BOOL signedInAgain = m_bSignedInAgain;
  m_bSignedInAgain = FALSE;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->m_bQuitAfterSync = FALSE;
  CPerson* person = CPerson::GetCurrent();
  NetDiskRecord record;
  if (person) record.UserName = person->m_strUserName;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // Not signed in: nothing starts, and the person is told why (unless it
  // was the person who gave up).
  if (AuthorizeDisk(record) != 0) {
    ::SetCursor(previous);
    const std::wstring text = m_netDisk.FailureMessage(kTextSignInFailed);
    if (!text.empty()) CTools::ShowMsgBox(text.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  // The previous worker (its run over) goes; the job is the worker's alone
  // once it starts.
  StopSyncThread();
  auto* worker = new THREAD::CSynNetDiskThread;
  m_pSynThread = worker;
  void* store = nullptr;
  if (person) person->GetDBObject(&store, kDiaryStore);
  m_syncJob.m_pDisk = &m_netDisk;
  m_syncJob.m_pOwner = this;
  m_syncJob.m_pDiaryStore = static_cast<CDiaryStore*>(store);
  m_bSyncFetched = FALSE;
  m_bSignedInAgain = signedInAgain;
  if (!worker->m_hThread) worker->Start(&m_syncJob);
  ::SetCursor(previous);
}

LRESULT CMainPage::OnSyncFinished(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  ::Sleep(100);
  StopSyncThread();
  BOOL signInAgain = FALSE;
  const BOOL signedInAgain = m_bSignedInAgain;
  m_bSignedInAgain = FALSE;
  // A run that failed somewhere says so once, naming the pages it left
  // behind; what it did stays done.
  if (wParam == 1 && !m_syncJob.m_vecFailed.empty()) {
    CString text;
    text.Format(MainPageLoadText(kTextSyncPagesLeft).GetString(), KeptCopiesText(m_syncJob.m_vecFailed).GetString());
    m_syncJob.m_vecFailed.clear();
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONERROR);
  } else if (wParam == 1 && m_syncJob.m_strError == CXKliveDisk::kLoginRefused) {
    // The disk refused the account's login (its password changed there, or
    // the disk moved): said so, and the sign-in opens right after, once.
    signInAgain = !signedInAgain;
    const CString text = MainPageLoadText(kTextSignInFailed) + L"\n" + MainPageLoadText(kTextDiskRefusedAccount);
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONERROR);
  } else if (wParam == 1) {
    const std::wstring& why = m_syncJob.m_strError;
    const UINT text = why == CXKliveDisk::kDiskFolderMissing ? kTextSyncFolderMissing
                      : why == CXKliveDisk::kDiskUnreachable ? kTextDiskUnreachable
                      : why == CXKliveDisk::kLogMissing      ? kTextSyncLogMissing
                                                             : kTextSyncFailed;
    CTools::ShowMsgBox(MainPageLoadText(text), MB_OK | MB_ICONERROR);
  }
  CAppConfig* config = CAppConfig::GetCurrent();
  if (config && config->m_bQuitAfterSync) {
    if (HWND main = MainHwnd()) ::PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  if (m_pRightToolBar) m_pRightToolBar->DrawSyncArea();
  // Pages the run brought, kept or moved: the current module hears of them
  // now, the others as they are shown.
  const BOOL fetched = m_bSyncFetched;
  m_bSyncFetched = FALSE;
  if (fetched || !m_syncJob.m_vecMoved.empty() || !m_syncJob.m_vecKept.empty() ||
      !m_syncJob.m_vecRestored.empty()) {
    m_bSyncChangedPages = TRUE;
    m_arrToldOfSync.clear();
  }
  if (m_pCurModule) TellSyncEnded(m_pCurModule, TRUE);
  // Pages written here in the same second as another computer's were kept
  // apart: said once.
  if (!m_syncJob.m_vecMoved.empty()) {
    CString text;
    text.Format(MainPageLoadText(kTextSyncPagesMoved).GetString(), KeptCopiesText(m_syncJob.m_vecMoved).GetString());
    m_syncJob.m_vecMoved.clear();
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
  // Pages changed here and on another computer were kept twice: said once.
  if (!m_syncJob.m_vecKept.empty()) {
    CString text;
    text.Format(MainPageLoadText(kTextSyncKeptCopies).GetString(), KeptCopiesText(m_syncJob.m_vecKept).GetString());
    m_syncJob.m_vecKept.clear();
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
  // Pictures missing here of pages sent: the other computers keep theirs;
  // pictures of pages taken as another computer left them half-sent.
  // Said once, each with its page.
  TellPictures(m_syncJob.m_vecMissing, kTextSyncPicturesMissing);
  TellPictures(m_syncJob.m_vecTakenHalf, kTextSyncTakenHalf);
  // Pages sent over another computer's version that never arrived whole:
  // said once.
  if (!m_syncJob.m_vecOverHalfSent.empty()) {
    CString text;
    text.Format(MainPageLoadText(kTextSyncOverHalfSent).GetString(),
                KeptCopiesText(m_syncJob.m_vecOverHalfSent).GetString());
    m_syncJob.m_vecOverHalfSent.clear();
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
  // Pages deleted here that another computer changed came back: said once.
  if (!m_syncJob.m_vecRestored.empty()) {
    CString text;
    text.Format(MainPageLoadText(kTextSyncPagesBack).GetString(), KeptCopiesText(m_syncJob.m_vecRestored).GetString());
    m_syncJob.m_vecRestored.clear();
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
  // Pages gone from the disk with no word of a removal stay here: said once.
  if (!m_syncJob.m_vecKeptHere.empty()) {
    CString text;
    text.Format(MainPageLoadText(kTextSyncKeptHere).GetString(), KeptCopiesText(m_syncJob.m_vecKeptHere).GetString());
    m_syncJob.m_vecKeptHere.clear();
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
  // The disk's change log was damaged and made again by the run (which
  // may have failed for another reason): said once.
  if (m_syncJob.m_bLogRebuilt) {
    m_syncJob.m_bLogRebuilt = false;
    CTools::ShowMsgBox(MainPageLoadText(kTextSyncLogRebuilt), MB_OK | MB_ICONINFORMATION);
  }
  // Pages the run fetched may be ones the home page's slide show holds
  // pictures of: it collects its entries again.
  if (fetched && m_pCurModule && m_pCurModule->GetModuleId() == ID_MODULE_HOME) {
    if (HWND main = MainHwnd()) ::PostMessageW(main, UWM_HOME_PREVIEW, 0, 1);
  }
  // The sign-in comes once every notice of this run was answered: none of
  // them runs it in its own loop, over or under it.
  if (signInAgain) {
    m_bSignedInAgain = TRUE;
    PostMessage(WM_COMMAND, ID_SYNC_START, 0);
  }
  return 0;
}

void CMainPage::TellPictures(std::vector<std::pair<int, std::wstring>>& pictures, UINT headline) {
  if (pictures.empty()) return;
  CString lines;
  for (const auto& [serial, name] : pictures) {
    CString line = KeptCopiesText({serial});
    line.TrimRight(L"\n");
    lines += line + L"：" + CString(name.c_str()) + L"\n";
  }
  pictures.clear();
  CString text;
  text.Format(MainPageLoadText(headline).GetString(), lines.GetString());
  CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
}

void CMainPage::TellSyncEnded(IPlugInInterface* module, BOOL always) {
  const bool told = std::find(m_arrToldOfSync.begin(), m_arrToldOfSync.end(), module) != m_arrToldOfSync.end();
  if (!always && (!m_bSyncChangedPages || told)) return;
  if (m_bSyncChangedPages && !told) m_arrToldOfSync.push_back(module);
  LRESULT answer = 0;
  module->HandleMessage(UWM_MONTH_SELECTED, 0, 0, &answer);
}

// The bar's picture says what the run does: its down arrow (mode 1) while
// pages come, its up arrow (mode 2) while pages go up, its busy mark (mode 0)
// while pages are removed from the disk.
LRESULT CMainPage::OnSyncProgress(WPARAM wParam, LPARAM lParam) {
  m_bSyncFetched = TRUE;
  if (m_pRightToolBar) m_pRightToolBar->SetSyncProgress(1, static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CMainPage::OnSyncUploadStep(WPARAM wParam, LPARAM lParam) {
  if (m_pRightToolBar) m_pRightToolBar->SetSyncProgress(2, static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CMainPage::OnSyncDeleteStep(WPARAM wParam, LPARAM lParam) {
  if (m_pRightToolBar) m_pRightToolBar->SetSyncProgress(0, static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

// ---- messages passed on ------------------------------------------------------------------------

LRESULT CMainPage::OnBottomBarMode(WPARAM wParam, LPARAM lParam) {
  if (m_pBottomToolBar && m_pBottomToolBar->GetSafeHwnd())
    m_pBottomToolBar->PostMessage(UWM_BOTTOMBAR_MODE, wParam, lParam);
  return 0;
}

LRESULT CMainPage::OnPackingBusy(WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  return 0;
}

LRESULT CMainPage::OnQueryPopupOpen(WPARAM wParam, LPARAM lParam) {
  if (m_pBottomToolBar && m_pBottomToolBar->GetSafeHwnd())
    m_pBottomToolBar->SendMessage(UWM_QUERY_POPUP_OPEN, wParam, lParam);
  return 0;
}

// ---- the window buttons and the main menu ------------------------------------------------------

void CMainPage::OnMinimize() {
  if (HWND main = MainHwnd()) ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void CMainPage::OnCloseButton() {
  // A close while the sync runs waits for the sync to end.
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->m_bQuitAfterSync = IsSyncRunning();
  if (HWND main = MainHwnd()) ::PostMessageW(main, WM_CLOSE, 0, 0);
}

void CMainPage::OnMenuButton() { ShowMainMenu(); }

void CMainPage::ShowMainMenu() {
  RECT rc = {0, 0, 0, 0};
  if (m_pBtnMenu && m_pBtnMenu->GetSafeHwnd()) m_pBtnMenu->GetWindowRect(&rc);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_MENU_SETTINGS, MainPageLoadText(390));
  menu.AppendMenu(MF_STRING, ID_MENU_CHANGE_PASSWORD, MainPageLoadText(397));
  menu.AppendMenu(MF_STRING, ID_MENU_SWITCH_USER, MainPageLoadText(391));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_MENU_GUIDE, MainPageLoadText(392));
  menu.AppendMenu(MF_STRING, ID_MENU_CHECK_UPDATE, MainPageLoadText(398));
  menu.AppendMenu(MF_STRING, ID_MENU_FEEDBACK, MainPageLoadText(399));
  menu.AppendMenu(MF_STRING, ID_MENU_ABOUT, MainPageLoadText(393));
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, rc.left, rc.bottom + 2, this);
}

void CMainPage::OnMenuCommand(UINT id) {
  HWND main = MainHwnd();
  switch (id) {
    case ID_MENU_SETTINGS:
      if (main) ::PostMessageW(main, UWM_SWITCH_MODULE, ID_MODULE_SETTINGS, 0);
      break;
    case ID_MENU_CHANGE_PASSWORD:
      RunChangePassword();
      break;
    case ID_MENU_SWITCH_USER:
      if (main) ::PostMessageW(main, UWM_SWITCH_USER, 0, 0);
      break;
    case ID_MENU_GUIDE:
      if (main) ::PostMessageW(main, UWM_SHOW_GUIDE, 0, 0);
      break;
    case ID_MENU_CHECK_UPDATE: {
      // Only a monitor that really started will look for updates.
      const BOOL started = StartMonitor();
      const CString text = MainPageLoadText(started ? kTextMonitorStarted : kTextMonitorFailed);
      CTools::ShowMsgBox(text.GetString(), started ? MB_OK : (MB_OK | MB_ICONERROR));
      break;
    }
    case ID_MENU_FEEDBACK:
      if (!OpenLocalPage(CAboutDlg::GetLinkTarget()))
        CTools::ShowMsgBox(MainPageLoadText(kTextPageNotOpened).GetString(), MB_OK | MB_ICONERROR);
      break;
    case ID_MENU_ABOUT:
      RunAboutBox();
      break;
    default:
      break;
  }
}

void CMainPage::OnPictureCommand(UINT id) {
  if (id == ID_PAGE_GUIDE) {
    if (HWND main = MainHwnd()) ::PostMessageW(main, UWM_SHOW_GUIDE, 0, 0);
  } else if (id == ID_PAGE_SETTINGS) {
    PostMessage(WM_COMMAND, ID_MENU_SETTINGS, 0);
  }
}

void CMainPage::ShowNotYetAvailable() {
  const CString text = MainPageLoadText(kTextNotYet);
  CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
}

BOOL CMainPage::StartMonitor() { return CTools::StartMonitor(); }

BOOL CMainPage::OpenLocalPage(const CString& path) {
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", path.GetString(), nullptr, nullptr,
                                                   SW_SHOWNORMAL)) > 32;
}

CMainPage::ChangePasswordProc CMainPage::s_pfnChangePassword = nullptr;

void CMainPage::RunChangePassword() {
  if (!s_pfnChangePassword) {
    ShowNotYetAvailable();
    return;
  }
  CModalState::CScope modal;
  s_pfnChangePassword(this);  // the dialog itself says what happened
}

void CMainPage::RunAboutBox() {
  CModalState::CScope modal;
  CAboutDlg about;
  about.DoModal();
}

// ---- destruction ------------------------------------------------------------------------------------

void CMainPage::DestroyCtrls() {
  EmptyPlayList();
  StopSyncThread();
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
  for (PictureButton* button : m_arrPictureButtons) {
    for (Gdiplus::Image*& image : button->pImages) DeleteImage(image);
    delete button;
  }
  m_arrPictureButtons.clear();
  // The window items the page made are closed here; the base sees empty slots.
  for (LayoutWndItem* item : m_listWnd)
    if (item) item->pWnd = nullptr;
  CloseAndDelete(m_pBtnMin);
  CloseAndDelete(m_pBtnClose);
  CloseAndDelete(m_pBtnMenu);
  CloseAndDelete(m_pBtnSync);
  CloseAndDelete(m_pContainer);
  CloseAndDelete(m_pRightToolBar);
  CloseAndDelete(m_pBottomToolBar);
  CloseAndDelete(m_pThumbnailPanel);
  CBaseModulePage::DestroyCtrls();
}
