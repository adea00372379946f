// Regions over QPainterPath. An infinite region stands for everything; the
// operations that need its outline use a rectangle larger than any surface.
#include "GdiplusInternal.h"
#include "gdi/ImageDC.h"

namespace Gdiplus {

namespace {

// Keeps each region as a path plus a flag for the infinite case, and answers set operations,
// bounds and hit tests from the two. The set operations all go through one Combine function, which
// changes the left operand in place. A fresh RegionData is infinite, so code that builds a bounded
// region must clear the flag, and while the flag is set the path is not consulted. A null operand
// is reported in the return value and also kept in status_.
const QRectF kEverything(-4194304, -4194304, 8388608, 8388608);

QPainterPath Outline(const RegionData* d) {
  if (!d->infinite) return d->path;
  QPainterPath p;
  p.addRect(kEverything);
  return p;
}

QPainterPath RectPath(const QRectF& r) {
  QPainterPath p;
  // A rectangle with no area, or with a negative size, becomes an empty path and so an empty
  // region.
  if (r.width() > 0 && r.height() > 0) p.addRect(r);
  return p;
}

Status Combine(RegionData* d, CombineMode mode, const QPainterPath& other, bool otherInfinite) {
  RegionData o;
  o.path = other;
  o.infinite = otherInfinite;
  switch (mode) {
    case CombineModeReplace: *d = o; break;
    case CombineModeIntersect:
      // Everything intersected with a shape is that shape, and an infinite operand leaves the
      // region as it was. No outline is needed in either case.
      if (d->infinite) *d = o;
      else if (!otherInfinite) d->path = d->path.intersected(other);
      break;
    case CombineModeUnion:
      // A fresh RegionData is the infinite region, which absorbs whatever is joined to it.
      if (d->infinite || otherInfinite) *d = RegionData();
      else d->path = d->path.united(other);
      break;
    case CombineModeExclude:
      // Cutting a shape from an infinite region gives the large rectangle with a hole in it. The
      // result counts as finite from then on.
      d->path = otherInfinite ? QPainterPath() : Outline(d).subtracted(other);
      d->infinite = false;
      break;
    case CombineModeComplement:
      // This is Exclude with the sides exchanged: what remains is the part of the operand that
      // lies outside this region, hence nothing when this region is infinite.
      d->path = d->infinite ? QPainterPath() : Outline(&o).subtracted(d->path);
      d->infinite = false;
      break;
    case CombineModeXor: {
      const QPainterPath a = Outline(d), b = Outline(&o);
      // Union less overlap: spans 0 to 10 and 5 to 15 leave 0 to 5 and 10 to 15. Two infinite
      // regions share the same outline and cancel to an empty one.
      d->path = a.united(b).subtracted(a.intersected(b));
      d->infinite = false;
      break;
    }
    default: return InvalidParameter;
  }
  return Ok;
}

}  // namespace

Region::Region() : data_(new RegionData) {}

Region::Region(const RectF& rect) : data_(new RegionData) {
  // RegionData starts out infinite, and with the flag left set the path would be ignored.
  data_->infinite = false;
  data_->path = RectPath(ToQRectF(rect));
}

Region::Region(const Rect& rect) : Region(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height))) {}

Region::Region(const GraphicsPath* path) : data_(new RegionData) {
  data_->infinite = false;
  if (const PathData* p = Internal::Data(path)) data_->path = p->path;
  else status_ = InvalidParameter;
}

Region::Region(HRGN rgn) : data_(new RegionData) {
  data_->infinite = false;
  if (!rgn) {
    status_ = InvalidParameter;
    return;
  }
  data_->path.addRegion(platform::gdi::RegionOf(rgn));
}

// The data is copied, not the pointer, because each region deletes its own.
Region::Region(const Region& other) : data_(new RegionData(*other.data_)) {}
Region::~Region() { delete data_; }

Status Region::MakeInfinite() {
  *data_ = RegionData();
  return Ok;
}

Status Region::MakeEmpty() {
  data_->infinite = false;
  data_->path = QPainterPath();
  return Ok;
}

// Each operation gets four overloads, for the two rectangle types, a path and a region. The region
// overload copies its operand first, so a region can be combined with itself without its path
// being read while it changes.
#define OVELLE_REGION_OPS(Name, mode)                                                                      \
  Status Region::Name(const RectF& r) { return Combine(data_, mode, RectPath(ToQRectF(r)), false); }      \
  Status Region::Name(const Rect& r) { return Combine(data_, mode, RectPath(QRectF(r.X, r.Y, r.Width, r.Height)), false); } \
  Status Region::Name(const GraphicsPath* p) {                                                              \
    if (!p) return status_ = InvalidParameter;                                                              \
    return Combine(data_, mode, Internal::Data(p)->path, false);                                            \
  }                                                                                                         \
  Status Region::Name(const Region* r) {                                                                    \
    if (!r) return status_ = InvalidParameter;                                                              \
    const RegionData copy = *r->data_;                                                                      \
    return Combine(data_, mode, copy.path, copy.infinite);                                                  \
  }
OVELLE_REGION_OPS(Intersect, CombineModeIntersect)
OVELLE_REGION_OPS(Union, CombineModeUnion)
OVELLE_REGION_OPS(Exclude, CombineModeExclude)
OVELLE_REGION_OPS(Xor, CombineModeXor)
OVELLE_REGION_OPS(Complement, CombineModeComplement)
#undef OVELLE_REGION_OPS

Status Region::Translate(REAL dx, REAL dy) {
  // Everything moved is still everything, so the infinite flag is left to stand; Transform does
  // the same.
  if (!data_->infinite) data_->path.translate(dx, dy);
  return Ok;
}

Status Region::Transform(const Matrix* matrix) {
  if (!matrix) return status_ = InvalidParameter;
  if (!data_->infinite) data_->path = ToQTransform(*matrix).map(data_->path);
  return Ok;
}

Status Region::GetBounds(RectF* rect, const Graphics*) const {
  if (!rect) return status_ = InvalidParameter;
  // An infinite region reports the large rectangle, whose numbers are powers of two and so survive
  // the conversion to REAL exactly.
  const QRectF r = data_->infinite ? kEverything : data_->path.isEmpty() ? QRectF() : data_->path.boundingRect();
  *rect = RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
  return Ok;
}

Status Region::GetBounds(Rect* rect, const Graphics* g) const {
  if (!rect) return status_ = InvalidParameter;
  RectF f;
  GetBounds(&f, g);
  // Rounds outwards so that the whole region stays inside: a 1 by 1 box at (0.5, 0.5) becomes 2 by
  // 2 at (0, 0).
  const QRect r = QRectF(f.X, f.Y, f.Width, f.Height).toAlignedRect();
  *rect = Rect(r.x(), r.y(), r.width(), r.height());
  return Ok;
}

HRGN Region::GetHRGN(const Graphics*) const {
  // Null stands for the infinite region here; an empty region still goes through MakeRegion.
  if (data_->infinite) return nullptr;
  const QRect bounds = data_->path.isEmpty() ? QRect() : data_->path.boundingRect().toAlignedRect();
  QRegion region;
  if (bounds.isEmpty()) {
    // nothing inside
  } else if (qint64(bounds.width()) * bounds.height() <= 64ll * 1024 * 1024) {
    // The pixels whose centres the path covers, as a fill would paint them.
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so stray alpha would otherwise mix with the filled
    // shape.
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    // The mask begins at the corner of the bounds, and the resulting region is moved back by the
    // same amount below.
    p.translate(-bounds.topLeft());
    p.fillPath(data_->path, Qt::black);
    p.end();
    region = platform::gdi::AlphaRegion(mask).translated(bounds.topLeft());
  } else {
    // Above 64 Mi pixels, more than 8192 by 8192, a mask would take over 256 MiB, so the region is
    // joined from the path's polygons instead.
    for (const QPolygonF& poly : data_->path.toFillPolygons())
      region = region.united(QRegion(poly.toPolygon(), data_->path.fillRule()));
  }
  return platform::gdi::MakeRegion(region);
}

BOOL Region::IsEmpty(const Graphics*) const {
  // The cheap tests come first; simplifying the path is left for outlines that have bounds but may
  // enclose nothing.
  return !data_->infinite && (data_->path.isEmpty() || data_->path.boundingRect().isEmpty() ||
                              data_->path.simplified().isEmpty());
}

BOOL Region::IsInfinite(const Graphics*) const { return data_->infinite; }

BOOL Region::IsVisible(REAL x, REAL y, const Graphics*) const {
  return data_->infinite || data_->path.contains(QPointF(x, y));
}

BOOL Region::Equals(const Region* other, const Graphics*) const {
  if (!other) return FALSE;
  if (data_->infinite || other->data_->infinite) return data_->infinite == other->data_->infinite;
  // Two shapes are equal when neither has anything outside the other, so paths built from
  // different points can still match. A finite region never equals an infinite one, however large
  // it is.
  return data_->path.subtracted(other->data_->path).isEmpty() && other->data_->path.subtracted(data_->path).isEmpty();
}

}  // namespace Gdiplus
