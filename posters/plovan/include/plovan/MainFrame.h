// Plovan's frame: an 842 x 650 skinned pop-up with rounded corners, its own
// caption text and a close button, holding the browser view.
#pragma once

#include <memory>

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

// The frame's window class (the main program's frame class name).
extern const wchar_t kPlovanFrameClass[];

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  std::unique_ptr<Gdiplus::Image> m_pBkImage;     // "txbk.png"
  std::unique_ptr<Gdiplus::Image> m_pCloseImage;  // the close button's picture now shown
  CRect m_rcClose;                                // the close button

 protected:
  // Shows the close picture of that name (in the skin folder).
  void SetCloseImage(const wchar_t* name);
  void RepaintClose();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
