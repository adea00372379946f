// CDC: the handle map and the drawing helpers that need more than one call.
#include "mfc/DC.h"

#include "HandleMaps.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

platform::mfc::PermanentMap<HDC, CDC>& Owners() {
  // Never destroyed: objects with static lifetime may still look it up at exit.
  static auto* map = new platform::mfc::PermanentMap<HDC, CDC>;
  return *map;
}

void ReleaseTemp(CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; }

struct TempDCs {
  platform::mfc::TempMap<HDC, CDC> map;
  TempDCs() { platform::mfc::RegisterTempCleaner(&CDC::DeleteTempMap); }
  ~TempDCs() { map.Clear(&ReleaseTemp); }
};
TempDCs& Temps() {
  thread_local TempDCs temps;
  return temps;
}

}  // namespace

CDC::~CDC() {
  if (m_hDC) DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  if (CDC* owner = Owners().Find(hDC)) return owner;
  return Temps().map.Get(hDC, [hDC] {
    CDC* dc = new CDC;
    dc->m_hDC = dc->m_hAttribDC = hDC;
    return dc;
  });
}

void CDC::DeleteTempMap() { Temps().map.Clear(&ReleaseTemp); }

BOOL CDC::Attach(HDC hDC) {
  if (!hDC || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  Owners().Set(hDC, this);
  return TRUE;
}

HDC CDC::Detach() {
  HDC hDC = m_hDC;
  if (hDC) Owners().Remove(hDC, this);
  m_hDC = m_hAttribDC = nullptr;
  return hDC;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC->GetSafeHdc())); }

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  HBRUSH brush = ::CreateSolidBrush(clr);
  ::FillRect(m_hDC, lpRect, brush);
  ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  CRect rect(x, y, x + cx, y + cy);
  rect.NormalizeRect();
  FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
             clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // Top and left edges in the first colour, bottom and right in the second;
  // the bottom-left and top-right corners go to the second.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}
