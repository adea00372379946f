/*
 * Marks an object as text, clones it and shifts its rect; the drawing calls do nothing and the hit
 * tests find nothing.
 */
#include "diary/objects/TextObj.h"

CTextObj::CTextObj() { m_nKind = OBJ_KIND_TEXT; }
CTextObj::~CTextObj() = default;
// The copy is a new object that belongs to the caller.
CBaseObj* CTextObj::Clone() const { return new CTextObj(*this); }
void CTextObj::Draw(CDC*) {}
void CTextObj::DrawSelection(CDC*, int) {}
void CTextObj::DrawTracker(CDC*, int, int, int, int, int) {}
// Opposite edges get the same offset, so the size stays: left 10 and right 50 moved by 5 become 15
// and 55.
void CTextObj::Move(int dx, int dy) {
  m_rect.left += dx; m_rect.right += dx; m_rect.top += dy; m_rect.bottom += dy;
}
void CTextObj::Transform(int, int, int, int, int) {}
BOOL CTextObj::HitTest(int, int) { return FALSE; }
int CTextObj::HitTestHandle(int, int, int) { return 0; }
bool CTextObj::IsEqual(const CBaseObj& other) const { return CBaseObj::IsEqual(other); }
int CTextObj::CopyFormatFrom(const CTextObj&) { return 0; }
int CTextObj::CopyFrom(const CTextObj&) { return 0; }
CTextObj& CTextObj::Assign(const CTextObj&) { return *this; }
int CTextObj::PackStyle() const { return 0; }
void CTextObj::UnpackStyle(int style) { Style = style; }
void CTextObj::DrawEffect(int, Gdiplus::Graphics*) {}
