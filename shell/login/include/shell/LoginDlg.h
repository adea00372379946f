// CLoginDlg: the first window a person meets when the program does not log
// in by itself. It lists the accounts of "Ovelle.db", takes a password and
// checks it, keeps per account whether the password is remembered and whether
// the next start logs in by itself, and offers the other ways out: register,
// import an existing person, About, minimise, close.
//
// It runs no modal loop of its own: the start-up host window creates it
// modeless over itself, and every way out sets the application state and
// posts WM_CLOSE to that host, which then ends the login page. Its template
// is a borderless pop-up; every visible control is made from the "CLoginDlg_"
// sections of "Frame.xml", and the dialog's own background is keyed out so
// only the controls show over the host's picture.
#pragma once

#include <string>
#include <vector>

#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "mfc/Afx.h"
#include "store/IBasicInfo.h"

class COvelleComboBox;
class CTransparentEdit;
class CBasicInfoStore;
namespace Gdiplus {
class Image;
}

// The controls of the login dialog.
#define IDC_LOGIN_LABEL 1000          // both check labels
#define IDC_LOGIN_LOGIN 10100
#define IDC_LOGIN_REGISTER 10101
#define IDC_LOGIN_CLOSE 10103
#define IDC_LOGIN_MIN 10104
#define IDC_LOGIN_HELP 10105
#define IDC_LOGIN_IMPORT 10112
#define IDC_LOGIN_REMEMBER 10115
#define IDC_LOGIN_AUTOLOGIN 10116
#define IDC_LOGIN_PASSWORD 10524
#define IDC_LOGIN_USERNAME 10552

class CLoginDlg : public CDialog {
 public:
  enum { IDD = 131 };

  // The login results; each failure is also the number of the text shown.
  enum {
    LOGIN_OK = 0,
    LOGIN_WRONG_PASSWORD = 2,
    LOGIN_UNKNOWN_USER = 3,
  };

  explicit CLoginDlg(CWnd* pParent = nullptr);
  ~CLoginDlg() override;

  // Checks the name and password typed against the accounts: 0, 2 or 3. On
  // success the account's row is stamped and saved (it moves to the end of
  // the table) and its person becomes the application's current person.
  int CheckLogin();
  // The background callback of the combo box and the password box: the
  // memory DC that holds the background picture.
  static CDC* GetBkDC(CWnd* owner);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Members, in the order the window keeps them.
  CImageButton m_btnImport;
  CImageButton m_btnLogin;
  CImageButton m_btnRegister;
  CImageButton m_btnClose;
  CImageButton m_btnMin;
  CImageButton m_btnHelp;
  CStatic m_staticRemember;   // beside the remember-password check
  CStatic m_staticAutoLogin;  // beside the automatic-login check
  CImageCheckButton m_ckRemember;
  CImageCheckButton m_ckAutoLogin;
  CFont m_font;
  COvelleComboBox* m_pUserCombo = nullptr;  // owned
  CTransparentEdit* m_pPwdEdit = nullptr;   // owned
  Gdiplus::Image* m_pBkImage = nullptr;     // owned
  CDC m_memDC;
  CBitmap m_memBitmap;
  CBrush m_brushKey;
  std::vector<UserRecord> m_arrUsers;  // UserGroupTable rows, in stored order
  int m_nSel = -1;                     // index into m_arrUsers, -1 none
  BOOL m_bAutoLogin = FALSE;
  BOOL m_bRemember = FALSE;

 protected:
  // Enter in the dialog's keyboard handling: logs in.
  void OnOK() override;
  // Escape never reaches this; the close button ends the page through it.
  void OnCancel() override;

  // Draws the input fields' picture under the name list and the password
  // box into the background they copy.
  void DrawInputFields();
  // Places the controls of the layout and gives them their pictures.
  void CreateControls();
  // Appends the account names to the combo box, most recent login first;
  // 3 without accounts, else 0.
  int FillUserList();
  // Copies the program's default vaccination database into the users
  // folder when the users folder has none.
  void CopyDefaultVaccineDB();
  // Closes and frees what CreateControls and OnInitDialog made.
  void ReleaseControls();
  // Reads the accounts of the application's account store.
  void LoadUsers();
  // The index of the first row named as the combo box's text, or -1.
  int FindTypedUser();
  // Shows the two flags in the check buttons.
  void ShowCheckStates();
  // The text of the combo box's edit part and of the password box.
  CString GetTypedName();
  CString GetTypedPassword();
  // Shows a message with the program's message box; returns its result.
  virtual int ShowMessage(const wchar_t* text, UINT type);
  // Runs the import of an existing person modally; returns how it ended.
  virtual INT_PTR RunImportDialog();
  // Posts WM_CLOSE to the host window (the parent), when there is one.
  void CloseHost();

  afx_msg void OnLogin();
  afx_msg void OnRegister();
  afx_msg void OnCloseButton();
  afx_msg void OnMinimize();
  afx_msg void OnHelp();
  afx_msg void OnImportUser();
  afx_msg void OnRememberPassword();
  afx_msg void OnAutoLogin();
  afx_msg LRESULT OnListBoxSelChange(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  int m_nMatched = -1;       // the row the last successful check matched
  BOOL m_bLeaving = FALSE;   // a way out was taken; the host is closing the page
};
