// CZoomOutMiniPic: a tool tip that shows a picture scaled to fit 400 × 300.
#pragma once

#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}

class CZoomOutMiniPic : public CToolTipCtrl {
  DECLARE_DYNAMIC(CZoomOutMiniPic)

 public:
  CZoomOutMiniPic() = default;
  ~CZoomOutMiniPic() override;

  // Replaces the picture by the one at path and sizes the tip to it.
  void SetImage(LPCTSTR path);
  // The size the tip shows a w × h picture at.
  static SIZE FitSize(int w, int h);

  Gdiplus::Image* m_pImage = nullptr;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
