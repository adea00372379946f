// CTransparentStatic: a one-line label painted over its parent's
// background. The owner sets the text member directly.
#pragma once

#include "foundation/BaseModuleWnd.h"

class CTransparentStatic : public CStatic {
  DECLARE_DYNAMIC(CTransparentStatic)

 public:
  // proc is asked for the parent's memory DC (with the parent).
  explicit CTransparentStatic(GetBkDCProc proc = nullptr);

  // Colour and font; weight 0 means bold (700).
  void SetTextStyle(COLORREF color, int weight, int height, CString face);

  CFont m_font;
  COLORREF m_crText = RGB(255, 255, 255);
  CString m_strText;
  GetBkDCProc m_pfnGetBkDC = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
