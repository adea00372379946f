// CKestrixDlg: Kestrix's login dialog (template 102). The remembered account
// names fill the combo box, newest first; a login that the service accepts
// is remembered in UserRecord.ini and ends the dialog. Links open the
// service's sign-up and password pages in the desktop's browser.
#pragma once

#include "foundation/ImageButton.h"
#include "mfc/Afx.h"
#include "posters/ClickStatic.h"
#include "posters/DialogFace.h"

// Control ids of the login dialog.
#define IDC_KESTRIX_ACCOUNT 1003
#define IDC_KESTRIX_PASSWORD 1005
#define IDC_KESTRIX_LOGIN 7000
#define IDC_KESTRIX_SIGNUP 7001
#define IDC_KESTRIX_CLOSE 7002
#define IDC_KESTRIX_ACCOUNT_LABEL 7003
#define IDC_KESTRIX_SIGNUP_LINK 7004
#define IDC_KESTRIX_PASSWORD_LABEL 7005
#define IDC_KESTRIX_AUTOLOGIN 7006
#define IDC_KESTRIX_FORGOT_LINK 7007

// The About entry of the system menu.
#define IDM_ABOUTBOX 0x0010

// The service's pages the links open: the sign-up page on the web host and
// the password page on the login host ([Sina] Web and Login of Services.ini).
CString KestrixSignUpPage();
CString KestrixPasswordPage();

class CKestrixDlg : public CDialog {
  DECLARE_DYNAMIC(CKestrixDlg)

 public:
  enum { IDD = 102 };

  explicit CKestrixDlg(CWnd* pParent = nullptr);
  ~CKestrixDlg() override;

  BOOL OnInitDialog() override;
  // Enter logs in.
  void OnOK() override;

  // Reads account and password, logs in, remembers the account and ends the
  // dialog; a missing field or a refused login is told in a message box.
  void SaveAccountName();

  CString m_strBkImage;   // the background picture, absolute once open
  CString m_strAccount;   // the account of the last successful login
  CString m_strUserRecord;  // UserRecord.ini

  CComboBox m_cmbAccount;
  CEdit m_editPassword;
  CImageButton m_btnLogin;
  CImageButton m_btnSignUp;
  CImageButton m_btnClose;
  CStatic m_stcAccount;
  CClickStatic m_stcSignUp;
  CStatic m_stcPassword;
  CButton m_chkAutoLogin;
  CClickStatic m_stcForgot;
  CFont m_font;
  HRGN m_hRgn = nullptr;

  // The dialog's face (white, the background, the title), drawn once on
  // opening; painting and the labels copy from it.
  posters::CDialogFace m_face;

 protected:
  void DrawFace();
  void FillAccounts();
  void ShowMessage(const wchar_t* text);
  void CreateButton(CImageButton& button, const wchar_t* caption, const RECT& rect, UINT id, const wchar_t* hover,
                    const wchar_t* pressed, const wchar_t* normal);

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnBnClickedLogin();
  afx_msg void OnSignUp();
  afx_msg void OnForgotPassword();
  afx_msg void OnCloseButton();
  DECLARE_MESSAGE_MAP()
};

// The About box (template 100).
class CKestrixAboutDlg : public CDialog {
 public:
  enum { IDD = 100 };
  CKestrixAboutDlg();
};
