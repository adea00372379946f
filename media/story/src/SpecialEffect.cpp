#include "media/SpecialEffect.h"

#include "media/RingBuf.h"

CSpecialEffect::CSpecialEffect(CWnd* pWnd, Gdiplus::RectF rcTarget)
    : m_pWnd(pWnd), m_pDC(pWnd ? pWnd->GetDC() : nullptr), m_pOldImage(nullptr), m_pNewImage(nullptr),
      m_rcFrame(0, 0, rcTarget.Width, rcTarget.Height), m_rcTarget(rcTarget), m_pRingBuf(nullptr),
      m_lockData() {}

CSpecialEffect::~CSpecialEffect() {
  if (m_pWnd && m_pDC) m_pWnd->ReleaseDC(m_pDC);
}

BOOL CSpecialEffect::Run(int, HANDLE, HANDLE, HANDLE, Gdiplus::Bitmap*, Gdiplus::Bitmap*) { return FALSE; }

void CSpecialEffect::PushFrame(CBitmap&) {}

int CSpecialEffect::Cadence(int) { return 1; }
