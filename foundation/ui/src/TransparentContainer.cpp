/*
 * Draws a card with a skin and a one-line caption, and lets the user move the whole program by it.
 * SetText stores the caption and asks for a repaint. OnPaint then puts down the skin and draws the
 * caption over it with the font that OnCreate makes and DestroyCtrls frees.
 */
#include "foundation/TransparentContainer.h"

#include "foundation/BufferedPaint.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CTransparentContainer, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CTransparentContainer, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CTransparentContainer::CTransparentContainer(GetBkDCProc proc) : CBaseModuleWnd(proc) {}

void CTransparentContainer::SetText(LPCTSTR text) {
  m_strText = text ? text : L"";
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// The pointer is cleared after the delete, so a second call is harmless and a late OnPaint skips
// the caption instead of using a freed font.
void CTransparentContainer::DestroyCtrls() {
  delete m_pFont;
  m_pFont = nullptr;
  CBaseModuleWnd::DestroyCtrls();
}

int CTransparentContainer::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The size is in pixels, so the caption does not grow with the display's DPI.
  m_pFont = new Gdiplus::Font(L"宋体", 16.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  return 0;
}

// The card keeps no picture between paints: the owner's background, the
// skin and the caption are drawn into a buffer made for the paint alone.
void CTransparentContainer::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) return;
  PaintBuffered(this, dc, [&](CDC* memory) {
    DrawSkin(memory);
    if (m_strText.IsEmpty() || !m_pFont) return;
    memory->SetBkMode(TRANSPARENT);
    Gdiplus::Graphics graphics(memory->GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
    const Gdiplus::RectF layout(0.0f, 0.0f, static_cast<Gdiplus::REAL>(client.right),
                                static_cast<Gdiplus::REAL>(client.bottom));
    graphics.DrawString(m_strText.GetString(), m_strText.GetLength(), m_pFont, layout, &format,
                        &brush);
  });
}

BOOL CTransparentContainer::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // TRUE reports the background as erased. Windows then fills nothing before OnPaint, which would
  // otherwise flicker.
  return TRUE;
}

void CTransparentContainer::OnLButtonDown(UINT nFlags, CPoint point) {
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
  // Dragging the card drags the main window.
  if (CWnd* main = AfxGetMainWnd()) {
    // A press reported on the caption makes the default window procedure start a move. It is
    // posted so that this handler returns before the move loop begins.
    main->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
}
