// The page object base: identity, handles, the drag rules and the object menu.
#include "objects/BaseObj.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"
#include "mfc/Menu.h"
#include "user/Ole.h"

namespace {

// Angles live on this grid, so whole-degree turns add and take away exactly.
constexpr double kAngleGrid = 1048576.0;  // 2^20 steps per degree

// Whole degrees are multiples of the grid step, so 90.0 passes through unchanged, and sums of
// everyday angles on the grid carry no rounding error.
double OnGrid(double angle) { return std::round(angle * kAngleGrid) / kAngleGrid; }

// NaN and infinity become 0, since taking 360 from infinity would never end the loop. Otherwise
// −90 gives 270 and 360 gives 0.
double Wrap360(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  while (angle >= 360.0) angle -= 360.0;
  while (angle < 0.0) angle += 360.0;
  return angle;
}

// The direction of (x, y) seen from (cx, cy), as the turning rule takes it:
// atan of the slope, plus π on the left half; straight above or below counts
// as −90 or +90 degrees.
double Direction(int x, int y, int cx, int cy) {
  const double dx = static_cast<double>(x) - cx;
  const double dy = static_cast<double>(y) - cy;
  // The test on dx avoids a division by zero. With the π added for the left half, results run from
  // −90 up to just under 270 degrees, so the jump lies straight above the centre.
  double theta = dx == 0.0 ? (dy > 0.0 ? kObjPi / 2 : -kObjPi / 2) : std::atan(dy / dx);
  if (x < cx) theta += kObjPi;
  return theta;
}

int Abs(int v) { return v < 0 ? -v : v; }

// The menu texts come from the resource library's string table.
std::wstring ResText(UINT id) {
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

}  // namespace

// Page y grows downwards, so a positive angle turns clockwise on the screen: (110, 100) about
// (100, 100) by 90 becomes (100, 110). The casts drop the fraction, so turning a point there and
// back can lose a pixel.
void RotatePoint(int angle, int cx, int cy, POINT& p) {
  const double rad = angle / 180.0 * kObjPi;
  const double dx = static_cast<double>(p.x) - cx;
  const double dy = static_cast<double>(p.y) - cy;
  const double x = dx * std::cos(rad) - dy * std::sin(rad) + cx;
  const double y = dx * std::sin(rad) + dy * std::cos(rad) + cy;
  p.x = static_cast<LONG>(x);
  p.y = static_cast<LONG>(y);
}

// The result lies between −360 and 360 and isn't reduced to the shorter way round: a drag across
// the line above the centre, from 269 to −89 degrees, gives −358 for a turn of 2. Callers have to
// wrap the sum.
double AngleDeltaFromDrag(int x1, int y1, int x2, int y2, int cx, int cy) {
  // A drag that starts or ends on the centre has no direction: no turn.
  if ((x1 == cx && y1 == cy) || (x2 == cx && y2 == cy)) return 0.0;
  return (Direction(x2, y2, cx, cy) - Direction(x1, y1, cx, cy)) / kObjPi * 180.0;
}

double AngleFromDrag(int x1, int y1, int x2, int y2, int cx, int cy, double angle) {
  double result = angle + AngleDeltaFromDrag(x1, y1, x2, y2, cx, cy);
  // One correction is enough while angle is in [0, 360), because the drag adds less than a full
  // turn either way: 350 + 20 gives 10.
  if (result >= 360.0) result -= 360.0;
  else if (result < 0.0) result += 360.0;
  return result;
}

// Rounding comes before the remainder, so 359.6 becomes 360 and then 0. The remainder keeps the
// sign, hence the added 360: −90 gives 270.
int StoredAngle(double angle) {
  if (!std::isfinite(angle)) return 0;
  long long whole = std::llround(angle) % 360;
  if (whole < 0) whole += 360;
  return static_cast<int>(whole);
}

// ---- CBaseObj ---------------------------------------------------------------

CBaseObj::CBaseObj()
    : m_nReserved{}, m_bVisible(1), m_color(0), ReservInt1(0), m_rect{}, SerialNumber(0),
      SelfSerialNumber(0), Layer(0), m_dAngle(0.0), m_nKind(OBJ_KIND_NONE), m_bActive(1),
      m_bSelected(0), m_nHitFlag(1), m_bLocked(0) {
  // The first 32 bits of a new GUID serve as the identity, which may therefore be negative. It
  // stays 0 when no GUID can be made.
  GUID guid{};
  if (CoCreateGuid(&guid) == S_OK) SelfSerialNumber = static_cast<int>(guid.Data1);
}

CBaseObj::~CBaseObj() = default;

// The offset is the first point minus the second, so the first is where the drag has got to: (50,
// 40) and (30, 45) move the object by +20, −5. The lock is tested here, ahead of the virtual Move.
void CBaseObj::MoveBy(int x1, int y1, int x2, int y2) {
  if (m_bLocked) return;
  Move(x1 - x2, y1 - y2);
}

// Comparing doubles exactly works because SetAngle and TurnBy keep the angle on the grid: a turn
// of 90 and back restores the same value.
bool CBaseObj::IsEqual(const CBaseObj& other) const {
  return Layer == other.Layer && m_dAngle == other.m_dAngle;
}

int CBaseObj::SetFlag(int flag) {
  m_nHitFlag = flag;
  return m_nHitFlag;
}

int CBaseObj::GetFlag() const { return m_nHitFlag; }

POINT CBaseObj::GetCenter() const {
  // The two formulas differ only in rounding, for odd sums on negative coordinates: left −3 and
  // right 0 give −2 for text but −1 for the other kinds.
  if (m_nKind == OBJ_KIND_TEXT) {
    // The text object measures its centre from the top-left corner.
    return POINT{m_rect.left + (m_rect.right - m_rect.left) / 2,
                 m_rect.top + (m_rect.bottom - m_rect.top) / 2};
  }
  return POINT{(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2};
}

// Cuts the fraction, so 44.9 gives 44. Handles are drawn, hit-tested and resized with this same
// value, which keeps them in step.
int CBaseObj::GetWholeAngle() const { return static_cast<int>(m_dAngle); }

// The grid comes first: a tiny negative remainder rounds to zero there, whereas wrapping it first
// would add 360 and give 360 itself, outside the range.
double CBaseObj::TurnedAngle(double angle, double delta) { return Wrap360(OnGrid(angle + delta)); }

void CBaseObj::TurnBy(double delta) { m_dAngle = TurnedAngle(m_dAngle, delta); }

// Rounds to the grid without wrapping, so −90 is stored as −90; only TurnBy brings the angle into
// [0, 360).
void CBaseObj::SetAngle(double angle) { m_dAngle = OnGrid(angle); }

// Index 0 is the rotation handle, 30 pixels above the top edge; 1 to 8 run clockwise from the
// top-left corner, corners odd and edge middles even. The code table in HitTestHandles and the
// outline in DrawSelectionWith depend on this order.
void CBaseObj::GetHandlePoints(POINT out[9], int angle, int cx, int cy) const {
  const int hw = (m_rect.right - m_rect.left) / 2;
  const int hh = (m_rect.bottom - m_rect.top) / 2;
  out[0] = POINT{cx, cy - hh - 30};
  out[1] = POINT{cx - hw, cy - hh};
  out[2] = POINT{cx, cy - hh};
  out[3] = POINT{cx + hw, cy - hh};
  out[4] = POINT{cx + hw, cy};
  out[5] = POINT{cx + hw, cy + hh};
  out[6] = POINT{cx, cy + hh};
  out[7] = POINT{cx - hw, cy + hh};
  out[8] = POINT{cx - hw, cy};
  for (int i = 0; i < 9; ++i) RotatePoint(angle, cx, cy, out[i]);
}

void CBaseObj::GetCorners(POINT out[5]) const {
  POINT pts[9];
  const POINT c = GetCenter();
  GetHandlePoints(pts, GetWholeAngle(), c.x, c.y);
  out[0] = pts[0];
  out[1] = pts[1];
  out[2] = pts[3];
  out[3] = pts[5];
  out[4] = pts[7];
}

int CBaseObj::HitTestHandles(int x, int y, const int* indexes, int count) const {
  if (m_bLocked || !m_bVisible) return HANDLE_NONE;
  static const int kCodes[9] = {HANDLE_ROTATE, HANDLE_TOP_LEFT,    HANDLE_TOP,
                                HANDLE_TOP_RIGHT, HANDLE_RIGHT,   HANDLE_BOTTOM_RIGHT,
                                HANDLE_BOTTOM,    HANDLE_BOTTOM_LEFT, HANDLE_LEFT};
  POINT pts[9];
  const POINT c = GetCenter();
  GetHandlePoints(pts, GetWholeAngle(), c.x, c.y);
  for (int n = 0; n < count; ++n) {
    const POINT& p = pts[indexes[n]];
    // The target is 8 by 8 pixels and half open: a handle at x = 100 takes 96 to 103. Where
    // handles of a small box overlap, the one earlier in indexes wins.
    if (p.x - 4 <= x && x < p.x + 4 && p.y - 4 <= y && y < p.y + 4) return kCodes[indexes[n]];
  }
  return HANDLE_NONE;
}

int CBaseObj::HitTestHandle(int x, int y, int) {
  static const int kAll[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  return HitTestHandles(x, y, kAll, 9);
}

void CBaseObj::DrawSelectionWith(CDC* pDC, const int* circled, int count) {
  if (m_bActive != 1 || !pDC || !pDC->GetSafeHdc()) return;
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  POINT pts[9];
  const POINT c = GetCenter();
  GetHandlePoints(pts, GetWholeAngle(), c.x, c.y);
  const Gdiplus::Color blue(0xFF007EFF);
  Gdiplus::Pen pen(blue, 2.0f);
  pen.SetDashStyle(Gdiplus::DashStyleDash);
  pen.SetDashOffset(2.0f);
  // A locked object keeps its dashed outline but loses the circles and the line to the rotation
  // handle, matching HitTestHandles, which finds no handle on it.
  if (!m_bLocked) {
    Gdiplus::SolidBrush brush(blue);
    for (int n = 0; n < count; ++n) {
      const POINT& p = pts[circled[n]];
      g.FillEllipse(&brush, Gdiplus::Rect(p.x - 5, p.y - 5, 10, 10));
    }
  }
  Gdiplus::Point outline[9];
  for (int i = 0; i < 8; ++i) outline[i] = Gdiplus::Point(pts[i + 1].x, pts[i + 1].y);
  outline[8] = outline[0];
  g.DrawLines(&pen, outline, 9);
  if (!m_bLocked) {
    g.DrawLine(&pen, Gdiplus::Point(pts[0].x, pts[0].y), Gdiplus::Point(pts[2].x, pts[2].y));
  }
}

void CBaseObj::DrawSelection(CDC* pDC, int) {
  static const int kAll[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  DrawSelectionWith(pDC, kAll, 9);
}

// Works out a resize without changing the object; the caller applies the new centre and half
// sizes, which are at least 1. The rotation handle gives FALSE and leaves the outputs untouched.
BOOL CBaseObj::ResizeBox(int handle, int x1, int y1, int x2, int y2, int cx, int cy, int hw, int hh,
                         POINT* newCenter, int* newHw, int* newHh) const {
  if (handle < HANDLE_TOP_LEFT || handle > HANDLE_LEFT) return FALSE;
  const int a = GetWholeAngle();
  POINT p1{x1, y1}, p2{x2, y2};
  // Both drag points are turned back by the box's angle, so that dx and dy run along its own
  // sides.
  RotatePoint(-a, cx, cy, p1);
  RotatePoint(-a, cx, cy, p2);
  int dx = p2.x - p1.x;
  int dy = p2.y - p1.y;
  POINT center{cx, cy};

  switch (handle) {
    case HANDLE_TOP:
    case HANDLE_BOTTOM:
    case HANDLE_LEFT:
    case HANDLE_RIGHT: {
      // An edge keeps the other dimension and moves the centre by half the drag.
      if (handle == HANDLE_TOP) hh = Abs(hh - dy / 2);
      // Abs lets an edge cross the opposite one: with hh = 20, pulling the bottom up by 100 gives
      // 20 − 50 = −30, so 30, and the centre moves up by 50. The top edge then stays where it was.
      if (handle == HANDLE_BOTTOM) hh = Abs(hh + dy / 2);
      if (handle == HANDLE_LEFT) hw = Abs(hw - dx / 2);
      if (handle == HANDLE_RIGHT) hw = Abs(hw + dx / 2);
      POINT moved = (handle == HANDLE_TOP || handle == HANDLE_BOTTOM) ? POINT{cx, cy + dy / 2}
                                                                      : POINT{cx + dx / 2, cy};
      RotatePoint(a, cx, cy, moved);
      center = moved;
      break;
    }
    default: {
      // A corner keeps the box's proportions.
      const bool left = handle == HANDLE_TOP_LEFT || handle == HANDLE_BOTTOM_LEFT;
      const bool top = handle == HANDLE_TOP_LEFT || handle == HANDLE_TOP_RIGHT;
      // Full width and height after the drag; a negative value means the corner has passed the
      // opposite side.
      long long w = left ? 2LL * hw - dx : 2LL * hw + dx;
      long long h = top ? 2LL * hh - dy : 2LL * hh + dy;
      const long long aw = w < 0 ? -w : w;
      const long long ah = h < 0 ? -h : h;
      // The side that grew more in proportion leads and the other follows. With hw = 50 and hh =
      // 25, pulling the bottom-right corner 20 to the right gives 120 × 50; 2500 < 3000, so the
      // height becomes 120 · 25 / 50 = 60. Signs are kept, so a crossed corner stays crossed.
      if (ah * hw < aw * hh) {
        if (hw != 0) h = (h < 0 ? -1 : 1) * (aw * hh / hw);
      } else if (hh != 0) {
        w = (w < 0 ? -1 : 1) * (ah * hw / hh);
      }
      // The corrected size is turned back into a drag, 20 and 10 in that example.
      dx = static_cast<int>(left ? 2LL * hw - w : w - 2LL * hw);
      dy = static_cast<int>(top ? 2LL * hh - h : h - 2LL * hh);
      POINT t1 = p1, t2{p1.x + dx, p1.y + dy};
      RotatePoint(a, cx, cy, t1);
      RotatePoint(a, cx, cy, t2);
      POINT corner{left ? cx - hw : cx + hw, top ? cy - hh : cy + hh};
      POINT opposite{left ? cx + hw : cx - hw, top ? cy + hh : cy - hh};
      RotatePoint(a, cx, cy, corner);
      RotatePoint(a, cx, cy, opposite);
      corner.x += t2.x - t1.x;
      corner.y += t2.y - t1.y;
      // The opposite corner stays fixed, so the new centre is halfway between it and the moved
      // corner. Turning it back about that centre then gives the half sizes along the box's sides.
      center = POINT{(corner.x + opposite.x) / 2, (corner.y + opposite.y) / 2};
      POINT o = opposite;
      RotatePoint(-a, center.x, center.y, o);
      hw = Abs(o.x - center.x);
      hh = Abs(o.y - center.y);
      break;
    }
  }
  *newCenter = center;
  *newHw = hw == 0 ? 1 : hw;
  *newHh = hh == 0 ? 1 : hh;
  return TRUE;
}

void CBaseObj::DrawTrackerBox(CDC* pDC, const RECT& box, int angle) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  POINT pts[5] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                  {box.left, box.bottom}, {box.left, box.top}};
  for (POINT& p : pts) RotatePoint(angle, cx, cy, p);
  CPen pen;
  pen.CreatePen(PS_DOT, 1, RGB(255, 255, 255));
  // XOR with white inverts the pixels, so a second call with the same box and angle removes the
  // outline again.
  const int oldRop = pDC->SetROP2(R2_XORPEN);
  const int oldBk = pDC->SetBkMode(TRANSPARENT);
  CPen* oldPen = pDC->SelectObject(&pen);
  CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
  pDC->Polyline(pts, 5);
  pDC->SelectObject(oldBrush);
  // The local pen must leave the DC before it goes out of scope, since GDI does not delete a
  // selected pen.
  pDC->SelectObject(oldPen);
  pDC->SetBkMode(oldBk);
  pDC->SetROP2(oldRop);
}

// ---- the object menu ----------------------------------------------------------

void CBaseObj::AppendLockItem(CMenu& menu) {
  menu.AppendMenu(MF_STRING, ID_OBJ_LOCK, m_bLocked ? L"解锁" : L"锁定");
}

void CBaseObj::AppendTurnAndLayerItems(CMenu& menu) {
  const UINT grey = MF_GRAYED | MF_DISABLED;
  const UINT lockedState = m_bLocked ? grey : 0;
  menu.AppendMenu(MF_SEPARATOR);
  // Resetting the rotation is also greyed when the angle is already 0.
  menu.AppendMenu(MF_STRING | ((m_dAngle == 0.0 || m_bLocked) ? grey : 0), ID_OBJ_ROTATE_RESET,
                  ResText(443).c_str());
  menu.AppendMenu(MF_STRING | lockedState, ID_OBJ_ROTATE_CW90, ResText(444).c_str());
  menu.AppendMenu(MF_STRING | lockedState, ID_OBJ_ROTATE_CCW90, ResText(445).c_str());
  menu.AppendMenu(MF_STRING | lockedState, ID_OBJ_ROTATE_180, ResText(446).c_str());
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | lockedState, ID_OBJ_LAYER_UP, ResText(430).c_str());
  menu.AppendMenu(MF_STRING | lockedState, ID_OBJ_LAYER_DOWN, ResText(431).c_str());
  menu.AppendMenu(MF_STRING | lockedState, ID_OBJ_LAYER_TOP, ResText(432).c_str());
  menu.AppendMenu(MF_STRING | lockedState, ID_OBJ_LAYER_BOTTOM, ResText(433).c_str());
}

void CBaseObj::BuildContextMenu(CMenu& menu) {
  // A menu that already has a handle is added to; otherwise a popup is created, and if that fails
  // ShowContextMenu finds no handle and shows nothing.
  if (!menu.GetSafeHmenu() && !menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, ID_OBJ_COPY, ResText(426).c_str());
  menu.AppendMenu(MF_STRING, ID_OBJ_DUPLICATE, ResText(429).c_str());
  menu.AppendMenu(MF_STRING, ID_OBJ_DELETE, ResText(428).c_str());
  menu.AppendMenu(MF_SEPARATOR);
  AppendLockItem(menu);
  AppendTurnAndLayerItems(menu);
}

void CBaseObj::ShowContextMenu(int x, int y, CWnd* pWnd) {
  CMenu menu;
  BuildContextMenu(menu);
  if (menu.GetSafeHmenu()) menu.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, pWnd);
}
