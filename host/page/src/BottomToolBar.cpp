/*
 * Hosts the controls of the bottom bar and shows the set that belongs to the current mode.
 * OnCreate builds them hidden, mostly from the layout list; UWM_BOTTOMBAR_MODE then sets m_nMode
 * and ApplyMode shows, hides and repaints. Clicks, slider moves and searches become messages to
 * the window Target picks, so the work on the page is done there. The buttons and the slider are
 * handed GetBkDC, which gives out m_memDC, a copy of the owner's background that TakeBackground
 * makes at creation and again on a resize.
 */
#include "host/BottomToolBar.h"

#include "LayoutButton.h"
#include "PaintBuffer.h"

#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/SoundSlider.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"

IMPLEMENT_DYNAMIC(CBottomToolBar, CBaseModuleWnd)

namespace {

// Where the bar draws what it draws itself.
const RECT kCaptionBox = {0, 10, 246, 37};
// The caption keeps clear of the bar's rounded left end.
constexpr int kCaptionInset = 14;
const RECT kVolumeSlider = {650, 8, 800, 32};
// The search picture covers x 68 to 413 and y 5 to 35 of the bar, and OnPaint draws it in mode 2.
constexpr int kSearchPictureX = 68;
constexpr int kSearchPictureY = 5;
constexpr int kSearchPictureWidth = 345;
constexpr int kSearchPictureHeight = 30;
// Also stands in for the level when there is no slider.
constexpr int kVolumeAtStart = 80;
// Counted in characters without the closing null; RunSearch adds one for it.
constexpr int kSearchTextMax = 260;

// The play controls 10556..10561 and the four that move between pages.
const int kPlayControls[] = {ID_BOTTOM_PREV_FAST, ID_BOTTOM_PREV, ID_BOTTOM_PLAY,
                             ID_BOTTOM_PAUSE,     ID_BOTTOM_NEXT, ID_BOTTOM_NEXT_FAST};
// The controls SetPlaying disables while pages play; play and pause are swapped instead.
const int kStepControls[] = {ID_BOTTOM_PREV_FAST, ID_BOTTOM_PREV, ID_BOTTOM_NEXT,
                             ID_BOTTOM_NEXT_FAST};

CString LoadText(UINT id) { return CString(CTools::LoadResString(id)); }

// Accepts null and windows not yet created, so a FindCtrl result can go straight in. It reads the
// control's own style, so WS_VISIBLE counts even while the bar itself is hidden.
BOOL HasStyle(CWnd* wnd, DWORD style) {
  return wnd && wnd->GetSafeHwnd() && (::GetWindowLongPtrW(wnd->GetSafeHwnd(), GWL_STYLE) & style);
}

}  // namespace

BEGIN_MESSAGE_MAP(CBottomToolBar, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_CTLCOLOR()
  ON_WM_HSCROLL()
  ON_COMMAND_RANGE(ID_BOTTOM_PREV_FAST, ID_BOTTOM_STOP, &CBottomToolBar::OnPlayCommand)
  ON_COMMAND_RANGE(ID_BOTTOM_SEARCH, ID_BOTTOM_SOUND_OFF, &CBottomToolBar::OnToolCommand)
  ON_COMMAND(ID_BOTTOM_EDIT_POPUP, &CBottomToolBar::OnEditPopup)
  ON_COMMAND_RANGE(ID_PAGE_SAVE_IMAGE, ID_PAGE_EXTRA, &CBottomToolBar::OnPageCommand)
  ON_EN_SETFOCUS(ID_BOTTOM_SEARCH_EDIT, &CBottomToolBar::OnSearchSetFocus)
  ON_EN_KILLFOCUS(ID_BOTTOM_SEARCH_EDIT, &CBottomToolBar::OnSearchKillFocus)
  ON_EN_CHANGE(ID_BOTTOM_SEARCH_EDIT, &CBottomToolBar::OnSearchChange)
  ON_MESSAGE(UWM_BOTTOMBAR_MODE, &CBottomToolBar::OnBottomBarMode)
  ON_MESSAGE(UWM_QUERY_POPUP_OPEN, &CBottomToolBar::OnQueryPopupOpen)
END_MESSAGE_MAP()

CBottomToolBar::CBottomToolBar(GetBkDCProc proc, HWND notify)
    : CBaseModuleWnd(proc), m_strSearchTip(LoadText(452)), m_hNotify(notify) {
  // OnCtlColor hands this brush to the search box, so it must live as long as the bar.
  m_brWhite.CreateSolidBrush(RGB(255, 255, 255));
}

// DestroyCtrls leaves null pointers and an empty list, so it may have run before this.
CBottomToolBar::~CBottomToolBar() { CBottomToolBar::DestroyCtrls(); }

// A callback for the child controls, which know the bar just as a CWnd. Null, or a window of
// another class, gives null.
CDC* CBottomToolBar::GetBkDC(CWnd* bar) {
  CBottomToolBar* self = dynamic_cast<CBottomToolBar*>(bar);
  return self ? &self->m_memDC : nullptr;
}

int CBottomToolBar::LoadLayout(CXMLProfile* profile) {
  // Set before the base loads, since the base call is given the profile alone.
  SetLayoutSection(L"BaseBottomWnd_");
  return CBaseModuleWnd::LoadLayout(profile);
}

void CBottomToolBar::DestroyCtrls() {
  try {
    // The slider is not in m_arrCtrls and needs its own removal. Each deletion has its own try
    // block, so one that throws does not keep the others from running.
    if (m_pVolumeSlider && m_pVolumeSlider->GetSafeHwnd()) m_pVolumeSlider->DestroyWindow();
    delete m_pVolumeSlider;
  } catch (...) {
  }
  m_pVolumeSlider = nullptr;
  try {
    delete m_pFont;
  } catch (...) {
  }
  m_pFont = nullptr;
  for (CWnd* ctrl : m_arrCtrls) {
    try {
      // The default answer to WM_CLOSE destroys the window, so it is gone before its object is
      // deleted.
      if (ctrl->GetSafeHwnd()) ctrl->SendMessage(WM_CLOSE);
      delete ctrl;
    } catch (...) {
    }
  }
  m_arrCtrls.clear();
  // This pointed at an entry of m_arrCtrls, deleted just above, so it is cleared and not deleted.
  m_pSearchEdit = nullptr;
  CBaseModuleWnd::DestroyCtrls();
}

// Prefers the window given to the constructor while it still exists, then the main window; null
// when there is neither.
HWND CBottomToolBar::Target() const {
  if (m_hNotify && ::IsWindow(m_hNotify)) return m_hNotify;
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

// Returns without waiting for the receiver, so no pointer to a local may travel this way;
// RunSearch sends for that reason.
BOOL CBottomToolBar::PostToMain(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND target = Target();
  return target ? ::PostMessageW(target, msg, wParam, lParam) : FALSE;
}

// Null is an ordinary result, as the layout decides which controls exist; callers have to test for
// it.
CWnd* CBottomToolBar::FindCtrl(int id) const {
  for (CWnd* ctrl : m_arrCtrls)
    if (ctrl->GetSafeHwnd() && ctrl->GetDlgCtrlID() == id) return ctrl;
  return nullptr;
}

void CBottomToolBar::SetButtonState(int id, int state) {
  // An id that is absent, or whose control is not a CImageButton, is passed over silently.
  if (CImageButton* button = dynamic_cast<CImageButton*>(FindCtrl(id))) button->SetState(state);
}

void CBottomToolBar::ShowCtrl(int id, BOOL show) {
  if (CWnd* ctrl = FindCtrl(id)) ctrl->ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
}

// Tells which layout controls a mode may show; a mode not listed, 0 included, shows none. The
// volume slider is not asked about here, ApplyMode handles it.
BOOL CBottomToolBar::IsVisibleInMode(int id, int mode) {
  switch (mode) {
    case 2:
      return id == ID_BOTTOM_SEARCH_EDIT || id == ID_BOTTOM_SEARCH || id == ID_BOTTOM_TOOL_A ||
             id == ID_BOTTOM_TOOL_B;
    case 3:
    case 7:
      return id == ID_BOTTOM_PAGE_MENU;
    case 4:
      return id == ID_BOTTOM_PAGE_MENU || id == ID_UNDO || id == ID_REDO || id == ID_BOTTOM_TOOL_C ||
             id == ID_BOTTOM_EDIT_POPUP;
    case 8:
      // Play and pause, and sound on and off, all pass here. ApplyMode then hides sound on, and
      // SetPlaying leaves one of play and pause.
      return (id >= ID_BOTTOM_PREV_FAST && id <= ID_BOTTOM_NEXT_FAST) || id == ID_BOTTOM_SOUND_ON ||
             id == ID_BOTTOM_SOUND_OFF;
    default:
      return FALSE;
  }
}

// ---- creation -------------------------------------------------------------------

int CBottomToolBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;

  LOGFONTW lf{};
  CTools tools;
  tools.ReadLayoutFont(GetProfile(GetProfileMap(), L"Frame.xml"), "BaseBottomWnd_LogCtrlFont", &lf);
  // Set after the read, so the layout cannot change these three fields.
  lf.lfCharSet = 134;
  lf.lfQuality = 4;
  lf.lfPitchAndFamily = 0x12;
  m_pFont = new CFont;
  m_pFont->CreateFontIndirect(&lf);

  // Comes before the controls, which are handed GetBkDC and may ask for m_memDC from then on.
  TakeBackground();

  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item) continue;
    // The layout gives a size, the window calls want corners: Left 10 and Width 50 make a right
    // edge of 60.
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    const BOOL disabled = item->InitState == L"Disable";
    if (item->Type == L"Btn") {
      CImageButton* button = NewLayoutButton(*item, this, &CBottomToolBar::GetBkDC, WS_CHILD, skin);
      // Tip texts follow the ids one for one: 10556 gets 575, 10558 gets 577, 10561 gets 580. The
      // ids and the strings must stay in the same order.
      if (item->WndID >= ID_BOTTOM_PREV_FAST && item->WndID <= ID_BOTTOM_NEXT_FAST)
        button->SetToolTip(LoadText(575 + (item->WndID - ID_BOTTOM_PREV_FAST)));
      // Controls start hidden; ApplyMode shows them once a mode arrives.
      button->ShowWindow(SW_HIDE);
      m_arrCtrls.push_back(button);
    } else if (item->Type == L"Edit") {
      CEdit* edit = new CEdit;
      edit->Create(WS_CHILD | ES_AUTOHSCROLL, rc, this, item->WndID);
      m_arrCtrls.push_back(edit);
      if (item->WndID == ID_BOTTOM_SEARCH_EDIT) {
        m_pSearchEdit = edit;
        edit->SetFont(m_pFont);
        // The hint is real text in the box. RunSearch, the focus handlers and OnCtlColor tell it
        // from typed text by comparing with m_strSearchTip.
        edit->SetWindowText(m_strSearchTip);
        // Kept for OnPaint, because the bar draws this picture and not the edit control.
        m_strSearchImage = skin + item->Normal;
      }
    } else if (item->Type == L"CkBtn") {
      CImageCheckButton* check = new CImageCheckButton;
      check->Create(L"", WS_CHILD | BS_OWNERDRAW, rc, this, item->WndID);
      // Four layout pictures fill six places: Focus and Click are each used twice.
      check->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Normal,
                            skin + item->Disable, skin + item->Click, skin + item->Focus);
      check->SetState(disabled ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
      m_arrCtrls.push_back(check);
    }
  }

  // Made in code at a fixed place and kept out of m_arrCtrls, so FindCtrl and the loops over the
  // list do not reach it.
  m_pVolumeSlider = new CSoundSlider(&CBottomToolBar::GetBkDC);
  m_pVolumeSlider->Create(WS_CHILD | TBS_NOTICKS | TBS_TOOLTIPS, kVolumeSlider, this,
                          IDC_BOTTOM_VOLUME);
  // With this range GetPos is the level that goes out in UWM_SET_VOLUME.
  m_pVolumeSlider->SetRange(0, 100);
  m_pVolumeSlider->SetThumbImages(skin + L"DiaryPage\\Thumbnail_Normal.png",
                                  skin + L"DiaryPage\\Thumbnail_Hover.png",
                                  skin + L"DiaryPage\\Thumbnail_Click.png",
                                  skin + L"DiaryPage\\Thumbnail_Disable.png");
  m_pVolumeSlider->SetChannelImage(skin + L"DiaryPage\\sldChannel.png");
  m_pVolumeSlider->SetChannelCoverImage(skin + L"DiaryPage\\sldChannelCover.png");
  m_pVolumeSlider->m_strTipFormat = L"%d";
  m_pVolumeSlider->SetPos(kVolumeAtStart);
  return 0;
}

void CBottomToolBar::TakeBackground() {
  RECT client;
  GetClientRect(&client);
  // An empty client area, as when minimized, keeps the background already taken.
  if (client.right <= 0 || client.bottom <= 0) return;
  // The DC goes first: while it exists the old bitmap is selected into it and could not be
  // deleted.
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
  {
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    // Made from the window's DC. A new memory DC holds a monochrome bitmap, and one compatible
    // with it would have no colour.
    m_memBitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
    m_memDC.SelectObject(&m_memBitmap);
  }
  CWnd* owner = GetBkOwner();
  CDC* background = (m_pfnGetBkDC && owner) ? m_pfnGetBkDC(owner) : nullptr;
  if (background && background->GetSafeHdc()) {
    RECT rc;
    // The bar's place on the screen becomes a place in the owner's client area. A bar at (300,
    // 700) over an owner whose client starts at (100, 100) copies from (200, 600).
    GetWindowRect(&rc);
    owner->ScreenToClient(&rc);
    m_memDC.BitBlt(0, 0, client.right, client.bottom, background, rc.left, rc.top, SRCCOPY);
  } else {
    // Without an owner's background the bar gets a plain fill, so the controls still find
    // something to copy.
    m_memDC.FillSolidRect(&client, RGB(255, 248, 238));
  }
}

void CBottomToolBar::OnSize(UINT nType, int cx, int cy) {
  CBaseModuleWnd::OnSize(nType, cx, cy);
  // A bar placed again takes the background of its new place.
  if (m_memDC.GetSafeHdc()) TakeBackground();
}

// ---- what the page and the frame tell the bar ----------------------------------

LRESULT CBottomToolBar::OnBottomBarMode(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  m_nMode = static_cast<int>(wParam);
  ApplyMode();
  return 0;
}

void CBottomToolBar::ApplyMode() {
  for (CWnd* ctrl : m_arrCtrls) {
    if (!ctrl->GetSafeHwnd()) continue;
    ctrl->ShowWindow(IsVisibleInMode(ctrl->GetDlgCtrlID(), m_nMode) ? SW_SHOWNORMAL : SW_HIDE);
  }
  if (m_pVolumeSlider && m_pVolumeSlider->GetSafeHwnd()) {
    if (m_nMode == 8) {
      // Entering mode 8 puts the slider back to 80, even when the bar was in mode 8 before.
      m_pVolumeSlider->SetPos(kVolumeAtStart);
      m_pVolumeSlider->ShowWindow(SW_SHOWNORMAL);
    } else {
      m_pVolumeSlider->ShowWindow(SW_HIDE);
    }
  }
  // Every new set starts with the sound on at the slider's level.
  if (CWnd* soundOn = FindCtrl(ID_BOTTOM_SOUND_ON)) {
    // Hiding sound on leaves sound off as the one on view in mode 8. The level is posted in every
    // mode, with 0 in wParam for sound that is not muted.
    soundOn->ShowWindow(SW_HIDE);
    PostToMain(UWM_SET_VOLUME, 0, m_pVolumeSlider ? m_pVolumeSlider->GetPos() : kVolumeAtStart);
  }
  // Just the drawing is switched; m_strCaption keeps its text for the next mode that shows it.
  m_bShowCaption = (m_nMode == 3 || m_nMode == 4 || m_nMode == 8) ? TRUE : FALSE;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Asks the module for the state of one command and passes it to the button. Returns 1 if the
// module answered, whether or not the button exists, and 0 for another id, no module or a negative
// result.
int CBottomToolBar::UpdateUndoRedo(IPlugInInterface* module, UINT id) {
  if (id != ID_UNDO && id != ID_REDO) return 0;
  if (!module) return 0;
  int state = IMAGEBTN_NORMAL;
  if (module->QueryPage(1, &id, &state) < 0) return 0;
  SetButtonState(static_cast<int>(id), state);
  return 1;
}

void CBottomToolBar::SetPlaying(int state) {
  // Mode 0 shows no controls, and ShowCtrl below would bring up play or pause.
  if (m_nMode == 0) return;
  // Zero means playing, any other value means stopped.
  const BOOL playing = state == 0;
  ShowCtrl(ID_BOTTOM_PLAY, !playing);
  ShowCtrl(ID_BOTTOM_PAUSE, playing);
  for (int id : kStepControls) SetButtonState(id, playing ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
}

void CBottomToolBar::SetNavigationState(int position) {
  // Bit 1 blocks going back and bit 2 going forward: 0 enables all four buttons, 1 disables the
  // two back ones, 3 disables all four.
  const int back = (position & 1) ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL;
  const int forward = (position & 2) ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL;
  SetButtonState(ID_BOTTOM_PREV_FAST, back);
  SetButtonState(ID_BOTTOM_PREV, back);
  SetButtonState(ID_BOTTOM_NEXT, forward);
  SetButtonState(ID_BOTTOM_NEXT_FAST, forward);
}

void CBottomToolBar::SetCaption(CString text) {
  m_strCaption = text;
  // Repaints the caption's box alone; before the window exists the text is just kept.
  if (GetSafeHwnd()) InvalidateRect(&kCaptionBox, FALSE);
}

void CBottomToolBar::SetAltTips(BOOL alt) {
  m_bAltTips = alt;
  struct Tip {
    int id;
    UINT plain;
    UINT alternative;
  };
  static const Tip kTips[] = {
      {ID_BOTTOM_PREV_FAST, 575, 595}, {ID_BOTTOM_PREV, 576, 597}, {ID_BOTTOM_PLAY, 577, 577},
      {ID_BOTTOM_PAUSE, 578, 578},     {ID_BOTTOM_NEXT, 579, 598}, {ID_BOTTOM_NEXT_FAST, 580, 596},
  };
  // The plain texts are those OnCreate set, so FALSE restores the first tips. Play and pause read
  // the same in both sets.
  for (const Tip& tip : kTips) {
    if (CImageButton* button = dynamic_cast<CImageButton*>(FindCtrl(tip.id)))
      button->SetToolTip(LoadText(alt ? tip.alternative : tip.plain));
  }
}

LRESULT CBottomToolBar::OnQueryPopupOpen(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // The answer goes through a pointer, so the message must be sent and not posted. It is set to
  // TRUE or left alone, so the asker has to start it at FALSE.
  BOOL* open = reinterpret_cast<BOOL*>(wParam);
  if (!open) return 0;
  for (int id : kPlayControls)
    if (HasStyle(FindCtrl(id), WS_VISIBLE)) *open = TRUE;
  return 0;
}

// ---- commands ------------------------------------------------------------------------

void CBottomToolBar::OnPlayCommand(UINT id) {
  static const int kCodes[] = {4, 2, 7, 8, 3, 5, 9};  // 10556 .. 10562
  // The id indexes the table below, which has seven entries. Play, 10558, is entry 2 and posts
  // code 7.
  if (id < ID_BOTTOM_PREV_FAST || id > ID_BOTTOM_STOP) return;
  PostToMain(UWM_PLAY_CONTROL, 0, kCodes[id - ID_BOTTOM_PREV_FAST]);
}

void CBottomToolBar::OnToolCommand(UINT id) {
  // Read before the switch because both sound buttons send the level along, the muting one too.
  const int volume = m_pVolumeSlider ? m_pVolumeSlider->GetPos() : kVolumeAtStart;
  switch (id) {
    case ID_BOTTOM_SEARCH:
      RunSearch();
      break;
    case ID_BOTTOM_TOOL_A:
    case ID_BOTTOM_TOOL_B:
    case ID_UNDO:
    case ID_REDO:
    case ID_BOTTOM_TOOL_C:
      // The page's commands travel on under their own ids.
      PostToMain(UWM_MODULE_COMMAND, id, 0);
      break;
    case ID_BOTTOM_PAGE_MENU:
      ShowPageMenu();
      break;
    case ID_BOTTOM_SOUND_ON:
      // The button on view names what a click would do next, so each click swaps the pair.
      // UWM_SET_VOLUME carries 0 here to sound and 1 in the other case to mute.
      ShowCtrl(ID_BOTTOM_SOUND_ON, FALSE);
      ShowCtrl(ID_BOTTOM_SOUND_OFF, TRUE);
      PostToMain(UWM_SET_VOLUME, 0, volume);
      break;
    case ID_BOTTOM_SOUND_OFF:
      ShowCtrl(ID_BOTTOM_SOUND_OFF, FALSE);
      ShowCtrl(ID_BOTTOM_SOUND_ON, TRUE);
      PostToMain(UWM_SET_VOLUME, 1, volume);
      break;
    default:
      break;
  }
}

void CBottomToolBar::OnEditPopup() { PostToMain(UWM_EDIT_POPUP, 1, 0); }

void CBottomToolBar::OnPageCommand(UINT id) {
  switch (id) {
    case ID_PAGE_SAVE_IMAGE:
      PostToMain(UWM_SAVE_PAGE_IMAGE, 0, 0);
      break;
    case ID_PAGE_SHARE_A:
      PostToMain(UWM_SHARE_PAGE, 1, 0);
      break;
    case ID_PAGE_SHARE_B:
      PostToMain(UWM_SHARE_PAGE, 2, 0);
      break;
    case ID_PAGE_WALLPAPER_A:
    case ID_PAGE_WALLPAPER_B:
    case ID_PAGE_WALLPAPER_C:
      // lParam is the distance from ID_PAGE_WALLPAPER_A, so the three ids must keep their order
      // and spacing.
      PostToMain(UWM_SHARE_PAGE, 3, id - ID_PAGE_WALLPAPER_A);
      break;
    case ID_PAGE_EXTRA:
      PostToMain(UWM_BOTTOMBAR_EXTRA, 0, 0);
      break;
    default:
      break;
  }
}

void CBottomToolBar::ShowPageMenu() {
  CWnd* button = FindCtrl(ID_BOTTOM_PAGE_MENU);
  if (!button) return;
  RECT rc;
  button->GetWindowRect(&rc);

  CMenu share;
  share.CreatePopupMenu();
  share.AppendMenu(MF_STRING, ID_PAGE_SHARE_A, LoadText(441));
  CMenu wallpaper;
  wallpaper.CreatePopupMenu();
  wallpaper.AppendMenu(MF_STRING, ID_PAGE_WALLPAPER_B, LoadText(591));
  wallpaper.AppendMenu(MF_STRING, ID_PAGE_WALLPAPER_A, LoadText(592));
  wallpaper.AppendMenu(MF_STRING, ID_PAGE_WALLPAPER_C, LoadText(593));

  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_PAGE_SAVE_IMAGE, LoadText(437));
  menu.AppendMenu(MF_SEPARATOR);
  // Detach hands the submenu to the menu, which destroys it with itself. Without it the CMenu
  // object would destroy the same handle again.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(share.Detach()), LoadText(440));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(wallpaper.Detach()), LoadText(590));
  // The menu's top is 80 pixels above the button's: a button at y 700 opens it at 620. The bar is
  // the owner, so the choice comes back to OnPageCommand.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, rc.left, rc.top - 80, this);
}

// ---- the search box ---------------------------------------------------------------------

void CBottomToolBar::RunSearch() {
  if (!m_pSearchEdit || !m_pSearchEdit->GetSafeHwnd()) return;
  // Longer input is cut to 260 characters.
  wchar_t text[kSearchTextMax + 1] = {0};
  m_pSearchEdit->GetWindowText(text, kSearchTextMax + 1);
  // An empty box or the untouched hint starts no search.
  if (!text[0] || m_strSearchTip == text) return;
  HWND target = Target();
  // Sent, not posted: the text lies in this function's buffer and is gone once it returns.
  if (target) ::SendMessageW(target, UWM_MODULE_COMMAND, ID_BOTTOM_SEARCH, reinterpret_cast<LPARAM>(text));
}

void CBottomToolBar::OnSearchSetFocus() {
  if (!m_pSearchEdit) return;
  CString text;
  m_pSearchEdit->GetWindowText(text);
  // Clears the hint and leaves typed text as it is.
  if (text == m_strSearchTip) m_pSearchEdit->SetWindowText(L"");
}

void CBottomToolBar::OnSearchKillFocus() {
  if (!m_pSearchEdit) return;
  // The hint returns just to an empty box, so leaving it does not lose a typed search.
  if (m_pSearchEdit->GetWindowTextLength() == 0) m_pSearchEdit->SetWindowText(m_strSearchTip);
}

void CBottomToolBar::OnSearchChange() {
  // The text is drawn with a transparent background, so the box is erased as well, or old letters
  // would show through the new ones.
  if (m_pSearchEdit && m_pSearchEdit->GetSafeHwnd()) m_pSearchEdit->Invalidate(TRUE);
}

BOOL CBottomToolBar::PreTranslateMessage(MSG* pMsg) {
  // Enter in the search box searches; it never reaches a dialog or the frame.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_pSearchEdit &&
      pMsg->hwnd == m_pSearchEdit->GetSafeHwnd()) {
    RunSearch();
    return TRUE;
  }
  return CBaseModuleWnd::PreTranslateMessage(pMsg);
}

HBRUSH CBottomToolBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (m_pSearchEdit && pWnd && pWnd->GetSafeHwnd() == m_pSearchEdit->GetSafeHwnd()) {
    CString text;
    m_pSearchEdit->GetWindowText(text);
    pDC->SetBkMode(TRANSPARENT);
    // Grey for the hint, black for typed text.
    pDC->SetTextColor(text == m_strSearchTip ? RGB(126, 126, 126) : RGB(0, 0, 0));
    return static_cast<HBRUSH>(m_brWhite.GetSafeHandle());
  }
  return CBaseModuleWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the volume -----------------------------------------------------------------------

void CBottomToolBar::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A slider reports through WM_HSCROLL with its own window in place of a scroll bar, so the
  // handle tells whether it was the volume.
  if (m_pVolumeSlider && pScrollBar &&
      pScrollBar->GetSafeHwnd() == m_pVolumeSlider->GetSafeHwnd()) {
    const int volume = m_pVolumeSlider->GetPos();
    // Sound on in view means the sound is muted, and moving the slider ends that: the buttons swap
    // and the level goes out with 0.
    if (HasStyle(FindCtrl(ID_BOTTOM_SOUND_ON), WS_VISIBLE)) {
      ShowCtrl(ID_BOTTOM_SOUND_ON, FALSE);
      ShowCtrl(ID_BOTTOM_SOUND_OFF, TRUE);
    }
    PostToMain(UWM_SET_VOLUME, 0, volume);
  }
  CBaseModuleWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

// ---- mouse and painting ---------------------------------------------------------------------

void CBottomToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // The bar drags the main window.
  PostToMain(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

BOOL CBottomToolBar::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // OnPaint lays the whole skin down first, so erasing would add nothing but flicker.
  return TRUE;
}

void CBottomToolBar::OnPaint() {
  CPaintDC paint(this);
  CPaintBuffer buffer(this, paint);
  // The skin goes first, since the search picture and the caption are drawn over it.
  buffer.CopySkin(m_memDC);
  if (m_nMode == 2 && !m_strSearchImage.empty()) {
    Gdiplus::Bitmap picture(m_strSearchImage.c_str());
    // The file is opened at each paint; if it cannot be read the skin stays bare there.
    if (picture.GetLastStatus() == Gdiplus::Ok) {
      Gdiplus::Graphics graphics(buffer.GetSafeHdc());
      graphics.DrawImage(&picture, kSearchPictureX, kSearchPictureY, kSearchPictureWidth,
                         kSearchPictureHeight);
    }
  }
  DrawCaption(&buffer);
}

void CBottomToolBar::DrawCaption(CDC* dc) {
  if (m_strCaption.IsEmpty() || !m_bShowCaption) return;
  RECT client;
  GetClientRect(&client);
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::Font font(L"宋体", 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::StringFormat format;
  // One line, cut with an ellipsis: a long caption neither wraps nor runs on over the controls.
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 251, 216));
  // RectF takes a width, not a right edge. It starts at 14 and is 246 - 14 = 232 wide, so it ends
  // at 246, the right edge of the box SetCaption repaints.
  const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(client.left + kCaptionInset),
                           static_cast<Gdiplus::REAL>(client.top + 10),
                           static_cast<Gdiplus::REAL>(client.left + kCaptionBox.right - kCaptionInset),
                           static_cast<Gdiplus::REAL>(client.bottom - client.top - 10));
  graphics.DrawString(m_strCaption.GetString(), m_strCaption.GetLength(), &font, box, &format,
                      &brush);
}
