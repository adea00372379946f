// CImgClipWnd: the crop canvas. It shows a picture fitted into at most
// 600 x 450 pixels under a grey veil, with the chosen rectangle clear and a
// black square on each corner. The user moves the rectangle or drags a
// corner; corner drags keep the aspect ratio, and the rectangle stays on the
// picture. GetClipRect gives the choice back in picture pixels.
#pragma once

#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
class Bitmap;
}  // namespace Gdiplus

class CImgClipWnd : public CWnd {
  DECLARE_DYNAMIC(CImgClipWnd)

 public:
  // The largest box the picture is fitted into.
  enum { FIT_WIDTH = 600, FIT_HEIGHT = 450 };
  // Drag modes: 0 none, 1-4 a corner (top-left, top-right, bottom-left,
  // bottom-right), 5-8 an edge (no hit test gives them), 9 moving.
  enum { DRAG_NONE = 0, DRAG_MOVE = 9 };
  // Hit test results: 0-3 the corners as above, 8 inside, 9 outside.
  enum { HIT_INSIDE = 8, HIT_OUTSIDE = 9 };

  CImgClipWnd();
  ~CImgClipWnd() override;

  // Called before the window is made: the picture (not owned), the starting
  // rectangle in picture pixels and the width / height ratio to keep. The
  // rectangle is brought to the ratio keeping its top-left corner. Nothing
  // happens for a NULL picture.
  void SetImage(Gdiplus::Image* pImage, const RECT& rcClip, float fRatio);
  // The selection in picture pixels, each side truncated toward zero.
  void GetClipRect(RECT* pRect) const;
  // Which part of the selection a client point is on (0-3, 8 or 9).
  int HitTest(int x, int y) const;

  Gdiplus::Image* m_pImage = nullptr;        // not owned
  Gdiplus::Bitmap* m_pFitImage = nullptr;    // the fitted picture, owned
  int m_nLastX = 0;                          // last handled mouse point
  int m_nLastY = 0;
  int m_nDragMode = DRAG_NONE;
  Gdiplus::Bitmap* m_pBackImage = nullptr;   // background, picture, veil; owned
  int m_nImgLeft = 0;                        // where the fitted picture lies
  int m_nImgTop = 0;
  int m_nImgRight = 0;
  int m_nImgBottom = 0;
  float m_fZoom = 1.0f;                      // fitted size / picture size
  float m_fX = 0;                            // the selection, client coordinates
  float m_fY = 0;
  float m_fWidth = 0;
  float m_fHeight = 0;
  float m_fRatio = 0;                        // width / height kept by corner drags

 protected:
  void FitImage();
  void MakeBackImage();
  void SetCursorFor(int hit);
  void MoveStep(int dx, int dy);
  void CornerStep(int dx, int dy);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
