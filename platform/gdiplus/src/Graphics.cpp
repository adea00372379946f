// Graphics: every drawing opens a painter on the target for that one
// operation (a DC through the drawing layer, so GDI calls in between see
// its state; a picture's active frame directly), applies the clip, world
// transform and quality settings, draws and closes it.
#include <QFontMetricsF>

#include <cmath>

#include "GdiplusInternal.h"
#include "gdi/ImageDC.h"

// The window layer's DC functions, when the program has a window layer.
HDC GetDC(HWND hwnd) __attribute__((weak));
// A weak function that nothing defines has a null address, so both functions must be tested before
// they are called, as the window constructor and the destructor do.
int ReleaseDC(HWND hwnd, HDC dc) __attribute__((weak));

namespace Gdiplus {

namespace {

// A finite square reaching 4194304 units each way from the origin. It stands for the unbounded
// plane wherever a real rectangle or path is needed, as in clip arithmetic, Clear and infinite
// regions.
const QRectF kEverything(-4194304, -4194304, 8388608, 8388608);

bool AntiAliased(SmoothingMode m) {
  return m == SmoothingModeAntiAlias || m == SmoothingModeHighQuality || m == SmoothingModeAntiAlias8x8;
}

// A painter on a Graphics target for one operation.
class Canvas {
 public:
  // A DC takes precedence over an image when choosing the target. ok_ turns true only once the
  // painter has begun; on every other way out status_ holds the error, which the caller must check
  // before touching p().
  explicit Canvas(GraphicsData* d) : d_(d) {
    if (d->dc) {
      ok_ = platform::gdi::BeginDCPainter(d->dc, p_);
      if (!ok_) status_ = InvalidParameter;
    } else if (ImageData* img = Internal::Data(d->image)) {
      // The picture is asked for its paint target only when it has pixels and nobody holds it
      // locked, so these two tests come before begin().
      if (img->Empty()) status_ = InvalidParameter;
      else if (img->locked) status_ = WrongState;
      else ok_ = p_.begin(img->PaintTarget());
      if (!ok_ && status_ == Ok) status_ = GenericError;
    } else {
      status_ = InvalidParameter;
    }
    if (!ok_) return;
    // Taken before the world transform goes on, so that Clear can return to the target's own
    // coordinates.
    base_ = p_.transform();
    const GraphicsState_& s = d->state;
    // The stored clip is in device coordinates, so it has to be set before the world transform is
    // applied, or it would be transformed twice. On a DC it only narrows the clip the painter
    // arrives with; on a picture it replaces it.
    if (s.hasClip) p_.setClipPath(s.clip, d->dc ? Qt::IntersectClip : Qt::ReplaceClip);
    // The second argument combines instead of replacing: points go through World() first and then
    // through the transform the painter came with.
    p_.setTransform(World(), true);
    p_.setRenderHint(QPainter::Antialiasing, AntiAliased(s.smoothing));
    p_.setRenderHint(QPainter::SmoothPixmapTransform, s.interpolation != InterpolationModeNearestNeighbor);
    p_.setRenderHint(QPainter::TextAntialiasing, s.textHint != TextRenderingHintSingleBitPerPixel &&
                                                     s.textHint != TextRenderingHintSingleBitPerPixelGridFit);
    // Source writes the drawn pixels over the old ones, alpha included, where SourceOver blends
    // them by alpha.
    p_.setCompositionMode(s.compositing == CompositingModeSourceCopy ? QPainter::CompositionMode_Source
                                                                     : QPainter::CompositionMode_SourceOver);
  }
  // Only a painter that really began is closed, and by the counterpart of what opened it: the
  // drawing layer for a DC, end() for a picture.
  ~Canvas() {
    if (!ok_) return;
    if (d_->dc) platform::gdi::EndDCPainter(d_->dc, p_);
    else p_.end();
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return ok_; }
  Status status() const { return status_; }
  QPainter& p() { return p_; }
  const QTransform& base() const { return base_; }
  // World transform with the page unit's scale after it.
  QTransform World() const {
    // In a Qt product the left matrix acts first, so the unit scales the world's translation too.
    // With a world that moves by 10 and a unit of 2 pixels, x = 5 lands at (5 + 10) * 2 = 30.
    const qreal unit = PixelsPerUnit(d_->state.pageUnit);
    return d_->state.world * QTransform::fromScale(unit, unit);
  }

 private:
  // Borrowed from the Graphics, which must outlive the canvas; the destructor still reads the DC
  // from it.
  GraphicsData* d_;
  QPainter p_;
  QTransform base_;
  bool ok_ = false;
  Status status_ = Ok;
};

QPainterPath RectPath(const QRectF& r) {
  QPainterPath p;
  p.addRect(r);
  return p;
}

// Fills `path` with a brush; a clamped texture paints its picture once.
void FillWith(QPainter& p, QPainterPath path, const Brush* brush) {
  // The path came in by value, so cutting it to the clamp area leaves the caller's path as it was.
  QPainterPath clampArea;
  if (Internal::ClampRect(brush, &clampArea)) path = path.intersected(clampArea);
  // What is filled lies on the device: a path reaching past its edges (a
  // transition's growing circle) paints no further.
  const QRectF device(0, 0, p.device()->width(), p.device()->height());
  // The brush gets the filled area in device pixels. Under a scale of 2, a path from 0 to 100 maps
  // to 0 to 200, and on a device 150 wide that is cut to 0 to 150.
  p.fillPath(path, Internal::ToQBrush(brush, p.transform().mapRect(path.boundingRect()) & device, p.transform()));
}

// Whether each output channel of the matrix depends on its own input
// channel alone (plus the constant row): a fade, a brightening.
bool Separable(const ColorMatrix& m) {
  // Only the 4x4 colour part is tested. The constant row, m[4], may hold anything, because it adds
  // the same amount whatever the input is.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i != j && m.m[i][j] != 0) return false;
  return true;
}

QImage Recoloured(const QImage& source, bool hasKey, const Color& low, const Color& high, bool hasMatrix,
                  const ColorMatrix& m, ColorMatrixFlags flags) {
  // The result may still share its pixels with the source when the format already matches. The
  // non-const scanLine() below detaches it before the first write, so the source keeps its
  // colours.
  QImage out = source.convertToFormat(QImage::Format_ARGB32);
  // Colours in the key's range become transparent; the matrix recolours the
  // rest (grays kept when asked).
  auto each = [&](auto recolour) {
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) {
        const QRgb px = row[x];
        const int r = qRed(px), g = qGreen(px), b = qBlue(px), a = qAlpha(px);
        // Both ends of the range count, and all three colours must lie inside it. The pixel's
        // alpha plays no part.
        if (hasKey && r >= low.GetR() && r <= high.GetR() && g >= low.GetG() && g <= high.GetG() &&
            b >= low.GetB() && b <= high.GetB()) {
          // Skipping the matrix here matters: its constant row could otherwise make a keyed pixel
          // visible again.
          row[x] = 0;
          continue;
        }
        // Gray means exactly equal channels: (128, 128, 128) is kept, while (128, 128, 129) goes
        // through the matrix.
        if (!hasMatrix || (flags == ColorMatrixFlagsSkipGrays && r == g && g == b)) continue;
        row[x] = recolour(r, g, b, a);
      }
    }
  };
  if (hasMatrix && Separable(m)) {
    // One table per channel, each entry worked out as the general sum below
    // does (the terms of the other channels are zero), so the result is the
    // same to the bit.
    uint8_t table[4][256];
    for (int j = 0; j < 4; ++j)
      for (int c = 0; c < 256; ++c) {
        // With a diagonal of 0.5 and a constant of 0.25, an input of 200 gives 0.784 * 0.5 + 0.25
        // = 0.642, which is stored as 164.
        const double v = c / 255.0 * double(m.m[j][j]) + double(m.m[4][j]);
        // Clamping to 0..1 comes before the rounding, so the value fits a byte even when the
        // matrix overshoots.
        table[j][c] = uint8_t(std::lround(qBound(0.0, v, 1.0) * 255.0));
      }
    each([&](int r, int g, int b, int a) { return qRgba(table[0][r], table[1][g], table[2][b], table[3][a]); });
  } else {
    each([&](int r, int g, int b, int a) {
      // The fifth input is fixed at 1, which lets the matrix's last row act as a constant added to
      // each channel.
      const double in[5] = {r / 255.0, g / 255.0, b / 255.0, a / 255.0, 1.0};
      int outc[4];
      for (int j = 0; j < 4; ++j) {
        double v = 0;
        // Rows are inputs and columns are outputs: m[0][1] says how much red goes into green. The
        // fifth column is not read.
        for (int i = 0; i < 5; ++i) v += in[i] * double(m.m[i][j]);
        outc[j] = int(std::lround(qBound(0.0, v, 1.0) * 255.0));
      }
      return qRgba(outc[0], outc[1], outc[2], outc[3]);
    });
  }
  return out;
}

// Merges `device`, which must be in device coordinates, into the state's clip. A missing clip
// counts as everything, so Exclude without a clip leaves all but the new shape, and Complement
// without one leaves nothing.
Status Combine(GraphicsState_& s, const QPainterPath& device, CombineMode mode) {
  const QPainterPath current = s.hasClip ? s.clip : RectPath(kEverything);
  switch (mode) {
    case CombineModeReplace: s.clip = device; break;
    case CombineModeIntersect: s.clip = current.intersected(device); break;
    case CombineModeUnion:
      if (!s.hasClip) return Ok;  // everything already
      s.clip = current.united(device);
      break;
    // The union less the overlap: spans 0 to 10 and 5 to 15 leave 0 to 5 and 10 to 15.
    case CombineModeXor: s.clip = current.united(device).subtracted(current.intersected(device)); break;
    case CombineModeExclude: s.clip = current.subtracted(device); break;
    // The mirror of Exclude. With a current clip of 0 to 10 and a new one of 5 to 15, Complement
    // leaves 10 to 15 and Exclude leaves 0 to 5.
    case CombineModeComplement: s.clip = device.subtracted(current); break;
    // Returns before hasClip is set, so an unknown mode leaves the state untouched.
    default: return InvalidParameter;
  }
  // Set even when the result is an empty path. That means nothing may be drawn, which is the
  // opposite of having no clip.
  s.hasClip = true;
  return Ok;
}

}  // namespace

struct Internal;

// ---- construction ----
Graphics::Graphics(HDC dc) : data_(new GraphicsData) {
  // The caller keeps the DC. hwnd is not set here, and the destructor releases a DC only together
  // with its window.
  data_->dc = dc;
  if (!dc || !platform::gdi::ImageOfDC(dc)) status_ = InvalidParameter;
}

// The picture is borrowed, not owned: the destructor does not delete it, so it must live as long
// as drawing goes on.
Graphics::Graphics(Image* image) : data_(new GraphicsData) {
  data_->image = image;
  const ImageData* d = Internal::Data(image);
  if (!d || d->Empty()) status_ = InvalidParameter;
  else if (IsIndexedPixelFormat(d->format)) status_ = OutOfMemory;  // no drawing into palette pictures
}

Graphics::Graphics(HWND hwnd, BOOL) : data_(new GraphicsData) {
  // ::GetDC is tested as an address here: without a window layer it is null and calling it would
  // crash.
  if (!hwnd || !::GetDC) {
    status_ = Win32Error;
    return;
  }
  // Remembering the window is what makes the destructor give this DC back.
  data_->hwnd = hwnd;
  data_->dc = ::GetDC(hwnd);
  if (!data_->dc) status_ = Win32Error;
}

Graphics::~Graphics() {
  if (data_->hwnd && data_->dc && ::ReleaseDC) ::ReleaseDC(data_->hwnd, data_->dc);
  delete data_;
}

// A Graphics on a DC hands out that same DC. For a picture each call makes a new one, which the
// caller must pass to ReleaseHDC.
HDC Graphics::GetHDC() {
  if (data_->dc) return data_->dc;
  ImageData* d = Internal::Data(data_->image);
  if (!d || d->Empty()) {
    status_ = InvalidParameter;
    return nullptr;
  }
  // A DC on what Graphics draws into (premultiplied, as GDI's bitmaps
  // are); ReleaseHDC ends it.
  return platform::gdi::CreateImageDC(d->PaintTarget());
}

void Graphics::ReleaseHDC(HDC dc) {
  // The Graphics' own DC is left alone, since GetHDC made nothing new for it and later drawing
  // still needs it.
  if (dc && dc != data_->dc) platform::gdi::DeleteImageDC(dc);
}

// ---- settings ----
#define OVELLE_SETTING(Set, Get, Type, member)   \
  Status Graphics::Set(Type v) {                 \
    data_->state.member = v;                     \
    return Ok;                                   \
  }                                              \
  Type Graphics::Get() const { return data_->state.member; }
// The setters only store the value, unchecked. Canvas reads the state afresh for each operation,
// so a change takes effect from the next drawing call.
OVELLE_SETTING(SetSmoothingMode, GetSmoothingMode, SmoothingMode, smoothing)
OVELLE_SETTING(SetInterpolationMode, GetInterpolationMode, InterpolationMode, interpolation)
OVELLE_SETTING(SetTextRenderingHint, GetTextRenderingHint, TextRenderingHint, textHint)
OVELLE_SETTING(SetCompositingMode, GetCompositingMode, CompositingMode, compositing)
OVELLE_SETTING(SetCompositingQuality, GetCompositingQuality, CompositingQuality, compositingQuality)
OVELLE_SETTING(SetPixelOffsetMode, GetPixelOffsetMode, PixelOffsetMode, pixelOffset)
OVELLE_SETTING(SetPageUnit, GetPageUnit, Unit, pageUnit)
#undef OVELLE_SETTING

// ---- transform ----
Status Graphics::SetTransform(const Matrix* matrix) {
  // Errors are both returned and kept in status_. The const methods do the same.
  if (!matrix) return status_ = InvalidParameter;
  data_->state.world = ToQTransform(*matrix);
  return Ok;
}

Status Graphics::GetTransform(Matrix* matrix) const {
  if (!matrix) return status_ = InvalidParameter;
  *matrix = FromQTransform(data_->state.world);
  return Ok;
}

Status Graphics::ResetTransform() {
  data_->state.world = QTransform();
  return Ok;
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
  if (!matrix) return status_ = InvalidParameter;
  const QTransform m = ToQTransform(*matrix);
  QTransform& w = data_->state.world;
  // The left factor acts first. With a world that scales by 2 and a translation of 10, prepending
  // sends x = 5 to (5 + 10) * 2 = 30, and appending sends it to 5 * 2 + 10 = 20.
  w = order == MatrixOrderPrepend ? m * w : w * m;
  return Ok;
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  const Matrix m(1, 0, 0, 1, dx, dy);
  return MultiplyTransform(&m, order);
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  const Matrix m(sx, 0, 0, sy, 0, 0);
  return MultiplyTransform(&m, order);
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
  Matrix m;
  m.Rotate(angle);
  return MultiplyTransform(&m, order);
}

// ---- clip ----
Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
  // The rectangle is mapped with the world transform of this moment, so later transform changes do
  // not move the clip. It travels as a path because a rotated rectangle is no longer one.
  return status_ = Combine(data_->state, data_->state.world.map(RectPath(ToQRectF(rect))), mode);
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) {
  return SetClip(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
  const PathData* p = Internal::Data(path);
  if (!p) return status_ = InvalidParameter;
  return status_ = Combine(data_->state, data_->state.world.map(p->path), mode);
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
  const RegionData* r = Internal::Data(region);
  if (!r) return status_ = InvalidParameter;
  // An infinite region has no outline to map. Replace and Union simply drop the clip; the other
  // modes work against the big square, so Intersect keeps the current clip and Exclude leaves
  // nothing.
  if (r->infinite) {
    if (mode == CombineModeReplace || mode == CombineModeUnion) data_->state.hasClip = false;
    else return status_ = Combine(data_->state, RectPath(kEverything), mode);
    return Ok;
  }
  return status_ = Combine(data_->state, data_->state.world.map(r->path), mode);
}

Status Graphics::SetClip(HRGN rgn, CombineMode mode) {
  if (!rgn) return status_ = InvalidParameter;
  QPainterPath device;
  device.addRegion(platform::gdi::RegionOf(rgn));  // device coordinates already
  return status_ = Combine(data_->state, device, mode);
}

Status Graphics::SetClip(const Graphics* g, CombineMode mode) {
  const GraphicsData* other = Internal::Data(g);
  if (!other) return status_ = InvalidParameter;
  if (!other->state.hasClip) {
    if (mode == CombineModeReplace) data_->state.hasClip = false;
    return Ok;
  }
  // Both clips are stored in device coordinates, so neither world transform is applied.
  return status_ = Combine(data_->state, other->state.clip, mode);
}

Status Graphics::ResetClip() {
  data_->state.hasClip = false;
  data_->state.clip = QPainterPath();
  return Ok;
}

Status Graphics::TranslateClip(REAL dx, REAL dy) {
  // Without a clip everything is visible, and shifting everything changes nothing.
  if (!data_->state.hasClip) return Ok;
  // The offset is a distance, not a point, so the mapped origin is subtracted to cancel the
  // world's translation. With a scale of 2 and a move of 100, dx = 5 gives 110 - 100 = 10.
  const QPointF shift = data_->state.world.map(QPointF(dx, dy)) - data_->state.world.map(QPointF(0, 0));
  data_->state.clip.translate(shift);
  return Ok;
}

Status Graphics::GetClip(Region* region) const {
  RegionData* r = Internal::Data(region);
  if (!r) return status_ = InvalidParameter;
  if (!data_->state.hasClip) {
    *r = RegionData();
    return Ok;
  }
  r->infinite = false;
  // Undoes the mapping SetClip made, but with the current world transform. If that has changed
  // since, the outline comes back in the new coordinates.
  r->path = data_->state.world.inverted().map(data_->state.clip);
  return Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const {
  if (!rect) return status_ = InvalidParameter;
  // Stays this large only when neither the picture nor the DC can tell its size.
  QRectF device = kEverything;
  if (const ImageData* d = Internal::Data(data_->image); d && !d->Empty())
    device = QRectF(d->Frame().rect());
  else if (QImage* img = data_->dc ? platform::gdi::ImageOfDC(data_->dc) : nullptr)
    device = QRectF(img->rect());
  if (data_->state.hasClip) device = device.intersected(data_->state.clip.boundingRect());
  // From device back to world coordinates: a 200 by 100 target without a clip, under a scale of 2,
  // reports 100 by 50. Under a rotation this is the box around the turned rectangle.
  const QRectF r = data_->state.world.inverted().mapRect(device);
  *rect = RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
  return Ok;
}

Status Graphics::GetClipBounds(Rect* rect) const {
  if (!rect) return status_ = InvalidParameter;
  RectF f;
  // The result can be ignored, since the call fails only for a null pointer.
  GetClipBounds(&f);
  // Rounds outward so that no visible part is lost: an extent from 0.4 to 10.2 becomes 0 to 11.
  const QRect r = QRectF(f.X, f.Y, f.Width, f.Height).toAlignedRect();
  *rect = Rect(r.x(), r.y(), r.width(), r.height());
  return Ok;
}

BOOL Graphics::IsClipEmpty() const {
  // A path can have elements and still enclose no area, such as a rectangle of zero width, so the
  // bounding box is tested as well.
  return data_->state.hasClip && (data_->state.clip.isEmpty() || data_->state.clip.boundingRect().isEmpty());
}

GraphicsState Graphics::Save() {
  // The state is copied whole, with transform, clip and settings, under a number that Restore
  // looks up.
  const GraphicsState id = data_->nextState++;
  data_->saved.emplace_back(id, data_->state);
  return id;
}

Status Graphics::Restore(GraphicsState state) {
  // Searches from the newest entry back; testing before decrementing keeps the unsigned index from
  // wrapping, also when the list is empty.
  for (size_t i = data_->saved.size(); i-- > 0;) {
    if (data_->saved[i].first != state) continue;
    data_->state = data_->saved[i].second;
    // Drops the restored entry and all those saved after it. With 1, 2 and 3 saved, restoring 2
    // leaves only 1, and asking for 3 afterwards does nothing.
    data_->saved.resize(i);
    return Ok;
  }
  return Ok;  // an unknown state changes nothing
}

// ---- drawing ----
#define OVELLE_CANVAS(c)                  \
  Canvas c(data_);                        \
  if (!c.ok()) return status_ = c.status()

Status Graphics::Clear(const Color& colour) {
  // The macro opens a Canvas for the rest of the scope and returns its status if that failed. The
  // painter is closed when the scope ends, on any return.
  OVELLE_CANVAS(c);
  // Without the world transform the big square covers the target however the world is scaled or
  // turned. The clip set by Canvas stays in force.
  c.p().setTransform(c.base());
  // Overrides the compositing setting, so a transparent colour really erases instead of blending
  // into nothing.
  c.p().setCompositionMode(QPainter::CompositionMode_Source);
  c.p().fillRect(kEverything, ToQColor(colour));
  return Ok;
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  // Arguments are checked before the canvas is opened, so a bad call never starts a painter.
  if (!pen) return status_ = InvalidParameter;
  OVELLE_CANVAS(c);
  c.p().setPen(Internal::ToQPen(pen));
  c.p().drawLine(QPointF(x1, y1), QPointF(x2, y2));
  return Ok;
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
  if (!pen || !points || count < 2) return status_ = InvalidParameter;
  QPolygonF poly;
  for (INT i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
  OVELLE_CANVAS(c);
  c.p().setPen(Internal::ToQPen(pen));
  c.p().drawPolyline(poly);
  return Ok;
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count) {
  // Has to come before the copy: a null pointer or a negative count would make an invalid range
  // for the vector.
  if (!pen || !points || count < 2) return status_ = InvalidParameter;
  std::vector<PointF> f(points, points + count);
  return DrawLines(pen, f.data(), count);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
  if (!pen) return status_ = InvalidParameter;
  OVELLE_CANVAS(c);
  c.p().setPen(Internal::ToQPen(pen));
  // drawRect also fills with the painter's current brush, so it is cleared to leave the outline
  // alone.
  c.p().setBrush(Qt::NoBrush);
  c.p().drawRect(QRectF(x, y, width, height));
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  if (!brush) return status_ = InvalidParameter;
  // An empty or negative size is a success that draws nothing, and no painter is opened for it.
  if (width <= 0 || height <= 0) return Ok;
  OVELLE_CANVAS(c);
  FillWith(c.p(), RectPath(QRectF(x, y, width, height)), brush);
  return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
  if (!pen) return status_ = InvalidParameter;
  OVELLE_CANVAS(c);
  c.p().setPen(Internal::ToQPen(pen));
  c.p().setBrush(Qt::NoBrush);
  c.p().drawEllipse(QRectF(x, y, width, height));
  return Ok;
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  if (!brush) return status_ = InvalidParameter;
  QPainterPath path;
  path.addEllipse(QRectF(x, y, width, height));
  OVELLE_CANVAS(c);
  FillWith(c.p(), path, brush);
  return Ok;
}

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
  GraphicsPath path;
  // Only the geometry is checked here; a null pen is caught by DrawPath, which does the drawing.
  if (path.AddArc(x, y, width, height, startAngle, sweepAngle) != Ok) return status_ = InvalidParameter;
  return DrawPath(pen, &path);
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
  GraphicsPath path;
  if (path.AddPie(x, y, width, height, startAngle, sweepAngle) != Ok) return status_ = InvalidParameter;
  return FillPath(brush, &path);
}

Status Graphics::DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
  GraphicsPath path;
  path.AddBezier(p1, p2, p3, p4);
  return DrawPath(pen, &path);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
  GraphicsPath path;
  // AddPolygon judges the points and the count, and any refusal is reported as a bad parameter.
  if (path.AddPolygon(points, count) != Ok) return status_ = InvalidParameter;
  return DrawPath(pen, &path);
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count) {
  GraphicsPath path;
  if (path.AddPolygon(points, count) != Ok) return status_ = InvalidParameter;
  return DrawPath(pen, &path);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode) {
  // The fill mode travels inside the path, because FillPath takes no mode of its own. It decides
  // whether areas the outline crosses twice are filled.
  GraphicsPath path(mode);
  if (path.AddPolygon(points, count) != Ok) return status_ = InvalidParameter;
  return FillPath(brush, &path);
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode) {
  GraphicsPath path(mode);
  if (path.AddPolygon(points, count) != Ok) return status_ = InvalidParameter;
  return FillPath(brush, &path);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  const PathData* p = Internal::Data(path);
  if (!pen || !p) return status_ = InvalidParameter;
  OVELLE_CANVAS(c);
  c.p().setPen(Internal::ToQPen(pen));
  c.p().setBrush(Qt::NoBrush);
  c.p().drawPath(p->path);
  return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  const PathData* p = Internal::Data(path);
  if (!brush || !p) return status_ = InvalidParameter;
  OVELLE_CANVAS(c);
  FillWith(c.p(), p->path, brush);
  return Ok;
}

Status Graphics::FillRegion(const Brush* brush, const Region* region) {
  const RegionData* r = Internal::Data(region);
  if (!brush || !r) return status_ = InvalidParameter;
  OVELLE_CANVAS(c);
  // An infinite region has no usable path, so the big square stands in; the clip and the device's
  // edges limit what is painted.
  FillWith(c.p(), r->infinite ? RectPath(kEverything) : r->path, brush);
  return Ok;
}

// ---- pictures ----
Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  const ImageData* d = Internal::Data(image);
  if (!d || d->Empty()) return status_ = InvalidParameter;
  // The size in pixels is used as the size in world units, so the world transform still scales the
  // picture.
  return DrawImage(image, x, y, REAL(image->GetWidth()), REAL(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
  const ImageData* d = Internal::Data(image);
  if (!d || d->Empty()) return status_ = InvalidParameter;
  return DrawImage(image, RectF(x, y, width, height), 0, 0, REAL(image->GetWidth()), REAL(image->GetHeight()),
                   UnitPixel);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                           Unit srcUnit) {
  return DrawImage(image, RectF(x, y, srcWidth, srcHeight), srcX, srcY, srcWidth, srcHeight, srcUnit);
}

namespace {
// The picture repeated over the plane (every other copy mirrored for the flip
// modes), cut to `area`.
QImage TiledImage(const QImage& picture, const QRect& area, WrapMode wrap) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
  const int w = src.width(), h = src.height();
  const bool flipX = wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY;
  const bool flipY = wrap == WrapModeTileFlipY || wrap == WrapModeTileFlipXY;
  // Maps any coordinate to a pixel of the picture, rounding the tile number down for negatives
  // too. With size 4, v = 5 is tile 1, pixel 1, or pixel 2 when mirrored; v = -1 is tile -1, pixel
  // 3, or pixel 0 when mirrored.
  auto fold = [](int v, int size, bool flip) {
    const int tile = v >= 0 ? v / size : -((-v - 1) / size) - 1;
    const int at = v - tile * size;
    return flip && (tile & 1) ? size - 1 - at : at;
  };
  for (int y = 0; y < out.height(); ++y) {
    // Area coordinates may be negative; fold brings each into the picture, which must not be empty
    // since it divides by the size.
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(fold(area.top() + y, h, flipY)));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) line[x] = in[fold(area.left() + x, w, flipX)];
  }
  return out;
}

// Draws `source` of `pixels` into `target`; large reductions are averaged
// first, as a high-quality filter would.
// Premultiplied pixels that are all opaque, drawn a second time unchanged.
bool OpaqueAgain(OpaqueCheck& check, const QImage& pixels) {
  if (pixels.format() != QImage::Format_ARGB32_Premultiplied) return false;
  // Qt gives an image a new key when its pixels change, so an equal key means the same content.
  const qint64 key = pixels.cacheKey();
  // Held through the scan as well, so two threads drawing the same picture do not both scan it or
  // see a half-made answer.
  std::lock_guard<std::mutex> hold(check.lock);
  if (check.scanned == key) return check.opaque;
  // The first draw only notes the key, the second scans the pixels and later ones take the stored
  // answer. A picture drawn once never costs a scan.
  if (check.seen != key) {
    check.seen = key;
    return false;
  }
  check.scanned = key;
  check.opaque = true;
  for (int y = 0; y < pixels.height() && check.opaque; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (qAlpha(row[x]) != 255) {
        // The break leaves only this row; the outer loop stops because its condition reads the
        // same flag.
        check.opaque = false;
        break;
      }
  }
  return check.opaque;
}

void DrawPixels(QPainter& p, QImage pixels, QRectF source, const QRectF& target) {
  const QTransform t = p.transform();
  // The size on the device decides, not the size in world units. A source 1000 wide landing on 400
  // pixels is averaged first (800 < 1000), and one landing on 500 is not.
  const QRectF device = t.mapRect(target);
  if (!t.isRotating() && !pixels.isNull() && device.width() > 0 && device.height() > 0 &&
      (device.width() * 2 < source.width() || device.height() * 2 < source.height())) {
    const QRect part = source.toAlignedRect().intersected(pixels.rect());
    // At least one pixel each way: a strip 0.3 pixels high would round to 0 and scale to a null
    // image.
    pixels = pixels.copy(part).scaled(qMax(1, qRound(device.width())), qMax(1, qRound(device.height())),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The reduced image holds just the wanted part, so all of it is now the source.
    source = QRectF(pixels.rect());
  }
  p.drawImage(target, pixels, source);
}
}  // namespace

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                           Unit srcUnit, const ImageAttributes* attributes, DrawImageAbort, void*) {
  ImageData* d = Internal::Data(image);
  if (!d || d->Empty() || d->locked) return status_ = InvalidParameter;
  if (srcWidth <= 0 || srcHeight <= 0) return status_ = InvalidParameter;
  // A destination without area is a success, unlike a source without area, which is an error.
  if (dest.Width == 0 || dest.Height == 0) return Ok;
  const qreal unit = PixelsPerUnit(srcUnit);
  // From here on the source rectangle is in picture pixels, whatever unit it was given in.
  QRectF source(srcX * unit, srcY * unit, srcWidth * unit, srcHeight * unit);
  const bool recolour =
      attributes && (Internal::Attributes(attributes).hasKey || Internal::Attributes(attributes).hasMatrix);
  const QRectF target(dest.X, dest.Y, dest.Width, dest.Height);
  // A picture not decoded yet, drawn plainly at half its size or less, is
  // decoded reduced to the size it lands at and never whole.
  const bool wraps = attributes && Internal::Attributes(attributes).wrap != WrapModeClamp;
  if (d->Pending() && !recolour && image != data_->image &&
      (!wraps || QRectF(0, 0, d->Width(), d->Height()).contains(source.toAlignedRect()))) {
    OVELLE_CANVAS(c);
    const QTransform t = c.p().transform();
    const QRectF device = t.mapRect(target);
    if (!t.isRotating() && device.width() > 0 && device.height() > 0) {
      // The scale comes from the source part but is applied to the whole picture: 2000 of 4000
      // pixels landing on 400 gives 0.2, so the picture is wanted 800 wide.
      const qreal fx = device.width() / source.width(), fy = device.height() / source.height();
      const QSize want(qMax(1, qRound(d->Width() * fx)), qMax(1, qRound(d->Height() * fy)));
      const QImage reduced = d->Reduced(want);
      if (!reduced.isNull()) {
        // The reduced picture need not have exactly the wanted size, so the source is rescaled by
        // the real ratio. At 500 of 4000 pixels the ratio is 0.125, and a source starting at 800
        // starts at 100.
        const qreal sx = qreal(reduced.width()) / d->Width(), sy = qreal(reduced.height()) / d->Height();
        c.p().drawImage(target, reduced,
                        QRectF(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy));
        return Ok;
      }
    }
    // Reached when the reduced way did not apply or gave no image. Every path from here returns,
    // so the second canvas further down is never opened on top of this one.
    if (d->DrawOnceInBands(c.p(), source, target)) return Ok;
    const QImage whole = d->DrawSource();
    if (whole.isNull()) return status_ = InvalidParameter;  // the bytes would not decode
    DrawPixels(c.p(), whole, source, target);
    return Ok;
  }
  // Recolouring works on straight colour; plain drawing reads premultiplied
  // pixels, which Qt blends fastest.
  QImage frame = recolour ? d->Current() : d->DrawSource();
  // A source reaching past the picture samples it tiled (or mirrored) as the
  // attributes' wrap mode says; clamped, the part outside draws nothing.
  if (attributes && Internal::Attributes(attributes).wrap != WrapModeClamp && !frame.isNull()) {
    const QRect need = source.toAlignedRect();
    if (!frame.rect().contains(need)) {
      frame = TiledImage(frame, need, Internal::Attributes(attributes).wrap);
      // The tiled image starts at the corner of `need`, so the source moves along: one starting at
      // -10 now starts at 0.
      source.translate(-need.topLeft());
    }
  }
  // Drawing a picture into itself reads a copy.
  const bool self = image == data_->image;
  QImage pixels;
  if (recolour) {
    // Only the pixels that will be drawn are recoloured. The copy begins at the corner of this
    // part, which is why the source is shifted afterwards.
    const QRect part = source.toAlignedRect().intersected(frame.rect());
    if (part.isEmpty()) return Ok;
    const auto& a = Internal::Attributes(attributes);
    pixels = Recoloured(frame.copy(part), a.hasKey, a.keyLow, a.keyHigh, a.hasMatrix, a.matrix, a.matrixFlags);
    source.translate(-part.topLeft());
  } else {
    // Recolouring already made a copy, so only plain drawing needs one. It is made before the
    // canvas opens and starts writing to the picture.
    pixels = self ? frame.copy() : frame;
  }
  OVELLE_CANVAS(c);
  // An opaque picture copied at its own size is the same drawn as one
  // without alpha, which Qt copies instead of blending.
  if (!recolour && !self && source.size() == target.size() &&
      c.p().transform().type() <= QTransform::TxTranslate && OpaqueAgain(d->opaqueCheck, pixels)) {
    // This is a view of the same memory, not a copy, so `pixels` must stay alive until the drawing
    // is done. With every alpha at 255, premultiplied and plain colour values are the same.
    const QImage plain(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                       QImage::Format_RGB32);
    c.p().drawImage(target, plain, source);
    return Ok;
  }
  DrawPixels(c.p(), pixels, source, target);
  return Ok;
}

// ---- text ----
namespace {
QFont TextFont(const Font* font, TextRenderingHint hint) {
  QFont q = Internal::ToQFont(font);
  // Matches the text hint Canvas sets on the painter, so the font itself asks for hard edges too.
  if (hint == TextRenderingHintSingleBitPerPixel || hint == TextRenderingHintSingleBitPerPixelGridFit)
    q.setStyleStrategy(QFont::NoAntialias);
  return q;
}
}  // namespace

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
  if (!text || !font || !brush || font->GetLastStatus() != Ok) return status_ = InvalidParameter;
  const QFont q = TextFont(font, data_->state.textHint);
  // The text is laid out before the painter opens, with the same font that DrawLaidOutText draws
  // with, so positions and glyphs agree.
  const TextLayoutResult laid = LayOutText(ToQString(text, length), q, layout, format);
  OVELLE_CANVAS(c);
  const INT flags = format ? format->GetFormatFlags() : 0;
  // A layout of zero size only marks a starting point, as the overloads taking an origin pass it,
  // and clipping to it would hide the text. Otherwise the clip is narrowed in world coordinates,
  // within any clip already set.
  if (layout.Width > 0 && layout.Height > 0 && !(flags & StringFormatFlagsNoClip))
    c.p().setClipRect(ToQRectF(layout), Qt::IntersectClip);
  // Qt draws text with the pen, so the brush is wrapped in one.
  c.p().setPen(QPen(Internal::ToQBrush(brush), 0));
  DrawLaidOutText(c.p(), laid, q);
  return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush) {
  // The zero width and height tell DrawString that there is no box to clip to.
  return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
  return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds, INT* codepointsFitted,
                               INT* linesFilled) const {
  if (!text || !font || !bounds || font->GetLastStatus() != Ok) return status_ = InvalidParameter;
  // Measuring opens no painter and reads none of the drawing state, so the result is in the
  // layout's coordinates and ignores the world transform.
  const TextLayoutResult laid = LayOutText(ToQString(text, length), Internal::ToQFont(font), layout, format);
  *bounds = RectF(REAL(laid.bounds.x()), REAL(laid.bounds.y()), REAL(laid.bounds.width()), REAL(laid.bounds.height()));
  // Both counts are optional; a null pointer skips them.
  if (codepointsFitted) *codepointsFitted = laid.codepointsFitted;
  if (linesFilled) *linesFilled = laid.linesFilled;
  return Ok;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& layoutArea,
                               const StringFormat* format, SizeF* size, INT* codepointsFitted, INT* linesFilled) const {
  if (!size) return status_ = InvalidParameter;
  RectF bounds;
  // The layout sits at the origin because only the extent is wanted, and the position in `bounds`
  // is dropped.
  const Status s = MeasureString(text, length, font, RectF(0, 0, layoutArea.Width, layoutArea.Height), format,
                                 &bounds, codepointsFitted, linesFilled);
  // On failure the caller's size keeps its old value.
  if (s == Ok) *size = SizeF(bounds.Width, bounds.Height);
  return s;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* bounds) const {
  return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, bounds);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               RectF* bounds) const {
  return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, bounds);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               RectF* bounds) const {
  // A null format is passed on to the layout, and the two counts are left out.
  return MeasureString(text, length, font, layout, nullptr, bounds);
}

}  // namespace Gdiplus

#undef OVELLE_CANVAS
