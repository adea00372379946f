// CDlgImportUser: makes a person whose data already exists into an account
// of this installation, so that the login dialog lists the person. The data
// may lie in a person's folder on any disk (a folder holding "UserData.db"),
// which becomes the account's data folder as it stands; the persons of a
// cloud-disk account are the other source.
//
// The dialog's buttons, their places and pictures come from the
// "ImportUserDlg_" sections of "Frame.xml"; its body is the first picture of
// those sections, and a press on it drags the dialog.
#pragma once

#include <string>
#include <vector>

#include "foundation/LayoutDescriptions.h"
#include "mfc/Afx.h"

class CXKliveDisk;
struct NetDiskRecord;

// The commands of the dialog's buttons.
#define IDC_IMPORT_CLOSE 10103
#define IDC_IMPORT_FOLDER 10110
#define IDC_IMPORT_CLOUD 10112
#define IDC_IMPORT_CLOUD_REGISTER 10114

class CDlgImportUser : public CDialog {
 public:
  enum { IDD = 187 };

  CDlgImportUser();
  ~CDlgImportUser() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Asks for a person's folder and adds its person as an account: 1 when an
  // account was written (the dialog then ends with IDOK), else 0.
  int ImportFromFolder();
  // Signs in to the cloud disk and makes an account of every person kept
  // there that has none here: 1 when the disk was read (the dialog then ends
  // with IDOK), 0 when the sign-in or the listing of the disk failed, or the
  // server stopped answering before any person came (the dialog stays; the
  // person is told why, unless it was the person who stopped waiting).
  int ImportFromCloud();
  // Opens the cloud-disk service's registration page in the browser, or
  // says that no cloud disk is configured.
  void OpenRegisterPage();

  // The layout of the dialog, in the order it is read.
  LayoutCtrlList m_listCtrl;
  LayoutWndList m_listWnd;
  LayoutPhotoList m_listPhoto;
  std::vector<CWnd*> m_listCtrlWnd;  // the controls made from m_listCtrl
  // The cloud account name and password handed over by UWM_IMPORT_ACCOUNT.
  CString m_strNetUserName;
  CString m_strNetPassword;
  // The name of the account imported last from a folder.
  std::wstring m_strImportedName;

 protected:
  // The folder the person chose, or empty when the browser was cancelled.
  virtual CString BrowseForFolder();
  // Shows a message with the program's message box; returns its result.
  virtual int ShowMessage(const wchar_t* text, UINT type);
  // Signs the client in for the record: 0 signed in, else not.
  virtual int AuthorizeDisk(CXKliveDisk& disk, NetDiskRecord& record);
  // Opens the address with the shell's "open"; TRUE when it started.
  virtual BOOL OpenAddress(const std::string& url);

  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  // The commands 10103 to 10114 of the dialog's buttons; other ids of the
  // range do nothing.
  using CDialog::OnCommand;
  afx_msg void OnCommand(UINT nID);
  afx_msg LRESULT OnImportAccount(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ReleaseLayout();
  void TellCloudFailure(CXKliveDisk& disk, UINT headline);
};
