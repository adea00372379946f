// CPngRngWnd binds a PNG picture to a window and pushes it, with its
// per-pixel alpha, as the window's layered image. The region rule shapes
// windows by a picture: the set of its pixels whose alpha is not 0.
#pragma once

#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
class Region;
}  // namespace Gdiplus

// The region of the picture's pixels whose alpha is not 0, in *out (the
// caller deletes it). FALSE (and *out null) for a null picture or out
// pointer, or a picture without pixels.
BOOL MakeAlphaRegion(Gdiplus::Image* picture, Gdiplus::Region** out);
// The same region as a window region handle (the caller deletes it, or hands
// it to SetWindowRgn); null when there is none.
HRGN MakeAlphaRegionHandle(Gdiplus::Image* picture);

class CPngRngWnd {
 public:
  CPngRngWnd();
  virtual ~CPngRngWnd();

  // Replaces the picture by the PNG at path and binds wnd; with both, the
  // window takes the picture's size at (0, 0).
  virtual void LoadPng(const CString& path, CWnd* wnd);
  // Shows the picture as the window's layered image at the window's place.
  virtual void UpdateLayered();
  virtual void SetBlend(const BLENDFUNCTION* blend);
  // Binds the window; with a picture, gives it the picture's size at (0, 0).
  virtual void AttachWnd(CWnd* wnd);

  Gdiplus::Image* m_pImage = nullptr;
  BLENDFUNCTION m_blend;
  CWnd* m_pWnd = nullptr;
};
