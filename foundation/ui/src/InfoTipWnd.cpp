/*
 * A small tip window that removes itself when the mouse reaches it. With m_bTextOnly it draws
 * centred text on a plain fill, otherwise it draws the text over a skin picture loaded in
 * OnCreate, so the flag must be set before the window is created. OnEraseBkgnd lays the background
 * and OnPaint adds only the text.
 */
#include "foundation/InfoTipWnd.h"

#include <string>

#include "foundation/AppConfig.h"
#include "gdiplus/GdiPlus.h"

namespace {
constexpr COLORREF kTipFill = RGB(250, 250, 200);
}

BEGIN_MESSAGE_MAP(CInfoTipWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CInfoTipWnd::CInfoTipWnd() = default;

CInfoTipWnd::~CInfoTipWnd() {
  delete m_pBkImage;
  m_pBkImage = nullptr;
}

void CInfoTipWnd::SetText(LPCTSTR text) {
  m_strText = text ? text : L"";
  if (GetSafeHwnd()) Invalidate(TRUE);
}

int CInfoTipWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_bTextOnly && !m_pBkImage) {
    std::wstring folder;
    if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(folder);
    const std::wstring path = folder + L"DiaryPage\\tips.png";
    m_pBkImage = new Gdiplus::Image(path.c_str());
  }
  return 0;
}

BOOL CInfoTipWnd::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // In text-only mode OnCreate loads no picture, so the plain fill is used.
  if (m_pBkImage && m_pBkImage->GetLastStatus() == Gdiplus::Ok) {
    Gdiplus::Graphics graphics(pDC->GetSafeHdc());
    graphics.DrawImage(m_pBkImage, 0, 0, rc.Width(), rc.Height());
  } else {
    pDC->FillSolidRect(&rc, kTipFill);
  }
  return TRUE;
}

void CInfoTipWnd::OnPaint() {
  CPaintDC dc(this);
  dc.SetBkMode(TRANSPARENT);
  if (m_bTextOnly) {
    CFont font;
    font.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 134, 0, 0, 4, 0x12, L"宋体");
    CFont* old = dc.SelectObject(&font);
    CRect rc;
    GetClientRect(&rc);
    dc.DrawText(m_strText, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font must leave the DC before its destructor runs, because a GDI object must not be
    // deleted while selected.
    dc.SelectObject(old);
    return;
  }
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::FontFamily family(L"宋体");
  Gdiplus::Font font(&family, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  graphics.DrawString(m_strText, m_strText.GetLength(), &font, Gdiplus::PointF(30, 10), &black);
}

LRESULT CInfoTipWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tip goes away as soon as the pointer reaches it.
  if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP) {
    // The range runs from 0x200 to 0x205: moves and the left and right buttons. The window is gone
    // after this call, so the base handler is not reached.
    DestroyWindow();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
