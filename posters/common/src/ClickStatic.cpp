#include "posters/ClickStatic.h"

#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CClickStatic, CStatic)

BEGIN_MESSAGE_MAP(CClickStatic, CStatic)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void CClickStatic::OnMouseMove(UINT nFlags, CPoint point) {
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_HOVER | TME_LEAVE;
  tme.hwndTrack = GetSafeHwnd();
  tme.dwHoverTime = 1;
  m_bTracking = ::TrackMouseEvent(&tme);
  m_bHover = TRUE;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  CStatic::OnMouseMove(nFlags, point);
  Invalidate(TRUE);
}

void CClickStatic::OnMouseLeave() {
  m_bHover = FALSE;
  CStatic::OnMouseLeave();
  // Hiding and showing again has the owner repaint what lies under the label.
  ShowWindow(SW_HIDE);
  ShowWindow(SW_SHOW);
}

BOOL CClickStatic::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  (void)pWnd;
  (void)nHitTest;
  (void)message;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return TRUE;
}

void CClickStatic::OnPaint() {
  CPaintDC dc(this);
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  // The label has no background of its own: its pixels are cleared, so the
  // owner's face shows beneath the text (and no underline outlives a hover).
  graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  Gdiplus::FontFamily family(L"宋体");
  Gdiplus::Font font(&family, 13, m_bHover ? Gdiplus::FontStyleUnderline : Gdiplus::FontStyleRegular,
                     Gdiplus::UnitPixel);
  Gdiplus::SolidBrush brush{Gdiplus::Color(m_argbText)};
  graphics.DrawString(text.GetString(), text.GetLength(), &font, Gdiplus::PointF(0, 0), &brush);
}
