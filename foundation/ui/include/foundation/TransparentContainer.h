// CTransparentContainer: a skinned card with one caption line over its
// owner's background. Dragging it drags the main window.
#pragma once

#include "foundation/BaseModuleWnd.h"

namespace Gdiplus {
class Font;
}

class CTransparentContainer : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CTransparentContainer)

 public:
  explicit CTransparentContainer(GetBkDCProc proc);

  // The caption (empty for null); the window is redrawn.
  void SetText(LPCTSTR text);
  // Frees the caption font, then the items.
  void DestroyCtrls() override;

  CString m_strText;
  Gdiplus::Font* m_pFont = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
