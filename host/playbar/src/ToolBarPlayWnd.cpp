/*
 * Builds the story panel from its layout items and turns clicks, picked dates and slider moves
 * into stored values or messages to the main window. OnCreate makes the memory DC first, then the
 * buttons and the slider that take their background from it. It sets the starting range by sending
 * itself UWM_DATE_PICKED, so range and captions change together in OnDatePicked. Clicks arrive in
 * OnCommandRange, where play hands over that range. The page delay has no member of its own: it is
 * written to the settings on each scroll and read back when the bar is shown.
 */
#include "host/ToolBarPlayWnd.h"

#include <algorithm>
#include <string>

#include "foundation/AppConfig.h"
#include "foundation/CusSliderCtrl.h"
#include "foundation/FileTimeDays.h"
#include "foundation/ImageButton.h"
#include "foundation/PlayDelaySlider.h"
#include "foundation/TextFit.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/SelBackMusicDlg.h"

IMPLEMENT_DYNAMIC(CToolBarPlayWnd, CBaseModuleWnd)

namespace {

// In client coordinates, 180 wide and 35 high. The slider's place is fixed here and does not come
// from the layout, unlike the buttons'.
const RECT kSliderRect = {35, 415, 215, 450};
// The floating calendar hangs from a date button's bottom-left corner.
constexpr int kCalendarWidth = 159;
constexpr int kCalendarHeight = 189;
constexpr UINT kIdsNoMusic = 752;
constexpr int kModuleHome = 10385;
constexpr int kModulePhoto = 10386;

// These buttons show text that changes at run time, so they get the caption font.
BOOL HasCaptionFont(UINT id) {
  return id == ID_PLAYBAR_DATE_FROM || id == ID_PLAYBAR_DATE_TO || id == ID_PLAYBAR_MUSIC;
}

}  // namespace

// One range entry serves all the buttons, so their ids must stay between ID_PLAYBAR_IMPORT and
// ID_PLAYBAR_HOME. A command outside it would not reach OnCommandRange.
BEGIN_MESSAGE_MAP(CToolBarPlayWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(UWM_DATE_PICKED, &CToolBarPlayWnd::OnDatePicked)
  ON_COMMAND_RANGE(ID_PLAYBAR_IMPORT, ID_PLAYBAR_HOME, &CToolBarPlayWnd::OnCommandRange)
END_MESSAGE_MAP()

CToolBarPlayWnd::CToolBarPlayWnd(GetBkDCProc proc) : CBaseModuleWnd(proc) {}

// Covers a bar deleted without an earlier DestroyCtrls. After an earlier call, this class's part
// finds an empty list, no DC and a null slider, and does nothing.
CToolBarPlayWnd::~CToolBarPlayWnd() { CToolBarPlayWnd::DestroyCtrls(); }

CDC* CToolBarPlayWnd::GetBkDC(CWnd* bar) {
  // The buttons and the slider pass their window as a plain CWnd, so the type is checked at run
  // time and any other window gets null.
  CToolBarPlayWnd* self = dynamic_cast<CToolBarPlayWnd*>(bar);
  return self ? &self->m_MemDC : nullptr;
}

int CToolBarPlayWnd::LoadLayout(CXMLProfile* profile) {
  m_pProfile = profile;
  // The section name has to be set before the base reads the profile, as it tells the base which
  // entries belong to this bar.
  SetLayoutSection(L"ToolBarPlayWnd_");
  return CBaseModuleWnd::LoadLayout(profile);
}

HWND CToolBarPlayWnd::MainWindow() const {
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

CImageButton* CToolBarPlayWnd::FindButton(UINT id) const {
  // Buttons without a window are passed over, since asking for a control id needs a live handle.
  for (CImageButton* button : m_arrButtons)
    if (button && button->GetSafeHwnd() && static_cast<UINT>(button->GetDlgCtrlID()) == id) return button;
  return nullptr;
}

// ---- creation -----------------------------------------------------------------------

int CToolBarPlayWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;

  RECT client;
  GetClientRect(&client);
  {
    CClientDC dc(this);
    m_MemDC.CreateCompatibleDC(&dc);
    // The bitmap is made to match the window's DC, not the memory DC: a new memory DC holds a
    // one-pixel monochrome bitmap, and a match for that would have no colours.
    m_memBitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
    m_MemDC.SelectObject(&m_memBitmap);
  }

  LOGFONTW lf{};
  lf.lfHeight = 18;
  lf.lfWeight = 600;
  lf.lfCharSet = 134;  // GB2312
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  wcscpy(lf.lfFaceName, L"宋体");
  m_fontCaption.CreateFontIndirect(&lf);

  // The buttons and the slider copy their background from the bar's memory
  // DC, which holds the owner's background under the bar's own skin.
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"Btn") continue;
    // The layout gives a corner and a size, while Create wants edges: Left 20 and Width 180 make a
    // right edge of 200.
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    CImageButton* button = new CImageButton(&CToolBarPlayWnd::GetBkDC, nullptr);
    button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW, rc, this,
                   item->WndID);
    button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
    button->SetState(item->InitState == L"Disable" ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
    const UINT id = static_cast<UINT>(item->WndID);
    if (HasCaptionFont(id)) button->SetBtnFont(&m_fontCaption);
    if (id == ID_PLAYBAR_MUSIC) button->SetCaptionText(CString(CTools::LoadResString(kIdsNoMusic)));
    // The way back stays hidden until ShowButtonsForMode is called with mode 0.
    if (id == ID_PLAYBAR_BACK) button->ShowWindow(SW_HIDE);
    m_arrButtons.push_back(button);
  }

  m_pSlider = new CCusSliderCtrl(&CToolBarPlayWnd::GetBkDC);
  // The tip shows the seconds while the thumb moves.
  m_pSlider->Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS | TBS_TOOLTIPS, kSliderRect, this, IDC_PLAYBAR_SLIDER);
  SetUpPlayDelaySlider(m_pSlider);
  m_pSlider->SetThumbImage(skin + L"ToolBarWnd\\sldThumbnail.png");
  m_pSlider->SetChannelImage(skin + L"DiaryPage\\sldChannel.png");

  DrawSkin(&m_MemDC);

  // The story's range: from 30 days ago to tomorrow, as the local calendar
  // counts days.
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  // With today as 10 May the range runs from 10 April to 11 May.
  m_ftTo = now;
  AddDaysToFileTime(&m_ftTo, 1);
  m_ftFrom = now;
  AddDaysToFileTime(&m_ftFrom, -30);
  FILETIME from = m_ftFrom;
  FILETIME to = m_ftTo;
  // Sent only now because OnDatePicked looks up the date buttons to caption them. SendMessage
  // returns after the handler is done, so pointers to these locals stay valid for the whole call.
  SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&from), ID_PLAYBAR_DATE_FROM);
  SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&to), ID_PLAYBAR_DATE_TO);
  return 0;
}

// ---- painting ------------------------------------------------------------------------

BOOL CToolBarPlayWnd::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // Says the background is dealt with, so Windows does not erase it before OnPaint copies the
  // finished picture over the client area, which would flicker.
  return TRUE;
}

void CToolBarPlayWnd::OnPaint() {
  CPaintDC dc(this);
  // The paint DC above is made even when there is nothing to draw, because it validates the
  // window. Without it Windows would keep sending WM_PAINT.
  if (!m_MemDC.GetSafeHdc()) return;
  DrawSkin(&m_MemDC);
  RECT client;
  GetClientRect(&client);
  dc.BitBlt(0, 0, client.right, client.bottom, &m_MemDC, 0, 0, SRCCOPY);
}

// ---- buttons and the calendar ----------------------------------------------------------

void CToolBarPlayWnd::ShowButtonsForMode(int mode) {
  for (CImageButton* button : m_arrButtons) {
    if (!button || !button->GetSafeHwnd()) continue;
    const UINT id = static_cast<UINT>(button->GetDlgCtrlID());
    const BOOL hide = mode == 0 ? (id == ID_PLAYBAR_IMPORT || id == ID_PLAYBAR_HOME) : id == ID_PLAYBAR_BACK;
    button->ShowWindow(hide ? SW_HIDE : SW_SHOW);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CToolBarPlayWnd::OnCommandRange(UINT id) {
  HWND main = MainWindow();
  switch (id) {
    case ID_PLAYBAR_IMPORT:
      if (main) ::PostMessageW(main, UWM_MEDIA_COMMAND, kModulePhoto, 0);
      break;
    case ID_PLAYBAR_DATE_FROM:
    case ID_PLAYBAR_DATE_TO:
      ShowDateCalendar(id);
      break;
    case ID_PLAYBAR_MUSIC: {
      // The chooser replaces the music list only on OK; the button then
      // names the first file.
      CSelBackMusicDlg chooser(AfxGetMainWnd());
      if (chooser.DoModal() == IDOK) UpdateMusicCaption();
      break;
    }
    case ID_PLAYBAR_PLAY:
      // The range is sent, not posted, so the main window has handled it before the preview
      // message is even queued. Sending also means the pointers to the two members are used while
      // this bar still exists.
      if (main) {
        ::SendMessageW(main, UWM_SET_DATE_RANGE, reinterpret_cast<WPARAM>(&m_ftFrom),
                       reinterpret_cast<LPARAM>(&m_ftTo));
        ::PostMessageW(main, UWM_START_PREVIEW, 0, 1);
      }
      break;
    case ID_PLAYBAR_BACK:
      if (main) ::SendMessageW(main, UWM_PLAYBAR_MODE, 1, 0);
      break;
    case ID_PLAYBAR_HOME:
      if (main) ::PostMessageW(main, UWM_SWITCH_MODULE, kModuleHome, 0);
      break;
    default:
      break;
  }
}

void CToolBarPlayWnd::ShowDateCalendar(UINT id) {
  CImageButton* button = FindButton(id);
  if (!button) return;
  RECT rc;
  button->GetWindowRect(&rc);
  // A button whose bottom-left corner is at screen point (100, 200) gives the calendar the
  // rectangle 100, 200, 259, 389.
  const RECT where = {rc.left, rc.bottom, rc.left + kCalendarWidth, rc.bottom + kCalendarHeight};
  // The button's id comes back with the picked date; no diary marks here.
  CTools::ShowFloatCalendar(this, id == ID_PLAYBAR_DATE_FROM ? &m_ftFrom : &m_ftTo, where, this,
                            static_cast<int>(id), FALSE);
}

LRESULT CToolBarPlayWnd::OnDatePicked(WPARAM wParam, LPARAM lParam) {
  const FILETIME* date = reinterpret_cast<const FILETIME*>(wParam);
  if (!date) return 0;
  const int id = static_cast<int>(lParam);
  // Any id other than the first date button's sets the end of the range. The time is stored as it
  // came, in UTC, and only the caption is converted to local time.
  if (id == ID_PLAYBAR_DATE_FROM)
    m_ftFrom = *date;
  else
    m_ftTo = *date;
  FILETIME local;
  SYSTEMTIME st{};
  if (::FileTimeToLocalFileTime(date, &local) && ::FileTimeToSystemTime(&local, &st)) {
    if (CImageButton* button = FindButton(static_cast<UINT>(id))) {
      CString caption;
      // Month and day are padded to two digits: 5 March 2024 reads "2024.03.05".
      caption.Format(L"%d.%02d.%02d", st.wYear, st.wMonth, st.wDay);
      button->SetCaptionText(caption);
      button->Invalidate(FALSE);
    }
  }
  return 0;
}

void CToolBarPlayWnd::UpdateMusicCaption() {
  CImageButton* button = FindButton(ID_PLAYBAR_MUSIC);
  CAppConfig* config = CAppConfig::GetCurrent();
  if (!button || !config) return;
  std::vector<CString> music;
  // With no music the button keeps the caption it had.
  if (config->GetMusicList(music) <= 0 || music.empty()) return;
  const CString path = music.front();
  // The name follows the last separator of either kind.
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  // For "C:\Music\song.mp3" the last separator is at index 8, so the name starts at 9 and is
  // "song.mp3". A path without a separator is used whole.
  const CString name = slash >= 0 ? path.Mid(slash + 1) : path;
  const int fit = GetFittingTextLength(button, name);
  CString caption = name;
  // When 4 characters fit, "song.mp3" becomes "song...". When none fit, only the dots remain.
  if (fit < name.GetLength()) caption = (fit > 0 ? name.Left(fit) : CString()) + L"...";
  button->SetCaptionText(caption);
  button->SetToolTip(path);
  button->Invalidate(FALSE);
}

// ---- the page delay --------------------------------------------------------------------

void CToolBarPlayWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // Scroll notices can come while the slider is not there yet or already gone, and those from
  // another scroll bar must not change the delay.
  if (m_pSlider && m_pSlider->GetSafeHwnd() &&
      (!pScrollBar || pScrollBar->GetSafeHwnd() == m_pSlider->GetSafeHwnd())) {
    m_pSlider->Invalidate();
    m_pSlider->UpdateWindow();
    // The slider counts seconds and the setting holds thousandths, so position 5 is stored as
    // 5000.
    CTools::WriteSettingInt(m_pSlider->GetPos() * 1000, L"PlayDelayTime");
  }
  CBaseModuleWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

// The diary list's story tools write the same setting while this bar is hidden.
void CToolBarPlayWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  CBaseModuleWnd::OnShowWindow(bShow, nStatus);
  if (bShow) ShowStoredPlayDelay(m_pSlider);
}

// ---- destruction ------------------------------------------------------------------------

void CToolBarPlayWnd::DestroyCtrls() {
  for (CImageButton* button : m_arrButtons) {
    if (!button) continue;
    // The window is closed before its object is deleted, so no live window is left pointing at
    // freed memory.
    if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    delete button;
  }
  m_arrButtons.clear();
  // The DC goes before the bitmap because GDI does not delete a bitmap that is still selected into
  // a DC.
  if (m_MemDC.GetSafeHdc()) m_MemDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
  if (m_pSlider) {
    if (m_pSlider->GetSafeHwnd()) m_pSlider->DestroyWindow();
    delete m_pSlider;
    // The null pointer keeps a second call, and a late scroll notice, away from the deleted
    // slider.
    m_pSlider = nullptr;
  }
  CBaseModuleWnd::DestroyCtrls();
}
