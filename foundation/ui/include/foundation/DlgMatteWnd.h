// CDlgMatteWnd: a borderless, rounded, semi-transparent black pop-up laid
// over a window while a modal box or pop-up stands in front of it. It can
// leave a rectangular hole open (UWM_MATTE_HOLE) and hands the keyboard and
// mouse input that reaches it on to a target window.
#pragma once

#include "foundation/DialogTemplates.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class CDlgMatteWnd : public CDialog {
 public:
  // opacityPercent: how much of the window below the black covers (0-100).
  CDlgMatteWnd(CWnd* parent, int opacityPercent);
  ~CDlgMatteWnd() override;

  // Where the input that reaches the matte goes; null drops it.
  HWND m_hTargetWnd = nullptr;

  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  int m_nOpacityPercent;

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnMatteHole(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
