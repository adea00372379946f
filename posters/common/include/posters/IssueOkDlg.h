// CIssueOkDlg: the success dialog shown after a post, with OK, "open my
// microblog" (the service's home page) and close.
#pragma once

#include "foundation/ImageButton.h"
#include "mfc/Afx.h"
#include "posters/PosterBuild.h"

class CIssueOkDlg : public CDialog {
  DECLARE_DYNAMIC(CIssueOkDlg)

 public:
  // parent null: the desktop window when the build says so, else none.
  explicit CIssueOkDlg(const PosterBuild& build, CWnd* parent = nullptr);
  ~CIssueOkDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  const PosterBuild& Build() const { return m_build; }

  CString m_strBkImage;
  HRGN m_hRgn = nullptr;
  CImageButton m_btnOk;
  CImageButton m_btnHome;
  CImageButton m_btnClose;

 protected:
  // Closing means posting a close request, which ends the dialog as cancelled.
  void RequestClose();

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnOkButton();
  afx_msg void OnHomeButton();
  afx_msg void OnCloseButton();
  DECLARE_MESSAGE_MAP()

  PosterBuild m_build;
};
