// Drawing surfaces: a GDI device context (drawn through the DC, with its
// origin and clip), a picture (its active frame) or a window (its DC).
// World transform, clip and quality settings belong to the Graphics object;
// the clip is kept in device space, so a later transform does not move it.
#pragma once

#include "gdiplus/Brush.h"
#include "gdiplus/Font.h"
#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/GraphicsPath.h"
#include "gdiplus/Image.h"
#include "gdiplus/ImageAttributes.h"
#include "gdiplus/Matrix.h"
#include "gdiplus/Pen.h"
#include "gdiplus/Region.h"
#include "gdiplus/StringFormat.h"

namespace Gdiplus {

// Draws shapes, pictures and text on a device context, a picture or a window through one
// interface. Inline overloads for INT, Point and Rect arguments convert and forward until they
// reach a REAL version, so a shape's behaviour is changed there once. The clip shorthands likewise
// all end in SetClip with a combine mode. Settings last from call to call, and Save and Restore
// bracket temporary changes. Results come back as a Status, with a last-error slot for
// constructors, which cannot return one.
struct GraphicsData;
// In GDI+ a TRUE result asks for the drawing to be abandoned; data is the pointer given to
// DrawImage along with the callback.
typedef BOOL (*DrawImageAbort)(void* data);

class Graphics {
 public:
  Graphics(HDC dc);
  Graphics(Image* image);
  Graphics(HWND hwnd, BOOL icm = FALSE);
  // The caller must delete the result. A surface that could not be set up does not show as a null
  // pointer, so check GetLastStatus.
  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  static Graphics* FromHWND(HWND hwnd, BOOL icm = FALSE) { return new Graphics(hwnd, icm); }
  // Copying is barred because data_ is a raw pointer that two objects would otherwise share.
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  ~Graphics();

  // Reading clears the slot, so a second call returns Ok. After a constructor, read it once and
  // keep the value.
  Status GetLastStatus() const { Status s = status_; status_ = Ok; return s; }
  // Does nothing and returns Ok whatever the intention; the cast just marks the parameter as
  // unused.
  Status Flush(INT intention = 0) { (void)intention; return Ok; }
  // Pair each call with ReleaseHDC on the same DC. In GDI+ the Graphics must not be used for
  // drawing between the two.
  HDC GetHDC();
  void ReleaseHDC(HDC dc);
  // Fixed at 96 whatever the device, so unit conversions give the same pixels everywhere: one inch
  // is 96 and 12 points are 16.
  REAL GetDpiX() const { return 96.0f; }
  REAL GetDpiY() const { return 96.0f; }

  // ---- quality and compositing ----
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const;
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const;
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const;
  Status SetCompositingMode(CompositingMode mode);
  CompositingMode GetCompositingMode() const;
  Status SetCompositingQuality(CompositingQuality quality);
  CompositingQuality GetCompositingQuality() const;
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const;
  Status SetPageUnit(Unit unit);
  Unit GetPageUnit() const;

  // ---- transform ----
  Status SetTransform(const Matrix* matrix);
  Status GetTransform(Matrix* matrix) const;
  Status ResetTransform();
  // Matrix products depend on order, so choosing Append instead of the default changes the
  // picture, not just the bookkeeping.
  Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
  // With the default order the shift is measured in the current, already transformed units. After
  // a scale by 2, a shift of 10 moves drawing by 20 pixels; with MatrixOrderAppend it moves by 10.
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  // The angle is in degrees, and positive values turn clockwise because y grows downward. The turn
  // is about the origin, so rotating about another point takes a translation before and after.
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

  // ---- clip ----
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
  Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
  Status SetClip(HRGN rgn, CombineMode mode = CombineModeReplace);
  Status SetClip(const Graphics* g, CombineMode mode = CombineModeReplace);
  // Can only narrow the clip: (0, 0, 100, 100) intersected with (50, 50, 100, 100) leaves (50, 50,
  // 50, 50). Repeated calls add up, so use Save and Restore to get the wider clip back.
  Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
  Status IntersectClip(const Rect& rect) { return SetClip(rect, CombineModeIntersect); }
  Status IntersectClip(const Region* region) { return SetClip(region, CombineModeIntersect); }
  // Cuts a hole in the clip. Excluding (50, 50, 100, 100) from (0, 0, 100, 100) leaves an L shape,
  // so the clip need not be a rectangle afterwards and its bounds do not describe it fully.
  Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }
  Status ExcludeClip(const Rect& rect) { return SetClip(rect, CombineModeExclude); }
  Status ExcludeClip(const Region* region) { return SetClip(region, CombineModeExclude); }
  Status ResetClip();
  Status TranslateClip(REAL dx, REAL dy);
  Status GetClip(Region* region) const;
  Status GetClipBounds(RectF* rect) const;
  Status GetClipBounds(Rect* rect) const;
  BOOL IsClipEmpty() const;

  // Keep the returned token and give it to Restore. Calls may be nested; in GDI+, restoring an
  // outer state also drops those saved after it.
  GraphicsState Save();
  Status Restore(GraphicsState state);

  // ---- drawing ----
  Status Clear(const Color& colour);
  // The other single-line overloads end here. Arguments must be all INT or all REAL: a mixed call,
  // or one with double literals, fits both overloads equally and does not compile.
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) { return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2)); }
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  // Passes integers, so the call goes to the INT overload and from there to the REAL one.
  Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLines(const Pen* pen, const PointF* points, INT count);
  // Needed beside the PointF form because an array of Point cannot be converted the way a single
  // Point can.
  Status DrawLines(const Pen* pen, const Point* points, INT count);
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height) {
    return DrawRectangle(pen, REAL(x), REAL(y), REAL(width), REAL(height));
  }
  Status DrawRectangle(const Pen* pen, const RectF& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  // Takes width and height, not the right and bottom edges that a GDI RECT would hold.
  Status DrawRectangle(const Pen* pen, const Rect& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillRectangle(brush, REAL(x), REAL(y), REAL(width), REAL(height));
  }
  Status FillRectangle(const Brush* brush, const RectF& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
  Status FillRectangle(const Brush* brush, const Rect& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
  Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height) {
    return DrawEllipse(pen, REAL(x), REAL(y), REAL(width), REAL(height));
  }
  Status DrawEllipse(const Pen* pen, const RectF& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawEllipse(const Pen* pen, const Rect& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
  Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillEllipse(brush, REAL(x), REAL(y), REAL(width), REAL(height));
  }
  Status FillEllipse(const Brush* brush, const RectF& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
  Status FillEllipse(const Brush* brush, const Rect& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
  // The rectangle bounds the full ellipse of which the arc is a part. Angles are in degrees,
  // clockwise from the positive x axis, and the second is a sweep and not an end angle: 90 and 90
  // run from the bottom to the left.
  Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  // The curve starts at p1 and ends at p4; p2 and p3 pull it but are generally not on it.
  Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
  Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
  Status DrawPolygon(const Pen* pen, const Point* points, INT count);
  // The mode matters just where the outline crosses itself or overlaps.
  Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
  Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status FillPath(const Brush* brush, const GraphicsPath* path);
  Status FillRegion(const Brush* brush, const Region* region);

  // Pictures are drawn at their pixel size unless a destination says otherwise.
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, INT x, INT y) { return DrawImage(image, REAL(x), REAL(y)); }
  Status DrawImage(Image* image, const PointF& p) { return DrawImage(image, p.X, p.Y); }
  Status DrawImage(Image* image, const Point& p) { return DrawImage(image, p.X, p.Y); }
  // Stretches the whole picture to the given size, so a ratio unlike the picture's own distorts
  // it.
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    return DrawImage(image, REAL(x), REAL(y), REAL(width), REAL(height));
  }
  Status DrawImage(Image* image, const RectF& r) { return DrawImage(image, r.X, r.Y, r.Width, r.Height); }
  Status DrawImage(Image* image, const Rect& r) { return DrawImage(image, r.X, r.Y, r.Width, r.Height); }
  // Part of the picture at its pixel size.
  Status DrawImage(Image* image, REAL x, REAL y, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, Unit srcUnit);
  // Eight arguments choose a part of the picture without a target size. To scale that part, use
  // the overloads that take a destination rectangle.
  Status DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit) {
    return DrawImage(image, REAL(x), REAL(y), REAL(srcX), REAL(srcY), REAL(srcWidth), REAL(srcHeight), srcUnit);
  }
  Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, Unit srcUnit,
                   const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr, void* data = nullptr);
  // The RectF is built by hand because RectF has no constructor from Rect.
  Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                   const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr, void* data = nullptr) {
    return DrawImage(image, RectF(REAL(dest.X), REAL(dest.Y), REAL(dest.Width), REAL(dest.Height)), REAL(srcX),
                     REAL(srcY), REAL(srcWidth), REAL(srcHeight), srcUnit, attributes, callback, data);
  }
  // Offers no abort callback; the forwarded call leaves it null.
  Status DrawImage(Image* image, const RectF& dest, const RectF& source, Unit srcUnit,
                   const ImageAttributes* attributes = nullptr) {
    return DrawImage(image, dest, source.X, source.Y, source.Width, source.Height, srcUnit, attributes);
  }

  // ---- text ----
  Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                    const Brush* brush);
  // In GDI+ a length of -1 means that the text ends at its zero character; otherwise exactly
  // length characters are used.
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const StringFormat* format,
                    const Brush* brush);
  // A zero width or height in the layout leaves that direction unbounded.
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                       const StringFormat* format, RectF* bounds, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr) const;
  // Returns a size without a position. The two counts are optional and show how much of the text
  // fitted into the area.
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& layoutArea,
                       const StringFormat* format, SizeF* size, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr) const;
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                       const StringFormat* format, RectF* bounds) const;
  // Leaves out the format, so alignment, wrapping and trimming cannot be set; measure with the
  // same format that will be used for drawing, or the results may differ.
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* bounds) const;
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout, RectF* bounds) const;

 private:
  friend struct Internal;
  // Points to a type that is just declared here, so its layout can change without touching code
  // that includes this header.
  GraphicsData* data_;
  // Mutable so that const members such as GetLastStatus can write to it.
  mutable Status status_ = Ok;
};

}  // namespace Gdiplus
