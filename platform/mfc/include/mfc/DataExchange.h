// Data exchange between a dialog's controls and its members: DoDataExchange
// lists DDX_ calls (move a value) and DDV_ calls (check it); a check that
// fails tells the user and ends the exchange with CUserException, which
// UpdateData catches.
#pragma once

#include "kernel/Kernel.h"

class CWnd;

// The failure of a check the user has already been told about.
class CUserException : public CException {};

class CDataExchange {
 public:
  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;

  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  // The control a following check refers to; the focus goes there on failure.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
  // Ends the exchange (throws CUserException).
  [[noreturn]] void Fail();

  HWND m_hWndLastControl = nullptr;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
// Binds a control object to the dialog's control of that id, once.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);

// A message box over the main window, captioned with the application's name.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = (UINT)-1);
