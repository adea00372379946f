// CPopupListBox: the pop-up window of a drop-down list. It shows a
// CTransparentListBox inside a 1-pixel grey frame, hides itself when it
// loses activation, and relays the list's pick to its owner.
#pragma once

#include <string>

#include "foundation/TransparentListBox.h"
#include "mfc/Afx.h"

class CPopupListBox : public CDialog {
  DECLARE_DYNAMIC(CPopupListBox)

 public:
  enum { IDD = 158 };

  CPopupListBox();
  ~CPopupListBox() override;

  void SetListLayout(const std::wstring& file, const std::wstring& prefix);
  void SetListFont(int height, const CString& faceName, COLORREF text, COLORREF selectedText,
                   BOOL shadow, COLORREF shadowColour, int shadowOffset, int weight);
  int AddString(LPCTSTR text);
  // The item's text; out is left as it was for an index out of range.
  void GetText(int index, CString& out);

  CTransparentListBox m_listBox;
  CWnd* m_pOwner;   // receives the relayed pick
  RECT m_rcWnd;     // screen rectangle, set before the window is created

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }

  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
