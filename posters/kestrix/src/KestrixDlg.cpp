/*
 * Shows the login dialog, a window without a caption that paints its own background, and passes
 * what the user types to the application's Login. OnInitDialog sets up everything in a fixed
 * order: size, painted face, controls, then the remembered names. The face is drawn once into
 * m_face, from which OnPaint and OnCtlColor later copy. A successful login leaves the account name
 * in the application for the posting dialog and in the user record for the next start; a failed
 * one shows a message and keeps the dialog open.
 */
#include "kestrix/KestrixDlg.h"

#include <cwchar>
#include <memory>
#include <string>

#include "gdiplus/GdiPlus.h"
#include "kernel/Process.h"
#include "kernel/ServiceSettings.h"
#include "kestrix/KestrixApp.h"
#include "kestrix/KestrixResources.h"
#include "kestrix/UserRecord.h"
#include "posters/PosterBuild.h"
#include "user/Controls.h"

namespace {

// Window size in pixels; the fixed control positions in OnInitDialog are laid out for it.
constexpr int kWidth = 330;
constexpr int kHeight = 279;
constexpr DWORD kLinkColour = 0xFF1E85ED;

const wchar_t kMissingFields[] = L"请输入用户名或密码!";
const wchar_t kRefused[] = L"账户或者密码错误!";

// A host address of the [Sina] section without its trailing slashes, or the
// default when the setting is empty.
std::wstring Host(const wchar_t* key, const wchar_t* fallback) {
  std::wstring host = platform::ServiceSetting(L"Sina", key);
  if (host.empty()) host = fallback;
  while (!host.empty() && host.back() == L'/') host.pop_back();
  return host;
}

}  // namespace

using posters::LoadPicture;

CString KestrixSignUpPage() {
  return CString((Host(L"Web", L"https://weibo.com") + L"/signup/signup.php?ps=u3&lang=zh").c_str());
}

CString KestrixPasswordPage() {
  return CString((Host(L"Login", L"https://login.sina.com.cn") + L"/member/getpwd/getpwd0.php?entry=sso").c_str());
}

// ---- the About box ---------------------------------------------------------------

CKestrixAboutDlg::CKestrixAboutDlg() : CDialog(IDD, nullptr) { RegisterKestrixResources(); }

// ---- the login dialog ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKestrixDlg, CDialog)

BEGIN_MESSAGE_MAP(CKestrixDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_KESTRIX_LOGIN, &CKestrixDlg::OnBnClickedLogin)
  ON_BN_CLICKED(IDC_KESTRIX_SIGNUP, &CKestrixDlg::OnSignUp)
  ON_BN_CLICKED(IDC_KESTRIX_SIGNUP_LINK, &CKestrixDlg::OnSignUp)
  ON_BN_CLICKED(IDC_KESTRIX_FORGOT_LINK, &CKestrixDlg::OnForgotPassword)
  ON_BN_CLICKED(IDC_KESTRIX_CLOSE, &CKestrixDlg::OnCloseButton)
END_MESSAGE_MAP()

CKestrixDlg::CKestrixDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  // The template has to be registered before DoModal looks it up by its IDD; repeated calls do
  // nothing.
  RegisterKestrixResources();
  // Only the bare file name so far; OnInitDialog turns it into the full path before DrawFace loads
  // it.
  m_strBkImage = L"xl2.png";
  m_strUserRecord = kestrix::UserRecordPath().c_str();
}

CKestrixDlg::~CKestrixDlg() {
  if (m_hRgn) ::DeleteObject(m_hRgn);
}

// The pictures come in the order hover, pressed, normal. The normal one also fills the last of the
// four image slots.
void CKestrixDlg::CreateButton(CImageButton& button, const wchar_t* caption, const RECT& rect, UINT id,
                               const wchar_t* hover, const wchar_t* pressed, const wchar_t* normal) {
  const PosterBuild build = KestrixBuild();
  button.Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, id);
  button.SetCaptionText(caption);
  const std::wstring n = PosterSkinPath(build, normal).GetString();
  button.SetImages(PosterSkinPath(build, hover).GetString(), PosterSkinPath(build, pressed).GetString(), n, n);
}

// The order of the steps matters: DrawFace needs the final client size and the full picture path,
// the labels are placed from the measured input boxes, and FillAccounts needs the combo box
// already attached.
BOOL CKestrixDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // 1. The About entry, the icon and the title.
  if (CMenu* sysMenu = GetSystemMenu(FALSE)) {
    CString about;
    about.LoadString(kAboutMenuString);
    // With no text for the entry, the separator is left out as well.
    if (!about.IsEmpty()) {
      sysMenu->AppendMenu(MF_SEPARATOR);
      sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(kKestrixIcon) : ::LoadIconW(nullptr, MAKEINTRESOURCEW(kKestrixIcon));
  SetIcon(icon, TRUE);
  SetIcon(icon, FALSE);
  SetWindowText(kKestrixCaption);

  // 2. The background and the font.
  m_strBkImage = PosterSkinPath(KestrixBuild(), m_strBkImage);
  LOGFONTW lf{};
  // A positive height asks for a cell 13 units high, line spacing included; a negative one would
  // mean the height of the characters alone.
  lf.lfHeight = 13;
  lf.lfWeight = 200;
  lf.lfCharSet = 134;        // GB2312
  lf.lfQuality = 4;          // antialiased
  lf.lfPitchAndFamily = 18;  // variable pitch, roman family
  std::wcscpy(lf.lfFaceName, L"楷体");
  m_font.CreateFontIndirect(&lf);

  // 3. Size, place and a rounded shape.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER);
  CenterWindow();
  CRect client;
  GetClientRect(&client);
  m_hRgn = ::CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, 20, 20);
  // The window takes a copy; the dialog keeps its own until it goes.
  HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(shape, m_hRgn, nullptr, RGN_COPY);
  ::SetWindowRgn(m_hWnd, shape, FALSE);
  DrawFace();

  // 4. Controls.
  m_cmbAccount.SubclassDlgItem(IDC_KESTRIX_ACCOUNT, this);
  m_editPassword.SubclassDlgItem(IDC_KESTRIX_PASSWORD, this);
  m_cmbAccount.MoveWindow(62, 103, 165, 24);
  m_editPassword.MoveWindow(62, 135, 165, 24);
  m_editPassword.SetPasswordChar(L'*');
  CRect combo, edit;
  // A combo box may settle on a height other than the one asked for, so the boxes are measured
  // again. With a left edge of 62 the labels run from 17 to 57, and with a right edge of 227 the
  // links run from 232 to 302.
  m_cmbAccount.GetWindowRect(&combo);
  ScreenToClient(&combo);
  m_editPassword.GetWindowRect(&edit);
  ScreenToClient(&edit);

  CreateButton(m_btnLogin, L"登录微博", RECT{108, 180, 231, 214}, IDC_KESTRIX_LOGIN, L"button3-up.png",
               L"button3-click.png", L"button3-normal.png");
  CreateButton(m_btnSignUp, L"立即注册", RECT{108, 229, 231, 263}, IDC_KESTRIX_SIGNUP, L"button4-up.png",
               L"button4-click.png", L"button4-normal.png");
  // Placed from the right edge: in a client area 330 wide the button covers 300 to 325 across and
  // 4 to 29 down.
  CreateButton(m_btnClose, L"", RECT{client.right - 30, client.top + 4, client.right - 5, client.top + 29},
               IDC_KESTRIX_CLOSE, L"close_2.png", L"close_3.png", L"close_1.png");

  m_stcAccount.Create(L"账号:", WS_CHILD | WS_VISIBLE,
                      RECT{combo.left - 45, combo.top + 3, combo.left - 5, combo.bottom - 3}, this,
                      IDC_KESTRIX_ACCOUNT_LABEL);
  m_stcAccount.SetFont(&m_font);
  // Without SS_NOTIFY a static control reports no clicks. Its click code is 0, the same as
  // BN_CLICKED, which is why the message map can use ON_BN_CLICKED for the links.
  m_stcSignUp.Create(L"注册新账号", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                     RECT{combo.right + 5, combo.top + 3, combo.right + 75, combo.bottom - 3}, this,
                     IDC_KESTRIX_SIGNUP_LINK);
  m_stcSignUp.SetTextColor(kLinkColour);
  m_stcPassword.Create(L"密码:", WS_CHILD | WS_VISIBLE, RECT{edit.left - 45, edit.top + 6, edit.left - 5, edit.bottom},
                       this, IDC_KESTRIX_PASSWORD_LABEL);
  m_stcPassword.SetFont(&m_font);
  m_chkAutoLogin.Create(L"下次自动登录", WS_CHILD | BS_AUTOCHECKBOX,
                        RECT{edit.left, edit.bottom + 5, edit.left + 100, edit.bottom + 25}, this,
                        IDC_KESTRIX_AUTOLOGIN);
  m_chkAutoLogin.SetFont(&m_font);
  m_stcForgot.Create(L"找回密码", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                     RECT{edit.right + 5, edit.top + 6, edit.right + 75, edit.bottom}, this, IDC_KESTRIX_FORGOT_LINK);
  m_stcForgot.SetTextColor(kLinkColour);

  // 5. The remembered names, newest first.
  FillAccounts();
  return TRUE;
}

// The record lists the oldest name first, and inserting each at position 0 turns the order round:
// a, b, c becomes c, b, a. Entry 0 is then the latest account and is preselected. An empty record
// leaves the box empty.
void CKestrixDlg::FillAccounts() {
  const std::vector<std::wstring> names = kestrix::ReadUserNames(m_strUserRecord.GetString());
  for (const std::wstring& name : names) m_cmbAccount.InsertString(0, name.c_str());
  if (!names.empty()) m_cmbAccount.SetCurSel(0);
}

// Composes the whole background off screen. It has to run again if the client size or the picture
// changes, since painting only copies the result.
void CKestrixDlg::DrawFace() {
  CRect client;
  GetClientRect(&client);
  Gdiplus::Graphics graphics(m_face.Begin(this));
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
  // The white fill above stays as the background when the picture cannot be loaded.
  if (auto background = LoadPicture(m_strBkImage))
    graphics.DrawImage(background.get(), 0, 0, client.Width(), client.Height());
  Gdiplus::FontFamily family(L"宋体");
  Gdiplus::Font font(&family, 13, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
  const wchar_t title[] = L"登录新浪微博";
  graphics.DrawString(title, static_cast<INT>(std::wcslen(title)), &font, Gdiplus::PointF(43, 8), &white);
}

void CKestrixDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits of a system command for itself, so they are masked off before
  // comparing.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CKestrixAboutDlg about;
    about.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CKestrixDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  m_face.Paint(dc, client);
}

// Reports the background as erased: OnPaint covers the client area with the face, and a fill
// before it would only flicker.
BOOL CKestrixDlg::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

// There is no caption to drag, so a press on the dialog's free area moves the window.
void CKestrixDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  posters::DragWindow(this, point);
}

void CKestrixDlg::OnDestroy() {
  CDialog::OnDestroy();
  m_face.Release();
}

// Chooses how child controls are backed: the auto-login box gets plain white, static labels show
// the face through, and everything else gets the default. The auto-login box is picked out by its
// id first, whichever of the two colour messages it sends.
HBRUSH CKestrixDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (!pWnd || (nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_BTN))
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd->GetDlgCtrlID() == IDC_KESTRIX_AUTOLOGIN) {
    pDC->SelectObject(&m_font);
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  }
  if (nCtlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // The label shows the dialog's face beneath it.
  m_face.PaintUnder(pDC, this, pWnd);
  // The text is drawn without a filled box, and the null brush keeps the control from painting
  // over the piece of face just put there. Stock brushes belong to the system and need no
  // deleting.
  pDC->SetBkMode(TRANSPARENT);
  pDC->SelectObject(&m_font);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CKestrixDlg::ShowMessage(const wchar_t* text) { ::MessageBoxW(m_hWnd, text, kKestrixCaption, MB_OK); }

// The Enter key arrives here as IDOK. The base class would close the dialog at once; this tries
// the login instead.
void CKestrixDlg::OnOK() { OnBnClickedLogin(); }

void CKestrixDlg::OnBnClickedLogin() { SaveAccountName(); }

// Does the whole login, not just the saving. Each failure returns before EndDialog, so the user
// can correct the entry and try again.
void CKestrixDlg::SaveAccountName() {
  CString account, password;
  m_cmbAccount.GetWindowText(account);
  m_editPassword.GetWindowText(password);
  if (account.IsEmpty() || password.IsEmpty()) {
    ShowMessage(kMissingFields);
    return;
  }
  CKestrixApp* app = GetKestrixApp();
  if (!app || !app->Login(account, password)) {
    // Login sets m_bUnreachable only when a request never reached the service; any other failure
    // is told as a wrong account or password.
    ShowMessage(app && app->m_bUnreachable ? kUnreachableText : kRefused);
    return;
  }
  m_strAccount = account;
  // RunDialogs hands this name to the posting dialog.
  app->m_strAccount = account;
  // The result is ignored: a record that cannot be written costs only the remembered name, not the
  // login.
  kestrix::RememberUserName(m_strUserRecord.GetString(), account.GetString());
  EndDialog(IDOK);
}

void CKestrixDlg::OnSignUp() { OpenPosterPage(m_hWnd, KestrixSignUpPage(), kKestrixCaption); }

void CKestrixDlg::OnForgotPassword() { OpenPosterPage(m_hWnd, KestrixPasswordPage(), kKestrixCaption); }

// m_nLoggedIn stays 0 on this way out, so RunDialogs opens no posting dialog.
void CKestrixDlg::OnCloseButton() { EndDialog(IDCANCEL); }
