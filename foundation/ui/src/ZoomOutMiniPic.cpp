/*
 * Shows a preview picture in a tooltip. SetImage loads the file and passes the size from FitSize
 * as the tip's margins to make room, and OnPaint stretches the picture over the client area.
 */
#include "foundation/ZoomOutMiniPic.h"

#include "Pictures.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CZoomOutMiniPic, CToolTipCtrl)

BEGIN_MESSAGE_MAP(CZoomOutMiniPic, CToolTipCtrl)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CZoomOutMiniPic::~CZoomOutMiniPic() { pictures::DeleteQuietly(m_pImage); }

// Shrinks to at most 400 by 300 in whole numbers and never enlarges. 1600 by 1500 becomes 400 by
// 375, then 320 by 300.
SIZE CZoomOutMiniPic::FitSize(int w, int h) {
  if (w >= 400) {
    h = h * 400 / w;
    w = 400;
  }
  if (h >= 300) {
    w = w * 300 / h;
    h = 300;
  }
  return SIZE{w, h};
}

void CZoomOutMiniPic::SetImage(LPCTSTR path) {
  delete m_pImage;
  m_pImage = new Gdiplus::Bitmap(path ? path : L"");
  const SIZE size = FitSize(static_cast<int>(m_pImage->GetWidth()),
                            static_cast<int>(m_pImage->GetHeight()));
  RECT margin = {0, 0, size.cx, size.cy};
  if (GetSafeHwnd()) SetMargin(&margin);
}

void CZoomOutMiniPic::OnPaint() {
  CPaintDC dc(this);
  if (!m_pImage || m_pImage->GetLastStatus() != Gdiplus::Ok) return;
  RECT client;
  GetClientRect(&client);
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  graphics.DrawImage(m_pImage, 0, 0, static_cast<INT>(client.right),
                     static_cast<INT>(client.bottom));
}
