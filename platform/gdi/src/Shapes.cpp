// Lines and shapes drawn with the DC's pen and brush through its ROP2 mix,
// single pixels, focus rectangles and icons.
#include <cmath>

#include "GdiInternal.h"
#include "kernel/Errors.h"

namespace platform::gdi {
namespace {

// Dash patterns of one-pixel styled pens: on, off, on, off…
const std::vector<int>& DashesOf(int style) {
  // The plotter keeps a reference to one of these lists, so they must be static. The lengths add
  // up to the period, 24 pixels for dash and 6 for dot; the empty solid list gives period 0, which
  // Plot takes as no pattern at all.
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
  }
}

// Draws one-pixel lines into a shape mask the way GDI does: each segment
// leaves out its last point, and the dash pattern runs on across segments.
class LinePlotter {
 public:
  // Reads the pen without a null check, so callers must rule out a missing pen first, as Outline
  // does. In transparent mode the gap colour is 0, which Plot skips; in opaque mode gaps are
  // painted in the background colour.
  LinePlotter(DcObject* dc, QImage& mask, QPoint toMask)
      : mask_(mask), toMask_(toMask), dashes_(DashesOf(dc->state.pen->style)),
        pen_(ToPixel(PenColour(dc))), gap_(dc->state.bkMode == OPAQUE ? ToPixel(dc->state.bkColour) : 0) {
    for (int d : dashes_) period_ += d;
  }

  // Bresenham's line. From (0, 0) to (3, 1), dx is 3, dy is -1 and err starts at 2; it plots (0,
  // 0), (1, 0) and (2, 1), then stops on reaching (3, 1). A segment of zero length plots nothing.
  void Segment(QPoint from, QPoint to) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
      Plot(x, y);
      // Both tests must use the err from before this step, so it is saved first; when both pass,
      // the line moves diagonally.
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

 private:
  void Plot(int x, int y) {
    uint32_t colour = pen_;
    if (period_) {
      // Walks the on and off lengths until the position falls inside one. For the dot pattern,
      // step 4 passes the first 3 pixels, leaves position 1 in the second run, and so is a gap.
      int pos = step_++ % period_;
      bool on = true;
      for (int d : dashes_) {
        if (pos < d) break;
        pos -= d;
        on = !on;
      }
      if (!on) colour = gap_;
    }
    if (!colour) return;  // a gap in transparent mode
    QPoint m = QPoint(x, y) + toMask_;
    // The mask covers just the visible part of the shape, so points outside it are dropped. The
    // step was already counted above, so clipping does not shift the dash pattern.
    if (mask_.rect().contains(m)) reinterpret_cast<uint32_t*>(mask_.scanLine(m.y()))[m.x()] = colour;
  }

  QImage& mask_;
  QPoint toMask_;
  const std::vector<int>& dashes_;
  uint32_t pen_, gap_;
  int period_ = 0;
  int step_ = 0;
};

bool PenIsNull(const DcObject* dc) { return !dc->state.pen || dc->state.pen->style == PS_NULL; }
int PenWidth(const DcObject* dc) { return PenIsNull(dc) ? 0 : dc->state.pen->width; }

// Wide pens are drawn solid whatever their style; the dash lists serve one-pixel pens.
QPen WidePen(const DcObject* dc, Qt::PenJoinStyle join) {
  return QPen(ToQColor(PenColour(dc)), PenWidth(dc), Qt::SolidLine, Qt::RoundCap, join);
}

// The outline of a polyline (closed when asked) with the DC's pen.
void Outline(Surface& s, QImage& mask, QPainter& p, QPoint toMask, const QPolygon& points, bool closed) {
  DcObject* dc = s.dc();
  // This must come before the plotter is built, since its constructor reads the pen.
  if (PenIsNull(dc) || points.size() < 2) return;
  if (PenWidth(dc) <= 1) {
    // One plotter serves the whole figure, so the dashes carry on around its corners.
    LinePlotter plot(dc, mask, toMask);
    for (int i = 1; i < points.size(); ++i) plot.Segment(points[i - 1], points[i]);
    // The closing segment draws the last point and stops short of the first, which the first
    // segment already drew, so each corner is plotted by one segment. Left open, the polyline
    // lacks its final point.
    if (closed) plot.Segment(points.last(), points.first());
    return;
  }
  p.setPen(WidePen(dc, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (closed)
    p.drawPolygon(points);
  else
    p.drawPolyline(points);
}

// Half the pen lies on each side of the line, and one more pixel allows for rounding: a width of 5
// adds 3 pixels all round. Anything drawn outside these bounds is lost, because DrawShape sizes
// its mask by them.
QRect Bounds(const QPolygon& points, int penWidth) {
  int m = penWidth / 2 + 1;
  return points.boundingRect().adjusted(-m, -m, m, m);
}

// Accepts corners in any order and turns the exclusive right and bottom into QRect's inclusive
// ones: 0, 0, 10, 10 becomes 10 pixels wide with right() equal to 9.
QRect BoxOf(int left, int top, int right, int bottom) {
  return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
               QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

// Turns a DC handle into its object and runs the body on it. The result reports only whether the
// handle was valid: a shape that is clipped away entirely still returns TRUE.
template <class F>
BOOL Shape(HDC dc, F body) {
  DcObject* d = DcOf(dc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  body(d);
  return TRUE;
}

// Fills and outlines a closed figure given as a painter path.
BOOL FilledFigure(HDC dc, QRect box, const std::function<void(QPainter&)>& figure) {
  // Runs the figure twice, first with the brush and no pen, then with the pen and no brush, so
  // that the outline lies over the fill. The callback must therefore only draw and leave pen and
  // brush alone.
  return Shape(dc, [&](DcObject* d) {
    const int w = PenWidth(d);
    DrawShape(d, box.adjusted(-w, -w, w, w), [&](Surface& s, QImage&, QPainter& p, QPoint) {
      QBrush brush = QtBrush(s, d->state.brush);
      if (brush.style() != Qt::NoBrush) {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        figure(p);
      }
      if (!PenIsNull(d)) {
        p.setPen(w <= 1 ? QPen(ToQColor(PenColour(d)), 1) : WidePen(d, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        figure(p);
      }
    });
  });
}

}  // namespace

// The clip is in image coordinates, so it is set before the translation; afterwards callers draw
// in logical coordinates. Declare the painter after the surface, so that it is destroyed before
// the image it paints on.
bool StartPainter(Surface& s, QPainter& p) {
  if (!s.ok() || !p.begin(&s.image())) return false;
  p.setClipRegion(s.clip());
  p.translate(s.offset());
  return true;
}

// Draws the shape into a mask first, then mixes the mask into the image with the DC's ROP2. Where
// fill and outline overlap, the mask keeps the last colour, so each image pixel is mixed once;
// mixing twice with an inverting mode would undo itself.
void DrawShape(DcObject* dc, QRect bounds, const ShapeFn& draw) {
  LockSet held(LocksOf(dc));
  Surface s(dc, true);
  if (!s.ok()) return;
  // From here on coordinates are those of the image. With offset (100, 50), bounds starting at (5,
  // 5) and nothing clipped, the area starts at (105, 55) and toMask becomes (-5, -5), which puts
  // logical (5, 5) at mask (0, 0).
  const QRect area = bounds.translated(s.offset()) & s.clip().boundingRect();
  if (area.isEmpty()) return;
  QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; zero alpha is what marks a pixel as untouched.
  mask.fill(0);
  const QPoint toMask = s.offset() - area.topLeft();
  {
    // The painter lives only in this block, so it has finished before the mask is read below.
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(toMask);
    draw(s, mask, p, toMask);
  }
  const int rop2 = dc->state.rop2;
  QImage& image = s.image();
  for (const QRect& r : s.clip() & area) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
      // The row pointer is moved back by area.left(), so in[] takes the same image x as out[].
      const auto* in = reinterpret_cast<const uint32_t*>(mask.constScanLine(y - area.top())) - area.left();
      for (int x = r.left(); x <= r.right(); ++x) {
        const uint32_t m = in[x];
        // Alpha only tells drawn from untouched here and is stripped before the mix.
        if (m >> 24) out[x] = Rop2(rop2, m & 0x00FFFFFFu, out[x]);
      }
    }
  }
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL LineTo(HDC dc, int x, int y) {
  return Shape(dc, [&](DcObject* d) {
    QPolygon line{d->state.position, QPoint(x, y)};
    DrawShape(d, Bounds(line, PenWidth(d)), [&](Surface& s, QImage& mask, QPainter& p, QPoint toMask) {
      Outline(s, mask, p, toMask, line, false);
    });
    // The position moves even when the line was clipped away. A one-pixel line leaves out its end
    // point, which the next LineTo then draws as its first.
    d->state.position = QPoint(x, y);
  });
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  QPolygon line;
  for (int i = 0; i < count; ++i) line << QPoint(points[i].x, points[i].y);
  return Shape(dc, [&](DcObject* d) {
    DrawShape(d, Bounds(line, PenWidth(d)), [&](Surface& s, QImage& mask, QPainter& p, QPoint toMask) {
      Outline(s, mask, p, toMask, line, false);
    });
  });
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  if (!points || count == 0) return FALSE;
  return Shape(dc, [&](DcObject* d) {
    // The current position is the first vertex, so a single point is enough here, while Polyline
    // needs two and leaves the position alone.
    QPolygon line{d->state.position};
    for (DWORD i = 0; i < count; ++i) line << QPoint(points[i].x, points[i].y);
    DrawShape(d, Bounds(line, PenWidth(d)), [&](Surface& s, QImage& mask, QPainter& p, QPoint toMask) {
      Outline(s, mask, p, toMask, line, false);
    });
    d->state.position = line.last();
  });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  const QRect box = BoxOf(left, top, right, bottom);
  if (box.isEmpty()) return TRUE;
  return Shape(dc, [&](DcObject* d) {
    const int w = PenWidth(d);
    DrawShape(d, box.adjusted(-w, -w, w, w), [&](Surface& s, QImage& mask, QPainter& p, QPoint toMask) {
      QBrush brush = QtBrush(s, d->state.brush);
      if (brush.style() != Qt::NoBrush) {
        // Without a pen the filled area is one pixel smaller each way.
        p.fillRect(w ? box : box.adjusted(0, 0, -1, -1), brush);
      }
      // These corners are inclusive, so the outline runs along the last row and column inside the
      // box: for 0 to 10 they lie at 0 and 9.
      const QPolygon corners{box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
      if (w <= 1)
        Outline(s, mask, p, toMask, corners, true);
      else {
        p.setPen(WidePen(d, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // QPainter strokes a rectangle's right edge at x + width, so the box is made one smaller
        // to centre the line on its last pixel column. Ellipse, RoundRect and ArcFigure shrink
        // their shapes for the same reason.
        p.drawRect(box.adjusted(0, 0, -1, -1));
      }
    });
  });
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  const QRect box = BoxOf(left, top, right, bottom);
  if (box.isEmpty()) return TRUE;
  const QRect shape = box.adjusted(0, 0, -1, -1);
  return FilledFigure(dc, box, [&](QPainter& p) { p.drawEllipse(shape); });
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  const QRect box = BoxOf(left, top, right, bottom);
  if (box.isEmpty()) return TRUE;
  const QRect shape = box.adjusted(0, 0, -1, -1);
  // Width and height span the whole corner ellipse; the painter takes radii, so both are halved.
  return FilledFigure(dc, box, [&](QPainter& p) { p.drawRoundedRect(shape, width / 2.0, height / 2.0); });
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  return Shape(dc, [&](DcObject* d) {
    DrawShape(d, Bounds(polygon, PenWidth(d)), [&](Surface& s, QImage& mask, QPainter& p, QPoint toMask) {
      QBrush brush = QtBrush(s, d->state.brush);
      if (brush.style() != Qt::NoBrush) {
        // The fill is drawn without a pen, leaving the edge to Outline, which knows the dash
        // patterns and plots over the fill.
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPolygon(polygon, d->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
      }
      Outline(s, mask, p, toMask, polygon, true);
    });
  });
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  if (!points || !counts || polygons <= 0) return FALSE;
  BOOL ok = TRUE;
  // The points of all polygons lie end to end: counts of 3 and 4 start at 0 and 3. The offset must
  // advance before i does, as it uses the count just drawn. A polygon that fails makes the result
  // FALSE, but the rest are still drawn.
  for (int i = 0, at = 0; i < polygons; at += counts[i], ++i) ok &= Polygon(dc, points + at, counts[i]);
  return ok;
}

// The angle in degrees from the box's centre, counter-clockwise from three o'clock, between -180
// and 180. Image y grows downwards, so it is negated: in a 10 by 10 box at the origin, the point
// (5, 0) gives 90.
static double AngleOf(QRect box, int x, int y) {
  const QPointF c = QRectF(box).center();
  return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI;
}

static BOOL ArcFigure(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, bool pie) {
  const QRect box = BoxOf(left, top, right, bottom);
  if (box.isEmpty()) return TRUE;
  const double start = AngleOf(box, xs, ys);
  double span = AngleOf(box, xe, ye) - start;
  // Start 90 and end 0 give -90, which becomes 270. Equal angles give 0, which becomes 360, the
  // whole ellipse.
  if (span <= 0) span += 360;  // arcs run counter-clockwise
  const QRect shape = box.adjusted(0, 0, -1, -1);
  // QPainter counts angles in sixteenths of a degree, so 90 degrees is 1440.
  const int a = int(std::lround(start * 16)), b = int(std::lround(span * 16));
  if (pie) return FilledFigure(dc, box, [&](QPainter& p) { p.drawPie(shape, a, b); });
  return Shape(dc, [&](DcObject* d) {
    if (PenIsNull(d)) return;
    DrawShape(d, box.adjusted(-PenWidth(d), -PenWidth(d), PenWidth(d), PenWidth(d)),
              [&](Surface&, QImage&, QPainter& p, QPoint) {
                p.setPen(PenWidth(d) <= 1 ? QPen(ToQColor(PenColour(d)), 1) : WidePen(d, Qt::RoundJoin));
                p.drawArc(shape, a, b);
              });
  });
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  return ArcFigure(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, false);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  return ArcFigure(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, true);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  DcObject* d = DcOf(dc);
  if (!d) return CLR_INVALID;
  LockSet held(LocksOf(d));
  Surface s(d, true);
  const QPoint at = s.LogicalToImage(QPoint(x, y));
  if (!s.ok() || !s.clip().contains(at)) return CLR_INVALID;
  // The pixel is stored directly, without the ROP2 mix that shapes go through.
  reinterpret_cast<uint32_t*>(s.image().scanLine(at.y()))[at.x()] = ToPixel(colour);
  // Clearing the top byte keeps the result distinct from CLR_INVALID, which has all bits set;
  // SetPixelV relies on that.
  return colour & 0xFFFFFF;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour) { return SetPixel(dc, x, y, colour) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y) {
  DcObject* d = DcOf(dc);
  if (!d) return CLR_INVALID;
  LockSet held(LocksOf(d));
  Surface s(d, false);
  const QPoint at = s.LogicalToImage(QPoint(x, y));
  if (!s.ok() || !s.clip().contains(at)) return CLR_INVALID;
  return FromPixel(reinterpret_cast<const uint32_t*>(s.image().constScanLine(at.y()))[at.x()]);
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  DcObject* d = DcOf(dc);
  if (!d || !rect) return FALSE;
  LockSet held(LocksOf(d));
  Surface s(d, true);
  if (!s.ok()) return FALSE;
  const QRect r = BoxOf(rect->left, rect->top, rect->right, rect->bottom).translated(s.offset());
  if (r.isEmpty()) return TRUE;
  // A dotted frame drawn by inversion: drawing it again removes it.
  auto flip = [&](int x, int y) {
    // Every second pixel is flipped, chosen by image position, so a repeat call with the same
    // rectangle meets the same pixels and restores them.
    if (((x + y) & 1) == 0 && s.clip().contains(QPoint(x, y))) {
      auto& px = reinterpret_cast<uint32_t*>(s.image().scanLine(y))[x];
      px ^= 0x00FFFFFFu;
    }
  };
  for (int x = r.left(); x <= r.right(); ++x) {
    flip(x, r.top());
    // No pixel may be flipped twice, or it would return to its old colour. So a frame one row high
    // skips its bottom edge, one a single column wide skips its right edge, and the side loop
    // leaves out the corner rows.
    if (r.bottom() != r.top()) flip(x, r.bottom());
  }
  for (int y = r.top() + 1; y < r.bottom(); ++y) {
    flip(r.left(), y);
    if (r.right() != r.left()) flip(r.right(), y);
  }
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH flicker, UINT flags) {
  DcObject* d = DcOf(dc);
  IconObject* i = IconOf(icon);
  if (!d || !i) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A width or height of zero or less takes that measure from the icon itself, which is how
  // DrawIcon asks for the natural size.
  const QSize size(width > 0 ? width : i->image.width(), height > 0 ? height : i->image.height());
  // The brush paints the icon's whole rectangle first, so it shows through wherever the icon is
  // transparent.
  if (flicker) {
    RECT r{x, y, x + size.width(), y + size.height()};
    FillRect(dc, &r, flicker);
  }
  if (!(flags & DI_IMAGE)) return TRUE;  // the mask alone leaves nothing visible here
  LockSet held(LocksOf(d));
  Surface s(d, true);
  QPainter p;
  if (!StartPainter(s, p)) return FALSE;
  // Smoothing is only wanted when the icon is scaled; at its own size the pixels are copied as
  // they are.
  p.setRenderHint(QPainter::SmoothPixmapTransform, size != i->image.size());
  p.drawImage(QRect(QPoint(x, y), size), i->image);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
