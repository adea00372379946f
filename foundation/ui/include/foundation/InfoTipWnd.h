// CInfoTipWnd: the small tip window that a window creates as a child of its
// own and moves, shows and hides itself: a line of text, over the skin's tip
// picture or, in text-only mode, over a pale yellow fill.
#pragma once

#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}

// The control id users give the tip window.
#define IDC_INFO_TIP 55551

class CInfoTipWnd : public CWnd {
 public:
  CInfoTipWnd();
  ~CInfoTipWnd() override;

  // The text shown.
  void SetText(LPCTSTR text);

  CString m_strText;
  Gdiplus::Image* m_pBkImage = nullptr;  // owned; null in text-only mode
  BOOL m_bTextOnly = FALSE;             // set before creation

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
