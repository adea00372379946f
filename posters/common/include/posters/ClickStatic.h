// CClickStatic: a link-style label. It underlines its text while the mouse
// is over it, shows the hand cursor, and, created with the notify style,
// reaches its owner as a command of its id when clicked.
#pragma once

#include "mfc/Afx.h"

class CClickStatic : public CStatic {
  DECLARE_DYNAMIC(CClickStatic)

 public:
  CClickStatic() = default;

  // The text colour, ARGB (opaque black unless the owner sets another).
  void SetTextColor(DWORD argb) { m_argbText = argb; }
  DWORD GetTextColor() const { return m_argbText; }
  BOOL IsHovered() const { return m_bHover; }

  BOOL m_bHover = FALSE;
  BOOL m_bTracking = FALSE;  // the result of the last mouse-tracking request
  DWORD m_argbText = 0xFF000000;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnPaint();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
