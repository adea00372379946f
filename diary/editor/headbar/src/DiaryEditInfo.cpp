/*
 * Runs the head bar in which a diary's date, name, hint text, weather and mood are changed.
 * OnCreate draws the skin once into a memory DC and then builds the controls from the layout, so
 * LoadLayout has to run before the window is created. SetDiaryInfo fills the working record
 * m_record and shows it; the calendar and the icon grids write into that record as they answer,
 * while the two texts stay in their controls until UWM_DIARYINFO_TEXT reads them back. OK passes
 * the record to the parent dialog and posts IDOK. An open pop-up is watched by a mouse hook that
 * finds the bar through a static member.
 */
#include "diary/DiaryEditInfo.h"

#include <cwchar>
#include <cwctype>

#include "diary/DiaryEditInfoParentDlg.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/ImageListWnd.h"
#include "foundation/Tools.h"
#include "foundation/TransparentDlg.h"
#include "foundation/TransparentEdit.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "user/Ole.h"

namespace {

constexpr wchar_t kFontFace[] = L"宋体";
// Positive heights ask CreateFont for a cell height, which includes the internal leading; a
// negative value would mean character height and give larger letters.
constexpr int kTextFontHeight = 16;
constexpr int kDateFontHeight = 18;
constexpr int kDateFontWeight = 600;
// The dates a diary may carry: its serial number is 32-bit seconds.
constexpr int kFirstYear = 1971;
// Signed 32-bit seconds since 1970 run out in January 2038, so 2037 is the last year they cover in
// full.
constexpr int kLastYear = 2037;

// Joins the resource folder and kind without adding a separator, so the configured folder has to
// end in one. Without a configuration object the result is the bare kind, a relative path.
std::wstring IconFolder(const wchar_t* kind) {
  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetResFolder(folder);
  return folder + kind;
}

// GDI+ keeps a file locked as long as its Image lives; the local object releases it on return,
// before the icon is loaded again for drawing.
BOOL LoadsAsPicture(const std::wstring& path) {
  Gdiplus::Image picture(path.c_str());
  return picture.GetLastStatus() == Gdiplus::Ok && picture.GetWidth() > 0 && picture.GetHeight() > 0;
}

// The button draws its caption member; the window text follows it.
void SetCaption(CImageButton* button, const CString& text) {
  button->m_strCaption = text;
  button->SetWindowText(text);
}

// Sends WM_CLOSE, makes sure the window is gone and deletes the object.
template <class T>
void CloseAndDelete(T*& wnd) {
  if (!wnd) return;
  if (wnd->GetSafeHwnd()) wnd->SendMessage(WM_CLOSE);
  // A window may answer WM_CLOSE without destroying itself, so the handle is tested a second time.
  // Taking the pointer by reference lets the last line clear the caller's member, and a repeated
  // call then returns at once.
  if (wnd->GetSafeHwnd()) wnd->DestroyWindow();
  delete wnd;
  wnd = nullptr;
}

}  // namespace

// Window and hook procedures are plain callbacks that receive no object pointer, so what they need
// of the bar is kept in these two statics.
WNDPROC CDiaryEditInfo::s_pfnHintEditProc = nullptr;
CDiaryEditInfo* CDiaryEditInfo::s_pHookOwner = nullptr;

IMPLEMENT_DYNAMIC(CDiaryEditInfo, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CDiaryEditInfo, CBaseModuleWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_COMMAND(IDC_EDITINFO_DATE, &CDiaryEditInfo::OnDateButton)
ON_COMMAND_RANGE(IDC_EDITINFO_WEATHER, IDC_EDITINFO_CANCEL, &CDiaryEditInfo::OnCommandRange)
ON_MESSAGE(UWM_DATE_PICKED, &CDiaryEditInfo::OnDatePicked)
ON_MESSAGE(UWM_DIARYINFO_TEXT, &CDiaryEditInfo::OnDiaryInfoText)
ON_MESSAGE(UWM_POPUP_RESULT, &CDiaryEditInfo::OnPopupResult)
ON_MESSAGE(UWM_CLIPBOARD_TEXT, &CDiaryEditInfo::OnClipboardText)
END_MESSAGE_MAP()

CDiaryEditInfo::CDiaryEditInfo() : CBaseModuleWnd() {}

CDiaryEditInfo::~CDiaryEditInfo() {
  // In a destructor the virtual call runs this class's own version. If the controls are already
  // gone their pointers are null and the lists empty, so a second pass finds nothing to delete.
  DestroyCtrls();
  if (s_pHookOwner == this) s_pHookOwner = nullptr;
}

// ---- layout and controls ---------------------------------------------------------

int CDiaryEditInfo::LoadLayout(CXMLProfile* profile) {
  // The section prefix has to be set before the base class reads the profile.
  SetLayoutSection(L"EditInfo_");
  return CBaseModuleWnd::LoadLayout(profile);
}

// Walks the layout items in order; the item type picks the control class and the id picks the
// special cases. A control whose window cannot be created is deleted and skipped, so the rest of
// the bar still appears and other methods have to expect missing controls.
int CDiaryEditInfo::CreateChildWnds(int flag, int param) {
  (void)flag;
  (void)param;
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item) continue;
    // The layout stores a position and a size, the rectangle wants edges: Left 71 and Width 35
    // give a right edge of 106.
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    const UINT id = static_cast<UINT>(item->WndID);
    if (item->Type == L"Edit") {
      if (id == IDC_EDITINFO_HINT) {
        // A second hint item in the layout is ignored; the first control stays.
        if (m_pHintEdit) continue;
        m_pHintEdit = new CRichEditCtrl;
        if (!m_pHintEdit->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, rc, this, id)) {
          delete m_pHintEdit;
          m_pHintEdit = nullptr;
          continue;
        }
        m_pHintEdit->ModifyStyleEx(0, WS_EX_TRANSPARENT);
        // Created once and kept as a member, because WM_SETFONT does not copy the font: the handle
        // has to stay valid while the control uses it.
        if (!m_hintFont.GetSafeHandle())
          m_hintFont.CreateFont(kTextFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, kFontFace);
        m_pHintEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hintFont.GetSafeHandle()), TRUE);
      } else {
        // The edit is given the function, not the DC itself, so it can ask for the bar's
        // background when it needs it.
        auto* edit = new CTransparentEdit(&CDiaryEditInfo::GetBkDC);
        if (!edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rc, this, id)) {
          delete edit;
          continue;
        }
        edit->SetEditFont(kTextFontHeight, kFontFace, RGB(0, 0, 0), FW_NORMAL);
        edit->m_nOffsetX = 3;
        edit->m_nOffsetY = -1;
        m_vecEdits.push_back(edit);
      }
    } else if (item->Type == L"Btn") {
      if (id == IDC_EDITINFO_CHECK) {
        if (m_pCheckBtn) continue;
        m_pCheckBtn = new CImageCheckButton;
        // Created without WS_VISIBLE and shown only after its images are set, so it does not
        // appear bare first.
        if (!m_pCheckBtn->Create(item->BtnName.c_str(), WS_CHILD | BS_OWNERDRAW, rc, this, id)) {
          delete m_pCheckBtn;
          m_pCheckBtn = nullptr;
          continue;
        }
        m_pCheckBtn->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable,
                                    skin + item->Click, skin + item->Focus);
        m_pCheckBtn->ShowWindow(SW_SHOW);
        // The check button starts checked; the state lives only in the control and is not part of
        // the record.
        m_pCheckBtn->m_bChecked = TRUE;
        m_pCheckBtn->SetState(item->InitState == L"Disable" ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
      } else {
        auto* button = new CImageButton;
        if (!button->Create(item->BtnName.c_str(), WS_CHILD | BS_OWNERDRAW, rc, this, id)) {
          delete button;
          continue;
        }
        button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
        // The weather and mood buttons stay hidden. They only supply the rectangle in which
        // OnPaint draws the icon and OnLButtonDown looks for the click, and the position under
        // which PlacePopups puts the pop-up. Without such a layout item the rectangle keeps its
        // default from the class.
        if (id == IDC_EDITINFO_WEATHER) {
          m_rcWeather = rc;
        } else if (id == IDC_EDITINFO_MOOD) {
          m_rcMood = rc;
        } else {
          button->ShowWindow(SW_SHOW);
        }
        m_vecButtons.push_back(button);
      }
    }
  }
  return 0;
}

void CDiaryEditInfo::DestroyCtrls() {
  // The hook goes first, since its procedure uses the open pop-up that is deleted further down.
  RemoveHook();
  for (CTransparentEdit*& edit : m_vecEdits) CloseAndDelete(edit);
  m_vecEdits.clear();
  for (CImageButton*& button : m_vecButtons) CloseAndDelete(button);
  m_vecButtons.clear();
  // This pointer only refers to one of the two pop-ups, so it is cleared, not deleted, before they
  // go.
  m_pOpenPopup = nullptr;
  CloseAndDelete(m_pMoodPopup);
  CloseAndDelete(m_pWeatherPopup);
  CloseAndDelete(m_pCheckBtn);
  CloseAndDelete(m_pHintEdit);
  // The grids were children of the pop-ups and went with them; the objects remain.
  CloseAndDelete(m_pWeatherGrid);
  CloseAndDelete(m_pMoodGrid);
  if (m_pBkDC) {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one is put back first;
    // the DC and then the bitmap can go.
    if (m_pOldBkBitmap) m_pBkDC->SelectObject(m_pOldBkBitmap);
    m_pOldBkBitmap = nullptr;
    delete m_pBkDC;
    m_pBkDC = nullptr;
  }
  if (m_bkBitmap.GetSafeHandle()) m_bkBitmap.DeleteObject();
  CBaseModuleWnd::DestroyCtrls();
}

// The handle is tested before the id is asked for, because GetDlgCtrlID needs a live window.
// Callers have to handle a null result.
CWnd* CDiaryEditInfo::GetNameCtrl() const {
  for (CTransparentEdit* edit : m_vecEdits)
    if (edit && edit->GetSafeHwnd() && edit->GetDlgCtrlID() == IDC_EDITINFO_NAME) return edit;
  for (CImageButton* button : m_vecButtons)
    if (button && button->GetSafeHwnd() && button->GetDlgCtrlID() == IDC_EDITINFO_NAME) return button;
  return nullptr;
}

CImageButton* CDiaryEditInfo::GetDateButton() const {
  for (CImageButton* button : m_vecButtons)
    if (button && button->GetSafeHwnd() && button->GetDlgCtrlID() == IDC_EDITINFO_DATE) return button;
  return nullptr;
}

// Accepts the bar itself or a direct child of it; anything nested deeper gets null. The DC stays
// the bar's property and is null before OnCreate and after DestroyCtrls.
CDC* CDiaryEditInfo::GetBkDC(CWnd* owner) {
  auto* bar = dynamic_cast<CDiaryEditInfo*>(owner);
  if (!bar && owner) bar = dynamic_cast<CDiaryEditInfo*>(owner->GetParent());
  return bar ? bar->m_pBkDC : nullptr;
}

// ---- the record ------------------------------------------------------------------

std::wstring CDiaryEditInfo::IconFileName(int value) {
  wchar_t name[32];
  // File numbers start at 1 and have at least two digits: value 11 gives 12.png, value 99 gives
  // 100.png.
  std::swprintf(name, 32, L"%02d.png", value + 1);
  return name;
}

// The reverse of IconFileName: for Weather\07.png the folder and the extension are cut off, 07 is
// read as 7, and 6 is returned.
int CDiaryEditInfo::ValueFromIconPath(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  // The leading decimal digits; a name that starts with none counts as 0.
  long number = 0;
  size_t i = 0;
  while (i < name.size() && std::iswspace(name[i])) ++i;
  const bool negative = i < name.size() && name[i] == L'-';
  if (i < name.size() && (name[i] == L'-' || name[i] == L'+')) ++i;
  // The limit is tested before each multiplication, so the number stops at 999999999 at most and
  // cannot overflow a 32-bit long.
  for (; i < name.size() && name[i] >= L'0' && name[i] <= L'9' && number < 100000000; ++i)
    number = number * 10 + (name[i] - L'0');
  // A name without leading digits leaves number at 0 and so gives -1.
  return static_cast<int>(negative ? -number : number) - 1;
}

// Lists the folder and compares full paths as strings, so upper and lower case have to match too:
// a file listed as 01.PNG is not taken for 01.png.
std::wstring CDiaryEditInfo::FindIconPath(const std::wstring& folder, int value) {
  const std::wstring candidate = folder + L"\\" + IconFileName(value);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
  // A missing folder ends here with an empty path. Past this point the search handle is open,
  // which is why the match leaves the loop with break and not with return.
  if (find == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring found;
  do {
    if (folder + L"\\" + data.cFileName == candidate && LoadsAsPicture(candidate)) {
      found = candidate;
      break;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

CString CDiaryEditInfo::FormatDate(int seconds) {
  // Widened to the 64-bit time type that the conversion takes. If the conversion fails, the text
  // stays empty. Zero seconds gives 1970.01.01 in a time zone at or east of UTC.
  const __time64_t time = seconds;
  SYSTEMTIME local{};
  CString text;
  if (CTools::TimeToSystemTime(&time, &local)) text.Format(L"%d.%02d.%02d", local.wYear, local.wMonth, local.wDay);
  return text;
}

void CDiaryEditInfo::SetDiaryInfo(const DiaryIndexRecord& record) {
  // Copies the whole record, key included, while CollectDiaryInfo later gives back only the
  // header.
  m_record = record;
  const std::wstring weather = FindIconPath(IconFolder(L"Weather"), m_record.Weather);
  // If no icon fits the value, the path shown so far stays; the value in the record is not
  // touched.
  if (!weather.empty()) m_strWeatherPath = weather;
  const std::wstring mood = FindIconPath(IconFolder(L"Mood"), m_record.Mood);
  if (!mood.empty()) m_strMoodPath = mood;
  if (CImageButton* date = GetDateButton()) {
    if (!m_dateFont.GetSafeHandle())
      m_dateFont.CreateFont(kDateFontHeight, 0, 0, 0, kDateFontWeight, FALSE, FALSE, FALSE, GB2312_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, kFontFace);
    date->SetBtnFont(&m_dateFont);
    SetCaption(date, FormatDate(m_record.SerialNumber));
  }
  // Without a window only the record, the icon paths and a date button's caption are set; the
  // texts need the controls.
  if (GetSafeHwnd()) {
    SendMessage(UWM_DIARYINFO_TEXT, 1, 0);
    Invalidate(FALSE);
  }
}

// Reads the name only, not the hint text. The main window receives a pointer to the working
// record; SendMessage returns after the message is handled, so the record stays in place during
// the call.
void CDiaryEditInfo::CommitDiaryName() {
  if (CWnd* name = GetNameCtrl()) {
    CString text;
    name->GetWindowText(text);
    m_record.DiaryName = text.GetString();
  }
  if (CWnd* main = AfxGetMainWnd()) {
    if (main->GetSafeHwnd()) main->SendMessage(UWM_SET_CAPTION, reinterpret_cast<WPARAM>(&m_record), 0);
  }
}

void CDiaryEditInfo::CollectDiaryInfo(DiaryIndexRecord& out) {
  // Without a window the record's last known texts are copied. OnCommandRange passes m_record
  // itself as out, so source and target may be the same object.
  if (GetSafeHwnd()) SendMessage(UWM_DIARYINFO_TEXT, 0, 0);
  DiaryIndexRecord::CopyHeader(out, m_record);
}

LRESULT CDiaryEditInfo::OnDiaryInfoText(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  CWnd* name = GetNameCtrl();
  // wParam gives the direction: nonzero writes the record into the controls, zero reads the
  // controls into the record. A control that does not exist leaves its field as it was.
  if (wParam) {
    if (m_pHintEdit && m_pHintEdit->GetSafeHwnd()) m_pHintEdit->SetWindowText(m_record.DiaryHintContent.c_str());
    if (name) name->SetWindowText(m_record.DiaryName.c_str());
  } else {
    CString text;
    if (m_pHintEdit && m_pHintEdit->GetSafeHwnd()) {
      m_pHintEdit->GetWindowText(text);
      m_record.DiaryHintContent = text.GetString();
    }
    if (name) {
      name->GetWindowText(text);
      m_record.DiaryName = text.GetString();
    }
  }
  return 0;
}

// ---- window ----------------------------------------------------------------------

int CDiaryEditInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 makes the window creation fail, so nothing of the bar is built on a failed base.
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  m_pBkDC = new CDC;
  m_pBkDC->CreateCompatibleDC(&dc);
  // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap and would yield
  // another one. The size is the client area at this moment, so the bar has to be created at its
  // final size.
  m_bkBitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  m_pOldBkBitmap = m_pBkDC->SelectObject(&m_bkBitmap);
  // White lies under whatever the skin leaves uncovered; a new bitmap's content is otherwise
  // undefined.
  m_pBkDC->FillSolidRect(&client, RGB(255, 255, 255));
  DrawSkin(m_pBkDC);

  // Comes after the background DC, which the transparent children fetch through GetBkDC.
  CreateChildWnds(1, 0);
  if (m_pHintEdit && m_pHintEdit->GetSafeHwnd()) {
    // Replaces the procedure only once the control exists and keeps the old one, which
    // HintEditProc calls for everything it does not handle itself.
    s_pfnHintEditProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        m_pHintEdit->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDiaryEditInfo::HintEditProc)));
  }
  return 0;
}

BOOL CDiaryEditInfo::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // Reports the background as erased, since OnPaint covers the client area from the memory DC;
  // erasing first would flicker.
  return TRUE;
}

void CDiaryEditInfo::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (m_pBkDC) dc.BitBlt(0, 0, client.Width(), client.Height(), m_pBkDC, 0, 0, SRCCOPY);
  // The icons are drawn over the copied skin and never into the memory DC, so a changed icon needs
  // only a repaint of its rectangle.
  DrawIcon(&dc, m_strWeatherPath, m_rcWeather);
  DrawIcon(&dc, m_strMoodPath, m_rcMood);
}

void CDiaryEditInfo::DrawIcon(CDC* dc, const std::wstring& path, const RECT& rc) {
  if (path.empty() || !dc) return;
  Gdiplus::Image icon(path.c_str());
  if (icon.GetLastStatus() != Gdiplus::Ok) return;
  // The height serves for both sides, so the icon is drawn square: the default weather rectangle
  // is 35 wide and 30 high and gets a 30 by 30 icon at its left edge.
  const INT side = rc.bottom - rc.top;
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  graphics.DrawImage(&icon, static_cast<INT>(rc.left), static_cast<INT>(rc.top), side, side);
}

HBRUSH CDiaryEditInfo::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_EDIT && pDC) {
    pDC->SetBkMode(TRANSPARENT);
    // With a null brush Windows fills nothing behind the text, so the edit paints its own
    // background here first.
    if (auto* edit = dynamic_cast<CTransparentEdit*>(pWnd)) edit->OnEraseBkgnd(pDC);
    // A stock brush belongs to the system and must not be deleted.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CBaseModuleWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDiaryEditInfo::OnMouseMove(UINT nFlags, CPoint point) {
  const bool overIcon = ::PtInRect(&m_rcWeather, point) || ::PtInRect(&m_rcMood, point);
  ::SetCursor(::LoadCursorW(nullptr, overIcon ? IDC_HAND : IDC_ARROW));
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

// ---- weather and mood ------------------------------------------------------------

BOOL CDiaryEditInfo::BuildPopup(BOOL weather) {
  // References to the members let one body serve both pop-ups; what is assigned below lands in the
  // bar itself.
  CTransparentDlg*& popup = weather ? m_pWeatherPopup : m_pMoodPopup;
  CImageListWnd*& grid = weather ? m_pWeatherGrid : m_pMoodGrid;
  const int id = weather ? IDC_EDITINFO_WEATHER : IDC_EDITINFO_MOOD;
  // Built at the first need and reused afterwards.
  if (!popup) {
    RECT r = {0, 0, 0, 0};
    for (LayoutCtrlItem* item : m_listCtrl) {
      if (item && item->WndID == id) {
        r = RECT{item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
        break;
      }
    }
    const std::wstring background = CAppConfig::CurrentSkinFolder() + L"DiaryPage\\weather_moodBK.png";
    int w = 0, h = 0;
    {
      // The inner block ends the picture's life, and with it the lock on the file, before the
      // pop-up is given the same path. If loading fails, width and height stay 0.
      Gdiplus::Image picture(background.c_str());
      if (picture.GetLastStatus() == Gdiplus::Ok) {
        w = static_cast<int>(picture.GetWidth());
        h = static_cast<int>(picture.GetHeight());
      }
    }
    popup = new CTransparentDlg(this, &CDiaryEditInfo::GetBkDC);
    // Starts kPopupShift left of the button: a layout Left of 71 gives 43. PlacePopups sets the
    // position under the button later.
    popup->SetBkImage(RECT{r.left - kPopupShift, r.top, r.left - kPopupShift + w, r.top + h}, background);
    popup->Create(IDD_TRANSPARENT_POPUP, this);
    if (!grid) {
      grid = new CImageListWnd;
      grid->m_bWeather = weather;
      // The grid is a child of the pop-up, so the pop-up's window has to exist first.
      if (!popup->GetSafeHwnd() || !grid->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), popup, id)) {
        delete grid;
        grid = nullptr;
        if (popup->GetSafeHwnd()) popup->ShowWindow(SW_HIDE);
        return FALSE;
      }
      grid->LoadFolder(IconFolder(weather ? L"Weather" : L"Mood").c_str());
    }
    // Left hidden after building; TogglePopup decides about showing it.
    if (popup->GetSafeHwnd()) popup->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

void CDiaryEditInfo::PlacePopups() {
  const struct {
    CTransparentDlg* popup;
    int id;
  } pairs[] = {{m_pWeatherPopup, IDC_EDITINFO_WEATHER}, {m_pMoodPopup, IDC_EDITINFO_MOOD}};
  for (const auto& pair : pairs) {
    if (!pair.popup || !pair.popup->GetSafeHwnd()) continue;
    CWnd* button = GetDlgItem(pair.id);
    if (!button) continue;
    CRect rc;
    // Uses the button's real window, which has a rectangle even while hidden, and turns screen
    // into client coordinates. A button at left 180 with bottom 120 hands over 152 and 120.
    button->GetWindowRect(&rc);
    ScreenToClient(&rc);
    pair.popup->MoveBy(rc.left - kPopupShift, rc.bottom);
  }
}

void CDiaryEditInfo::TogglePopup(BOOL weather) {
  if (!BuildPopup(weather)) return;
  PlacePopups();
  CTransparentDlg* popup = weather ? m_pWeatherPopup : m_pMoodPopup;
  CTransparentDlg* other = weather ? m_pMoodPopup : m_pWeatherPopup;
  if (popup && popup->GetSafeHwnd()) {
    if (popup->IsWindowVisible()) {
      popup->ShowWindow(SW_HIDE);
    } else {
      popup->ShowWindow(SW_SHOW);
      // Noted only on showing and kept after hiding, so OnLButtonDown also checks that the pop-up
      // is visible.
      m_pOpenPopup = popup;
    }
  }
  // Hides the other pop-up, so the two are not open together.
  if (other && other->GetSafeHwnd() && other->IsWindowVisible()) other->ShowWindow(SW_HIDE);
}

void CDiaryEditInfo::HidePopups() {
  for (CTransparentDlg* popup : {m_pWeatherPopup, m_pMoodPopup})
    if (popup && popup->GetSafeHwnd() && popup->IsWindowVisible()) popup->ShowWindow(SW_HIDE);
}

void CDiaryEditInfo::OnLButtonDown(UINT nFlags, CPoint point) {
  if (::PtInRect(&m_rcWeather, point) || ::PtInRect(&m_rcMood, point)) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    const BOOL weather = ::PtInRect(&m_rcWeather, point);
    if (!BuildPopup(weather)) return;  // no grid: the click ends here
    TogglePopup(weather);
  } else {
    HidePopups();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // Tells the dialog that its caption was pressed, so the borderless window can be dragged by
    // the free parts of the bar.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
  // One hook at a time, and only for a pop-up that is really visible. The owner is set before the
  // hook, as the procedure finds the bar through it. The hook covers this thread only, so no
  // module handle is needed.
  if (m_pOpenPopup && !m_hHook && m_pOpenPopup->GetSafeHwnd() && m_pOpenPopup->IsWindowVisible()) {
    s_pHookOwner = this;
    m_hHook = ::SetWindowsHookExW(WH_MOUSE, &CDiaryEditInfo::PopupMouseHookProc, nullptr, ::GetCurrentThreadId());
  }
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

void CDiaryEditInfo::RemoveHook() {
  if (m_hHook) {
    ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
  }
  if (s_pHookOwner == this) s_pHookOwner = nullptr;
}

LRESULT CALLBACK CDiaryEditInfo::PopupMouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  CDiaryEditInfo* bar = s_pHookOwner;
  // The handle is copied now because RemoveHook below clears the member, while the call at the end
  // still passes it on.
  const HHOOK hook = bar ? bar->m_hHook : nullptr;
  if (code == HC_ACTION && wParam == WM_LBUTTONDOWN && bar && bar->GetSafeHwnd() && bar->m_pOpenPopup &&
      bar->m_pOpenPopup->GetSafeHwnd() && lParam) {
    const auto* event = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    CRect rc;
    bar->m_pOpenPopup->GetWindowRect(&rc);
    // Both the hook's point and the window rectangle are in screen coordinates, so they compare
    // directly. A press inside the pop-up leaves it open and the hook in place.
    if (!rc.PtInRect(event->pt)) {
      bar->RemoveHook();
      bar->m_pOpenPopup->ShowWindow(SW_HIDE);
    }
  }
  // The press is passed on in every case, so it still reaches the window under the mouse.
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

// Takes the icon path picked in a grid; wParam is the control id that tells weather from mood.
LRESULT CDiaryEditInfo::OnPopupResult(WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  if (!text) return 0;
  // Copied into a string of its own, so the value and the stored path no longer depend on the
  // sender's buffer.
  const std::wstring path(text);
  const int value = ValueFromIconPath(path);
  if (wParam == IDC_EDITINFO_WEATHER) {
    // Picking the icon already shown changes nothing and causes no repaint.
    if (path != m_strWeatherPath) {
      m_strWeatherPath = path;
      InvalidateRect(&m_rcWeather, TRUE);
      m_record.Weather = value;
    }
  } else if (wParam == IDC_EDITINFO_MOOD) {
    if (path != m_strMoodPath) {
      m_strMoodPath = path;
      InvalidateRect(&m_rcMood, TRUE);
      m_record.Mood = value;
    }
  }
  return 0;
}

// ---- commands ----------------------------------------------------------------------

void CDiaryEditInfo::OnCommandRange(UINT nID) {
  CWnd* parent = GetParent();
  switch (nID) {
    case IDC_EDITINFO_CHECK:
      if (m_pCheckBtn) {
        m_pCheckBtn->m_bChecked = !m_pCheckBtn->m_bChecked;
        m_pCheckBtn->Invalidate(FALSE);
      }
      break;
    case IDC_EDITINFO_OK: {
      // Brings the texts into the working record before the dialog copies it.
      CollectDiaryInfo(m_record);
      if (auto* dialog = dynamic_cast<CDiaryEditInfoParentDlg*>(parent)) {
        // Fills an empty name with the default title and writes it back into m_record, which the
        // name box then shows.
        dialog->SetDiaryInfo(m_record);
        // The dialog's default title stands in the name box too, so the
        // name committed with the caption is the name the page keeps.
        if (CWnd* name = GetNameCtrl()) name->SetWindowText(m_record.DiaryName.c_str());
      }
      // Posted, not sent: the dialog's OnOK deletes this bar, which must not happen while one of
      // its methods is still running. Cancel below follows the same rule.
      if (parent) parent->PostMessage(WM_COMMAND, IDOK, 0);
      break;
    }
    case IDC_EDITINFO_CANCEL:
      if (parent) parent->PostMessage(WM_COMMAND, IDCANCEL, 0);
      break;
    // The weather, mood, name and hint ids also fall into the mapped range and need no action
    // here.
    default:
      break;
  }
}

void CDiaryEditInfo::OnDateButton() {
  CImageButton* button = GetDateButton();
  if (!button) return;
  CRect b;
  button->GetWindowRect(&b);
  // Lines the calendar up with the button's right edge: a button with right 300 and bottom 60
  // gives left 141, top 62, right 300 and bottom 251 on the screen.
  const RECT where = {b.right - kCalendarWidth, b.bottom + kCalendarGap, b.right,
                      b.bottom + kCalendarGap + kCalendarHeight};
  const FILETIME date = CTools::TimeToFileTime(m_record.SerialNumber);
  CTools::ShowFloatCalendar(this, &date, where, this, 0, 1);
}

LRESULT CDiaryEditInfo::OnDatePicked(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  const auto* utc = reinterpret_cast<const FILETIME*>(wParam);
  if (!utc) return 0;
  SYSTEMTIME local{};
  // One call yields both the seconds and the local date whose year is checked next.
  const int serial = CTools::FileTimeToSerial(*utc, &local);
  // A date the 32-bit serial number cannot hold is refused, never wrapped;
  // only whole years of it are offered.
  if (serial < 0 || local.wYear < kFirstYear || local.wYear > kLastYear) return 0;
  m_record.SerialNumber = serial;
  // Both fields take the same moment, so they agree after a date is picked.
  m_record.Time = serial;
  if (CImageButton* button = GetDateButton()) {
    SetCaption(button, FormatDate(m_record.SerialNumber));
    button->Invalidate(TRUE);
  }
  return 0;
}

// ---- copy and cut ------------------------------------------------------------------

LRESULT CALLBACK CDiaryEditInfo::HintEditProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A key press that already asked as WM_KEYDOWN does not ask again when its
  // character follows as a letter rather than a control code.
  static WPARAM s_askedKey = 0;
  if (message == WM_KEYDOWN || message == WM_CHAR) {
    // A character can arrive in lower case, so it is folded and one comparison covers both.
    const WPARAM key = wParam >= 'a' && wParam <= 'z' ? wParam - 'a' + 'A' : wParam;
    const bool copy = key == 'C';
    const bool cut = key == 'X';
    // On Ctrl+C the key press stores C and asks the bar. If the character then arrives as c, it
    // equals the stored key and does not ask again; if it arrives as control code 3, it is neither
    // C nor X.
    const bool repeat = message == WM_CHAR && key == s_askedKey;
    // Set anew at each key press or character, so the mark lasts only until the next such message.
    s_askedKey = message == WM_KEYDOWN && (copy || cut) ? key : 0;
    if ((copy || cut) && !repeat && (::GetKeyState(VK_CONTROL) & 0x8000)) {
      ::SendMessageW(::GetParent(hWnd), UWM_CLIPBOARD_TEXT, 0, cut ? 1 : 0);
      // Done: the editor's own copy or cut of the same key would act twice.
      return 0;
    }
  }
  if (!s_pfnHintEditProc) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  return ::CallWindowProcW(s_pfnHintEditProc, hWnd, message, wParam, lParam);
}

LRESULT CDiaryEditInfo::OnClipboardText(WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  if (!m_pHintEdit || !m_pHintEdit->GetSafeHwnd()) return 0;
  // If another program holds the clipboard, nothing happens, and a cut leaves the text in place.
  if (!::OpenClipboard(m_hWnd)) return 0;
  const CString selected = m_pHintEdit->GetSelText();
  const int whole = m_pHintEdit->GetWindowTextLength();
  // Sized for the longer of selection and whole text, plus the terminator. With 3 characters
  // selected out of 10, 11 are allocated; the zeroed block ends the text by itself.
  const size_t length = static_cast<size_t>(selected.GetLength() > whole ? selected.GetLength() : whole);
  // The clipboard requires memory allocated as movable, which has to be locked for writing and
  // unlocked before it is handed over.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (length + 1) * sizeof(wchar_t));
  if (block) {
    if (auto* text = static_cast<wchar_t*>(::GlobalLock(block))) {
      std::wmemcpy(text, selected.GetString(), static_cast<size_t>(selected.GetLength()));
      ::GlobalUnlock(block);
      ::EmptyClipboard();
      // Once accepted, the block belongs to the system and must not be freed; only a refused one
      // is freed here.
      if (!::SetClipboardData(CF_UNICODETEXT, block)) ::GlobalFree(block);
      // A cut deletes the selection after the text has been copied out of it; FALSE keeps the
      // deletion out of the undo list.
      if (lParam) m_pHintEdit->ReplaceSel(L"", FALSE);
    } else {
      ::GlobalFree(block);
    }
  }
  ::CloseClipboard();
  return 0;
}
