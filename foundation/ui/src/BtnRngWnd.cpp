#include "foundation/BtnRngWnd.h"

CBtnRngWnd::~CBtnRngWnd() {
  // The picture is borrowed: the base must not delete it.
  m_pImage = nullptr;
}

void CBtnRngWnd::SetImage(Gdiplus::Image* picture, CWnd* wnd) {
  if (!picture) return;
  m_pImage = picture;
  if (wnd) m_pWnd = wnd;
}
