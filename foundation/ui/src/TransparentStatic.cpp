/*
 * Draws a label that seems transparent: OnPaint copies the part of the parent's background that
 * lies under the label into a buffer and writes m_strText over it.
 */
#include "foundation/TransparentStatic.h"

#include "PaintBuffer.h"

IMPLEMENT_DYNAMIC(CTransparentStatic, CStatic)

BEGIN_MESSAGE_MAP(CTransparentStatic, CStatic)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CTransparentStatic::CTransparentStatic(GetBkDCProc proc) : m_pfnGetBkDC(proc) {}

void CTransparentStatic::SetTextStyle(COLORREF color, int weight, int height, CString face) {
  m_crText = color;
  // The CFont must be emptied before it takes a new font. No repaint is requested, and a weight of
  // 0 gives bold.
  m_font.DeleteObject();
  m_font.CreateFont(height, 0, 0, 0, weight ? weight : FW_BOLD, 0, 0, 0, 0, 2, 1, 4, 0,
                    face.GetString());
}

int CTransparentStatic::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CStatic::OnCreate(lpCreateStruct) == -1) return -1;
  // Text stored before the window is created is lost here, so it has to be set afterwards.
  m_strText.Empty();
  return 0;
}

BOOL CTransparentStatic::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

void CTransparentStatic::OnPaint() {
  CPaintBuffer buffer(this);
  CDC& memory = buffer.Memory();
  const CRect& client = buffer.Client();

  CWnd* parent = GetParent();
  CDC* background = (m_pfnGetBkDC && parent) ? m_pfnGetBkDC(parent) : nullptr;
  if (background && background->GetSafeHdc()) {
    RECT rc;
    GetWindowRect(&rc);
    // In the parent's client coordinates the label's corner is the place to copy from.
    parent->ScreenToClient(&rc);
    memory.BitBlt(0, 0, client.right, client.bottom, background, rc.left, rc.top, SRCCOPY);
  }
  if (!m_strText.IsEmpty()) {
    // Without a font of its own the label keeps the one already in the buffer's DC.
    CFont* oldFont = m_font.GetSafeHandle() ? memory.SelectObject(&m_font) : nullptr;
    memory.SetTextColor(m_crText);
    memory.SetBkMode(TRANSPARENT);
    memory.TextOut(0, 0, m_strText);
    if (oldFont) memory.SelectObject(oldFont);
  }
}
