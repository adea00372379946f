// Regions: sets of pixels made of rectangles, ellipses, rounded rectangles
// and polygons, combined, moved and queried.
#include <QPainterPath>

#include <cstring>

#include "GdiInternal.h"
#include "kernel/Errors.h"

namespace platform::gdi {
namespace {

// The pixels whose centres a filled path covers, inside `box`.
QRegion Rasterise(QRect box, const QPainterPath& path) {
  // A zero-sized QImage is null and cannot be painted on, so an empty box ends here with an empty
  // region.
  if (box.isEmpty()) return QRegion();
  QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The path is in region coordinates while the mask starts at (0, 0), so drawing is shifted by
    // the box's corner and the return line shifts the result back. With a box at (10, 20), pixel
    // (10, 20) is painted at (0, 0).
    p.translate(-box.topLeft());
    p.fillPath(path, Qt::black);
  }
  return AlphaRegion(mask).translated(box.topLeft());
}

// Takes the corners in any order. Right and bottom are exclusive, but QRect's two-point
// constructor includes both corners, hence the - 1. Box(10, 0, 4, 5) covers x 4 to 9 and y 0 to 4;
// equal left and right give width 0, an empty rectangle.
QRect Box(int left, int top, int right, int bottom) {
  return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
               QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

template <class F>
auto WithRegion(HRGN rgn, F f, decltype(f(nullptr)) failure) {
  RegionObject* r = RegionOf_(rgn);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  static std::mutex mu;  // regions may be shared between threads
  std::lock_guard<std::mutex> lock(mu);
  return f(r);
}

}  // namespace

// Returns a copy. A bad handle gives an empty region, which looks like a valid one, so callers
// that must tell them apart check RegionOf_ first, as CombineRgn and EqualRgn do.
QRegion RegionOf(HRGN rgn) {
  return WithRegion(rgn, [](RegionObject* r) { return r->region; }, QRegion());
}

HRGN MakeRegion(const QRegion& region) {
  auto* r = new RegionObject;
  r->region = region;
  return static_cast<HRGN>(Register(r));
}

}  // namespace platform::gdi

using namespace platform::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return MakeRegion(QRegion(Box(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const QRect box = Box(left, top, right, bottom);
  QPainterPath path;
  path.addEllipse(QRectF(box.left(), box.top(), box.width(), box.height()));
  return MakeRegion(Rasterise(box, path));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  const QRect box = Box(left, top, right, bottom);
  QPainterPath path;
  // Width and height are the full axes of the corner ellipse, while addRoundedRect wants radii: a
  // width of 10 gives a radius of 5.
  path.addRoundedRect(QRectF(box.left(), box.top(), box.width(), box.height()), std::abs(width) / 2.0,
                      std::abs(height) / 2.0);
  return MakeRegion(Rasterise(box, path));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Too few points to enclose an area still give a valid handle, to an empty region, not a null
  // one.
  if (!points || count < 3) return MakeRegion(QRegion());
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  return MakeRegion(QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data) {
  // The size test comes before the read of iType, so a block too short for its header is refused
  // unread.
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const DWORD count = data->rdh.nCount;
  if (size < sizeof(RGNDATAHEADER) + count * sizeof(RECT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QRegion region;
  for (DWORD i = 0; i < count; ++i) {
    RECT rc;
    // Buffer is a plain byte array with no promised alignment for RECT, so each rectangle is
    // copied out before use.
    std::memcpy(&rc, data->Buffer + i * sizeof(RECT), sizeof(RECT));
    // Adding unites: overlapping rectangles merge and empty ones add nothing, so the region may
    // end with a different rectangle count than nCount.
    region += Box(rc.left, rc.top, rc.right, rc.bottom);
  }
  // Only moves are honoured; the system never scales or turns regions.
  if (transform) region.translate(int(transform->eDx), int(transform->eDy));
  return MakeRegion(region);
}

// Meant to be called twice: with null data it returns the bytes needed, then with a buffer it
// fills it and returns the same number. A buffer that is too small gives 0 and is left untouched.
DWORD GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data) {
  return WithRegion(rgn, [&](RegionObject* r) -> DWORD {
    const DWORD count = DWORD(r->region.rectCount());
    const DWORD needed = DWORD(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    if (!data) return needed;
    if (size < needed) return 0;
    const QRect b = r->region.boundingRect();
    data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, count, DWORD(count * sizeof(RECT)),
                              RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()}};
    DWORD i = 0;
    for (const QRect& q : r->region) {
      // Right and bottom go out exclusive, as left + width, because QRect::right() is one less.
      // ExtCreateRegion reads them back the same way through Box.
      RECT rc{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
      std::memcpy(data->Buffer + i++ * sizeof(RECT), &rc, sizeof(RECT));
    }
    return needed;
  }, 0);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  QRegion a = RegionOf(src1);
  if (!RegionOf_(dest) || !RegionOf_(src1) || (mode != RGN_COPY && !RegionOf_(src2))) return ERROR;
  // Both operands are copies, so dest may be the same handle as src1 or src2. RGN_COPY never looks
  // at src2, which may then be null.
  QRegion b = mode == RGN_COPY ? QRegion() : RegionOf(src2);
  QRegion result;
  switch (mode) {
    case RGN_AND: result = a & b; break;
    case RGN_OR: result = a | b; break;
    case RGN_XOR: result = a ^ b; break;
    case RGN_DIFF: result = a - b; break;
    case RGN_COPY: result = a; break;
    default: return ERROR;
  }
  return WithRegion(dest, [&](RegionObject* r) {
    r->region = result;
    return RegionType(result);
  }, ERROR);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  return WithRegion(rgn, [&](RegionObject* r) {
    r->region = QRegion(Box(left, top, right, bottom));
    return TRUE;
  }, FALSE);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  return WithRegion(rgn, [&](RegionObject* r) { return BOOL(r->region.contains(QPoint(x, y))); }, FALSE);
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
  if (!rect) return FALSE;
  return WithRegion(rgn, [&](RegionObject* r) {
    return BOOL(r->region.intersects(Box(rect->left, rect->top, rect->right, rect->bottom)));
  }, FALSE);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  // Without this check two bad handles would both read as empty regions and compare equal.
  if (!RegionOf_(a) || !RegionOf_(b)) return ERROR;
  return RegionOf(a) == RegionOf(b);
}

int GetRgnBox(HRGN rgn, LPRECT box) {
  return WithRegion(rgn, [&](RegionObject* r) {
    const QRect b = r->region.boundingRect();
    if (box) *box = r->region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionType(r->region);
  }, ERROR);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  return WithRegion(rgn, [&](RegionObject* r) {
    r->region.translate(dx, dy);
    return RegionType(r->region);
  }, ERROR);
}
