// Paths over QPainterPath. Angles turn clockwise on the screen here and
// counter-clockwise in Qt, hence the negated angles.
#include <QPainterPathStroker>

#include <vector>

#include "GdiplusInternal.h"

namespace Gdiplus {

namespace {

// Builds a path figure by figure on a QPainterPath, keeping beside it a flag, figureOpen, that
// says whether the next segment continues the current figure. Lines, arcs and curves go through
// one helper: it moves to the start point when no figure is open, and otherwise draws a joining
// line unless the pen is already there. Closed shapes and text clear the flag, so what follows
// starts afresh. Text and widened outlines are looked up in per-thread stores before being built.
// Methods that reject their input record the error in status_ as well as returning it.
void Begin(PathData* d, const QPointF& p) {
  if (!d->figureOpen) d->path.moveTo(p);
  else if (d->path.currentPosition() != p) d->path.lineTo(p);
  d->figureOpen = true;
}

QPolygonF Polygon(const PointF* points, INT count) {
  QPolygonF poly;
  for (INT i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
  return poly;
}
QPolygonF Polygon(const Point* points, INT count) {
  QPolygonF poly;
  for (INT i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
  return poly;
}

// Text outlines and widened outlines take long to build, and a page that is
// painted again asks for the same ones every time (a dragged photo repaints
// every text of the page). Each thread keeps its last results: an outline is
// built only when its text, font, box and format, or its source path and
// pen, are new.
template <class Key>
class RecentPaths {
 public:
  // The pointer leads into the vector, so it holds only until the next Keep, which may move or
  // overwrite entries. Callers copy the path out at once.
  const QPainterPath* Find(const Key& key) {
    for (Entry& e : entries_)
      if (e.key == key) {
        e.used = ++clock_;
        return &e.path;
      }
    return nullptr;
  }
  // Does not look for an equal key; callers come here only after Find returned null, which keeps
  // the keys distinct.
  void Keep(const Key& key, const QPainterPath& path) {
    if (entries_.size() < kCapacity) {
      entries_.push_back({key, path, ++clock_});
      return;
    }
    // The clock rises on each hit and each Keep, so no two entries share a value and the smallest
    // marks the outline left unused longest.
    Entry* oldest = &entries_[0];
    for (Entry& e : entries_)
      if (e.used < oldest->used) oldest = &e;
    *oldest = Entry{key, path, ++clock_};
  }

 private:
  static constexpr size_t kCapacity = 96;
  struct Entry {
    Key key;
    QPainterPath path;
    unsigned long long used;
  };
  std::vector<Entry> entries_;
  unsigned long long clock_ = 0;
};

struct TextKey {
  QString text;
  QString font;
  // Outlines are stored at their final place, so position counts as well as size: the same text at
  // another origin is another entry.
  RectF layout;
  INT flags, alignment, lineAlignment, trimming, hotkeyPrefix;
  bool operator==(const TextKey& o) const {
    return text == o.text && font == o.font && layout.X == o.layout.X && layout.Y == o.layout.Y &&
           layout.Width == o.layout.Width && layout.Height == o.layout.Height && flags == o.flags &&
           alignment == o.alignment && lineAlignment == o.lineAlignment && trimming == o.trimming &&
           hotkeyPrefix == o.hotkeyPrefix;
  }
};

struct WidenKey {
  QPainterPath source;
  qreal width, miterLimit;
  int join, cap, style;
  bool operator==(const WidenKey& o) const {
    // The cheap number tests and the element count come first, so that the point by point
    // comparison of the paths runs only for likely matches.
    return width == o.width && miterLimit == o.miterLimit && join == o.join && cap == o.cap && style == o.style &&
           source.elementCount() == o.source.elementCount() && source == o.source;
  }
};

}  // namespace

// SetFillMode writes through data_, which the initializer has already allocated.
GraphicsPath::GraphicsPath(FillMode mode) : data_(new PathData) { SetFillMode(mode); }
// The copy gets a PathData of its own, since each object deletes its data_ in the destructor.
GraphicsPath::GraphicsPath(const GraphicsPath& other) : data_(new PathData(*other.data_)) {}
GraphicsPath::~GraphicsPath() { delete data_; }

Status GraphicsPath::Reset() {
  // Saved first, because the fresh PathData below would otherwise put the fill mode back to its
  // default.
  const Qt::FillRule rule = data_->path.fillRule();
  *data_ = PathData();
  data_->path.setFillRule(rule);
  return Ok;
}

Status GraphicsPath::SetFillMode(FillMode mode) {
  data_->path.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return Ok;
}

FillMode GraphicsPath::GetFillMode() const {
  return data_->path.fillRule() == Qt::WindingFill ? FillModeWinding : FillModeAlternate;
}

// Adds nothing to the path itself; the next segment's Begin does the move.
Status GraphicsPath::StartFigure() {
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::CloseFigure() {
  // With no open figure there is nothing to close, so a second call in a row changes nothing.
  if (data_->figureOpen) data_->path.closeSubpath();
  data_->figureOpen = false;
  return Ok;
}

// Rebuilds the path from one polygon per figure and closes each. Curves come back as runs of short
// straight lines.
Status GraphicsPath::CloseAllFigures() {
  QPainterPath closed;
  closed.setFillRule(data_->path.fillRule());
  for (const QPolygonF& poly : data_->path.toSubpathPolygons()) {
    closed.addPolygon(poly);
    closed.closeSubpath();
  }
  data_->path = closed;
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  // After a line from (0,0) to (10,0), one starting at (10,0) adds a single segment, while one
  // starting at (20,0) first gets a joining line from (10,0).
  Begin(data_, QPointF(x1, y1));
  data_->path.lineTo(x2, y2);
  return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, INT count) {
  // A single point is accepted: it only starts or extends a figure. The check also keeps poly[0]
  // below within range.
  if (!points || count < 1) return status_ = InvalidParameter;
  const QPolygonF poly = Polygon(points, count);
  Begin(data_, poly[0]);
  for (int i = 1; i < poly.size(); ++i) data_->path.lineTo(poly[i]);
  return Ok;
}

Status GraphicsPath::AddLines(const Point* points, INT count) {
  if (!points || count < 1) return status_ = InvalidParameter;
  const QPolygonF poly = Polygon(points, count);
  Begin(data_, poly[0]);
  for (int i = 1; i < poly.size(); ++i) data_->path.lineTo(poly[i]);
  return Ok;
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
  if (width <= 0 || height <= 0) return status_ = InvalidParameter;
  const QRectF r(x, y, width, height);
  // The scratch path works out where the arc starts, so that Begin can move or join to that point.
  // Without it arcTo would draw a line from wherever the last figure ended. For the box
  // (0,0,10,10) and a start angle of 90 the point is (5,10), the bottom.
  QPainterPath probe;
  probe.arcMoveTo(r, -startAngle);
  Begin(data_, probe.currentPosition());
  data_->path.arcTo(r, -startAngle, -sweepAngle);
  return Ok;
}

Status GraphicsPath::AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
  Begin(data_, QPointF(p1.X, p1.Y));
  data_->path.cubicTo(p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
  return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& rect) {
  if (rect.Width <= 0 || rect.Height <= 0) return Ok;  // nothing to add
  data_->path.addRect(ToQRectF(rect));
  // Left set, the flag would make the next segment join on to the rectangle.
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height) {
  data_->path.addEllipse(QRectF(x, y, width, height));
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count) {
  if (!points || count < 3) return status_ = InvalidParameter;
  data_->path.addPolygon(Polygon(points, count));
  data_->path.closeSubpath();
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddPolygon(const Point* points, INT count) {
  if (!points || count < 3) return status_ = InvalidParameter;
  data_->path.addPolygon(Polygon(points, count));
  data_->path.closeSubpath();
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
  if (width <= 0 || height <= 0) return status_ = InvalidParameter;
  const QRectF r(x, y, width, height);
  // From the centre, arcTo draws the first radius to the start of the arc, and closeSubpath draws
  // the second one back.
  data_->path.moveTo(r.center());
  data_->path.arcTo(r, -startAngle, -sweepAngle);
  data_->path.closeSubpath();
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddPath(const GraphicsPath* path, BOOL connect) {
  if (!path) return status_ = InvalidParameter;
  // Joining needs an open figure here to join from; without one the other path is appended with
  // its figures separate, even when connect is set.
  if (connect && data_->figureOpen) data_->path.connectPath(path->data_->path);
  else data_->path.addPath(path->data_->path);
  data_->figureOpen = path->data_->figureOpen;
  return Ok;
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const RectF& layout, const StringFormat* format) {
  if (!text || !family || emSize <= 0) return status_ = InvalidParameter;
  if (!family->IsAvailable()) return status_ = FontFamilyNotFound;
  const QFont font = Internal::FamilyFont(family, style, emSize);
  const QString string = ToQString(text, length);
  // The key needs plain values to compare, so a null format is stood in for by a default one.
  const StringFormat f = format ? *format : StringFormat();
  const TextKey key{string,          font.key(),         layout,
                    f.GetFormatFlags(), f.GetAlignment(), f.GetLineAlignment(),
                    f.GetTrimming(),    f.GetHotkeyPrefix()};
  // One store per thread, so no lock is needed.
  thread_local RecentPaths<TextKey> recent;
  if (const QPainterPath* kept = recent.Find(key)) {
    data_->path.addPath(*kept);
  } else {
    QPainterPath glyphs;
    glyphs.setFillRule(data_->path.fillRule());
    AddLaidOutText(glyphs, LayOutText(string, font, layout, format), font);
    recent.Keep(key, glyphs);
    data_->path.addPath(glyphs);
  }
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const PointF& origin, const StringFormat* format) {
  // A bare origin becomes a layout box of zero width and height at that point.
  return AddString(text, length, family, style, emSize, RectF(origin.X, origin.Y, 0, 0), format);
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const Point& origin, const StringFormat* format) {
  return AddString(text, length, family, style, emSize, RectF(REAL(origin.X), REAL(origin.Y), 0, 0), format);
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const Rect& layout, const StringFormat* format) {
  return AddString(text, length, family, style, emSize,
                   RectF(REAL(layout.X), REAL(layout.Y), REAL(layout.Width), REAL(layout.Height)), format);
}

Status GraphicsPath::Transform(const Matrix* matrix) {
  if (!matrix) return Ok;
  // Maps the points already added; segments added later are not affected.
  data_->path = ToQTransform(*matrix).map(data_->path);
  return Ok;
}

// Replaces the path with the outline of its stroke, so calling it twice outlines the outline.
Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, REAL) {
  if (!pen) return status_ = InvalidParameter;
  QPen q = Internal::ToQPen(pen);
  if (q.widthF() <= 0) q.setWidthF(1);
  // The matrix is applied before stroking, so it does not scale the pen: a pen of width 2 under a
  // scale of 3 still gives a band 2 wide.
  const QPainterPath source = matrix ? ToQTransform(*matrix).map(data_->path) : data_->path;
  const WidenKey key{source, q.widthF(), q.miterLimit(), int(q.joinStyle()), int(q.capStyle()), int(q.style())};
  thread_local RecentPaths<WidenKey> recent;
  if (const QPainterPath* kept = recent.Find(key)) {
    data_->path = *kept;
  } else {
    QPainterPathStroker stroker(q);
    data_->path = stroker.createStroke(source);
    // Stroke outlines can overlap themselves, and alternate filling would leave holes there. The
    // path keeps this fill mode afterwards.
    data_->path.setFillRule(Qt::WindingFill);
    recent.Keep(key, data_->path);
  }
  data_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::Flatten(const Matrix* matrix, REAL) {
  QPainterPath flat;
  flat.setFillRule(data_->path.fillRule());
  const QTransform t = matrix ? ToQTransform(*matrix) : QTransform();
  // toSubpathPolygons maps by the matrix and turns curves into line segments in one step.
  for (const QPolygonF& poly : data_->path.toSubpathPolygons(t)) flat.addPolygon(poly);
  data_->path = flat;
  return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
  if (!bounds) return status_ = InvalidParameter;
  QPainterPath p = matrix ? ToQTransform(*matrix).map(data_->path) : data_->path;
  if (pen) {
    QPen q = Internal::ToQPen(pen);
    if (q.widthF() <= 0) q.setWidthF(1);
    // The outline grows the box by half the pen on each side: a 10 by 10 rectangle at (0,0) with a
    // pen of width 2 gives (-1,-1,12,12).
    p = QPainterPathStroker(q).createStroke(p).united(p);
  }
  // A path with nothing drawn reports a zero rectangle at the origin.
  const QRectF r = p.isEmpty() ? QRectF() : p.boundingRect();
  *bounds = RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
  return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const {
  if (!bounds) return status_ = InvalidParameter;
  RectF f;
  GetBounds(&f, matrix, pen);
  // Rounds outwards so the whole path stays inside: x 1.2 with width 3.5 ends at 4.7 and becomes x
  // 1, width 4.
  const QRect r = QRectF(f.X, f.Y, f.Width, f.Height).toAlignedRect();
  *bounds = Rect(r.x(), r.y(), r.width(), r.height());
  return Ok;
}

Status GraphicsPath::GetLastPoint(PointF* point) const {
  if (!point || data_->path.isEmpty()) return status_ = InvalidParameter;
  const QPointF p = data_->path.currentPosition();
  *point = PointF(REAL(p.x()), REAL(p.y()));
  return Ok;
}

// Counts control points too: one Bezier curve in an empty path gives 4, the move and three curve
// points.
INT GraphicsPath::GetPointCount() const { return INT(data_->path.elementCount()); }

// The answer follows the fill mode where figures overlap.
BOOL GraphicsPath::IsVisible(REAL x, REAL y, const void*) const { return data_->path.contains(QPointF(x, y)); }

}  // namespace Gdiplus
