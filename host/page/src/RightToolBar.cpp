/*
 * Runs a tool bar whose buttons, pictures and panels come from a layout, and shows the set that
 * belongs to the current page code. The layout has to be loaded before the window is created,
 * because OnCreate builds the controls from its items. The skin is drawn into m_memDC, from which
 * OnPaint and the child controls take their background, so a changed picture flag or rectangle
 * shows only after RedrawSkin. Commands go to the window Target finds, picked dates come back as
 * UWM_DATE_PICKED, and the parent page tells whether a sync runs.
 */
#include "host/RightToolBar.h"

#include "LayoutButton.h"
#include "PaintBuffer.h"

#include "foundation/AppConfig.h"
#include "foundation/CusSliderCtrl.h"
#include "foundation/FileTimeDays.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/ImageEx.h"
#include "foundation/PlayDelaySlider.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/MainPage.h"
#include "host/PlugInInterface.h"
#include "host/SelBackMusicDlg.h"
#include "host/ToolBarPlayWnd.h"

IMPLEMENT_DYNAMIC(CRightToolBar, CBaseModuleWnd)

CRightToolBar::MakePanelProc CRightToolBar::s_pfnMakeHomePanel = nullptr;
// While a factory pointer is null, ShowPanel leaves its panel out.
CRightToolBar::MakePanelProc CRightToolBar::s_pfnMakeTabPanel = nullptr;

namespace {

// Client coordinates of the bar: 195 wide and 35 high.
const RECT kSliderRect = {26, 478, 221, 513};
// Counts only the "Btn" items, since OnCreate puts the check buttons in an array of their own.
constexpr int kSyncButtonIndex = 8;  // the ninth image button of the layout

// The picture items of the layout the bar moves and shows.
enum {
  // These are positions in m_listPhoto, so the order of the pictures in the layout must match
  // them.
  kPictureStoryFirst = 0,
  kPictureStoryLast = 2,
  kPictureHidden = 3,
  kPictureSyncArea = 4,
  kPictureSyncIcon = 5,
  kPictureSyncDownload = 6,
  kPictureSyncProgress = 7,
  kPictureSyncUpload = 8,
};

CString RightBarLoadText(UINT id) { return CString(CTools::LoadResString(id)); }

// The number of characters of text that fit width pixels, measured as the
// bounds of a path of the text in "宋体" at size 18.
int FittingLength(const CString& text, int width) {
  Gdiplus::FontFamily family(L"宋体");
  // Starts at the full length and drops one character at a time. If 7 of 10 characters fit,
  // lengths 10, 9, 8 and 7 are measured. An empty text, or one whose first character is already
  // too wide, gives 0.
  for (int length = text.GetLength(); length > 0; --length) {
    // A fresh path for each length, because AddString adds to what a path already holds.
    Gdiplus::GraphicsPath path;
    path.AddString(text.GetString(), length, &family, Gdiplus::FontStyleRegular, 18.0f,
                   Gdiplus::PointF(0.0f, 0.0f), nullptr);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    if (bounds.Width <= static_cast<Gdiplus::REAL>(width)) return length;
  }
  return 0;
}

// The floating calendar's size under a date button.
constexpr int kCalendarWidth = 159;
constexpr int kCalendarHeight = 189;

// The music button counts as well: OnCreate gives all four the date font and text 752, the same
// text RefreshMusicLabel uses when there is no music.
BOOL IsDateButton(int id) {
  return id == ID_RIGHTBAR_DATE_FROM || id == ID_RIGHTBAR_DATE_TO || id == ID_RIGHTBAR_MUSIC ||
         id == ID_RIGHTBAR_DATE;
}

}  // namespace

// UWM_DATE_PICKED serves two senders: the calendar and ShowStoryTools, which uses it to refresh
// the captions.
BEGIN_MESSAGE_MAP(CRightToolBar, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_HSCROLL()
  ON_COMMAND_RANGE(ID_RIGHTBAR_FIRST, ID_RIGHTBAR_LAST, &CRightToolBar::OnCommandRange)
  ON_MESSAGE(UWM_DATE_PICKED, &CRightToolBar::OnDatePicked)
  ON_MESSAGE(UWM_USERINFO_CHANGED, &CRightToolBar::OnUserInfoChanged)
  ON_MESSAGE(UWM_SHEET_PAGE, &CRightToolBar::OnSheetPage)
END_MESSAGE_MAP()

CRightToolBar::CRightToolBar(HWND notify, GetBkDCProc proc) : CBaseModuleWnd(proc), m_hNotify(notify) {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  m_ftSelected = now;
  m_ftRangeStart = now;
  // The default range runs from 30 days back to one day ahead: on 31 March it is 1 March to 1
  // April.
  AddDaysToFileTime(&m_ftRangeStart, -30);
  m_ftRangeEnd = now;
  AddDaysToFileTime(&m_ftRangeEnd, 1);
}

// The qualified name states which version runs, as virtual dispatch no longer reaches a derived
// class from a destructor.
CRightToolBar::~CRightToolBar() { CRightToolBar::DestroyCtrls(); }

BOOL CRightToolBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The background brush is a system colour index plus one, the form window classes accept. It is
  // not painted, because OnEraseBkgnd reports the erasing as done.
  LPCTSTR windowClass =
      AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  return CBaseModuleWnd::Create(windowClass, L"", style, rect, parent, id);
}

// Handed to the child controls as their callback for the picture beneath them. A window of another
// class gets null.
CDC* CRightToolBar::GetBkDC(CWnd* bar) {
  CRightToolBar* self = dynamic_cast<CRightToolBar*>(bar);
  return self ? &self->m_memDC : nullptr;
}

int CRightToolBar::LoadLayout(CXMLProfile* profile) {
  // Kept because ShowPanel loads the panels' layouts from it much later, so the profile must stay
  // valid as long as a panel can still be made.
  m_pProfile = profile;
  // The section has to be chosen before the base class reads the layout.
  SetLayoutSection(L"Toolbar_");
  return CBaseModuleWnd::LoadLayout(profile);
}

// The handle is checked at each call, since the window may have been destroyed in the meantime.
// With no main window either, the result is null, which callers must test.
HWND CRightToolBar::Target() const {
  if (m_hNotify && ::IsWindow(m_hNotify)) return m_hNotify;
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

// Buttons without a window are passed over, as they have no control id to compare. The first match
// wins, and null means there is none.
CImageButton* CRightToolBar::FindButton(UINT id) const {
  for (CImageButton* button : m_arrButtons)
    if (button && button->GetSafeHwnd() && static_cast<UINT>(button->GetDlgCtrlID()) == id)
      return button;
  return nullptr;
}

// ---- creation -----------------------------------------------------------------------

int CRightToolBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;

  LOGFONTW lf{};
  lf.lfHeight = 18;
  lf.lfWeight = 600;
  lf.lfCharSet = 134;  // GB2312
  lf.lfQuality = ANTIALIASED_QUALITY;
  wcscpy(lf.lfFaceName, L"宋体");
  // The font is a member because the buttons are given its address.
  m_fontDate.CreateFontIndirect(&lf);

  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item) continue;
    // The layout stores sizes, while a RECT needs the far edges: Left 20 and Width 100 give a
    // right edge of 120.
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    if (item->Type == L"Btn") {
      // The buttons copy the bar's picture under them, so their pictures may
      // keep soft, transparent edges.
      CImageButton* button = NewLayoutButton(*item, this, &CRightToolBar::GetBkDC, WS_CHILD, skin);
      if (IsDateButton(item->WndID)) {
        button->SetBtnFont(&m_fontDate);
        button->m_strCaption = RightBarLoadText(752);
      }
      m_arrButtons.push_back(button);
    } else if (item->Type == L"CkBtn") {
      const int slot = item->WndID - ID_RIGHTBAR_VIEW_A;
      // The slot is the id's distance from ID_RIGHTBAR_VIEW_A. Ids outside the three slots are
      // skipped, and so is a second item for a filled slot, which would otherwise overwrite the
      // first pointer.
      if (slot < 0 || slot > 2 || m_pCheckBtns[slot]) continue;
      CImageCheckButton* check = new CImageCheckButton;
      check->m_pfnGetBkDC = &CRightToolBar::GetBkDC;
      check->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this,
                    item->WndID);
      check->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Normal,
                            skin + item->Disable, skin + item->Click, skin + item->Focus);
      check->SetState(IMAGEBTN_NORMAL);
      m_pCheckBtns[slot] = check;
    }
  }
  // Starts with the first view checked; later changes keep the check on one of the first two
  // buttons.
  if (m_pCheckBtns[0]) m_pCheckBtns[0]->m_bChecked = TRUE;
  // The third view is never offered.
  if (m_pCheckBtns[2]) m_pCheckBtns[2]->SetState(IMAGEBTN_DISABLED);

  RECT client;
  GetClientRect(&client);
  {
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    // Made from the window's DC, not from m_memDC: a new memory DC holds a monochrome bitmap, and
    // a bitmap compatible with it would be monochrome too.
    m_memBitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
    m_memDC.SelectObject(&m_memBitmap);
  }
  // The flag must be cleared before RedrawSkin, or the picture would be drawn into the skin.
  if (m_listPhoto.size() > kPictureHidden && m_listPhoto[kPictureHidden])
    m_listPhoto[kPictureHidden]->bVisible = FALSE;
  RedrawSkin();

  m_pSlider = new CCusSliderCtrl(&CRightToolBar::GetBkDC);
  // The tip shows the seconds while the thumb moves.
  m_pSlider->Create(WS_CHILD | TBS_AUTOTICKS | TBS_TOOLTIPS, kSliderRect, this, IDC_RIGHTBAR_SLIDER);
  SetUpPlayDelaySlider(m_pSlider);
  m_pSlider->SetThumbImage(skin + L"ToolBarWnd\\sldThumbnail.png");
  m_pSlider->SetChannelImage(skin + L"DiaryPage\\sldChannel.png");

  // Must come before ShowPageTools, whose DrawSyncArea moves these pictures; the rectangles filled
  // in here are the starting point for each later placement.
  m_syncUI.Fill(m_listPhoto);
  if (m_arrButtons.size() > kSyncButtonIndex && m_arrButtons[kSyncButtonIndex]) {
    // Remembers the button's resting place, turned from screen into client coordinates because
    // MoveWindow expects those for a child.
    m_arrButtons[kSyncButtonIndex]->GetWindowRect(&m_rcSyncBtn);
    ScreenToClient(&m_rcSyncBtn);
  }
  // Code 0 matches no case, so the tools stay hidden until a page is announced.
  ShowPageTools(0);
  return 0;
}

// Does nothing until OnCreate has made the memory DC.
void CRightToolBar::RedrawSkin() {
  if (m_memDC.GetSafeHdc()) DrawSkin(&m_memDC);
}

BOOL CRightToolBar::DrawSkin(CDC* dc) {
  // Under the skin: the host page's background, or a plain fill without one.
  if (dc && dc->GetSafeHdc() && GetSafeHwnd()) {
    CWnd* owner = GetBkOwner();
    // The host's background is only looked up here; finding none leads to the plain fill, which
    // has to precede the base class's drawing so that the skin lies on top.
    CDC* background = (m_pfnGetBkDC && owner) ? m_pfnGetBkDC(owner) : nullptr;
    if (!background || !background->GetSafeHdc()) {
      RECT client;
      GetClientRect(&client);
      dc->FillSolidRect(&client, RGB(255, 248, 238));
    }
  }
  return CBaseModuleWnd::DrawSkin(dc);
}

void CRightToolBar::OnSize(UINT nType, int cx, int cy) {
  CBaseModuleWnd::OnSize(nType, cx, cy);
  // Sizes that arrive before OnCreate has made the DC are ignored, as are empty ones, for which no
  // usable bitmap could be made.
  if (!m_memDC.GetSafeHdc() || cx <= 0 || cy <= 0) return;
  // A bar placed again keeps a memory DC of its client size.
  m_memDC.DeleteDC();
  // The DC goes first, since a bitmap still selected into one cannot be deleted.
  m_memBitmap.DeleteObject();
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  m_memBitmap.CreateCompatibleBitmap(&dc, cx, cy);
  m_memDC.SelectObject(&m_memBitmap);
  RedrawSkin();
}

// ---- the page's tools --------------------------------------------------------------------

void CRightToolBar::ShowPageTools(int pageCode) {
  // Hides the panels, view buttons and story tools first and then shows what the page code calls
  // for, so nothing of the previous page is left over. An unknown code leaves the bar without
  // tools.
  m_nPageMode = pageCode;
  ShowStoryTools(FALSE);

  if (m_pHomeWnd && m_pHomeWnd->GetSafeHwnd()) m_pHomeWnd->ShowWindow(SW_HIDE);
  if (m_pTabWnd && m_pTabWnd->GetSafeHwnd()) m_pTabWnd->ShowWindow(SW_HIDE);
  if (m_pPlayWnd && m_pPlayWnd->GetSafeHwnd()) m_pPlayWnd->ShowWindow(SW_HIDE);
  for (CImageCheckButton* check : m_pCheckBtns)
    if (check && check->GetSafeHwnd()) check->ShowWindow(SW_HIDE);

  // Image buttons whose id is not listed are hidden by the loop below. For page 14 that leaves the
  // home and video buttons; an empty list hides them all.
  std::vector<UINT> shown;
  int syncArea = 0;
  switch (pageCode) {
    case 2:
      shown = {ID_RIGHTBAR_HOME,      ID_RIGHTBAR_NEW_DIARY, ID_RIGHTBAR_PLAY,
               ID_RIGHTBAR_DATE_FROM, ID_RIGHTBAR_DATE_TO,   ID_RIGHTBAR_MUSIC,
               ID_RIGHTBAR_DATE,      ID_RIGHTBAR_SYNC};
      // Page 2 is the only one with the sync area.
      syncArea = 1;
      break;
    case 4:
      // Pages 4, 11 and 13 list no buttons, as a panel takes their place.
      ShowPanel(1);
      break;
    case 7:
      shown = {ID_RIGHTBAR_HOME};
      for (CImageCheckButton* check : m_pCheckBtns)
        if (check && check->GetSafeHwnd()) check->ShowWindow(SW_SHOW);
      break;
    case 11:
      ShowPanel(0);
      break;
    case 13:
      ShowPanel(2);
      break;
    case 14:
      shown = {ID_RIGHTBAR_HOME, ID_RIGHTBAR_VIDEO};
      break;
    default:
      break;
  }
  for (CImageButton* button : m_arrButtons) {
    if (!button || !button->GetSafeHwnd()) continue;
    BOOL show = FALSE;
    for (UINT id : shown)
      if (static_cast<UINT>(button->GetDlgCtrlID()) == id) show = TRUE;
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  if (pageCode == 2) ShowStoryTools(TRUE);

  // Set before DrawSyncArea, which reads it. That method redraws the skin only while the area is
  // on, so RedrawSkin is called here as well to remove pictures that were just hidden.
  m_bSyncArea = syncArea;
  DrawSyncArea();
  RedrawSkin();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Makes a panel the first time it is needed and afterwards only shows it again. The number picks
// the panel (0 home, 1 tab, 2 play) and also its item in m_listWnd; without that item nothing is
// made.
void CRightToolBar::ShowPanel(int which) {
  CBaseModuleWnd* panel = which == 0   ? m_pHomeWnd
                          : which == 1 ? m_pTabWnd
                                       : static_cast<CBaseModuleWnd*>(m_pPlayWnd);
  if (panel) {
    if (panel->GetSafeHwnd()) panel->ShowWindow(SW_SHOW);
    return;
  }
  if (m_listWnd.size() <= static_cast<size_t>(which) || !m_listWnd[which]) return;
  const LayoutWndItem& item = *m_listWnd[which];
  const RECT rc = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
  if (which == 0) {
    if (!s_pfnMakeHomePanel) return;
    m_pHomeWnd = s_pfnMakeHomePanel(m_pfnGetBkDC);
    panel = m_pHomeWnd;
  } else if (which == 1) {
    if (!s_pfnMakeTabPanel) return;
    m_pTabWnd = s_pfnMakeTabPanel(m_pfnGetBkDC);
    panel = m_pTabWnd;
  } else {
    m_pPlayWnd = new CToolBarPlayWnd(m_pfnGetBkDC);
    panel = m_pPlayWnd;
  }
  // Loaded before Create, in the same order the bar itself needs.
  panel->LoadLayout(m_pProfile);
  // The panel's window parent is the bar, but its owner is the bar's parent. That goes with the
  // background callback, which is the one the bar was given and not its own GetBkDC.
  panel->m_pOwner = GetParent();
  static const wchar_t* const kNames[] = {L"Home", L"Tab", L"PlayWnd"};
  const DWORD style = which == 2 ? WS_CHILD | WS_CLIPSIBLINGS : WS_CHILD | WS_CLIPCHILDREN;
  panel->Create(nullptr, kNames[which], style, rc, this, item.WndID);
  panel->ShowWindow(SW_SHOW);
}

void CRightToolBar::ShowStoryTools(BOOL show) {
  // Only sets flags; the pictures change on screen with the next RedrawSkin.
  for (int i = kPictureStoryFirst; i <= kPictureStoryLast; ++i)
    if (static_cast<size_t>(i) < m_listPhoto.size() && m_listPhoto[i]) m_listPhoto[i]->bVisible = show;
  if (m_listPhoto.size() > kPictureHidden && m_listPhoto[kPictureHidden])
    m_listPhoto[kPictureHidden]->bVisible = FALSE;
  if (m_pSlider && m_pSlider->GetSafeHwnd()) {
    // The photo page's play bar writes the same setting.
    if (show) ShowStoredPlayDelay(m_pSlider);
    m_pSlider->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  if (GetSafeHwnd()) {
    // The bar sends itself its own three dates. OnDatePicked stores each one over itself, which
    // changes nothing, and rewrites the button's caption. Sending instead of posting has the
    // captions ready on return.
    SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&m_ftRangeStart), ID_RIGHTBAR_DATE_FROM);
    SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&m_ftRangeEnd), ID_RIGHTBAR_DATE_TO);
    SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&m_ftSelected), ID_RIGHTBAR_DATE);
  }
  if (show) RefreshMusicLabel();
}

void CRightToolBar::RefreshMusicLabel() {
  CImageButton* button = FindButton(ID_RIGHTBAR_MUSIC);
  if (!button) return;
  CString caption;
  CAppConfig* config = CAppConfig::GetCurrent();
  if (!config || config->m_arrMusic.empty()) {
    caption = RightBarLoadText(752);
  } else {
    CString name = config->m_arrMusic.front();
    // The later of the two separators ends the folder part. In "C:\Music\song.mp3" the last
    // backslash is at 8 and there is no slash (-1), so the name starts at 9. With neither, the
    // name is used whole.
    const int slash = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
    if (slash >= 0) name = name.Mid(slash + 1);
    RECT rc;
    button->GetClientRect(&rc);
    const int fit = FittingLength(name, rc.right - rc.left);
    // A 20-character name of which 12 fit becomes those 12 plus dots; one that fits stays as it
    // is.
    caption = fit < name.GetLength() ? name.Left(fit) + L"..." : name;
  }
  button->m_strCaption = caption;
  button->SetToolTip(caption);
  button->Invalidate(FALSE);
}

// Asks the module for the state of each button through QueryPage. A buttonId of 0 means every
// button, any other value just that one.
void CRightToolBar::UpdateButtons(IPlugInInterface* module, UINT buttonId) {
  if (!module) return;
  for (CImageButton* button : m_arrButtons) {
    if (!button || !button->GetSafeHwnd()) continue;
    UINT id = static_cast<UINT>(button->GetDlgCtrlID());
    if (buttonId != 0 && id != buttonId) continue;
    int state = IMAGEBTN_NORMAL;
    // A button the module gives no answer for keeps its present state.
    if (SUCCEEDED(module->QueryPage(1, &id, &state))) button->SetState(state);
  }
  // The view buttons follow the module too: the view it reports as shown
  // (not pressable) carries the check, its partner loses it.
  for (int slot = 0; slot < 3; ++slot) {
    CImageCheckButton* check = m_pCheckBtns[slot];
    if (!check || !check->GetSafeHwnd()) continue;
    UINT id = static_cast<UINT>(check->GetDlgCtrlID());
    if (buttonId != 0 && id != buttonId) continue;
    int state = IMAGEBTN_NORMAL;
    if (FAILED(module->QueryPage(1, &id, &state))) continue;
    check->SetState(state);
    // Only the first two slots form a pair, so 1 - slot finds the partner: if slot 1 is reported
    // as disabled, it gets the check and slot 0 loses it.
    if (slot < 2 && state == IMAGEBTN_DISABLED) {
      check->m_bChecked = TRUE;
      if (CImageCheckButton* partner = m_pCheckBtns[1 - slot]) {
        partner->m_bChecked = FALSE;
        if (partner->GetSafeHwnd()) partner->Invalidate(FALSE);
      }
      check->Invalidate(FALSE);
    }
  }
}

FILETIME* CRightToolBar::GetSelectedDate(FILETIME* out) {
  // Joins the chosen day with the present time of day, both in UTC, and stores the result as the
  // new selection. If a day of 5 March is selected and it is now 14:20, the outcome is 5 March
  // 14:20. A failed conversion keeps the old value, and a null out is returned as null.
  SYSTEMTIME day{};
  SYSTEMTIME now{};
  ::FileTimeToSystemTime(&m_ftSelected, &day);
  ::GetSystemTime(&now);
  day.wHour = now.wHour;
  day.wMinute = now.wMinute;
  day.wSecond = now.wSecond;
  day.wMilliseconds = now.wMilliseconds;
  FILETIME result;
  if (::SystemTimeToFileTime(&day, &result)) m_ftSelected = result;
  if (out) *out = m_ftSelected;
  return out;
}

// ---- the sync area -----------------------------------------------------------------

BOOL CRightToolBar::IsSyncRunning() const {
  // A parent of another class counts as no sync running.
  CMainPage* page = dynamic_cast<CMainPage*>(GetParent());
  return page && page->IsSyncRunning();
}

void CRightToolBar::SetPicture(int index, const RECT* rc, BOOL visible) {
  // Indexes beyond the layout's pictures are ignored, so a shorter layout does no harm. A null
  // rectangle changes the visibility and leaves the position.
  if (index < 0 || static_cast<size_t>(index) >= m_listPhoto.size() || !m_listPhoto[index]) return;
  if (rc) m_listPhoto[index]->rc = *rc;
  m_listPhoto[index]->bVisible = visible;
}

void CRightToolBar::SetSyncProgress(int mode, int done, int total) {
  // With 3 of 12 done the text is " 3/12". DrawSyncArea replaces it with dots if no sync is
  // running.
  m_strSyncText.Format(L" %d/%d", done, total);
  m_nSyncMode = mode;
  DrawSyncArea();
}

void CRightToolBar::DrawSyncArea() {
  // Each placement starts from the rectangles saved in OnCreate, not from the current ones, so
  // repeated calls do not push things further each time.
  const BOOL running = IsSyncRunning();
  if (!running) m_strSyncText = L"...";
  const BOOL flag = m_bSyncArea ? TRUE : FALSE;

  SetPicture(kPictureSyncArea, running ? &m_syncUI.m_rcArea : &m_syncUI.m_rcText, flag);
  RECT icon = m_syncUI.m_rcPicture;
  if (running) {
    // While a sync runs the icon moves to the left edge of the text and keeps its width: an icon
    // from 100 to 130 with the text at 60 ends up from 60 to 90.
    const LONG width = icon.right - icon.left;
    icon.left = m_syncUI.m_rcText.left;
    icon.right = icon.left + width;
  }
  SetPicture(kPictureSyncIcon, &icon, flag);
  ShowSyncIndicator(running && flag);

  // Without a sync the three state pictures get an empty rectangle besides being hidden. During
  // one, the mode picks a single picture: 0 progress, 1 download, 2 upload.
  const RECT none = {0, 0, 0, 0};
  const RECT* state = running ? &m_syncUI.m_rcState : &none;
  const BOOL stateShown = running && flag;
  SetPicture(kPictureSyncDownload, state, stateShown && m_nSyncMode == 1);
  SetPicture(kPictureSyncProgress, state, stateShown && m_nSyncMode == 0);
  SetPicture(kPictureSyncUpload, state, stateShown && m_nSyncMode == 2);

  if (CImageButton* sync = FindButton(ID_RIGHTBAR_SYNC)) {
    RECT rc = m_rcSyncBtn;
    if (running) {
      // Both edges move by the same amount, so the button keeps its width. The shift applies to a
      // copy, and the saved place stays as it was.
      rc.left -= 20;
      rc.right -= 20;
    }
    sync->MoveWindow(&rc, FALSE);
  }
  // With the area off nothing is redrawn here; ShowPageTools does that itself.
  if (flag) {
    RedrawSkin();
    if (GetSafeHwnd()) InvalidateRect(&m_syncUI.m_rcArea, FALSE);
  }
}

// Can be called repeatedly with the same value: an existing animation is kept, and switching off
// without one only sets the button. The sync button is disabled while the indicator is on, so it
// cannot be pressed again.
void CRightToolBar::ShowSyncIndicator(BOOL on) {
  if (on) {
    if (!m_pSyncIndicator) {
      const std::wstring path = CAppConfig::CurrentSkinFolder() + L"ToolBarWnd\\SyncDownLoad.gif";
      m_pSyncIndicator = new ImageEx(path.c_str());
      const RECT rc = m_syncUI.GetIndicatorRect();
      m_pSyncIndicator->m_hWnd = GetSafeHwnd();
      m_pSyncIndicator->m_nX = rc.left;
      m_pSyncIndicator->m_nY = rc.top;
      // A picture with a single frame has nothing to animate.
      if (m_pSyncIndicator->GetFrameCount() >= 2) m_pSyncIndicator->StartAnimation();
    }
  } else if (m_pSyncIndicator) {
    m_pSyncIndicator->Pause();
    delete m_pSyncIndicator;
    m_pSyncIndicator = nullptr;
  }
  if (CImageButton* sync = FindButton(ID_RIGHTBAR_SYNC))
    sync->SetState(on ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
}

// ---- commands and messages ---------------------------------------------------------------------

void CRightToolBar::Forward(UINT id) {
  // Posted, so the receiver acts only after the current handler has returned. The id travels as
  // wParam, where CPagedModule::HandleModuleMessage expects it.
  if (HWND target = Target()) ::PostMessageW(target, UWM_MODULE_COMMAND, id, 0);
}

// Handles what the bar can do itself and forwards the id for the other side. The play and date
// buttons are not forwarded; the music button is, even if the chooser was cancelled.
void CRightToolBar::OnCommandRange(UINT id) {
  HWND target = Target();
  switch (id) {
    case ID_RIGHTBAR_HOME:
      if (target) ::PostMessageW(target, UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
      Forward(id);
      break;
    case ID_RIGHTBAR_PLAY:
      // The range goes by SendMessage because it passes addresses, and it has to arrive before the
      // preview starts.
      if (target) {
        ::SendMessageW(target, UWM_SET_DATE_RANGE, reinterpret_cast<WPARAM>(&m_ftRangeStart),
                       reinterpret_cast<LPARAM>(&m_ftRangeEnd));
        ::PostMessageW(target, UWM_START_PREVIEW, 0, 1);
      }
      break;
    case ID_RIGHTBAR_DATE_FROM:
    case ID_RIGHTBAR_DATE_TO:
    case ID_RIGHTBAR_DATE:
      ShowDateCalendar(id);
      break;
    case ID_RIGHTBAR_MUSIC: {
      // The chooser replaces the music list only on OK; the button then
      // names the first file.
      CSelBackMusicDlg chooser(AfxGetMainWnd());
      if (chooser.DoModal() == IDOK) RefreshMusicLabel();
      Forward(id);
      break;
    }
    case ID_RIGHTBAR_SYNC:
      // The host page runs the sync; the area then shows whether it runs.
      if (CWnd* page = GetParent()) page->SendMessage(WM_COMMAND, ID_SYNC_START, 0);
      // SendMessage has returned by now, so the parent can already say whether the sync started.
      DrawSyncArea();
      Forward(id);
      break;
    case ID_RIGHTBAR_VIEW_A:
    case ID_RIGHTBAR_VIEW_B: {
      // The id's distance from ID_RIGHTBAR_VIEW_A is the slot here as in OnCreate, so the two view
      // ids must be consecutive.
      CImageCheckButton* pressed = m_pCheckBtns[id - ID_RIGHTBAR_VIEW_A];
      CImageCheckButton* other = m_pCheckBtns[id == ID_RIGHTBAR_VIEW_A ? 1 : 0];
      if (pressed) {
        pressed->m_bChecked = TRUE;
        pressed->Invalidate(FALSE);
      }
      if (other) {
        other->m_bChecked = FALSE;
        other->Invalidate(FALSE);
      }
      Forward(id);
      break;
    }
    case ID_RIGHTBAR_VIDEO:
      if (target) ::PostMessageW(target, UWM_MEDIA_COMMAND, ID_MODULE_VIDEO, 0);
      Forward(id);
      break;
    default:
      Forward(id);
      break;
  }
}

void CRightToolBar::ShowDateCalendar(UINT id) {
  CImageButton* button = FindButton(id);
  if (!button) return;
  // Ids other than the first two fall to the end of the range, which fits the three ids
  // OnCommandRange passes.
  const FILETIME* date = id == ID_RIGHTBAR_DATE        ? &m_ftSelected
                         : id == ID_RIGHTBAR_DATE_FROM ? &m_ftRangeStart
                                                       : &m_ftRangeEnd;
  // The pop-up hangs from the button's bottom-left corner; the button's id
  // comes back with the picked date, so the date lands where it belongs.
  RECT rc;
  button->GetWindowRect(&rc);
  // In screen coordinates: a corner at 300, 200 gives a calendar reaching to 459, 389.
  const RECT where = {rc.left, rc.bottom, rc.left + kCalendarWidth, rc.bottom + kCalendarHeight};
  CTools::ShowFloatCalendar(this, date, where, this, static_cast<int>(id), TRUE);
}

LRESULT CRightToolBar::OnDatePicked(WPARAM wParam, LPARAM lParam) {
  // The pointer belongs to the sender, so the date is copied at once. An id that is neither the
  // selected date nor the range start sets the range end.
  const FILETIME* date = reinterpret_cast<const FILETIME*>(wParam);
  if (!date) return 0;
  const int id = static_cast<int>(lParam);
  if (id == ID_RIGHTBAR_DATE)
    m_ftSelected = *date;
  else if (id == ID_RIGHTBAR_DATE_FROM)
    m_ftRangeStart = *date;
  else
    m_ftRangeEnd = *date;
  FILETIME local;
  SYSTEMTIME st{};
  // The stored date stays in UTC and only the caption is local. At UTC+8, 20:30 UTC on 5 March
  // 2024 reads "2024.03.06".
  if (::FileTimeToLocalFileTime(date, &local) && ::FileTimeToSystemTime(&local, &st)) {
    if (CImageButton* button = FindButton(static_cast<UINT>(id))) {
      button->m_strCaption.Format(L"%d.%02d.%02d", st.wYear, st.wMonth, st.wDay);
      button->Invalidate(FALSE);
    }
  }
  return 0;
}

LRESULT CRightToolBar::OnUserInfoChanged(WPARAM wParam, LPARAM lParam) {
  // Without a home panel window the notice is dropped, not kept for later.
  if (m_pHomeWnd && m_pHomeWnd->GetSafeHwnd())
    m_pHomeWnd->PostMessage(UWM_USERINFO_CHANGED, wParam, lParam);
  return 0;
}

LRESULT CRightToolBar::OnSheetPage(WPARAM wParam, LPARAM lParam) {
  if (m_pTabWnd && m_pTabWnd->GetSafeHwnd()) m_pTabWnd->PostMessage(UWM_SHEET_PAGE, wParam, lParam);
  return 0;
}

void CRightToolBar::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // The slider counts seconds and the setting holds thousandths, so position 5 is written as 5000.
  // Comparing handles keeps other scroll bars from changing the setting.
  if (m_pSlider && pScrollBar && pScrollBar->GetSafeHwnd() == m_pSlider->GetSafeHwnd())
    CTools::WriteSettingInt(m_pSlider->GetPos() * 1000, L"PlayDelayTime");
  CBaseModuleWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CRightToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // Reports the press to the target as one on its title bar, which makes Windows start dragging
  // that window.
  if (HWND target = Target()) ::PostMessageW(target, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

BOOL CRightToolBar::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // OnPaint fills the whole client area from the buffer, so a separate erase would only flicker.
  return TRUE;
}

void CRightToolBar::OnPaint() {
  CPaintDC paint(this);
  // Declared after the paint DC and therefore destroyed before it, which lets the buffer copy
  // itself out while that DC is still open.
  CPaintBuffer buffer(this, paint);
  RedrawSkin();
  buffer.CopySkin(m_memDC);
  // The text is drawn on the buffer, not into the skin, and only while the indicator exists. The
  // block ends the Graphics object before the buffer is copied out.
  if (m_pSyncIndicator && !m_strSyncText.IsEmpty()) {
    Gdiplus::Graphics graphics(buffer.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::Font font(L"宋体", 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF00008B));
    const RECT& label = m_syncUI.m_rcLabel;
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(label.left), static_cast<Gdiplus::REAL>(label.top),
                             static_cast<Gdiplus::REAL>(label.right - label.left),
                             static_cast<Gdiplus::REAL>(label.bottom - label.top));
    graphics.DrawString(m_strSyncText.GetString(), m_strSyncText.GetLength(), &font, box, &format, &brush);
  }
}

// ---- destruction ---------------------------------------------------------------------------------

void CRightToolBar::DestroyCtrls() {
  // Each pointer is cleared after its delete, so the destructor can run this again after an
  // earlier call.
  if (m_pSyncIndicator) {
    m_pSyncIndicator->Pause();
    delete m_pSyncIndicator;
    m_pSyncIndicator = nullptr;
  }
  // The DC is deleted before the bitmap that is selected into it.
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
  // Accepts null, and swallows exceptions because this also runs from the destructor, where one
  // that escaped would end the program.
  auto closeAndDelete = [](CWnd* wnd) {
    try {
      if (wnd && wnd->GetSafeHwnd()) wnd->SendMessage(WM_CLOSE);
      delete wnd;
    } catch (...) {
    }
  };
  for (CImageButton* button : m_arrButtons) closeAndDelete(button);
  m_arrButtons.clear();
  // Taken by reference so that the null is written back into the array.
  for (CImageCheckButton*& check : m_pCheckBtns) {
    closeAndDelete(check);
    check = nullptr;
  }
  closeAndDelete(m_pHomeWnd);
  m_pHomeWnd = nullptr;
  closeAndDelete(m_pTabWnd);
  m_pTabWnd = nullptr;
  closeAndDelete(m_pPlayWnd);
  m_pPlayWnd = nullptr;
  if (m_pSlider) {
    try {
      if (m_pSlider->GetSafeHwnd()) m_pSlider->DestroyWindow();
      delete m_pSlider;
    } catch (...) {
    }
    m_pSlider = nullptr;
  }
  // The base class comes last, once the bar's own controls are gone.
  CBaseModuleWnd::DestroyCtrls();
}
