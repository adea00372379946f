/*
 * Gives a page object its starting state and the plain behaviour it has until a derived kind
 * overrides it: drawing, handle and menu calls do nothing, and hit and resize queries answer 0 or
 * FALSE. Moving goes through MoveBy, which turns two points into an offset and passes it to the
 * derived kind's Move.
 */
#include "diary/objects/BaseObj.h"

#include "mfc/Afx.h"

void RotatePoint(int, int, int, POINT&) {}
double AngleFromDrag(int, int, int, int, int, int, double angle) { return angle; }
double AngleDeltaFromDrag(int, int, int, int, int, int) { return 0.0; }
int StoredAngle(double) { return 0; }

CBaseObj::CBaseObj()
    : m_nReserved{}, m_bVisible(1), m_color(0), ReservInt1(0), m_rect{}, SerialNumber(0),
      SelfSerialNumber(0), Layer(0), m_dAngle(0.0), m_nKind(0), m_bActive(1), m_bSelected(0),
      m_nHitFlag(1), m_bLocked(0) {}
CBaseObj::~CBaseObj() = default;
void CBaseObj::DrawSelection(CDC*, int) {}
// The offset is the first point minus the second: (30, 20) and (10, 5) give Move(20, 15). The lock
// is tested here and not in CTextObj::Move, so a direct call to Move shifts a locked text too.
void CBaseObj::MoveBy(int x1, int y1, int x2, int y2) {
  if (!m_bLocked) Move(x1 - x2, y1 - y2);
}
int CBaseObj::HitTestHandle(int, int, int) { return 0; }
void CBaseObj::ShowContextMenu(int, int, CWnd*) {}
// Only layer and angle count, the angle compared exactly; objects with different rects or kinds
// can be equal here.
bool CBaseObj::IsEqual(const CBaseObj& other) const {
  return Layer == other.Layer && m_dAngle == other.m_dAngle;
}
int CBaseObj::SetFlag(int flag) { return m_nHitFlag = flag; }
int CBaseObj::GetFlag() const { return m_nHitFlag; }
void CBaseObj::GetHandlePoints(POINT*, int, int, int) const {}
void CBaseObj::GetCorners(POINT*) const {}
POINT CBaseObj::GetCenter() const { return POINT{}; }
// The cast cuts toward zero: 89.9 gives 89 and -0.5 gives 0.
int CBaseObj::GetWholeAngle() const { return static_cast<int>(m_dAngle); }
void CBaseObj::TurnBy(double) {}
void CBaseObj::SetAngle(double angle) { m_dAngle = angle; }
void CBaseObj::BuildContextMenu(CMenu&) {}
BOOL CBaseObj::ResizeBox(int, int, int, int, int, int, int, int, int, POINT*, int*, int*) const {
  return FALSE;
}
void CBaseObj::DrawTrackerBox(CDC*, const RECT&, int) {}
void CBaseObj::DrawSelectionWith(CDC*, const int*, int) {}
int CBaseObj::HitTestHandles(int, int, const int*, int) const { return 0; }
void CBaseObj::AppendTurnAndLayerItems(CMenu&) {}
void CBaseObj::AppendLockItem(CMenu&) {}
