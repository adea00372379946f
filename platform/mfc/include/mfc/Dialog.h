// CDialog: a dialog made from a template of the program's own table.
// DoModal runs it in a modal loop (loops nest; each DoModal returns the
// result its own dialog was ended with); Create makes it modeless.
#pragma once

#include "mfc/DataExchange.h"
#include "mfc/Wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  CWnd* m_pParentWnd = nullptr;

  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // A modeless dialog; TRUE when its window exists.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // Runs the dialog until EndDialog; returns its result, or -1 when the
  // dialog could not be created.
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // The session ends while the dialog runs modally: it ends as its cancel
  // ends it, its unsaved input dropped (OnCancel, without asking). A dialog
  // that asks a question overrides it with its default answer; one whose
  // job cannot stop now does nothing, and goes on.
  virtual void OnSessionEnd() { OnCancel(); }
  virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }
  // Runs DoDataExchange; FALSE when a value failed its check (the user was
  // told, and the control with the value has the focus).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
  DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

 protected:
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT HandleSessionEnd(WPARAM wParam, LPARAM lParam);
  friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  BOOL RunInitDialogOnce();
  BOOL CreateFromTemplate(CWnd* pParentWnd);

  UINT m_nIDTemplate = 0;
  BOOL m_bModal = FALSE;
  BOOL m_bInitDialogRun = FALSE;
  BOOL m_bInitDialogResult = TRUE;
  BOOL m_bEnded = FALSE;  // EndDialog came before the modal loop started
  INT_PTR m_nModalResult = -1;

  DECLARE_MESSAGE_MAP()
};

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
