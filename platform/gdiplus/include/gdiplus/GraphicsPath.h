// Paths: figures of lines, arcs, Béziers, rectangles, ellipses and text
// outlines. A figure stays open (the next line or arc joins it) until
// CloseFigure or StartFigure; rectangles, ellipses, polygons and text are
// closed figures of their own.
#pragma once

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

// Collects geometry through Add calls and then offers it for transforming, flattening, widening
// and hit testing. Inline overloads for integers, points and rectangles hold no geometry code:
// they convert their arguments and forward until a floating-point version declared here without a
// body is reached. The geometry sits behind data_, whose type is only named here, so users of the
// header do not depend on its layout. Failures come back as a Status, and status_ keeps one for
// GetLastStatus.
class FontFamily;
class Matrix;
class Pen;
class StringFormat;
struct PathData;

class GraphicsPath {
 public:
  GraphicsPath(FillMode mode = FillModeAlternate);
  GraphicsPath(const GraphicsPath& other);
  // Assignment is deleted because a memberwise one would copy the raw data_ pointer and leave two
  // paths on the same PathData. Copy with the constructor or Clone.
  GraphicsPath& operator=(const GraphicsPath&) = delete;
  ~GraphicsPath();
  // The copy is allocated with new and belongs to the caller, who deletes it.
  GraphicsPath* Clone() const { return new GraphicsPath(*this); }

  Status Reset();
  Status SetFillMode(FillMode mode);
  FillMode GetFillMode() const;
  Status StartFigure();
  Status CloseFigure();
  Status CloseAllFigures();

  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  // The REAL casts pick the floating-point overload. Without them the four INT arguments would
  // match this same function and it would call itself without end.
  Status AddLine(INT x1, INT y1, INT x2, INT y2) { return AddLine(REAL(x1), REAL(y1), REAL(x2), REAL(y2)); }
  // Takes two hops: the integer members select the INT overload, which casts to REAL. Points (1,2)
  // and (3,4) arrive as 1.0, 2.0, 3.0, 4.0.
  Status AddLine(const Point& a, const Point& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLines(const PointF* points, INT count);
  Status AddLines(const Point* points, INT count);
  Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status AddArc(const RectF& r, REAL startAngle, REAL sweepAngle) { return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle); }
  // Only the box is converted; the angles are already REAL, so fractions of a degree survive with
  // an integer box.
  Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
    return AddArc(REAL(x), REAL(y), REAL(width), REAL(height), startAngle, sweepAngle);
  }
  Status AddArc(const Rect& r, REAL startAngle, REAL sweepAngle) { return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle); }
  Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
  Status AddBezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4) {
    return AddBezier(PointF(p1), PointF(p2), PointF(p3), PointF(p4));
  }
  // Forwards the opposite way to AddLine: here the scalars are packed into points, because the
  // PointF overload is the one that does the work.
  Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
    return AddBezier(PointF(x1, y1), PointF(x2, y2), PointF(x3, y3), PointF(x4, y4));
  }
  Status AddRectangle(const RectF& rect);
  // Carries width and height over, not right and bottom edges: (10, 20, 30, 40) stays 10, 20, 30,
  // 40 and spans x from 10 to 40.
  Status AddRectangle(const Rect& rect) { return AddRectangle(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height))); }
  Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
  Status AddEllipse(const RectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
  Status AddEllipse(INT x, INT y, INT width, INT height) { return AddEllipse(REAL(x), REAL(y), REAL(width), REAL(height)); }
  Status AddEllipse(const Rect& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
  Status AddPolygon(const PointF* points, INT count);
  Status AddPolygon(const Point* points, INT count);
  Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status AddPath(const GraphicsPath* path, BOOL connect);
  // Text outlines laid out as Graphics::DrawString lays them out, emSize in
  // world units.
  Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                   const PointF& origin, const StringFormat* format);
  Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                   const RectF& layout, const StringFormat* format);
  Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                   const Point& origin, const StringFormat* format);
  Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                   const Rect& layout, const StringFormat* format);

  Status Transform(const Matrix* matrix);
  // Replaces the path by the outline of its stroke with `pen` (filled with
  // the winding rule from then on).
  Status Widen(const Pen* pen, const Matrix* matrix = nullptr, REAL flatness = 0.25f);
  Status Flatten(const Matrix* matrix = nullptr, REAL flatness = 0.25f);
  Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  Status GetBounds(Rect* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  Status GetLastPoint(PointF* point) const;
  INT GetPointCount() const;
  BOOL IsVisible(REAL x, REAL y, const void* graphics = nullptr) const;
  BOOL IsVisible(INT x, INT y, const void* graphics = nullptr) const { return IsVisible(REAL(x), REAL(y), graphics); }
  // Reading clears: after a failure the first call returns the error and the next returns Ok.
  // Store the result if it is needed twice.
  Status GetLastStatus() const { Status s = status_; status_ = Ok; return s; }

 private:
  friend struct Internal;
  PathData* data_;
  // Mutable so that const members can record a failure and GetLastStatus can reset it.
  mutable Status status_ = Ok;
};

}  // namespace Gdiplus
