// CImgCtrl: a child window that paints a background image and a picture
// over the paper colour, with an optional zoomed-out preview tip.
#pragma once

#include "foundation/ZoomOutMiniPic.h"

class CImgCtrl : public CWnd {
  DECLARE_DYNAMIC(CImgCtrl)

 public:
  // Either path may be null; each given path is loaded at once.
  CImgCtrl(LPCTSTR bkImagePath, LPCTSTR imagePath);
  ~CImgCtrl() override;

  // Takes ownership of picture (null leaves none), drawn stretched from now
  // on; (x, y) is kept as its origin.
  void SetItem(Gdiplus::Image* picture, int x, int y);
  // The first call makes the preview tip for the picture at path; later
  // calls keep it.
  void SetTipImage(LPCTSTR path);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  Gdiplus::Image* m_pBkImage = nullptr;
  Gdiplus::Image* m_pImage = nullptr;
  int m_nX = 0;
  int m_nY = 0;
  BOOL m_bStretch = FALSE;
  CZoomOutMiniPic m_tip;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
