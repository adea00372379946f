// Rectangles, points and sizes: the Win32 rectangle functions and the MFC
// value classes over POINT, SIZE and RECT. A rectangle holds its left and top
// edges and excludes its right and bottom ones; it is empty when it has no
// width or no height.
#pragma once

#include "kernel/WinTypes.h"

// Gives callers two ways to work with whole-number coordinates: free functions on plain structs,
// and classes that inherit those structs and add no fields. CRect hands itself to the free
// functions for tests, moves and set operations, and does simple edge arithmetic inline. Point and
// size operators compute their results directly, while most binary rectangle operators copy the
// left operand and apply the matching compound operator to the copy. The classes refer to each
// other, so operators that return a type not yet complete are only declared in their class and
// defined further down.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// Both fill `dst` (with an empty rectangle when there is nothing to give) and
// return whether the result is non-empty.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
int MulDiv(int number, int numerator, int denominator);

class CSize;
class CRect;

// Must stay free of extra fields and virtual functions: CRect reinterprets pairs of its edges as a
// CPoint, which works only while the layout is exactly that of POINT.
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x0, int y0) : POINT{x0, y0} {}
  CPoint(POINT pt) : POINT(pt) {}
  explicit CPoint(SIZE size) : POINT{size.cx, size.cy} {}
  // The packed point of a mouse message: x in the low word, y in the high.
  explicit CPoint(LPARAM packed)
      : POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

  void SetPoint(int x0, int y0) { x = x0; y = y0; }
  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(POINT pt) { Offset(pt.x, pt.y); }
  void Offset(SIZE size) { Offset(size.cx, size.cy); }

  bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
  bool operator!=(POINT pt) const { return !(*this == pt); }
  CPoint& operator+=(SIZE size) { Offset(size); return *this; }
  CPoint& operator-=(SIZE size) { Offset(-size.cx, -size.cy); return *this; }
  CPoint& operator+=(POINT pt) { Offset(pt); return *this; }
  CPoint& operator-=(POINT pt) { Offset(-pt.x, -pt.y); return *this; }
  CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
  CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
  // The difference of two points is a distance, hence a CSize: (10, 7) - (4, 2) gives 6 by 5.
  // Subtracting a SIZE instead gives another point.
  CSize operator-(POINT pt) const;
  CPoint operator-() const { return CPoint(-x, -y); }
  CRect operator+(const RECT* rect) const;
  CRect operator-(const RECT* rect) const;
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
  CSize(SIZE size) : SIZE(size) {}
  explicit CSize(POINT pt) : SIZE{pt.x, pt.y} {}

  void SetSize(int cx0, int cy0) { cx = cx0; cy = cy0; }
  bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const { return !(*this == s); }
  CSize& operator+=(SIZE s) { cx += s.cx; cy += s.cy; return *this; }
  CSize& operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; return *this; }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  CPoint operator+(POINT pt) const { return CPoint(pt.x + cx, pt.y + cy); }
  // Subtracts the point from the size, not the other way round: size (10, 10) - point (3, 4) gives
  // (7, 6).
  CPoint operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }
};

inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& rect) : RECT(rect) {}
  // A null pointer yields the all-zero rectangle, so operators that build a CRect from a pointer
  // accept null.
  CRect(const RECT* rect) : RECT(rect ? *rect : RECT{0, 0, 0, 0}) {}
  // The size is added to the corner to get the excluded edges: (10, 20) with size 30 by 40 becomes
  // {10, 20, 40, 60}.
  CRect(POINT pt, SIZE size) : RECT{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight)
      : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative when the edges are swapped; NormalizeRect first if a real width is needed.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // The corners are the rectangle's own storage, as in MFC: assigning to
  // TopLeft() moves the left and top edges.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  // Relies on right and bottom lying side by side in RECT in the order of x and y. Assigning here
  // leaves left and top alone, so it resizes the rectangle rather than moving it.
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
  // -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  // Lets a CRect be passed straight to functions taking a RECT pointer; they write into this
  // object, not into a copy.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // The leading :: is needed because the member hides the global function of the same name.
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Stricter than empty: {5, 5, 5, 5} has no area but is not null.
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
  BOOL EqualRect(const RECT* rect) const { return ::EqualRect(this, rect); }

  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRect(POINT topLeft, POINT bottomRight) {
    ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(const RECT* src) { ::CopyRect(this, src); }

  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  // The four fields are margins for the matching sides, not a position: {10, 10, 20, 20} inflated
  // by {1, 2, 3, 4} becomes {9, 8, 23, 24}. The pointer is dereferenced unchecked, so it must not
  // be null.
  void InflateRect(const RECT* by) { InflateRect(by->left, by->top, by->right, by->bottom); }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  void DeflateRect(SIZE size) { DeflateRect(size.cx, size.cy); }
  void DeflateRect(const RECT* by) { DeflateRect(by->left, by->top, by->right, by->bottom); }
  // Nothing stops the edges from crossing: taking 6 off both sides of a width of 10 leaves a width
  // of -2.
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  // The right edge must move first, while left still holds the old position. With left 10 and
  // right 30, MoveToX(50) sets right to 70, then left to 50, keeping the width of 20.
  void MoveToX(int x) { right += x - left; left = x; }
  void MoveToY(int y) { bottom += y - top; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }
  // Swaps edges so that left <= right and top <= bottom.
  void NormalizeRect();
  BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

  CRect& operator=(const RECT& rect) { RECT::operator=(rect); return *this; }
  bool operator==(const RECT& rect) const { return ::EqualRect(this, &rect) != FALSE; }
  bool operator!=(const RECT& rect) const { return !(*this == rect); }
  CRect& operator+=(POINT pt) { OffsetRect(pt); return *this; }
  CRect& operator+=(SIZE size) { OffsetRect(size); return *this; }
  // A rectangle pointer grows the edges outwards, whereas the POINT and SIZE overloads shift the
  // whole rectangle.
  CRect& operator+=(const RECT* by) { InflateRect(by); return *this; }
  CRect& operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); return *this; }
  CRect& operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); return *this; }
  CRect& operator-=(const RECT* by) { DeflateRect(by); return *this; }
  // This rectangle is both destination and source, so the global function has to cope with dst
  // being the same object as a.
  CRect& operator&=(const RECT& rect) { ::IntersectRect(this, this, &rect); return *this; }
  CRect& operator|=(const RECT& rect) { ::UnionRect(this, this, &rect); return *this; }
  CRect operator+(POINT pt) const { CRect r(*this); r += pt; return r; }
  CRect operator+(SIZE size) const { CRect r(*this); r += size; return r; }
  CRect operator+(const RECT* by) const { CRect r(*this); r += by; return r; }
  CRect operator-(POINT pt) const { CRect r(*this); r -= pt; return r; }
  CRect operator-(SIZE size) const { CRect r(*this); r -= size; return r; }
  CRect operator-(const RECT* by) const { CRect r(*this); r -= by; return r; }
  CRect operator&(const RECT& rect) const { CRect r; ::IntersectRect(&r, this, &rect); return r; }
  // The result is the bounding box, which may cover ground in neither operand: {0, 0, 10, 10} |
  // {20, 20, 30, 30} gives {0, 0, 30, 30}.
  CRect operator|(const RECT& rect) const { CRect r; ::UnionRect(&r, this, &rect); return r; }
};

inline CRect CPoint::operator+(const RECT* rect) const { return CRect(rect) + *this; }
// The point is taken off the rectangle, despite standing on the left: (4, 3) - {10, 10, 30, 30}
// gives {6, 7, 26, 27}.
inline CRect CPoint::operator-(const RECT* rect) const { return CRect(rect) - *this; }
