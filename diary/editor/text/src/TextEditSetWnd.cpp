/*
 * Supplies what the editor's two setting panels share: the paint buffer, the colour swatch, the
 * slider's scroll messages and the posting of changes. A derived panel provides DrawPanel,
 * OnSliderMoved and the swatch colour accessors, which are called from here. The panel works on a
 * text object it does not own, but it does own its slider.
 */
#include "diary/TextEditSetWnd.h"

#include "PanelCommon.h"
#include "TextChangeTarget.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CTextEditSetWnd, CWnd)

BEGIN_MESSAGE_MAP(CTextEditSetWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_HSCROLL()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CTextEditSetWnd::CTextEditSetWnd(CTextObj* pTextObj, CBaseEditPanel* pOwner, const CRect& rcColor,
                                 COLORREF* customColors)
    : m_pTextObj(pTextObj), m_pOwner(pOwner), m_rcColor(rcColor), m_pCustomColors(customColors) {}

CTextEditSetWnd::~CTextEditSetWnd() {
  delete m_pSlider;
  m_pSlider = nullptr;
}

// Static, so it can be handed to the control helpers as a plain function; an owner that is not
// such a panel gives null.
CDC* CTextEditSetWnd::GetBkDC(CWnd* owner) {
  auto* panel = dynamic_cast<CTextEditSetWnd*>(owner);
  return panel ? &panel->m_memDC : nullptr;
}

void CTextEditSetWnd::PostChange() { textedit::PostTextChanged(m_pOwner, m_pTextObj); }

// The object is updated before the change is posted. A cancelled dialog leaves it alone and posts
// nothing.
void CTextEditSetWnd::ChooseSwatchColor() {
  if (!m_pTextObj) return;
  DWORD argb = GetSwatchColor();
  if (!textedit::ChooseOpaqueColor(this, m_pCustomColors, &argb)) return;
  SetSwatchColor(argb);
  PostChange();
  InvalidateRect(&m_rcColor);
}

int CTextEditSetWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  textedit::CreateMemoryDC(this, m_memDC, m_memBitmap);
  CRect client;
  GetClientRect(&client);
  // The buffer has its background before a derived OnCreate makes the controls that are given
  // GetBkDC.
  m_memDC.FillSolidRect(&client, RGB(248, 248, 248));
  return 0;
}

// OnPaint covers the whole client area from the buffer, so erasing first would only flicker.
BOOL CTextEditSetWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTextEditSetWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  {
    // The inner block ends the Graphics object before BitBlt, so its drawing is finished when GDI
    // reads the buffer.
    Gdiplus::Graphics g(m_memDC.GetSafeHdc());
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::SolidBrush back(Gdiplus::Color(0xFFF8F8F8));
    g.FillRectangle(&back, 0, 0, client.Width(), client.Height());
    DrawPanel(g);
    if (m_pTextObj) textedit::DrawSwatch(g, m_rcColor, GetSwatchColor());
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &m_memDC, 0, 0, SRCCOPY);
}

void CTextEditSetWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_rcColor.PtInRect(point)) ChooseSwatchColor();
  CWnd::OnLButtonDown(nFlags, point);
}

void CTextEditSetWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (m_pSlider && m_pTextObj && pScrollBar && pScrollBar->m_hWnd == m_pSlider->m_hWnd) {
    // The position is asked of the slider because nPos carries it only for the thumb codes.
    OnSliderMoved(m_pSlider->GetPos());
    InvalidateRect(&m_rcSlider);
    PostChange();
  }
  CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CTextEditSetWnd::OnClose() {
  if (m_pSlider) {
    if (m_pSlider->m_hWnd) m_pSlider->SendMessage(WM_CLOSE);
    // Cleared after deletion, so the destructor does not free the slider twice.
    delete m_pSlider;
    m_pSlider = nullptr;
  }
  CWnd::OnClose();
}
