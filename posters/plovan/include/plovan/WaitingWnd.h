// CWaitingWnd: the overlay that covers Plovan's view while the authorisation
// page is being fetched (dialog 131, a child of the view).
#pragma once

#include "mfc/Afx.h"

extern const wchar_t kPlovanWaiting[];

class CWaitingWnd : public CDialog {
 public:
  enum { IDD = 131 };
  explicit CWaitingWnd(CWnd* pParent = nullptr);

  // The text it shows (the waiting text at first).
  void SetText(const CString& text);
  const CString& GetText() const { return m_strText; }

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void OnCancel() override {}
  void OnOK() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strText;
};
