// CSaveTmpDlg: the modal dialog in which the user names a diary page that
// the edit canvas saves as a theme: template name, the age range it is
// meant for and a summary. It refuses a name that cannot be a file name or
// whose theme file exists, and an age range that matches no age; the dialog
// then keeps its contents.
#pragma once

#include "mfc/Afx.h"

class CSaveTmpDlg : public CDialog {
  DECLARE_DYNAMIC(CSaveTmpDlg)

 public:
  enum { IDD = 165 };
  enum {
    IDC_TMP_MINAGE = 1004,
    IDC_TMP_DESC = 1005,
    IDC_TMP_MAXAGE = 1006,
    IDC_TMP_NAME = 1033,
    IDC_TMP_THUMBNAME = 1034,
  };

  // Template 165, no parent; both ages 0 and every text empty.
  explicit CSaveTmpDlg(CWnd* pParent = nullptr);
  ~CSaveTmpDlg() override;

  int m_nMaxAge = 0;       // oldest age, control 1006
  int m_nMinAge = 0;       // youngest age, control 1004
  CString m_strTmpName;    // template name, control 1033
  CString m_strTmpDesc;    // summary, control 1005
  CString m_strThumbName;  // thumbnail name, control 1034

  // Why a typed template name cannot be saved: 0 when it can, else the
  // resource string that says why (454: the theme exists).
  static UINT CheckTemplateName(const CString& name);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};
