// Regions: areas made from rectangles and paths combined by union,
// intersection, exclusion and exclusive or. A new region is infinite.
#pragma once

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

// Describes an area that starts from one shape and is then changed in place by set operations,
// each taking a rectangle, a path or another region. The area is held behind data_, and the
// queries leave it unchanged. The optional Graphics argument of the queries may be left out.
class Graphics;
class GraphicsPath;
class Matrix;
struct RegionData;

class Region {
 public:
  Region();
  Region(const RectF& rect);
  Region(const Rect& rect);
  Region(const GraphicsPath* path);
  Region(HRGN rgn);
  Region(const Region& other);
  // Deleted because a memberwise assignment would leave two regions sharing one RegionData.
  Region& operator=(const Region&) = delete;
  ~Region();
  // The new region is the caller's to delete, like the result of Clone.
  static Region* FromHRGN(HRGN rgn) { return new Region(rgn); }
  Region* Clone() const { return new Region(*this); }

  Status MakeInfinite();
  Status MakeEmpty();
  Status Intersect(const RectF& r);
  Status Intersect(const Rect& r);
  Status Intersect(const GraphicsPath* p);
  Status Intersect(const Region* r);
  Status Union(const RectF& r);
  Status Union(const Rect& r);
  Status Union(const GraphicsPath* p);
  Status Union(const Region* r);
  Status Exclude(const RectF& r);
  Status Exclude(const Rect& r);
  Status Exclude(const GraphicsPath* p);
  Status Exclude(const Region* r);
  Status Xor(const RectF& r);
  Status Xor(const Rect& r);
  Status Xor(const GraphicsPath* p);
  Status Xor(const Region* r);
  // Exclude with the operands swapped: keeps the part of the argument outside this region. For a
  // region spanning 0 to 10 and an argument spanning 5 to 15, Exclude leaves 0 to 5 and Complement
  // leaves 10 to 15.
  Status Complement(const RectF& r);
  Status Complement(const Rect& r);
  Status Complement(const GraphicsPath* p);
  Status Complement(const Region* r);
  Status Translate(REAL dx, REAL dy);
  // The casts select the REAL overload; plain INT arguments would call this function again.
  Status Translate(INT dx, INT dy) { return Translate(REAL(dx), REAL(dy)); }
  Status Transform(const Matrix* matrix);

  Status GetBounds(RectF* rect, const Graphics* g = nullptr) const;
  Status GetBounds(Rect* rect, const Graphics* g = nullptr) const;
  // A GDI region of the pixels whose centres lie inside; null for an
  // infinite region. The caller deletes it.
  HRGN GetHRGN(const Graphics* g = nullptr) const;
  BOOL IsEmpty(const Graphics* g = nullptr) const;
  BOOL IsInfinite(const Graphics* g = nullptr) const;
  BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
  BOOL IsVisible(INT x, INT y, const Graphics* g = nullptr) const { return IsVisible(REAL(x), REAL(y), g); }
  BOOL IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
  // Integer members lead to the INT overload first, which then casts to REAL.
  BOOL IsVisible(const Point& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
  BOOL Equals(const Region* other, const Graphics* g = nullptr) const;
  // Hands out the stored status and resets it to Ok, so a second call no longer sees the error.
  Status GetLastStatus() const { Status s = status_; status_ = Ok; return s; }

 private:
  friend struct Internal;
  RegionData* data_;
  mutable Status status_ = Ok;
};

}  // namespace Gdiplus
