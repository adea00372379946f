/*
 * Builds the registration page from its XML layout, checks the fields as the user moves through
 * them, and turns them into an account row, a profile and a data folder. OnInitDialog makes the
 * skin DC first, then reads the layout lists, then creates the controls, which fetch their
 * background from that DC through GetBkDC. The controls live in one table that GetCtrl searches by
 * id. Focus and list handlers keep messages and validity flags up to date; RegisterUser wants
 * those flags set and still checks the values again before it writes. Registering, cancelling and
 * going back end in Finish, which sets the application state and closes the host.
 */
#include "shell/RegParentDlg.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/NumberEdit.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "growth/PersonalSetting.h"
#include "host/PlugInInterface.h"
#include "kernel/Paths.h"
#include "shell/OvelleApp.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "store/PersonInfoStore.h"

IMPLEMENT_DYNAMIC(CRegParentDlg, CDialog)

const COLORREF CRegParentDlg::kKeyColor = RGB(255, 254, 255);

namespace {

const wchar_t kLayoutFile[] = L"SettingModule.xml";
const char kBkSection[] = "RegisterUserPage_ObjPhotoBkImg";
const char kWarnSection[] = "RegisterUserPage_ObjPhotoErrorWarn";
const char kLabelFontSection[] = "ModifyPersonalInfo_AllCtrlFont";
const char kEditFontSection[] = "ModifyPersonalInfo_EditFont";

// Strings of the page.
constexpr UINT kStrNameTaken = 1;
constexpr UINT kStrNameEmpty = 4;
constexpr UINT kStrPasswordEmpty = 5;
constexpr UINT kStrPasswordsDiffer = 6;
constexpr UINT kStrAskCancel = 24;
constexpr UINT kStrYearSuffix = 372;
constexpr UINT kStrMonthSuffix = 373;
constexpr UINT kStrDaySuffix = 374;
constexpr UINT kStrDateLater = 639;
constexpr UINT kStrNameBadChar = 692;
constexpr UINT kStrFolderExists = 960;
constexpr UINT kStrNameTooLong = 967;
constexpr UINT kStrAccountNotSaved = 961;
constexpr UINT kStrProfileNotSaved = 962;

// The last entry of the year list and the earliest year ShowBirthCalendar accepts from it.
constexpr int kFirstYear = 1971;
// The floating calendar: its size, 2 pixels under the birth date text.
constexpr int kCalendarWidth = CTools::kFloatCalendarWidth;
constexpr int kCalendarHeight = CTools::kFloatCalendarHeight;
constexpr int kCalendarGap = 2;
// The limit of the name and nickname fields. A user name must also pass platform::FitsFileName,
// because it becomes a folder name, so a name within this limit can still be refused.
constexpr int kMaxNameLength = 260;
constexpr int kMaxPasswordLength = 15;

// Where each message is drawn: the text box, the icon's top left corner and
// the area repainted when it changes.
struct MessagePlace {
  // The two rectangles count differently: text is x, y, width, height, while area is left, top,
  // right, bottom. For the date message the text {693, 420, 140, 65} ends at x 833 and y 485,
  // inside the area that ends at 900 and 500. All numbers are client coordinates of the page.
  Gdiplus::RectF text;
  int iconX, iconY;
  RECT area;
};
const MessagePlace kNamePlace{{557, 130, 200, 45}, 540, 145, {530, 130, 740, 185}};
const MessagePlace kPasswordPlace{{557, 250, 200, 45}, 540, 263, {530, 250, 740, 305}};
const MessagePlace kMismatchPlace{{557, 310, 200, 45}, 540, 323, {530, 310, 740, 360}};
const MessagePlace kDatePlace{{693, 420, 140, 65}, 675, 440, {670, 420, 900, 500}};

// A string that cannot be loaded becomes an empty one. UserNameProblem uses empty text to mean
// that the name may be taken, so the strings it refuses with have to exist and hold text.
std::wstring ResString(UINT id) {
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

// Days of a month of the Gregorian calendar; 0 for a month outside 1-12.
int GetDaysInMonth(int month, int year) {
  // February 2000 has 29 days (divisible by 400), February 1900 has 28 (divisible by 100 but not
  // by 400) and February 2024 has 29. The month is tested before it indexes the table, so the -1
  // that ListValue gives for an absent list ends as 0 days.
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

SYSTEMTIME Today() {
  SYSTEMTIME now{};
  const __time64_t t = _time64(nullptr);
  CTools::TimeToSystemTime(&t, &now);
  return now;
}

// The folder that holds one data folder per person, ending with a separator:
// the one the settings name, else the default under the data folder.
std::wstring UsersFolder() {
  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) folder = config->m_strUsersFolder;
  if (folder.empty()) folder = CTools::GetUsersFolder();
  if (folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder;
}

// The account interface is borrowed from the application's user store and must not be deleted
// here. It is null without an application or a store, which RegisterUser reports as an account
// that was not saved.
IBasicInfo* AccountStore() {
  COvelleApp* app = GetOvelleApp();
  return app && app->m_pUserStore ? app->m_pUserStore->m_pBasicInfo : nullptr;
}

void FillKey(CDC& dc, const RECT& rc) { dc.FillSolidRect(&rc, CRegParentDlg::kKeyColor); }

}  // namespace

// The ranges are plain numbers, so a control added to the id enum gets its focus or click handler
// only if its id lies inside them. Back and minimize (10103, 10104) lie outside and have entries
// of their own. The date lists (10510 to 10512) are outside too and report their changes through
// UWM_LISTBOX_SELCHANGE.
BEGIN_MESSAGE_MAP(CRegParentDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_CONTROL_RANGE(EN_SETFOCUS, 10490, 10508, &CRegParentDlg::OnFieldSetFocus)
  ON_CONTROL_RANGE(EN_KILLFOCUS, 10490, 10508, &CRegParentDlg::OnFieldKillFocus)
  ON_CONTROL_RANGE(BN_CLICKED, 10495, 10504, &CRegParentDlg::OnButtonClicked)
  ON_BN_CLICKED(IDC_REG_BACK, &CRegParentDlg::OnBack)
  ON_BN_CLICKED(IDC_REG_MINIMIZE, &CRegParentDlg::OnMinimize)
  ON_MESSAGE(UWM_DATE_PICKED, &CRegParentDlg::OnDatePicked)
  ON_MESSAGE(UWM_REMOVE_MOUSE_HOOK, &CRegParentDlg::OnRemoveMouseHook)
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CRegParentDlg::OnListSelChange)
  ON_MESSAGE(UWM_REGISTER_DONE, &CRegParentDlg::OnRegisterDone)
  ON_MESSAGE(UWM_REGISTER_CANCEL, &CRegParentDlg::OnRegisterCancel)
END_MESSAGE_MAP()

CRegParentDlg::CRegParentDlg(CWnd* pParent) : CDialog(IDD_REGISTER_PAGE, pParent) {}

// Finish ends the page without going through OnClose, so the controls and pictures may still be
// there. After OnClose this second run finds a count of zero, null pointers and empty lists.
CRegParentDlg::~CRegParentDlg() { DestroyCtrls(); }

// The controls get this function as a callback and call it with their owner. An owner that is not
// this page, or a page whose skin DC is not made yet or already deleted, gives null.
CDC* CRegParentDlg::GetBkDC(CWnd* owner) {
  auto* page = dynamic_cast<CRegParentDlg*>(owner);
  return page && page->m_skinDC.GetSafeHdc() ? &page->m_skinDC : nullptr;
}

// An entry whose window is already gone counts as absent, so callers need a single null test for
// both cases. If the layout gives an id twice, the first entry wins.
CWnd* CRegParentDlg::GetCtrl(int id) const {
  for (int i = 0; i < m_nCtrlCount; ++i)
    if (m_ctrls[i].nID == id && m_ctrls[i].pWnd && m_ctrls[i].pWnd->GetSafeHwnd()) return m_ctrls[i].pWnd;
  return nullptr;
}

// ---- creation ----------------------------------------------------------------

int CRegParentDlg::LoadLayout(CXMLProfile* profile) {
  if (!profile) return -1;
  LoadLayoutSections(profile->GetDocument(), m_listCtrl, CAppConfig::GetCurrent(), L"RegisterUserPage_",
                     m_listPhoto, m_listWnd);
  // Items that already have a picture are skipped, so a second call does not load over and leak
  // the first one. The pictures belong to the list and are deleted in DestroyCtrls.
  for (LayoutPhotoItem* item : m_listPhoto) {
    if (!item || item->pImage || item->Url.empty()) continue;
    Gdiplus::Image* image = Gdiplus::Image::FromFile(item->Url.c_str());
    // FromFile can return an object for a file it could not read; the failure then shows in the
    // status. Such an object is deleted, so pImage is either null or a picture with a width.
    if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)) {
      delete image;
      image = nullptr;
    }
    item->pImage = image;
  }
  return 0;
}

void CRegParentDlg::CreateSkinDC(CXMLProfile* profile) {
  std::wstring path = CAppConfig::CurrentSkinFolder();
  CTools tools;
  tools.ReadBkImagePath(profile, kBkSection, path);
  Gdiplus::Image* image = Gdiplus::Image::FromFile(path.c_str());
  if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)) {
    delete image;
    image = nullptr;
  }
  // Without the picture the page keeps the size its layout gives and a plain
  // fill, so every control still has a background to copy.
  if (image) {
    m_szSkin.cx = static_cast<LONG>(image->GetWidth());
    m_szSkin.cy = static_cast<LONG>(image->GetHeight());
  } else {
    m_szSkin.cx = profile ? profile->GetInt(kBkSection, "Width", 940) : 940;
    m_szSkin.cy = profile ? profile->GetInt(kBkSection, "Height", 620) : 620;
  }
  // The DC and its bitmap are made after the screen, since a bitmap made after a fresh memory DC
  // would be monochrome. The size is at least 1 by 1, even if the layout gives 0.
  CClientDC screen(nullptr);
  m_skinDC.CreateCompatibleDC(&screen);
  m_skinBitmap.CreateCompatibleBitmap(&screen, std::max<LONG>(1, m_szSkin.cx), std::max<LONG>(1, m_szSkin.cy));
  // The DC's first bitmap is kept because DestroyCtrls must select it back before the skin bitmap
  // can be deleted.
  m_pOldSkinBitmap = m_skinDC.SelectObject(&m_skinBitmap);
  if (image) {
    // The key colour goes under the picture: where the picture is transparent the skin DC keeps
    // that colour, and the host shows through there even under a control.
    m_skinDC.FillSolidRect(0, 0, m_szSkin.cx, m_szSkin.cy, kKeyColor);
    Gdiplus::Graphics graphics(m_skinDC.GetSafeHdc());
    graphics.DrawImage(image, 0, 0, m_szSkin.cx, m_szSkin.cy);
    delete image;
  } else {
    m_skinDC.FillSolidRect(0, 0, m_szSkin.cx, m_szSkin.cy, RGB(255, 248, 238));
  }
}

// The order matters: the controls copy their background from the skin DC, and CreateCtrls walks
// the list that LoadLayout fills. The profile is deleted once the three steps have read it.
BOOL CRegParentDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CXMLProfile* profile = OpenLayoutProfile(kLayoutFile, CAppConfig::GetCurrent());
  CreateSkinDC(profile);
  LoadLayout(profile);
  CreateCtrls(profile);
  delete profile;

  // A page shown without a host to lie over still has its own size.
  SetWindowPos(nullptr, 0, 0, m_szSkin.cx, m_szSkin.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // One of the two sex buttons is checked from the start. RegisterUser looks at the male button
  // alone, so a page left untouched registers "XY".
  if (auto* male = dynamic_cast<CImageCheckButton*>(GetCtrl(IDC_REG_MALE))) {
    male->m_bChecked = TRUE;
    male->Invalidate();
  }
  CWinApp* app = AfxGetApp();
  SetWindowText(app && app->m_pszAppName ? app->m_pszAppName : L"MyOvelle");
  if (HICON icon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128)))
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  FocusField(IDC_REG_USERNAME);

  m_brKey.CreateSolidBrush(kKeyColor);
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) ^ WS_EX_LAYERED);
  typedef BOOL(WINAPI * SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);
  if (HMODULE user32 = ::LoadLibraryW(L"User32.DLL")) {
    auto setLayered = reinterpret_cast<SetLayeredProc>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, "SetLayeredWindowAttributes")));
    // Pixels of exactly kKeyColor become transparent; the alpha of 0 has no effect because
    // LWA_COLORKEY is the one flag passed. The call needs a window with the layered style, so the
    // style change stands before it.
    if (setLayered) setLayered(m_hWnd, kKeyColor, 0, LWA_COLORKEY);
    ::FreeLibrary(user32);
  }
  return FALSE;  // the focus is set
}

void CRegParentDlg::CreateCtrls(CXMLProfile* profile) {
  CTools tools;

  // Fonts: the default one, then the labels' from the layout over its
  // LOGFONT, then the edits' over the labels'.
  LOGFONTW lf{};
  lf.lfHeight = 14;
  lf.lfCharSet = 134;  // GB2312
  lf.lfQuality = 4;    // antialiased
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
  wcsncpy(lf.lfFaceName, L"宋体", LF_FACESIZE - 1);
  m_fontDefault.CreateFontIndirect(&lf);
  // One LOGFONT is passed along: the label font starts from the default values and the edit font
  // from the label values, so the order of these reads decides what a missing layout entry falls
  // back to.
  tools.ReadLayoutFont(profile, kLabelFontSection, &lf);
  m_fontLabel.CreateFontIndirect(&lf);
  tools.ReadLayoutFont(profile, kEditFontSection, &lf);
  m_lfEdit = lf;
  const COLORREF editColour = tools.ReadLayoutColor(profile, kEditFontSection);

  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  const SYSTEMTIME now = Today();
  for (LayoutCtrlItem* item : m_listCtrl) {
    // The table has a fixed size of kMaxCtrls entries; layout items beyond it get no control.
    if (!item || m_nCtrlCount >= kMaxCtrls) continue;
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    const int id = item->WndID;
    CWnd* wnd = nullptr;
    // The layout's type name picks the control class. An item of another type leaves wnd null and
    // is passed over below.
    if (item->Type == L"Btn") {
      auto* button = new CImageButton(&CRegParentDlg::GetBkDC, this);
      button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, id);
      button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      if (item->InitState == L"Disable") button->SetState(IMAGEBTN_DISABLED);
      wnd = button;
    } else if (item->Type == L"Static") {
      auto* label = new CStatic;
      // Labels with ids below 10505 are right-aligned captions in the label font. The birth date
      // label is the exception in alignment and text: it starts empty and left-aligned, since
      // OnDatePicked writes the chosen date into it.
      const BOOL right = id < IDC_REG_FIRST_PLAIN_LABEL && id != IDC_REG_BIRTHDATE;
      label->Create(id == IDC_REG_BIRTHDATE ? L"" : L":", WS_CHILD | WS_VISIBLE | (right ? SS_RIGHT : 0), rc,
                    this, id);
      label->SetFont(id < IDC_REG_FIRST_PLAIN_LABEL ? &m_fontLabel : &m_fontDefault);
      wnd = label;
    } else if (item->Type == L"CkBtn") {
      auto* check = new CImageCheckButton;
      check->m_pfnGetBkDC = &CRegParentDlg::GetBkDC;
      check->m_pOwner = this;
      check->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, id);
      // Checked, the button shows its pressed picture.
      check->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable,
                            skin + item->Click, skin + item->Disable);
      wnd = check;
    } else if (item->Type == L"Edit") {
      CTransparentEdit* edit = nullptr;
      if (id == IDC_REG_HOUR || id == IDC_REG_MINUTE) {
        auto* number = new CNumberEdit(&CRegParentDlg::GetBkDC);
        number->m_nMin = 0;
        number->m_nMax = id == IDC_REG_HOUR ? 24 : 60;
        number->m_bRangeCheck = TRUE;
        edit = number;
      } else {
        edit = new CTransparentEdit(&CRegParentDlg::GetBkDC);
      }
      edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc, this, id);
      // The limit of 15 characters is kept by the edit field itself; RegisterUser does not measure
      // the password again.
      if (id == IDC_REG_PASSWORD || id == IDC_REG_PASSWORD2 || id == IDC_REG_SPARE_PASSWORD) {
        edit->SetPasswordChar(L'*');
        edit->LimitText(kMaxPasswordLength);
      } else if (id == IDC_REG_USERNAME || id == IDC_REG_NICKNAME) {
        edit->LimitText(kMaxNameLength);
      }
      edit->SetEditFont(m_lfEdit.lfHeight, m_lfEdit.lfFaceName, editColour,
                        m_lfEdit.lfWeight ? m_lfEdit.lfWeight : FW_NORMAL);
      const bool time = id == IDC_REG_HOUR || id == IDC_REG_MINUTE;
      edit->m_nOffsetX = time ? 2 : 3;
      edit->m_nOffsetY = time ? -4 : -3;
      if (time) {
        CString value;
        // The time fields start at the current time, unpadded: at 9:05 they show "9" and "5" until
        // each loses the focus and OnFieldKillFocus makes "09" and "05" of them.
        value.Format(L"%d", id == IDC_REG_HOUR ? now.wHour : now.wMinute);
        edit->SetWindowText(value);
      }
      wnd = edit;
    } else if (item->Type == L"Combox") {
      auto* combo = new COvelleComboBox(&CRegParentDlg::GetBkDC);
      const wchar_t* prefix = id == IDC_REG_YEAR    ? L"RegisterUserPageComboBoxYear_"
                              : id == IDC_REG_MONTH ? L"RegisterUserPageComboBoxMonth_"
                                                    : L"RegisterUserPageComboBoxDay_";
      const wchar_t* name = id == IDC_REG_YEAR ? L"Year" : id == IDC_REG_MONTH ? L"Month" : L"Day";
      combo->SetLayout(kLayoutFile, prefix);
      combo->Create(nullptr, name, WS_CHILD | WS_VISIBLE, rc, this, id);
      combo->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
      combo->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
      combo->SetComboFont(15, L"宋体", editColour, RGB(0, 0, 0), 400);
      wnd = combo;
    }
    if (!wnd) continue;
    // The control enters the table only after it is created and filled. A notification sent during
    // its creation therefore does not find it with GetCtrl. From here on the table owns it.
    m_ctrls[m_nCtrlCount].pWnd = wnd;
    m_ctrls[m_nCtrlCount].strType = item->Type;
    m_ctrls[m_nCtrlCount].nID = id;
    ++m_nCtrlCount;
  }

  // The date lists, now that all three may exist.
  auto* year = dynamic_cast<COvelleComboBox*>(GetCtrl(IDC_REG_YEAR));
  auto* month = dynamic_cast<COvelleComboBox*>(GetCtrl(IDC_REG_MONTH));
  auto* day = dynamic_cast<COvelleComboBox*>(GetCtrl(IDC_REG_DAY));
  if (year) {
    const std::wstring suffix = ResString(kStrYearSuffix);
    // The list runs downwards, so an entry's index is the current year minus its year: in 2024 the
    // year 2000 is at index 24. SelectBirthDate computes its index the same way and breaks if this
    // order changes.
    for (int y = now.wYear; y >= kFirstYear; --y) {
      CString text;
      text.Format(L"%d%s", y, suffix.c_str());
      year->AddString(text);
    }
    year->SetCurSel(0);
  }
  if (month) {
    const std::wstring suffix = ResString(kStrMonthSuffix);
    for (int m = 1; m <= 12; ++m) {
      CString text;
      text.Format(L"%d%s", m, suffix.c_str());
      month->AddString(text);
    }
    month->SetCurSel(now.wMonth - 1);
  }
  if (day) {
    // ListValue reads what the year and month lists show, so both must have their selection before
    // the days are counted. Without one of them the list gets a plain 30 days.
    const int days = year && month ? GetDaysInMonth(ListValue(IDC_REG_MONTH), ListValue(IDC_REG_YEAR)) : 30;
    const std::wstring suffix = ResString(kStrDaySuffix);
    for (int d = 1; d <= days; ++d) {
      CString text;
      text.Format(L"%d%s", d, suffix.c_str());
      day->AddString(text);
    }
    day->SetCurSel(now.wDay - 1);
  }

  // The messages' icon and font.
  std::wstring warn = skin;
  tools.ReadBkImagePath(profile, kWarnSection, warn);
  m_pWarnIcon = Gdiplus::Image::FromFile(warn.c_str());
  if (m_pWarnIcon && (m_pWarnIcon->GetLastStatus() != Gdiplus::Ok || m_pWarnIcon->GetWidth() == 0)) {
    delete m_pWarnIcon;
    m_pWarnIcon = nullptr;
  }
  m_pMsgFont = new Gdiplus::Font(L"宋体", 11, Gdiplus::FontStyleBold, Gdiplus::UnitPoint);
  FocusField(IDC_REG_USERNAME);
}

// The controls go first: labels use the two fonts and the others draw from the skin DC, so those
// must outlive them.
void CRegParentDlg::DestroyCtrls() {
  for (int i = 0; i < m_nCtrlCount; ++i) {
    CWnd* wnd = m_ctrls[i].pWnd;
    if (!wnd) continue;
    if (wnd->GetSafeHwnd()) wnd->SendMessage(WM_CLOSE);
    // WM_CLOSE lets the control close itself; if it kept its window, the window is destroyed here.
    // The C++ object is deleted after that, when no window can call into it any more.
    if (wnd->GetSafeHwnd()) wnd->DestroyWindow();
    delete wnd;
    m_ctrls[i] = CtrlEntry();
  }
  m_nCtrlCount = 0;
  if (m_skinDC.GetSafeHdc()) {
    // A bitmap that is still selected into a DC cannot be deleted, so the old one goes back in
    // before the skin bitmap is released below.
    if (m_pOldSkinBitmap) m_skinDC.SelectObject(m_pOldSkinBitmap);
    m_skinDC.DeleteDC();
  }
  m_pOldSkinBitmap = nullptr;
  m_skinBitmap.DeleteObject();
  m_fontLabel.DeleteObject();
  m_fontDefault.DeleteObject();
  delete m_pMsgFont;
  m_pMsgFont = nullptr;
  delete m_pWarnIcon;
  m_pWarnIcon = nullptr;
  // The layout lists own their items, and the photo items own the pictures LoadLayout put into
  // them. Clearing the lists afterwards leaves nothing for a second run to delete twice.
  for (LayoutPhotoItem* item : m_listPhoto) {
    if (!item) continue;
    delete item->pImage;
    delete item;
  }
  m_listPhoto.clear();
  for (LayoutWndItem* item : m_listWnd) {
    if (!item) continue;
    if (item->pWnd) {
      if (item->pWnd->GetSafeHwnd()) item->pWnd->SendMessage(WM_CLOSE);
      delete item->pWnd;
    }
    delete item;
  }
  m_listWnd.clear();
  for (LayoutCtrlItem* item : m_listCtrl) delete item;
  m_listCtrl.clear();
}

// ---- painting ------------------------------------------------------------------

void CRegParentDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The paint DC already exists at this point, so leaving early still marks the window as painted
  // and no stream of WM_PAINT follows.
  if (client.IsRectEmpty()) return;
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* old = mem.SelectObject(&bitmap);
  FillKey(mem, client);

  // The key colour lets the host's skin show through. The window's shape is
  // cut from this picture, so under each control and message the same skin
  // is laid, or they would be cut away with it.
  auto laySkin = [&](const RECT& rc) {
    if (m_skinDC.GetSafeHdc())
      mem.BitBlt(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, &m_skinDC, rc.left, rc.top, SRCCOPY);
  };
  // The skin lies 1:1 over the page, so a control's client rectangle is also its place in the skin
  // DC. Hidden controls are skipped and the host stays visible where they are.
  for (int i = 0; i < m_nCtrlCount; ++i) {
    CWnd* wnd = m_ctrls[i].pWnd;
    if (!wnd || !wnd->GetSafeHwnd() || !wnd->IsWindowVisible()) continue;
    CRect rc;
    wnd->GetWindowRect(&rc);
    ScreenToClient(&rc);
    laySkin(rc);
  }

  struct Shown {
    const std::wstring* text;
    const MessagePlace* place;
  };
  const Shown messages[] = {{&m_strNameMsg, &kNamePlace},
                            {&m_strPasswordMsg, &kPasswordPlace},
                            {&m_strMismatchMsg, &kMismatchPlace},
                            {&m_strDateMsg, &kDatePlace}};
  // The skin is laid under the shown messages before the first one is drawn, so no later copy can
  // wipe out text or an icon. A message without text leaves its area in the key colour.
  for (const Shown& m : messages)
    if (!m.text->empty()) laySkin(m.place->area);
  {
    // The block ends the Graphics object before the picture is copied to the window; GDI+ may hold
    // back drawing until then.
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    for (const Shown& m : messages) {
      if (m.text->empty()) continue;
      if (m_pWarnIcon)
        graphics.DrawImage(m_pWarnIcon, m.place->iconX, m.place->iconY, static_cast<INT>(m_pWarnIcon->GetWidth()),
                           static_cast<INT>(m_pWarnIcon->GetHeight()));
      if (m_pMsgFont)
        graphics.DrawString(m.text->c_str(), static_cast<INT>(m.text->size()), m_pMsgFont, m.place->text, &format,
                            &red);
    }
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap leaves the DC here so that its destructor can really free it.
  mem.SelectObject(old);
}

HBRUSH CRegParentDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_EDIT) {
    pDC->SetBkMode(TRANSPARENT);
    // The edit lays its own background now, and the hollow brush returned below keeps the system
    // from filling over it.
    if (auto* edit = dynamic_cast<CTransparentEdit*>(pWnd)) edit->OnEraseBkgnd(pDC);
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
  }
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    // The static draws over the skin that lies under it.
    if (pWnd && m_skinDC.GetSafeHdc()) {
      CRect rc;
      pWnd->GetWindowRect(&rc);
      ScreenToClient(&rc);
      // The source offset is the label's place on the page: a label at (100, 50) copies the skin
      // from (100, 50) to its own (0, 0). This also removes the old text when the label's text
      // changes.
      pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &m_skinDC, rc.left, rc.top, SRCCOPY);
    }
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CRegParentDlg::OnSize(UINT nType, int cx, int cy) { CDialog::OnSize(nType, cx, cy); }

void CRegParentDlg::RepaintArea(const RECT& rc) {
  if (m_hWnd) InvalidateRect(&rc, FALSE);
}

// ---- fields --------------------------------------------------------------------

std::wstring CRegParentDlg::FieldText(int id) const {
  CWnd* wnd = GetCtrl(id);
  if (!wnd) return std::wstring();
  CString text;
  wnd->GetWindowText(text);
  return std::wstring(text.GetString());
}

void CRegParentDlg::FocusField(int id) {
  if (CWnd* wnd = GetCtrl(id)) wnd->SetFocus();
}

// _wtoi stops at the first character that is not a digit, which drops the suffix: "12" followed by
// the month suffix gives 12. A list that shows nothing gives 0, not -1.
int CRegParentDlg::ListValue(int id) const {
  auto* combo = dynamic_cast<COvelleComboBox*>(GetCtrl(id));
  if (!combo) return -1;
  CString text;
  combo->GetWindowText(text);
  return _wtoi(text.GetString());
}

std::wstring CRegParentDlg::UserNameProblem(const std::wstring& name) const {
  // The empty name has to go first: the folder test at the end would otherwise look at the users
  // folder itself.
  if (name.empty()) return ResString(kStrNameEmpty);
  if (CPersonalSetting::UserNameExists(CString(name.c_str()))) return ResString(kStrNameTaken);
  if (CTools::HasBadNameChar(name.c_str())) return ResString(kStrNameBadChar);
  // The data folder is named after the user, and a folder's name has a
  // length limit of its own.
  if (!platform::FitsFileName(name)) return ResString(kStrNameTooLong);
  // The data folder is named after the user: a folder already there (also
  // one the file functions' case-blind lookup would land on) belongs to
  // someone, so the name is refused and nothing there is touched.
  const std::wstring folder = UsersFolder() + name;
  if (::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return ResString(kStrFolderExists);
  return std::wstring();
}

void CRegParentDlg::CheckUserName() {
  m_strNameMsg = UserNameProblem(FieldText(IDC_REG_USERNAME));
  m_bNameValid = m_strNameMsg.empty();
  RepaintArea(kNamePlace.area);
}

// A changed first password also rechecks the second, if that one has text. While the second is
// empty the flag stays as it was, since CheckPasswordAgain is the one place that sets it to TRUE.
void CRegParentDlg::CheckPassword() {
  if (FieldText(IDC_REG_PASSWORD).empty()) {
    m_strPasswordMsg = ResString(kStrPasswordEmpty);
    m_bPasswordValid = FALSE;
  } else {
    m_strPasswordMsg.clear();
    if (!FieldText(IDC_REG_PASSWORD2).empty()) CheckPasswordAgain();
  }
  RepaintArea(kPasswordPlace.area);
}

void CRegParentDlg::CheckPasswordAgain() {
  const std::wstring password = FieldText(IDC_REG_PASSWORD);
  // With no first password there is nothing to compare with; CheckPassword has its own message for
  // that, so the mismatch message is cleared and just the flag blocks registering.
  if (password.empty()) {
    m_strMismatchMsg.clear();
    m_bPasswordValid = FALSE;
  } else if (password != FieldText(IDC_REG_PASSWORD2)) {
    m_strMismatchMsg = ResString(kStrPasswordsDiffer);
    m_bPasswordValid = FALSE;
  } else {
    m_strMismatchMsg.clear();
    m_bPasswordValid = TRUE;
  }
  RepaintArea(kMismatchPlace.area);
}

// Entering a field removes its message but not its validity flag, which changes at the next check.
// The time fields record themselves here so that the up and down buttons know which one to step.
void CRegParentDlg::OnFieldSetFocus(UINT nID) {
  switch (nID) {
    case IDC_REG_USERNAME:
      m_strNameMsg.clear();
      RepaintArea(kNamePlace.area);
      break;
    case IDC_REG_PASSWORD:
      m_strPasswordMsg.clear();
      RepaintArea(kPasswordPlace.area);
      break;
    case IDC_REG_PASSWORD2:
      m_strMismatchMsg.clear();
      RepaintArea(kMismatchPlace.area);
      break;
    case IDC_REG_HOUR:
    case IDC_REG_MINUTE:
      m_nTimeFieldID = static_cast<int>(nID);
      break;
    default:
      break;
  }
}

void CRegParentDlg::OnFieldKillFocus(UINT nID) {
  switch (nID) {
    case IDC_REG_USERNAME: CheckUserName(); break;
    case IDC_REG_PASSWORD: CheckPassword(); break;
    case IDC_REG_PASSWORD2: CheckPasswordAgain(); break;
    case IDC_REG_HOUR:
    case IDC_REG_MINUTE: {
      CWnd* field = GetCtrl(static_cast<int>(nID));
      const std::wstring text = FieldText(static_cast<int>(nID));
      const int value = _wtoi(text.c_str());
      // Pads to two digits: "7" and "007" become "07", and an empty field becomes "00". The text
      // is compared first so that a field already in this form is not written again.
      if (field && value < 10) {
        CString padded;
        padded.Format(L"0%d", value);
        if (padded.GetString() != text) field->SetWindowText(padded);
      }
      break;
    }
    default:
      break;
  }
}

// ---- buttons -------------------------------------------------------------------

void CRegParentDlg::StepTime(int delta) {
  // Until a time field has had the focus, this is the hour field, the member's initial value.
  auto* field = dynamic_cast<CEdit*>(GetCtrl(m_nTimeFieldID));
  if (!field) return;
  field->SetFocus();
  field->SetSel(0, -1);
  field->SendMessage(EM_SCROLLCARET);
  int value = _wtoi(FieldText(m_nTimeFieldID).c_str()) + delta;
  const int wrap = m_nTimeFieldID == IDC_REG_HOUR ? 24 : 60;
  // Stepping up from 23 hours or 59 minutes gives 0. The minutes do not carry into the hours.
  if (value == wrap) value = 0;
  // Below 0 the field's own range check turns the value into its largest.
  CString text;
  text.Format(L"%02d", value);
  field->SetWindowText(text);
}

void CRegParentDlg::OnButtonClicked(UINT nID) {
  switch (nID) {
    case IDC_REG_MALE:
    case IDC_REG_FEMALE: {
      auto* male = dynamic_cast<CImageCheckButton*>(GetCtrl(IDC_REG_MALE));
      auto* female = dynamic_cast<CImageCheckButton*>(GetCtrl(IDC_REG_FEMALE));
      if (male) {
        male->m_bChecked = nID == IDC_REG_MALE;
        male->Invalidate();
      }
      if (female) {
        female->m_bChecked = nID == IDC_REG_FEMALE;
        female->Invalidate();
      }
      break;
    }
    case IDC_REG_CALENDAR:
      ShowBirthCalendar();
      break;
    case IDC_REG_TIME_UP: StepTime(1); break;
    case IDC_REG_TIME_DOWN: StepTime(-1); break;
    case IDC_REG_REGISTER:
      // When RegisterUser returns 0 the page stays open with its fields as they are, so the user
      // can correct them and try again.
      if (RegisterUser()) Finish(APPSTATE_MAIN, TRUE);
      break;
    case IDC_REG_CANCEL:
      if (ShowMessage(ResString(kStrAskCancel).c_str(), MB_OKCANCEL) == IDOK) Finish(APPSTATE_LOGIN, TRUE);
      break;
    default:
      break;
  }
}

// Leads to the same login state as the cancel button, but without its question.
void CRegParentDlg::OnBack() { Finish(APPSTATE_LOGIN, TRUE); }

// The page is a pop-up lying over the host, so both windows are told to minimize. The messages are
// posted and take effect after the button's handler has returned.
void CRegParentDlg::OnMinimize() {
  PostMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

// The state is set before the host is told to close, so it is in place when the host ends.
// WM_CLOSE is posted, not sent, so the host does not close while this page's handler is still
// running.
void CRegParentDlg::Finish(int appState, BOOL setState) {
  if (setState)
    if (COvelleApp* app = GetOvelleApp()) app->m_nAppState = appState;
  OnCancel();
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
}

int CRegParentDlg::ShowMessage(const wchar_t* text, UINT type) { return CTools::ShowMsgBox(text, type); }

// ---- messages ------------------------------------------------------------------

void CRegParentDlg::ShowBirthCalendar() {
  CWnd* date = GetCtrl(IDC_REG_BIRTHDATE);
  RECT rc = {0, 0, 0, 0};
  if (date) {
    date->GetWindowRect(&rc);
  } else {
    // Without the birth date label the rectangle is empty at (0, 0), and the calendar opens near
    // the page's top left corner.
    ClientToScreen(&rc);
  }
  const RECT where = {rc.left, rc.bottom + kCalendarGap, rc.left + kCalendarWidth,
                      rc.bottom + kCalendarGap + kCalendarHeight};
  // The calendar opens on the date the lists show (the one registering
  // takes), at the birth time of the two time fields; without the lists, on
  // the kept birth time, and without one on today.
  __time64_t birth = m_tmBirth;
  const int year = ListValue(IDC_REG_YEAR), month = ListValue(IDC_REG_MONTH), day = ListValue(IDC_REG_DAY);
  // A missing list gives -1 and fails this test, so CTime is not built from a date that does not
  // exist, such as 30 February.
  if (year >= kFirstYear && month >= 1 && month <= 12 && day >= 1 && day <= GetDaysInMonth(month, year)) {
    // The fields are free text until checked: an empty one counts as 0, and an hour of 24 is drawn
    // back to 23.
    const int hour = std::clamp(_wtoi(FieldText(IDC_REG_HOUR).c_str()), 0, 23);
    const int minute = std::clamp(_wtoi(FieldText(IDC_REG_MINUTE).c_str()), 0, 59);
    birth = CTime(year, month, day, hour, minute, 0).GetTime();
  }
  const FILETIME shown = CTools::TimeToFileTime(birth);
  const FILETIME* start = birth > 0 ? &shown : nullptr;
  // A new person has no diaries to mark.
  CTools::ShowFloatCalendar(this, start, where, this, IDC_REG_CALENDAR, FALSE);
}

LRESULT CRegParentDlg::OnDatePicked(WPARAM wParam, LPARAM) {
  const auto* utc = reinterpret_cast<const FILETIME*>(wParam);
  if (!utc) return 0;
  SYSTEMTIME st{};
  const __time64_t picked = CTools::FileTimeToTime(*utc, &st);
  if (picked < 0) return 0;
  // This value is what ShowBirthCalendar falls back to when the lists give no date. RegisterUser
  // replaces it with the time made from the lists and time fields.
  m_tmBirth = picked;
  if (CWnd* date = GetCtrl(IDC_REG_BIRTHDATE)) {
    CString text;
    text.Format(L"%d-%d-%d   ", st.wYear, st.wMonth, st.wDay);
    date->SetWindowText(text);
  }
  // Registering reads the date lists: they take the picked day too, so the
  // person is registered with the date that is shown.
  SelectBirthDate(st.wYear, st.wMonth, st.wDay);
  Invalidate(FALSE);
  return 0;
}

LRESULT CRegParentDlg::OnRemoveMouseHook(WPARAM, LPARAM) {
  // Before the main window exists the calendar asks the page to close it.
  CTools::ClosePopups();
  return 0;
}

void CRegParentDlg::SelectBirthDate(int year, int month, int day) {
  auto* years = dynamic_cast<COvelleComboBox*>(GetCtrl(IDC_REG_YEAR));
  auto* months = dynamic_cast<COvelleComboBox*>(GetCtrl(IDC_REG_MONTH));
  auto* days = dynamic_cast<COvelleComboBox*>(GetCtrl(IDC_REG_DAY));
  if (!years || !months || !days) return;
  // The year list runs from this year down to the first year offered.
  const int index = Today().wYear - year;
  if (index < 0 || index >= years->GetCount() || month < 1 || month > 12) return;
  years->SetCurSel(index);
  months->SetCurSel(month - 1);
  FillDays(year, month, day);
  CheckDate();
}

void CRegParentDlg::FillDays(int year, int month, int shownDay) {
  auto* day = dynamic_cast<COvelleComboBox*>(GetCtrl(IDC_REG_DAY));
  if (!day) return;
  day->ResetContent();
  Invalidate(FALSE);
  const std::wstring suffix = ResString(kStrDaySuffix);
  // From 31 January to February 2023 the list gets 28 entries and the day is clamped to 28, index
  // 27. An invalid month gives 0 days; the upper bound below is then raised to 1, because
  // std::clamp needs it to be no smaller than the lower one.
  const int days = GetDaysInMonth(month, year);
  for (int d = 1; d <= days; ++d) {
    CString text;
    text.Format(L"%d%s", d, suffix.c_str());
    day->AddString(text);
  }
  // The day picked stays picked; past the month's end it becomes its last day.
  day->SetCurSel(std::clamp(shownDay, 1, std::max(days, 1)) - 1);
}

void CRegParentDlg::CheckDate() {
  const int year = ListValue(IDC_REG_YEAR);
  const int month = ListValue(IDC_REG_MONTH);
  const int day = ListValue(IDC_REG_DAY);
  const SYSTEMTIME today = Today();
  // The year list offers no year after the current one, so the comparison is needed for the
  // current year alone. With today 15 March, 16 March and 1 April are refused while 15 March
  // passes.
  const bool later = year == today.wYear && (month > today.wMonth || (month == today.wMonth && day > today.wDay));
  if (later) {
    m_strDateMsg = ResString(kStrDateLater);
    m_bDateValid = FALSE;
  } else {
    m_strDateMsg.clear();
    m_bDateValid = TRUE;
  }
  RepaintArea(kDatePlace.area);
}

LRESULT CRegParentDlg::OnListSelChange(WPARAM wParam, LPARAM) {
  if (!GetCtrl(IDC_REG_YEAR) || !GetCtrl(IDC_REG_MONTH) || !GetCtrl(IDC_REG_DAY)) return 0;
  const int id = static_cast<int>(wParam);
  // The number of days depends on both year and month (29 February), so either change rebuilds the
  // day list. The shown day is read as an argument, before FillDays empties that list.
  if (id == IDC_REG_YEAR || id == IDC_REG_MONTH)
    FillDays(ListValue(IDC_REG_YEAR), ListValue(IDC_REG_MONTH), ListValue(IDC_REG_DAY));
  CheckDate();
  return 0;
}

LRESULT CRegParentDlg::OnRegisterDone(WPARAM, LPARAM) {
  if (COvelleApp* app = GetOvelleApp()) app->m_nAppState = APPSTATE_MAIN;
  OnOK();
  return 0;
}

LRESULT CRegParentDlg::OnRegisterCancel(WPARAM, LPARAM) {
  OnCancel();
  return 0;
}

// The dialog turns the Enter key into IDOK. The empty override keeps Enter in a field from closing
// the page; registering ends it through Finish instead.
void CRegParentDlg::OnOK() {}

void CRegParentDlg::OnClose() {
  // The controls are closed while the page's window still exists, so they can still receive
  // WM_CLOSE.
  DestroyCtrls();
  OnCancel();
}

BOOL CRegParentDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->wParam == VK_ESCAPE) return FALSE;
  // The system uses the low four bits of the command itself, so they are masked off before the
  // comparison. As WM_NULL the message does nothing when it is dispatched.
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE) {
    pMsg->message = WM_NULL;
    return FALSE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// ---- registering ---------------------------------------------------------------

int CRegParentDlg::RegisterUser() {
  // The name and password flags start as FALSE and become TRUE in the checks that run when a field
  // loses the focus. The date flag starts as TRUE because the lists open on today.
  if (!m_bNameValid || !m_bPasswordValid || !m_bDateValid) return 0;

  std::wstring name = FieldText(IDC_REG_USERNAME);
  if (name.size() > static_cast<size_t>(kMaxNameLength)) name.resize(kMaxNameLength);
  // The check is repeated because an account or folder of this name may have appeared since the
  // field lost the focus.
  const std::wstring problem = UserNameProblem(name);
  if (!problem.empty()) {
    // The field takes the focus first (which clears its message), so the
    // reason stays in view.
    FocusField(IDC_REG_USERNAME);
    m_strNameMsg = problem;
    m_bNameValid = FALSE;
    RepaintArea(kNamePlace.area);
    return 0;
  }
  const std::wstring nickname = FieldText(IDC_REG_NICKNAME);
  const std::wstring password = FieldText(IDC_REG_PASSWORD);
  if (password.empty()) {
    FocusField(IDC_REG_PASSWORD);
    return 0;
  }
  if (password != FieldText(IDC_REG_PASSWORD2)) {
    FocusField(IDC_REG_PASSWORD2);
    return 0;
  }

  auto* male = dynamic_cast<CImageCheckButton*>(GetCtrl(IDC_REG_MALE));
  const std::wstring sex = male && male->m_bChecked ? L"XY" : L"XX";
  const int hour = _wtoi(FieldText(IDC_REG_HOUR).c_str());
  const int minute = _wtoi(FieldText(IDC_REG_MINUTE).c_str());
  const int year = ListValue(IDC_REG_YEAR);
  const int month = ListValue(IDC_REG_MONTH);
  const int day = ListValue(IDC_REG_DAY);
  // A missing date list stops here; there is no date to register.
  if (year < 0 || month < 0 || day < 0) return 0;

  // The birth time is local; the birthday keeps the same fields as a
  // FILETIME, with no zone conversion.
  m_tmBirth = CTime(year, month, day, hour, minute, 0).GetTime();
  SYSTEMTIME birth{};
  birth.wYear = static_cast<WORD>(year);
  birth.wMonth = static_cast<WORD>(month);
  birth.wDay = static_cast<WORD>(day);
  birth.wHour = static_cast<WORD>(hour);
  birth.wMinute = static_cast<WORD>(minute);
  FILETIME birthday{};
  ::SystemTimeToFileTime(&birth, &birthday);

  UserRecord account;
  account.UserName = name;
  account.Password = password;
  account.Time = std::to_wstring(static_cast<int>(static_cast<unsigned int>(_time64(nullptr))));
  // The same path that UserNameProblem has just found unused. The clean-up after a failure deletes
  // this folder, so the two must be built the same way.
  account.Path = UsersFolder() + name;
  account.LoginSetting = 0;

  PersonRecord profile;
  profile.UserName = name;
  profile.PassWord = password;
  profile.NickName = nickname;
  profile.Sex = sex;
  // The 64-bit FILETIME is kept as two ints. A half with its top bit set is stored as a negative
  // number, so a reader has to cast it back to an unsigned value before joining the halves.
  profile.HighBirthday = static_cast<int>(birthday.dwHighDateTime);
  profile.LowBirthday = static_cast<int>(birthday.dwLowDateTime);
  // A position in a cycle of 12 that starts with 1900 as 0: 2000 gives 100 % 12 = 4 and 1971 gives
  // 11. The calendar year alone decides, not the month or day.
  profile.Animal = ((year - 1900) % 12 + 12) % 12;
  profile.Star = CTools::GetStarSign(month, day);

  IBasicInfo* accounts = AccountStore();
  // The account row is written first; if that fails, no person or folder has been made yet and
  // there is nothing to take back.
  if (!accounts || accounts->SaveUser(account) != 0) {
    ShowMessage(ResString(kStrAccountNotSaved).c_str(), MB_OK | MB_ICONERROR);
    return 0;
  }

  // The profile is read back: a data folder or database that could not be
  // made leaves no person, and the account row of this attempt goes again.
  auto* person = new CPerson(account.Path);
  person->m_strUserName = name;
  person->CreateBasicInfo(profile);
  bool created = false;
  void* holder = nullptr;
  if (person->GetDBObject(&holder, kPersonInfoStore) == S_OK && holder) {
    IBasicPersonInfo* info = static_cast<CPersonInfoStore*>(holder)->m_pPersonInfo;
    PersonRecord stored;
    // The row must load and carry the new name to count as created; the result of CreateBasicInfo
    // is not looked at.
    if (info && info->LoadPerson(stored) == 0) created = stored.UserName == name;
    // The photo buffer of the record read back is freed here, as nothing else takes it over.
    delete[] stored.UserPhoto;
  }
  if (!created) {
    // The person goes before its folder, since a database file it still held open could keep the
    // folder from being deleted.
    delete person;
    accounts->DeleteUser(name);
    // The folder was not there before this attempt: whatever is there now
    // is what it made.
    CTools::DeleteFolder(account.Path.c_str());
    ShowMessage(ResString(kStrProfileNotSaved).c_str(), MB_OK | MB_ICONERROR);
    return 0;
  }

  // The new person replaces the application's current one (which goes).
  if (COvelleApp* app = GetOvelleApp())
    app->SetPerson(person);
  else
    CPerson::SetCurrent(person);
  SavePersonGrowth(name, std::vector<GrowthRecord>());

  std::wstring vaccines;
  CTools::GetDefaultVaccineDBPath(vaccines);
  const std::wstring ownVaccines = account.Path + L"/UserBaccine.db";
  // An existing copy is overwritten (FALSE), and access is narrowed only when there is a new file.
  // A failed copy neither reports anything nor undoes the registration.
  if (::CopyFileW(vaccines.c_str(), ownVaccines.c_str(), FALSE)) platform::RestrictToOwner(ownVaccines);

  // At program start there may be no main window yet, and the notices are then left out. The guide
  // message is sent and handled first; the module switch and the changed user data are posted and
  // follow once this call has returned.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) {
    app->m_pMainWnd->SendMessage(UWM_SHOW_GUIDE, 9, 0);
    app->m_pMainWnd->PostMessage(UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
    app->m_pMainWnd->PostMessage(UWM_USERINFO_CHANGED, 0, 0);
  }
  return 1;
}
