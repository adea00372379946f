/*
 * Paints a white overlay with one replaceable line of text, which the Esc key does not close.
 */
#include "plovan/WaitingWnd.h"

#include "gdiplus/GdiPlus.h"

const wchar_t kPlovanWaiting[] = L"正在加载授权页面，请稍后...";

BEGIN_MESSAGE_MAP(CWaitingWnd, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CWaitingWnd::CWaitingWnd(CWnd* pParent) : CDialog(IDD, pParent), m_strText(kPlovanWaiting) {}

void CWaitingWnd::SetText(const CString& text) {
  m_strText = text;
  // Before the window exists the text is only stored, and the first paint shows it.
  if (m_hWnd) Invalidate(FALSE);
}

BOOL CWaitingWnd::PreTranslateMessage(MSG* pMsg) {
  // Esc never reaches the dialog manager: the overlay stays.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Claiming the erase as done avoids flicker; OnPaint must therefore keep filling the whole client
// area.
BOOL CWaitingWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CWaitingWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::Font font(L"宋体", 18, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  // The text is not measured: it starts 100 pixels left of the middle, so at x = 200 in a client
  // area 600 wide, whatever its length.
  const Gdiplus::PointF origin(static_cast<float>(client.Width() / 2 - 100), static_cast<float>(client.Height() / 2));
  graphics.DrawString(m_strText.GetString(), -1, &font, origin, &black);
}
