// Brushes, and how each becomes a Qt brush.
#include <cmath>

#include "GdiplusInternal.h"

namespace Gdiplus {

// ---- LinearGradientBrush ----
LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : Brush(BrushTypeLinearGradient), p1_(p1), p2_(p2), colours_{c1, c2} {
  // The box is kept normalised while p1_ and p2_ keep their order, so the direction survives: from
  // (10, 5) to (4, 9) gives X 4, Y 5, width 6, height 4.
  rect_ = RectF(std::fmin(p1.X, p2.X), std::fmin(p1.Y, p2.Y), std::fabs(p2.X - p1.X), std::fabs(p2.Y - p1.Y));
  if (p1.Equals(p2)) status_ = OutOfMemory;  // no direction: nothing to draw along
}

LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush(PointF(p1), PointF(p2), c1, c2) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : Brush(BrushTypeLinearGradient), colours_{c1, c2} {
  // Indexed by the mode's number: horizontal, vertical, forward and backward diagonal, in degrees.
  // The mask keeps any other number inside the table.
  static const REAL angles[] = {0, 90, 45, 135};
  InitFromRect(rect, angles[int(mode) & 3]);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), c1, c2, mode) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, BOOL)
    : Brush(BrushTypeLinearGradient), colours_{c1, c2} {
  InitFromRect(rect, angle);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, REAL angle, BOOL scalable)
    : LinearGradientBrush(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), c1, c2, angle,
                         scalable) {}

// The gradient runs along `angle` through the rectangle's centre and spans
// the rectangle: its first colour at the corner furthest back, its second
// at the corner furthest ahead.
void LinearGradientBrush::InitFromRect(const RectF& rect, REAL angle) {
  // Stored before the check, so GetRectangle gives back what the caller passed even when the brush
  // fails.
  rect_ = rect;
  if (rect.Width <= 0 || rect.Height <= 0) {
    status_ = OutOfMemory;
    return;
  }
  const double a = double(angle) * M_PI / 180.0;
  const double dx = std::cos(a), dy = std::sin(a);
  // Half the rectangle's extent measured along the direction, which puts the ends level with the
  // outermost corners. For 100 × 50 at (0, 0) and 45 degrees it is about 53.03, so from the centre
  // (50, 25) the line runs from (12.5, -12.5) to (87.5, 62.5).
  const double half = (std::fabs(rect.Width * dx) + std::fabs(rect.Height * dy)) / 2;
  const double cx = rect.X + rect.Width / 2.0, cy = rect.Y + rect.Height / 2.0;
  p1_ = PointF(REAL(cx - dx * half), REAL(cy - dy * half));
  p2_ = PointF(REAL(cx + dx * half), REAL(cy + dy * half));
}

// Used for a plain gradient or a blend; preset colours, once set, come first in ToQBrush and this
// does not drop them.
Status LinearGradientBrush::SetLinearColors(const Color& c1, const Color& c2) {
  colours_[0] = c1;
  colours_[1] = c2;
  return Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colours) const {
  if (!colours) return InvalidParameter;
  colours[0] = colours_[0];
  colours[1] = colours_[1];
  return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const {
  if (!rect) return InvalidParameter;
  *rect = rect_;
  return Ok;
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colours, const REAL* positions, INT count) {
  if (!colours || !positions || count < 2) return InvalidParameter;
  // Both arrays must hold count entries: ToQBrush walks the colours and reads the position at the
  // same index.
  presetColours_.assign(colours, colours + count);
  presetPositions_.assign(positions, positions + count);
  // Presets and blend replace each other, so the one set last is the one that paints.
  blendFactors_.clear();
  blendPositions_.clear();
  return Ok;
}

Status LinearGradientBrush::SetBlend(const REAL* factors, const REAL* positions, INT count) {
  if (!factors || !positions || count < 1) return InvalidParameter;
  blendFactors_.assign(factors, factors + count);
  blendPositions_.assign(positions, positions + count);
  // ToQBrush looks at the presets first, so any left here would hide the new blend.
  presetColours_.clear();
  presetPositions_.clear();
  return Ok;
}

Status LinearGradientBrush::SetWrapMode(WrapMode mode) {
  // A gradient has only repeating and mirrored forms in ToQBrush; a refused mode leaves the
  // earlier one in place.
  if (mode == WrapModeClamp) return InvalidParameter;
  wrap_ = mode;
  return Ok;
}

Status LinearGradientBrush::SetTransform(const Matrix* m) {
  if (!m) return InvalidParameter;
  transform_ = *m;
  return Ok;
}

// ---- TextureBrush ----
TextureBrush::TextureBrush(Image* image, WrapMode wrap) : Brush(BrushTypeTextureFill), wrap_(wrap) { Init(image, nullptr); }

TextureBrush::TextureBrush(Image* image, WrapMode wrap, const RectF& source) : Brush(BrushTypeTextureFill), wrap_(wrap) {
  Init(image, &source);
}

TextureBrush::TextureBrush(Image* image, WrapMode wrap, INT x, INT y, INT width, INT height)
    : Brush(BrushTypeTextureFill), wrap_(wrap) {
  const RectF source{REAL(x), REAL(y), REAL(width), REAL(height)};
  Init(image, &source);
}

TextureBrush::TextureBrush(Image* image, const RectF& source, const void*) : Brush(BrushTypeTextureFill) {
  Init(image, &source);
}

TextureBrush::TextureBrush(const TextureBrush& other) : Brush(other), wrap_(other.wrap_), transform_(other.transform_) {
  // Each brush deletes its own image_, so a copy needs its own picture; sharing the pointer would
  // delete it twice. A brush whose Init failed has none to clone.
  image_ = other.image_ ? other.image_->Clone() : nullptr;
}

TextureBrush::~TextureBrush() { delete image_; }

// Gives the brush a one-frame picture of its own, cut from the caller's, so later changes to that
// image do not reach the brush. image_ is assigned only at the end: the failing paths return
// before it, and the destructor, GetImage and the copy constructor all rely on null meaning no
// picture.
void TextureBrush::Init(Image* image, const RectF* source) {
  ImageData* d = Internal::Data(image);
  if (!d || d->Empty()) {
    status_ = InvalidParameter;
    return;
  }
  const QImage pixels = d->DrawSource();
  QRect part = pixels.rect();
  if (source) {
    // Each value is rounded by itself to whole pixels: X 0.4 with width 9.6 becomes 0 and 10,
    // which just fits a picture 10 wide. A width of 0.4 becomes 0 and is refused as empty.
    part = QRect(qRound(source->X), qRound(source->Y), qRound(source->Width), qRound(source->Height));
    if (part.isEmpty() || !pixels.rect().contains(part)) {
      status_ = InvalidParameter;
      return;
    }
  }
  auto* own = new ImageData;
  // Already the format BrushTileOf wants, so making a tile from it needs no further conversion.
  own->frames.push_back(pixels.copy(part).convertToFormat(QImage::Format_ARGB32_Premultiplied));
  own->format = PixelFormat32bppPARGB;
  image_ = Internal::MakeImage(own, true);
}

// The caller gets a separate clone to delete, never the picture the brush paints with.
Image* TextureBrush::GetImage() const { return image_ ? image_->Clone() : nullptr; }

Status TextureBrush::SetTransform(const Matrix* m) {
  if (!m) return InvalidParameter;
  transform_ = *m;
  return Ok;
}

// ---- to Qt ----
namespace {

QImage HatchTile(HatchStyle style, const Color& fore, const Color& back) {
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  // The ground goes in first, and setPixelColor then replaces pixels without blending, so a
  // translucent line colour does not show the back colour through it.
  tile.fill(ToQColor(back));
  const QColor f = ToQColor(fore);
  for (int i = 0; i < 8; ++i) {
    switch (style) {
      case HatchStyleHorizontal: tile.setPixelColor(i, 0, f); break;
      case HatchStyleVertical: tile.setPixelColor(0, i, f); break;
      case HatchStyleForwardDiagonal: tile.setPixelColor(i, i, f); break;
      case HatchStyleBackwardDiagonal: tile.setPixelColor(7 - i, i, f); break;
      case HatchStyleCross:
        tile.setPixelColor(i, 0, f);
        tile.setPixelColor(0, i, f);
        break;
      default:
        tile.setPixelColor(i, i, f);
        tile.setPixelColor(7 - i, i, f);
    }
  }
  return tile;
}

QColor Mix(const Color& a, const Color& b, qreal t) {
  // Kept in range so that no channel leaves 0 to 255. With t 0.25, a channel going from 200 to 100
  // gives 175; alpha is mixed the same way.
  t = qBound(0.0, t, 1.0);
  auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return QColor(lerp(a.GetR(), b.GetR()), lerp(a.GetG(), b.GetG()), lerp(a.GetB(), b.GetB()),
                lerp(a.GetA(), b.GetA()));
}

// The brush picture as the tile Qt repeats: mirrored tiling is plain tiling
// of a tile with its mirror images. Made once and kept with the picture.
// `single`: the fill never leaves the first tile, so the picture alone serves
// whatever the wrap mode (no mirror images are built).
QImage BrushTileOf(const ImageData* d, WrapMode wrap, bool single = false) {
  const QImage& picture = d->frames[0];
  // Brushes on several threads may share the picture, so checking and refilling its tile happen
  // under one lock. The QImage is returned by value and stays valid when the cache is refilled.
  std::lock_guard<std::mutex> hold(d->brushTile.lock);
  BrushTile& cache = d->brushTile;
  // A single tile and plain tiling both use the unmirrored picture, so they share one cache entry.
  const int kind = single ? int(WrapModeTile) : int(wrap);
  // The cache key changes when the picture's pixels do, so a tile of old pixels is not served.
  // There is one slot: alternating between kinds rebuilds the tile each time.
  if (!cache.image.isNull() && cache.key == picture.cacheKey() && cache.wrap == kind) return cache.image;
  QImage tile = picture;
  const bool fx = !single && (wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY);
  const bool fy = !single && (wrap == WrapModeTileFlipY || wrap == WrapModeTileFlipXY);
  if (fx || fy) {
    // A 10 × 6 picture flipped both ways makes a 20 × 12 tile, with its mirror images at (10, 0),
    // (0, 6) and (10, 6).
    QImage big(tile.width() * (fx ? 2 : 1), tile.height() * (fy ? 2 : 1), tile.format());
    QPainter p(&big);
    // The new image's memory is uninitialised; blending over it would mix garbage into translucent
    // pixels, so they are copied outright.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, tile);
    if (fx) p.drawImage(tile.width(), 0, tile.mirrored(true, false));
    if (fy) p.drawImage(0, tile.height(), tile.mirrored(false, true));
    if (fx && fy) p.drawImage(tile.width(), tile.height(), tile.mirrored(true, true));
    // Ended before the assignment, because Qt makes a full copy of an image that is still being
    // painted on.
    p.end();
    tile = big;
  }
  // The same colours in the form Qt paints fastest.
  if (tile.format() != QImage::Format_ARGB32_Premultiplied && tile.hasAlphaChannel())
    tile = tile.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  cache.image = tile;
  // The picture's key, not the tile's: mirroring or conversion gives the tile a key of its own,
  // which would never match the check above.
  cache.key = picture.cacheKey();
  cache.wrap = kind;
  return tile;
}

}  // namespace

QBrush Internal::ToQBrush(const Brush* brush) {
  // A default QBrush has no style and paints nothing; a texture brush without a picture ends the
  // same way.
  if (!brush) return QBrush();
  switch (brush->GetType()) {
    case BrushTypeSolidColor: return QBrush(ToQColor(static_cast<const SolidBrush*>(brush)->colour_));
    case BrushTypeHatchFill: {
      auto* h = static_cast<const HatchBrush*>(brush);
      return QBrush(HatchTile(h->style_, h->fore_, h->back_));
    }
    case BrushTypeLinearGradient: {
      auto* g = static_cast<const LinearGradientBrush*>(brush);
      QLinearGradient q(QPointF(g->p1_.X, g->p1_.Y), QPointF(g->p2_.X, g->p2_.Y));
      // Positions are clamped because Qt ignores stops outside 0 to 1. Qt keeps one colour per
      // position, so of two that land on the same place the later stays.
      if (!g->presetColours_.empty()) {
        for (size_t i = 0; i < g->presetColours_.size(); ++i)
          q.setColorAt(qBound(0.0, qreal(g->presetPositions_[i]), 1.0), ToQColor(g->presetColours_[i]));
      } else if (!g->blendFactors_.empty()) {
        // A factor says how far the colour has moved from the first to the second: 0 is the first,
        // 1 the second. A single factor gives one even colour.
        for (size_t i = 0; i < g->blendFactors_.size(); ++i)
          q.setColorAt(qBound(0.0, qreal(g->blendPositions_[i]), 1.0),
                       Mix(g->colours_[0], g->colours_[1], g->blendFactors_[i]));
      } else {
        q.setColorAt(0, ToQColor(g->colours_[0]));
        q.setColorAt(1, ToQColor(g->colours_[1]));
      }
      // A gradient varies along one line only, so all the flipping modes come to the same
      // reflection.
      q.setSpread(g->wrap_ == WrapModeTile ? QGradient::RepeatSpread : QGradient::ReflectSpread);
      QBrush b(q);
      b.setTransform(ToQTransform(g->transform_));
      return b;
    }
    case BrushTypeTextureFill: {
      auto* t = static_cast<const TextureBrush*>(brush);
      const ImageData* d = Data(t->image_);
      if (!d || d->Empty()) return QBrush();
      QImage tile = BrushTileOf(d, t->wrap_);
      QBrush b(tile);
      b.setTransform(ToQTransform(t->transform_));
      return b;
    }
    default: return QBrush();
  }
}

// Chooses the unmirrored picture for a flipping texture when the fill stays within the first tile,
// sparing the larger image. `area` is in device pixels, and `world` takes the painter's
// coordinates there. For a 32 × 32 picture shifted by (100, 50), a 10 × 10 area at (110, 60) goes
// back to (10, 10) and fits; at (130, 60) it reaches 40 across and needs the mirrored tile.
QBrush Internal::ToQBrush(const Brush* brush, const QRectF& area, const QTransform& world) {
  if (!brush || brush->GetType() != BrushTypeTextureFill) return ToQBrush(brush);
  auto* t = static_cast<const TextureBrush*>(brush);
  const ImageData* d = Data(t->image_);
  if (!d || d->Empty() || t->wrap_ == WrapModeTile || t->wrap_ == WrapModeClamp) return ToQBrush(brush);
  // Only a whole-pixel shift keeps every filled pixel on one texel of the
  // picture; the area, taken back to the picture's pixels, must lie in it
  // (an empty one paints nothing anywhere).
  const QTransform toDevice = ToQTransform(t->transform_) * world;
  const bool whole = toDevice.type() <= QTransform::TxTranslate && toDevice.dx() == std::floor(toDevice.dx()) &&
                     toDevice.dy() == std::floor(toDevice.dy());
  if (!whole ||
      (!area.isEmpty() && !QRectF(d->frames[0].rect()).contains(area.translated(-toDevice.dx(), -toDevice.dy()))))
    return ToQBrush(brush);
  QBrush b(BrushTileOf(d, t->wrap_, true));
  // Only the brush's own transform goes in; `world` served the test alone.
  b.setTransform(ToQTransform(t->transform_));
  return b;
}

// For a clamped texture, gives the one place where the picture lies, since the QBrush itself
// repeats. On false, `area` is left untouched.
bool Internal::ClampRect(const Brush* brush, QPainterPath* area) {
  if (!brush || brush->GetType() != BrushTypeTextureFill) return false;
  auto* t = static_cast<const TextureBrush*>(brush);
  const ImageData* d = Data(t->image_);
  if (t->wrap_ != WrapModeClamp || !d || d->Empty()) return false;
  // A path, not a rectangle, because the brush's transform may rotate or shear the picture's
  // outline.
  QPainterPath p;
  p.addRect(QRectF(d->frames[0].rect()));
  *area = ToQTransform(t->transform_).map(p);
  return true;
}

}  // namespace Gdiplus
