#include "growth/MemDC.h"

CMemDC::CMemDC(CDC* target, const RECT* rect) : m_pDC(target) {
  if (!target) return;
  if (rect)
    m_rect = *rect;
  else
    target->GetClipBox(&m_rect);

  m_bMemDC = !target->IsPrinting();
  if (m_bMemDC) {
    CreateCompatibleDC(target);
    target->LPtoDP(&m_rect);
    m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
    m_oldBitmap = SelectObject(&m_bitmap);
    SetMapMode(target->GetMapMode());
    target->DPtoLP(&m_rect);
    SetWindowOrg(m_rect.left, m_rect.top);
  } else {
    // A printer draws straight into the target: share its handles.
    m_hDC = target->m_hDC;
    m_hAttribDC = target->m_hAttribDC;
  }
  FillSolidRect(&m_rect, target->GetBkColor());
}

CMemDC::~CMemDC() {
  if (!m_pDC) return;
  if (m_bMemDC) {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_oldBitmap);
  } else {
    // The handles are the target's: drop them without deleting.
    m_hDC = m_hAttribDC = nullptr;
  }
}
