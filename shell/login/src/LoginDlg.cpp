/*
 * Runs the login page: a layered dialog whose surface is keyed out, so its controls appear to
 * float over the host's picture. OnInitDialog composes the background in m_memDC, creates the
 * controls that draw from it through GetBkDC, then loads the accounts into m_arrUsers and fills
 * the name list. Accounts are found by the name in the combo box, and m_nSel remembers the row
 * that the check boxes and the stored password belong to. CheckLogin decides a login; the leaving
 * handlers set m_bLeaving once and post a close to the host, and ReleaseControls frees what was
 * built.
 */
#include "shell/LoginDlg.h"

#include <algorithm>
#include <cstdio>

#include "foundation/AppConfig.h"
#include "foundation/ModalState.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "host/AboutDlg.h"
#include "shell/DlgImportUser.h"
#include "shell/OvelleApp.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"

namespace {

// The layout profile of the login page and the sections of its controls.
const wchar_t kLoginProfile[] = L"Frame.xml";
const char kBkSection[] = "CLoginDlg_BkImg";
const wchar_t kComboPrefix[] = L"CLoginDlg_ComboBoxName_";

// The dialog's own surface in this colour is keyed out, so only the controls
// show over the host's picture.
const COLORREF kKeyColour = RGB(255, 254, 255);
// The check labels' text.
const COLORREF kLabelColour = RGB(255, 213, 134);
// Without its background picture the page takes the layout's size (or the
// card's) and a plain fill, and stays usable.
const int kCardWidth = 700;
const int kCardHeight = 460;
const COLORREF kPlainFill = RGB(255, 246, 226);

// Strings of the resource library.
constexpr UINT kTipHelp = 392;
constexpr UINT kTipMinimize = 394;
constexpr UINT kTipClose = 395;
constexpr UINT kImportAdded = 746;
constexpr UINT kImportNothingAdded = 754;
// The account icon of the name list's rows.
constexpr int kAccountIcon = 142;

// The function is looked up in User32 at run time through this type; when the lookup fails,
// OnInitDialog goes on without the colour key.
typedef BOOL(WINAPI* SetLayeredWindowAttributesProc)(HWND, COLORREF, BYTE, DWORD);

// May return null, which OnInitDialog checks before it asks for the page's size.
CXMLProfile* Profile() { return GetProfile(GetProfileMap(), kLoginProfile); }

CString LoginResText(UINT id) { return CString(CTools::LoadResString(id)); }

// Null while the application object or its user store is missing, so callers test the result and
// then skip saving.
IBasicInfo* LoginAccountStore() {
  COvelleApp* app = GetOvelleApp();
  return app && app->m_pUserStore ? app->m_pUserStore->m_pBasicInfo : nullptr;
}

// The low 32 bits of the present time as decimal text, as rows keep it.
std::wstring NowText() {
  // The longest value, "-2147483648", takes 11 characters and the terminator, so 16 is enough.
  // FillUserList reads the text back with _wtoi.
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", static_cast<int>(_time64(nullptr)));
  return text;
}

// A GDI+ bitmap whose file could not be loaded is still a non-null object, so the status has to be
// asked as well. The size test keeps an empty picture from giving the window a zero width or
// height.
bool LoginDrawable(Gdiplus::Image* image) {
  return image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0 &&
         image->GetHeight() > 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_BN_CLICKED(IDC_LOGIN_LOGIN, &CLoginDlg::OnLogin)
  ON_BN_CLICKED(IDC_LOGIN_REGISTER, &CLoginDlg::OnRegister)
  ON_BN_CLICKED(IDC_LOGIN_CLOSE, &CLoginDlg::OnCloseButton)
  ON_BN_CLICKED(IDC_LOGIN_MIN, &CLoginDlg::OnMinimize)
  ON_BN_CLICKED(IDC_LOGIN_HELP, &CLoginDlg::OnHelp)
  ON_BN_CLICKED(IDC_LOGIN_IMPORT, &CLoginDlg::OnImportUser)
  ON_BN_CLICKED(IDC_LOGIN_REMEMBER, &CLoginDlg::OnRememberPassword)
  ON_BN_CLICKED(IDC_LOGIN_AUTOLOGIN, &CLoginDlg::OnAutoLogin)
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CLoginDlg::OnListBoxSelChange)
  ON_WM_CTLCOLOR()
  ON_WM_SYSCOMMAND()
  ON_WM_CLOSE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// The buttons draw over the part of the background picture under them, the
// same picture the host shows there, so their soft edges blend into it.
CLoginDlg::CLoginDlg(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_btnImport(&CLoginDlg::GetBkDC, this),
      m_btnLogin(&CLoginDlg::GetBkDC, this),
      m_btnRegister(&CLoginDlg::GetBkDC, this),
      m_btnClose(&CLoginDlg::GetBkDC, this),
      m_btnMin(&CLoginDlg::GetBkDC, this),
      m_btnHelp(&CLoginDlg::GetBkDC, this) {
  // The check boxes take the same background callback and owner as the buttons, but through their
  // fields instead of constructor arguments.
  m_ckRemember.m_pfnGetBkDC = &CLoginDlg::GetBkDC;
  m_ckRemember.m_pOwner = this;
  m_ckAutoLogin.m_pfnGetBkDC = &CLoginDlg::GetBkDC;
  m_ckAutoLogin.m_pOwner = this;
}

CLoginDlg::~CLoginDlg() { ReleaseControls(); }

// Static, so it can be handed to the controls as a plain function pointer; the owner they pass
// back leads to the page. An owner of another class gives null. After ReleaseControls the returned
// DC object still exists but has no handle.
CDC* CLoginDlg::GetBkDC(CWnd* owner) {
  auto* self = dynamic_cast<CLoginDlg*>(owner);
  return self ? &self->m_memDC : nullptr;
}

// The order matters: the page's size fixes the size of the memory bitmap, the bitmap must be
// complete before the controls that draw from it exist, and the combo box must exist before
// FillUserList and FindTypedUser can use it.
BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The string goes in as the skin folder and is then used as the picture's file. A file that
  // fails to load is noticed only by LoginDrawable below.
  std::wstring background = CAppConfig::CurrentSkinFolder();
  CTools::GetInstance()->ReadBkImagePath(Profile(), kBkSection, background);
  m_pBkImage = new Gdiplus::Bitmap(background.c_str());

  int width = kCardWidth;
  int height = kCardHeight;
  if (LoginDrawable(m_pBkImage)) {
    width = static_cast<int>(m_pBkImage->GetWidth());
    height = static_cast<int>(m_pBkImage->GetHeight());
  } else if (CXMLProfile* profile = Profile()) {
    // A layout value of zero or less is raised to 1, so the window and the memory bitmap keep a
    // valid size. Without a profile the card's 700 by 460 stays.
    width = std::max(1, profile->GetInt(kBkSection, "Width", kCardWidth));
    height = std::max(1, profile->GetInt(kBkSection, "Heigh", kCardHeight));
  }
  // Centres the page on the primary screen: a 700 wide page on a 1920 wide screen starts at (1920
  // - 700) / 2 = 610. A picture wider than the screen gives a negative start, and both sides are
  // cut equally.
  const int left = (::GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;
  SetWindowPos(nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  // Must exist before CreateControls, which sets it on the check labels and reads its height and
  // face back for the name box and the password field.
  m_font.CreateFont(14, 0, 0, 0, 100, FALSE, FALSE, FALSE, 134, 0, 0, 4, 0x12, L"宋体");

  {
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    // The bitmap is made compatible with the window's DC, not with m_memDC: a fresh memory DC
    // holds a one-pixel monochrome bitmap, and a bitmap compatible with it would be monochrome
    // too.
    m_memBitmap.CreateCompatibleBitmap(&dc, width, height);
    m_memDC.SelectObject(&m_memBitmap);
  }
  if (LoginDrawable(m_pBkImage)) {
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    // With the size given, the picture is drawn pixel for pixel; without it, GDI+ would scale by
    // the resolution stored in the file.
    graphics.DrawImage(m_pBkImage, 0, 0, width, height);
  } else {
    m_memDC.FillSolidRect(0, 0, width, height, kPlainFill);
  }
  // The field frames become part of the background picture, so the name box and the password
  // field, which get that picture through GetBkDC, can show them behind their text.
  DrawInputFields();

  CreateControls();

  LoadUsers();
  FillUserList();
  // Takes the name the combo box holds once the list is filled. Bit 1 of LoginSetting is the
  // remembered password and bit 2 the automatic login, so a value of 3 ticks both boxes and 1 only
  // the first.
  const int found = FindTypedUser();
  if (found >= 0) {
    m_nSel = found;
    m_bRemember = (m_arrUsers[found].LoginSetting & 1) ? TRUE : FALSE;
    m_bAutoLogin = (m_arrUsers[found].LoginSetting & 2) ? TRUE : FALSE;
  }
  ShowCheckStates();

  if (!CTools::HasDefaultVaccineDB()) CopyDefaultVaccineDB();

  // This brush, the fill in OnEraseBkgnd and the key given to SetLayeredWindowAttributes must all
  // have the same colour, or the dialog's surface becomes visible.
  m_brushKey.CreateSolidBrush(kKeyColour);
  ModifyStyleEx(WS_EX_LAYERED, 0);
  // The style has to be on before the call below, which works only on layered windows.
  ModifyStyleEx(0, WS_EX_LAYERED);
  if (HMODULE user32 = ::LoadLibraryW(L"User32.DLL")) {
    auto setAttributes = reinterpret_cast<SetLayeredWindowAttributesProc>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, "SetLayeredWindowAttributes")));
    // LWA_COLORKEY alone leaves the alpha argument unused; with LWA_ALPHA added, the 0 would make
    // the whole page invisible.
    if (setAttributes) setAttributes(m_hWnd, kKeyColour, 0, LWA_COLORKEY);
    ::FreeLibrary(user32);
  }

  // A stored password is shown only when the found account asks for it; otherwise the field is
  // left for typing.
  if ((m_bRemember || m_bAutoLogin) && m_nSel >= 0 && m_pPwdEdit)
    m_pPwdEdit->SetWindowText(m_arrUsers[m_nSel].Password.c_str());
  return TRUE;
}

// Paints the input box picture into m_memDC at the places of the name box and the password field.
// If the picture can't be loaded, the background stays without frames.
void CLoginDlg::DrawInputFields() {
  CXMLProfile* profile = Profile();
  CTools* tools = CTools::GetInstance();
  std::wstring path = CAppConfig::CurrentSkinFolder();
  tools->ReadBkImagePath(profile, "CLoginDlg_InputBox", path);
  Gdiplus::Bitmap field(path.c_str());
  if (!LoginDrawable(&field)) return;
  CRect name, password;
  tools->ReadLayoutRect(profile, "CLoginDlg_UnameCtrl", &name);
  tools->ReadLayoutRect(profile, "CLoginDlg_PwdEdit", &password);
  // CreateControls shrinks the password rectangle by the same amounts, and the two must stay equal
  // or the frame and the edit control drift apart. A layout rectangle of 240 by 46 becomes 200 by
  // 30.
  password.DeflateRect(20, 8, 20, 8);
  Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
  // A section that yields no area is skipped, as is a password rectangle the shrinking has used
  // up: 30 wide less 40 gives -10.
  for (const CRect& rc : {name, password})
    if (rc.Width() > 0 && rc.Height() > 0) graphics.DrawImage(&field, rc.left, rc.top, rc.Width(), rc.Height());
}

// Builds the child windows from the sections of the layout profile: first the image buttons, then
// the check boxes with their labels, then the name box and the password field. It relies on m_font
// and on the finished m_memDC.
void CLoginDlg::CreateControls() {
  CXMLProfile* profile = Profile();
  CTools* tools = CTools::GetInstance();
  const std::wstring skin = CAppConfig::CurrentSkinFolder();

  struct ButtonRow {
    CImageButton* button;
    UINT id;
    const char* section;
    const wchar_t* text;
    UINT tip;  // 0: none
  };
  const ButtonRow buttons[] = {
      {&m_btnLogin, IDC_LOGIN_LOGIN, "CLoginDlg_LogIn", L"Btn_Login", 0},
      {&m_btnRegister, IDC_LOGIN_REGISTER, "CLoginDlg_Register", L"Btn_Register", 0},
      {&m_btnClose, IDC_LOGIN_CLOSE, "CLoginDlg_Close", L"Btn_Close", kTipClose},
      {&m_btnMin, IDC_LOGIN_MIN, "CLoginDlg_Min", L"Btn_Min", kTipMinimize},
      {&m_btnHelp, IDC_LOGIN_HELP, "CLoginDlg_help", L"Btn_Min", kTipHelp},
      {&m_btnImport, IDC_LOGIN_IMPORT, "CLoginDlg_import", L"Btn_Import", 0},
  };
  for (const ButtonRow& row : buttons) {
    RECT rc{};
    tools->ReadLayoutRect(profile, row.section, &rc);
    row.button->Create(row.text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, row.id);
    // Each path starts as the skin folder, and ReadButtonImages is given all four to complete from
    // the section.
    std::wstring normal = skin, pressed = skin, hover = skin, disabled = skin;
    tools->ReadButtonImages(profile, row.section, normal, pressed, hover, disabled);
    // The argument order differs from that of ReadButtonImages: hover comes first here and normal
    // third. Swapping them compiles without complaint and shows the wrong picture.
    row.button->SetImages(hover, pressed, normal, disabled);
    if (row.tip) row.button->SetToolTip(LoginResText(row.tip));
  }

  struct CheckRow {
    CImageCheckButton* check;
    UINT id;
    const char* section;
    const wchar_t* text;
    CStatic* label;
    const char* labelSection;
    const wchar_t* labelText;
  };
  const CheckRow checks[] = {
      {&m_ckRemember, IDC_LOGIN_REMEMBER, "CLoginDlg_PWLock", L"CkBtn_PWLock", &m_staticRemember,
       "CLoginDlg_PWLock_Static", L"记住密码"},
      {&m_ckAutoLogin, IDC_LOGIN_AUTOLOGIN, "CLoginDlg_AutoLogin", L"CkBtn_AutoLogin",
       &m_staticAutoLogin, "CLoginDlg_AutoLogin_Static", L"自动登录"},
  };
  for (const CheckRow& row : checks) {
    RECT rc{};
    tools->ReadLayoutRect(profile, row.section, &rc);
    row.check->Create(row.text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, row.id);
    // Normal and Focus show the empty box, Click the ticked one, which is
    // also what the box shows while checked.
    std::wstring normal = skin, hover = skin, click = skin, disabled = skin;
    tools->ReadStateImages(profile, row.section, normal, hover, click, disabled);
    row.check->SetCheckImages(hover, click, normal, disabled, click, normal);
    // Only a starting value; OnInitDialog calls ShowCheckStates once the accounts are known.
    row.check->m_bChecked = FALSE;

    RECT labelRect{};
    tools->ReadLayoutRect(profile, row.labelSection, &labelRect);
    // Both labels share one id on purpose: OnCtlColor recognises them by it and gives them the
    // background and text colour.
    row.label->Create(row.labelText, WS_CHILD | WS_VISIBLE, labelRect, this, IDC_LOGIN_LABEL);
    row.label->SetFont(&m_font);
  }

  LOGFONTW font{};
  m_font.GetLogFont(&font);

  RECT comboRect{};
  tools->ReadLayoutRect(profile, "CLoginDlg_UnameCtrl", &comboRect);
  m_pUserCombo = new COvelleComboBox(&CLoginDlg::GetBkDC);
  m_pUserCombo->m_bEditable = TRUE;
  m_pUserCombo->SetLayout(kLoginProfile, kComboPrefix);
  // Created without WS_VISIBLE and shown only after its icon and font are set, so it doesn't
  // appear half configured.
  m_pUserCombo->Create(nullptr, nullptr, WS_CHILD, comboRect, this, IDC_LOGIN_USERNAME);
  m_pUserCombo->ModifyStyle(WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME, 0);
  m_pUserCombo->m_nIconID = kAccountIcon;
  m_pUserCombo->SetComboFont(font.lfHeight, font.lfFaceName, RGB(0, 0, 0), RGB(0, 0, 0), FW_NORMAL);
  m_pUserCombo->ShowWindow(SW_SHOW);
  if (m_pUserCombo->m_pEdit) {
    m_pUserCombo->m_pEdit->m_nOffsetX = 0;
    m_pUserCombo->m_pEdit->m_nOffsetY = -5;
  }

  CRect pwdRect;
  tools->ReadLayoutRect(profile, "CLoginDlg_PwdEdit", &pwdRect);
  // Keep in step with DrawInputFields, which draws the frame over the same reduced rectangle.
  pwdRect.DeflateRect(20, 8, 20, 8);
  m_pPwdEdit = new CTransparentEdit(&CLoginDlg::GetBkDC);
  m_pPwdEdit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_PASSWORD, pwdRect, this,
                     IDC_LOGIN_PASSWORD);
  m_pPwdEdit->SetPasswordChar(L'*');
  m_pPwdEdit->m_nOffsetX = 0;
  m_pPwdEdit->m_nOffsetY = -3;
  m_pPwdEdit->SetEditFont(font.lfHeight, font.lfFaceName, RGB(0, 0, 0), 300);
}

void CLoginDlg::LoadUsers() {
  COvelleApp* app = GetOvelleApp();
  if (app && app->m_pUserStore) app->m_pUserStore->LoadUsers(m_arrUsers);
}

// Adds the account names to the combo box, latest login first, and returns 3 when there are no
// accounts, else 0. It doesn't clear the list, so a refill needs ResetContent first. The sort
// works on indices and leaves m_arrUsers in stored order; a position in the list is therefore not
// a row index, and rows are found by name.
int CLoginDlg::FillUserList() {
  if (m_arrUsers.empty()) return 3;
  struct Entry {
    size_t index;
    __int64 time;
  };
  std::vector<Entry> entries;
  entries.reserve(m_arrUsers.size());
  // _wtoi gives 0 for an empty or unreadable time, so such accounts come after those with a
  // positive time. Times of 100, 300 and 200 are listed as 300, 200, 100.
  for (size_t i = 0; i < m_arrUsers.size(); ++i)
    entries.push_back({i, static_cast<__int64>(_wtoi(m_arrUsers[i].Time.c_str()))});
  // Most recent login first; ties keep their stored order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.time > b.time; });
  if (m_pUserCombo)
    for (const Entry& entry : entries) m_pUserCombo->AddString(m_arrUsers[entry.index].UserName.c_str());
  return 0;
}

CString CLoginDlg::GetTypedName() {
  CString name;
  if (m_pUserCombo) m_pUserCombo->GetWindowText(name);
  return name;
}

CString CLoginDlg::GetTypedPassword() {
  CString password;
  if (m_pPwdEdit && m_pPwdEdit->m_hWnd) m_pPwdEdit->GetWindowText(password);
  return password;
}

// Compares the whole name, including case, and returns the first matching row of m_arrUsers, or
// -1.
int CLoginDlg::FindTypedUser() {
  const std::wstring name = GetTypedName().GetString();
  for (size_t i = 0; i < m_arrUsers.size(); ++i)
    if (m_arrUsers[i].UserName == name) return static_cast<int>(i);
  return -1;
}

// Copies the page's two flags into the boxes. Handlers change the flags first and then call this;
// the handle tests allow a call when a box has no window.
void CLoginDlg::ShowCheckStates() {
  m_ckRemember.m_bChecked = m_bRemember;
  m_ckAutoLogin.m_bChecked = m_bAutoLogin;
  if (m_ckRemember.m_hWnd) m_ckRemember.Invalidate();
  if (m_ckAutoLogin.m_hWnd) m_ckAutoLogin.Invalidate();
}

// Puts the database shipped beside the program where the default one is expected. A missing
// source, an empty target path or a failed copy ends it silently, and the page opens all the same.
void CLoginDlg::CopyDefaultVaccineDB() {
  const std::wstring source = CTools::ExeFolder() + L"UserBaccine.db";
  if (!CTools::FolderExists(source.c_str())) return;
  std::wstring target;
  CTools::GetDefaultVaccineDBPath(target);
  if (target.empty()) return;
  // CopyFile doesn't create folders, so the target's parents must be there first.
  CTools::CreateParentFolders(target.c_str());
  if (::CopyFileW(source.c_str(), target.c_str(), FALSE)) platform::RestrictToOwner(target);
}

// Checks the typed name and password against m_arrUsers. On success it stamps and saves the row,
// makes its person the current one and sets m_nMatched; on any failure m_nMatched stays -1 and
// neither the store nor the current person is touched.
int CLoginDlg::CheckLogin() {
  m_nMatched = -1;
  if (m_arrUsers.empty()) return LOGIN_UNKNOWN_USER;

  // The texts count only when they are not empty; the name is whatever the
  // combo box's edit part holds, picked from the list or typed.
  std::wstring name, password;
  const CString typedName = GetTypedName();
  const CString typedPassword = GetTypedPassword();
  if (!typedName.IsEmpty()) name = typedName.GetString();
  if (!typedPassword.IsEmpty()) password = typedPassword.GetString();

  int index = -1;
  for (size_t i = 0; i < m_arrUsers.size(); ++i)
    if (m_arrUsers[i].UserName == name) {
      index = static_cast<int>(i);
      break;
    }
  if (index < 0) return LOGIN_UNKNOWN_USER;
  UserRecord& row = m_arrUsers[index];
  // An empty password field passes only for an account whose stored password is empty too.
  if (row.Password != password) return LOGIN_WRONG_PASSWORD;

  // The new time is what moves this account to the top of the name list the next time it is
  // filled.
  row.Time = NowText();
  if (IBasicInfo* store = LoginAccountStore()) store->SaveUser(row);

  if (COvelleApp* app = GetOvelleApp()) {
    CPerson* person = new CPerson(row.Path);
    person->m_strUserName = row.UserName;
    // From here the application owns the person, so it must not be deleted here.
    app->SetPerson(person);  // deletes the previous person
    PersonRecord profile;
    profile.UserName = row.UserName;
    person->LoadBasicInfo(profile);
  }
  m_nMatched = index;
  return LOGIN_OK;
}

int CLoginDlg::ShowMessage(const wchar_t* text, UINT type) { return CTools::ShowMsgBox(text, type); }

INT_PTR CLoginDlg::RunImportDialog() {
  CDlgImportUser dialog;
  return dialog.DoModal();
}

// The close is posted, not sent, so the calling handler finishes before the host starts to close.
void CLoginDlg::CloseHost() {
  CWnd* host = GetParent();
  if (host && host->GetSafeHwnd()) host->PostMessage(WM_CLOSE);
}

void CLoginDlg::OnOK() { OnLogin(); }

void CLoginDlg::OnCancel() {
  // Escape, and a WM_CLOSE's cancel, leave the page as it is: only the close
  // button ends it.
}

void CLoginDlg::OnLogin() {
  // A second click queued behind a successful one finds the page closing.
  if (m_bLeaving) return;
  const int result = CheckLogin();
  if (result != LOGIN_OK) {
    // The failure codes of CheckLogin double as string ids, so a new code needs a text of the same
    // number.
    const UINT id = static_cast<UINT>(result);
    const CString text = GetResourceString(id);
    ShowMessage(text, MB_ICONERROR);
    if (m_pPwdEdit && m_pPwdEdit->m_hWnd) {
      m_pPwdEdit->SetWindowText(L"");
      m_pPwdEdit->SetFocus();
    }
    return;
  }
  // Set before the host is told to close, so a click already waiting in the queue finds it and
  // does nothing.
  m_bLeaving = TRUE;
  if (COvelleApp* app = GetOvelleApp()) app->m_nAppState = APPSTATE_MAIN;
  // m_nMatched is a valid row here, because CheckLogin sets it whenever it returns LOGIN_OK. This
  // stores the choice the check boxes left in LoginSetting.
  if (IBasicInfo* store = LoginAccountStore()) store->UpdateLoginSetting(m_arrUsers[m_nMatched]);
  CloseHost();
}

void CLoginDlg::OnRegister() {
  if (m_bLeaving) return;
  m_bLeaving = TRUE;
  if (COvelleApp* app = GetOvelleApp()) app->m_nAppState = APPSTATE_REGISTER;
  // The base class is named because this page's own OnOK would start a login instead of ending the
  // dialog.
  CDialog::OnOK();
  CloseHost();
}

void CLoginDlg::OnCloseButton() {
  if (m_bLeaving) return;
  m_bLeaving = TRUE;
  // Calls the base directly, since this page's OnCancel does nothing. The application state is
  // left as it was, unlike after a login or a registration.
  CDialog::OnCancel();
  CloseHost();
}

void CLoginDlg::OnMinimize() {
  PostMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  if (CWnd* host = GetParent()) host->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

void CLoginDlg::OnHelp() {
  if (!GetOvelleApp()) return;
  // Lives until the handler returns, so it spans the whole run of the about box.
  CModalState::CScope modal;
  CAboutDlg about;
  about.DoModal();
}

void CLoginDlg::OnImportUser() {
  if (RunImportDialog() != IDOK) return;
  const size_t before = m_arrUsers.size();
  // The list and the rows are both emptied before reloading, because FillUserList only appends;
  // otherwise the names would appear twice.
  if (m_pUserCombo) m_pUserCombo->ResetContent();
  DestroyUserRecordVector(m_arrUsers);
  LoadUsers();
  FillUserList();
  // The selection stays, but it must still name a row: a reload that found
  // fewer rows (the file became unreadable) drops it.
  if (m_nSel >= static_cast<int>(m_arrUsers.size())) m_nSel = -1;
  // Only the number of rows is compared, so an import that replaces an account and leaves the
  // count unchanged gets the second message.
  ShowMessage(LoginResText(m_arrUsers.size() != before ? kImportAdded : kImportNothingAdded), 0);
}

// Does nothing until a stored account is selected. Turning the remembered password off turns
// automatic login off as well, since that depends on it. The change is made in the loaded row and
// reaches the store with a successful login of that account.
void CLoginDlg::OnRememberPassword() {
  if (m_nSel < 0 || m_nSel >= static_cast<int>(m_arrUsers.size())) return;
  m_bRemember = !m_bRemember;
  if (m_bRemember) {
    m_arrUsers[m_nSel].LoginSetting = 1;
  } else {
    m_bAutoLogin = FALSE;
    m_arrUsers[m_nSel].LoginSetting = 0;
  }
  ShowCheckStates();
}

// Automatic login needs the password, so switching it on ticks both boxes and writes 3, that is 1
// for the password plus 2 for the login.
void CLoginDlg::OnAutoLogin() {
  if (m_nSel < 0 || m_nSel >= static_cast<int>(m_arrUsers.size())) return;
  m_bAutoLogin = !m_bAutoLogin;
  if (m_bAutoLogin) {
    m_bRemember = TRUE;
    m_arrUsers[m_nSel].LoginSetting = 3;
  } else {
    m_arrUsers[m_nSel].LoginSetting = 1;  // the password stays kept
  }
  ShowCheckStates();
}

LRESULT CLoginDlg::OnListBoxSelChange(WPARAM, LPARAM) {
  // Cleared before the lookup, so the password of the account chosen before can't stay under the
  // new name.
  if (m_pPwdEdit && m_pPwdEdit->m_hWnd) m_pPwdEdit->SetWindowText(L"");
  const int found = FindTypedUser();
  if (found >= 0) {
    m_nSel = found;
    const UserRecord& row = m_arrUsers[found];
    m_bRemember = (row.LoginSetting & 1) ? TRUE : FALSE;
    m_bAutoLogin = (row.LoginSetting & 2) ? TRUE : FALSE;
    if (m_bRemember && m_pPwdEdit && m_pPwdEdit->m_hWnd) m_pPwdEdit->SetWindowText(row.Password.c_str());
  }
  ShowCheckStates();
  return 0;
}

// Sees messages before the focused child does. Escape goes on to that child without the dialog's
// handling; Enter is swallowed and becomes a click on the login button, whichever control has the
// focus.
BOOL CLoginDlg::PreTranslateMessage(MSG* pMsg) {
  // Escape never closes the page: it skips the dialog's key handling.
  if (pMsg->wParam == VK_ESCAPE && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    return FALSE;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    if (m_btnLogin.m_hWnd) m_btnLogin.PostMessage(BM_CLICK);
    return TRUE;
  }
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing. Message 0 is WM_NULL, which does nothing when dispatched.
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE) pMsg->message = 0;
  return CDialog::PreTranslateMessage(pMsg);
}

void CLoginDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // Alt+F4 does nothing: the page ends only through its own buttons.
  if ((nID & 0xFFF0) == SC_CLOSE) return;
  // The counterpart of OnMinimize: restoring the page brings back a minimized host too.
  if ((nID & 0xFFF0) == SC_RESTORE) {
    CWnd* host = GetParent();
    if (host && host->GetSafeHwnd() && host->IsIconic()) host->PostMessage(WM_SYSCOMMAND, SC_RESTORE);
  }
  CDialog::OnSysCommand(nID, lParam);
}

// The hollow brush keeps the child controls from filling their background, so the picture drawn
// beneath their text stays. Only the dialog itself gets the key colour.
HBRUSH CLoginDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const HBRUSH hollow = static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
  switch (nCtlColor) {
    case CTLCOLOR_DLG:
      return static_cast<HBRUSH>(m_brushKey.GetSafeHandle());
    case CTLCOLOR_EDIT:
      pDC->SetBkMode(TRANSPARENT);
      if (auto* edit = dynamic_cast<CTransparentEdit*>(pWnd)) edit->OnEraseBkgnd(pDC);
      return hollow;
    case CTLCOLOR_STATIC:
      if (pWnd && pWnd->GetDlgCtrlID() == IDC_LOGIN_LABEL) {
        // The label's text goes over its part of the background picture,
        // so its smoothed edges blend into what the host shows around it.
        if (m_memDC.GetSafeHdc()) {
          CRect rc;
          pWnd->GetWindowRect(&rc);
          // m_memDC has the size and origin of the page, so the label's position in client
          // coordinates is also its place in the picture.
          ScreenToClient(&rc);
          pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &m_memDC, rc.left, rc.top, SRCCOPY);
        }
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(kLabelColour);
      }
      return hollow;
    case CTLCOLOR_BTN:
      return hollow;
    default:
      return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  }
}

// Returning TRUE tells Windows that the background is done, so no other fill replaces the key
// colour.
BOOL CLoginDlg::OnEraseBkgnd(CDC* pDC) {
  // The whole surface is the key colour: the host's picture shows through.
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, kKeyColour);
  return TRUE;
}

void CLoginDlg::OnClose() {
  // A close from outside (the window manager's, even as it goes away) ends
  // the page as its close button does; the host's own close, once the page
  // is leaving, lets its controls go.
  if (!m_bLeaving) {
    OnCloseButton();
    return;
  }
  ReleaseControls();
  Default();
}

// Called from OnClose and again from the destructor, so it must bear a second run: windows are
// tested, pointers are set to null, and deleting an empty DC, bitmap or font does nothing.
void CLoginDlg::ReleaseControls() {
  CImageButton* buttons[] = {&m_btnImport, &m_btnLogin, &m_btnRegister,
                             &m_btnClose,  &m_btnMin,   &m_btnHelp};
  for (CImageButton* button : buttons)
    if (button->m_hWnd) button->SendMessage(WM_CLOSE);
  try {
    delete m_pBkImage;
  } catch (...) {
  }
  m_pBkImage = nullptr;
  if (m_pUserCombo) {
    // Sent, not posted, so the message is handled before the object is deleted.
    if (m_pUserCombo->m_hWnd) m_pUserCombo->SendMessage(WM_CLOSE);
    delete m_pUserCombo;
    m_pUserCombo = nullptr;
  }
  if (m_pPwdEdit) {
    if (m_pPwdEdit->m_hWnd) m_pPwdEdit->SendMessage(WM_CLOSE);
    delete m_pPwdEdit;
    m_pPwdEdit = nullptr;
  }
  // The DC goes first, because a bitmap can't be deleted while it is selected into a DC.
  m_memDC.DeleteDC();
  m_memBitmap.DeleteObject();
  m_font.DeleteObject();
}
