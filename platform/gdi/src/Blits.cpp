// Pixel transfers: raster operations, BitBlt, StretchBlt, AlphaBlend,
// TransparentBlt, PatBlt and the brush fills built on them.
#include <QColorSpace>

#include <algorithm>
#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "GdiInternal.h"
#include "kernel/Errors.h"

namespace platform::gdi {
namespace {

inline int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// Exact (x * y) / 255 for bytes, rounded.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// Two 8-bit channels held in the low bytes of two 16-bit lanes, each times
// m / 255 rounded as Mul255 rounds.
inline uint32_t Mul255Lanes(uint32_t lanes, uint32_t m) {
  uint32_t t = lanes * m + 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Two lanes added, each capped at 255.
inline uint32_t AddLanesCapped(uint32_t a, uint32_t b) {
  uint32_t sum = a + b;
  const uint32_t over = ((sum & 0x01000100u) >> 8) * 0xFFu;
  return (sum | over) & 0x00FF00FFu;
}

// A premultiplied source pixel over a destination pixel, the destination
// scaled by keep / 255.
inline uint32_t OverPacked(uint32_t sp, uint32_t dp, uint32_t keep) {
  const uint32_t rb = AddLanesCapped(sp & 0x00FF00FFu, Mul255Lanes(dp & 0x00FF00FFu, keep));
  const uint32_t ag = AddLanesCapped((sp >> 8) & 0x00FF00FFu, Mul255Lanes((dp >> 8) & 0x00FF00FFu, keep));
  return rb | (ag << 8);
}

// A row of premultiplied source pixels over the destination at full
// strength: what OverPacked gives, and a source pixel of alpha 0 leaves its
// destination alone.
void OverRow(uint32_t* out, const uint32_t* in, int n) {
  int i = 0;
#ifdef __SSE2__
  // Four pixels at a time, each channel in a 16-bit lane: d * keep + 128
  // stays below 2^16, so the rounding is Mul255's, and the saturating byte
  // add caps as AddLanesCapped does.
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i half = _mm_set1_epi16(128);
  auto scale = [&](__m128i d, __m128i s) {
    const __m128i keep = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF));
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, keep), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    s = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero), s);
    const __m128i lo = scale(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i hi = scale(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(s, _mm_packus_epi16(lo, hi)));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t sp = in[i];
    const uint32_t keep = 255 - (sp >> 24);
    if (keep == 0) {
      out[i] = sp;
    } else if (keep != 255) {
      out[i] = OverPacked(sp, out[i], keep);
    }
  }
}

uint32_t Ternary(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int idx = 0; idx < 8; ++idx) {
    if (!(code & (1 << idx))) continue;
    r |= ((idx & 4) ? p : ~p) & ((idx & 2) ? s : ~s) & ((idx & 1) ? d : ~d);
  }
  return r;
}

QImage HatchTile(int hatch, uint32_t fore, uint32_t back) {
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(tile.scanLine(y));
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 7; break;
        case HS_VERTICAL: on = x == 7; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x == 7 - y; break;
        case HS_CROSS: on = x == 7 || y == 7; break;
        case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
      }
      row[x] = on ? fore : back;
    }
  }
  return tile;
}

// A logical rectangle given as origin and (possibly negative) size.
struct Span {
  int x, y, w, h;
};

// The source pixels of a stretch: `srcRect` of `src` (image coordinates,
// sizes may be negative to mirror) turned into a |w| × |h| picture.
QImage StretchedSource(const QImage& src, Span s, Span d, int mode) {
  const bool mirrorX = (s.w < 0) != (d.w < 0);
  const bool mirrorY = (s.h < 0) != (d.h < 0);
  QRect from = QRect(s.w < 0 ? s.x + s.w : s.x, s.h < 0 ? s.y + s.h : s.y, std::abs(s.w), std::abs(s.h));
  QImage part = src.copy(from);
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  const QSize to(std::abs(d.w), std::abs(d.h));
  if (part.size() != to)
    part = part.scaled(to, Qt::IgnoreAspectRatio, mode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
  return part;
}

QRect DestRect(const Surface& s, Span d) {
  QRect r(d.w < 0 ? d.x + d.w : d.x, d.h < 0 ? d.y + d.h : d.y, std::abs(d.w), std::abs(d.h));
  return r.translated(s.offset());
}

}  // namespace

uint32_t Pattern::At(int x, int y) const {
  if (solid) return colour;
  return reinterpret_cast<const uint32_t*>(tile.constScanLine(Mod(y - anchor.y(), tile.height())))
      [Mod(x - anchor.x(), tile.width())];
}

Pattern PatternOf(const Surface& s, const BrushObject* brush) {
  Pattern p;
  if (!brush || brush->style == BS_NULL) return p;
  p.none = false;
  p.anchor = s.dc()->state.brushOrg + s.origin();
  if (brush->style == BS_SOLID) {
    p.colour = ToPixel(BrushColour(s.dc(), brush));
  } else if (brush->style == BS_HATCHED) {
    p.solid = false;
    p.tile = HatchTile(brush->hatch, ToPixel(brush->colour), ToPixel(s.dc()->state.bkColour));
  } else if (brush->style == BS_PATTERN && !brush->pattern.isNull()) {
    p.solid = false;
    p.tile = brush->pattern;
  } else {
    p.none = true;
  }
  return p;
}

QBrush QtBrush(const Surface& s, const BrushObject* brush) {
  Pattern p = PatternOf(s, brush);
  if (p.none) return QBrush(Qt::NoBrush);
  if (p.solid) return QBrush(QColor::fromRgba(p.colour));
  // Hatched shapes leave the gaps alone in transparent mode.
  if (brush->style == BS_HATCHED && s.dc()->state.bkMode == TRANSPARENT)
    p.tile = HatchTile(brush->hatch, ToPixel(brush->colour), 0);
  QBrush b(p.tile);
  // Texture brushes follow the painter's logical coordinates.
  b.setTransform(QTransform::fromTranslate(p.anchor.x() - s.offset().x(), p.anchor.y() - s.offset().y()));
  return b;
}

uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst) {
  if (rop2 == R2_COPYPEN) return 0xFF000000u | pen;
  const uint32_t code = uint32_t(rop2 - 1) & 0xF;
  uint32_t r = 0;
  for (int idx = 0; idx < 4; ++idx) {
    if (!(code & (1u << idx))) continue;
    r |= ((idx & 2) ? pen : ~pen) & ((idx & 1) ? dst : ~dst);
  }
  // Mixes that read the destination keep its alpha, so drawing twice with
  // R2_XORPEN or R2_NOT gives back the very same pixels.
  const bool readsDst = ((code >> 1) & 0x5) != (code & 0x5);
  return (readsDst ? (dst & 0xFF000000u) : 0xFF000000u) | (r & 0x00FFFFFFu);
}

void RasterOp(Surface& dst, QRect rect, const QImage* src, QPoint srcOffset, const Pattern* pattern, DWORD rop) {
  const uint8_t code = uint8_t((rop >> 16) & 0xFF);
  const bool usesS = ((code >> 2) & 0x33) != (code & 0x33);
  const bool usesP = ((code >> 4) & 0x0F) != (code & 0x0F);
  const bool usesD = ((code >> 1) & 0x55) != (code & 0x55);
  if (usesS && !src) return;
  if (usesP && (!pattern || pattern->none)) return;  // a null brush paints nothing
  QRegion region = dst.clip() & rect;
  if (usesS) region &= src->rect().translated(-srcOffset);
  if (region.isEmpty()) return;
  if (!usesD) dst.WillOverwrite(region);
  // Rows are reached from the first one: scanLine() would ask the image to
  // detach on every row.
  QImage& image = dst.image();
  uchar* const outBase = image.bits();
  const qsizetype outStride = image.bytesPerLine();
  const uchar* const inBase = usesS ? src->constBits() : nullptr;
  const qsizetype inStride = usesS ? src->bytesPerLine() : 0;
  for (const QRect& r : region) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* out = reinterpret_cast<uint32_t*>(outBase + y * outStride) + r.left();
      const uint32_t* in =
          usesS ? reinterpret_cast<const uint32_t*>(inBase + (y + srcOffset.y()) * inStride) + r.left() + srcOffset.x()
                : nullptr;
      const int n = r.width();
      if (code == 0xCC) {  // SRCCOPY: the pixels as they are, alpha included
        std::memcpy(out, in, size_t(n) * 4);
      } else if (code == 0x00 || code == 0xFF) {
        std::fill_n(out, n, code ? 0xFFFFFFFFu : 0xFF000000u);
      } else if (code == 0xF0 && pattern->solid) {
        std::fill_n(out, n, pattern->colour);
      } else if (code == 0xF0) {
        for (int i = 0; i < n; ++i) out[i] = pattern->At(r.left() + i, y);
      } else {
        for (int i = 0; i < n; ++i) {
          const uint32_t p = usesP ? pattern->At(r.left() + i, y) : 0;
          const uint32_t s = usesS ? in[i] : 0;
          const uint32_t d = out[i];
          const uint32_t v = Ternary(code, p, s, d) & 0x00FFFFFFu;
          out[i] = (usesD ? (d & 0xFF000000u) : 0xFF000000u) | v;
        }
      }
    }
  }
}

// Whether a surface's image keeps pixels of its own, which a whole copy may
// replace by shared ones: a memory DC's bitmap that is no DIB section (a
// section lies over memory the program writes) and that no painter holds, or
// an image whose owner said so when making the DC.
static bool OwnsPixels(const Surface& s) {
  const DcObject* dc = s.dc();
  if (!dc->memoryDC) return dc->externalOwnsPixels;
  const BitmapObject* b = dc->state.bitmap;
  return b && !b->stock && !b->dibSection && b->painters == 0;
}

// A SRCCOPY of a whole picture onto a whole, unclipped image of the same size
// and format shares the picture's pixels instead of copying them; Qt copies
// them once either image is drawn into again. A window painted through a
// memory DC (draw there, copy the DC onto the window) then copies nothing.
static bool ShareWhole(Surface& to, const Surface& from, const QRect& rect, QPoint offset) {
  const QImage& dst = to.info();
  const QImage& src = from.info();
  const QRect whole = dst.rect();
  if (offset != QPoint(0, 0) || whole != src.rect() || !rect.contains(whole) || from.bounds() != whole ||
      !(QRegion(whole) - to.clip()).isEmpty() || !OwnsPixels(to) || !OwnsPixels(from) ||
      dst.format() != src.format() || dst.devicePixelRatio() != src.devicePixelRatio() ||
      dst.colorSpace() != src.colorSpace() || dst.paintingActive() || src.paintingActive())
    return false;
  to.WillOverwrite(whole);
  to.image() = from.image();
  return true;
}

// Copies (stretching when the sizes differ) `srcSpan` of `src` (image
// coordinates) to the logical `dstSpan` of the surface.
static BOOL StretchImage(Surface& dst, Span d, const QImage& src, Span s, DWORD rop, int mode) {
  if (d.w == 0 || d.h == 0 || s.w == 0 || s.h == 0) return FALSE;
  QImage part = StretchedSource(src, s, d, mode);
  QRect to = DestRect(dst, d);
  Pattern pattern = PatternOf(dst, dst.dc()->state.brush);
  RasterOp(dst, to, &part, -to.topLeft(), &pattern, rop);
  return TRUE;
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  DcObject* d = DcOf(dest);
  DcObject* s = src ? DcOf(src) : nullptr;
  if (!d || (src && !s)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  rop &= ~(CAPTUREBLT | NOMIRRORBITMAP);
  LockSet held(LocksOf(d, s));
  Surface to(d, true);
  if (!to.ok()) return FALSE;
  Pattern pattern = PatternOf(to, d->state.brush);
  QRect rect = QRect(x, y, width, height).normalized().translated(to.offset());
  if (!s) {
    RasterOp(to, rect, nullptr, QPoint(), &pattern, rop);
    return TRUE;
  }
  Surface from(s, false);
  if (!from.ok()) return FALSE;
  QPoint srcTopLeft = from.LogicalToImage(QPoint(xSrc, ySrc));
  QPoint offset = srcTopLeft - rect.topLeft();
  const QRect srcArea = from.bounds();
  if (from.SameImage(to)) {
    // Overlapping copies within one image read a snapshot of the source.
    QRect need = rect.translated(offset) & srcArea;
    QImage part = from.image().copy(need);
    RasterOp(to, rect & need.translated(-offset), &part, offset - need.topLeft(), &pattern, rop);
  } else if (rop != SRCCOPY || !ShareWhole(to, from, rect, offset)) {
    // Only pixels inside the source DC's extent are copied.
    RasterOp(to, rect & srcArea.translated(-offset), &from.image(), offset, &pattern, rop);
  }
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
    return BitBlt(dest, x, y, width, height, src, xSrc, ySrc, rop);
  DcObject* d = DcOf(dest);
  DcObject* s = DcOf(src);
  if (!d || !s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  rop &= ~(CAPTUREBLT | NOMIRRORBITMAP);
  LockSet held(LocksOf(d, s));
  Surface to(d, true);
  Surface from(s, false);
  if (!to.ok() || !from.ok()) return FALSE;
  QPoint at = from.LogicalToImage(QPoint(xSrc, ySrc));
  return StretchImage(to, Span{x, y, width, height}, from.image(), Span{at.x(), at.y(), srcWidth, srcHeight}, rop,
                      d->state.stretchMode);
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
  DcObject* d = DcOf(dest);
  DcObject* s = DcOf(src);
  if (!d || !s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 || blend.BlendOp != AC_SRC_OVER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
  LockSet held(LocksOf(d, s));
  Surface to(d, true);
  Surface from(s, false);
  if (!to.ok() || !from.ok()) return FALSE;
  QPoint at = from.LogicalToImage(QPoint(xSrc, ySrc));
  // The source rectangle must lie within the source.
  if (!from.bounds().contains(QRect(at, QSize(srcWidth, srcHeight)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Unstretched pixels are read where they lie, unless they lie in the
  // destination itself.
  QImage part;
  const QImage* source = &part;
  QPoint sourceAt(0, 0);
  if (width == srcWidth && height == srcHeight && !from.SameImage(to)) {
    source = &from.image();
    sourceAt = at;
  } else {
    part = StretchedSource(from.image(), Span{at.x(), at.y(), srcWidth, srcHeight}, Span{x, y, width, height},
                           d->state.stretchMode);
  }
  const QRect rect = DestRect(to, Span{x, y, width, height});
  const uint32_t sca = blend.SourceConstantAlpha;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  QImage& image = to.image();
  uchar* const outBase = image.bits();
  const qsizetype outStride = image.bytesPerLine();
  for (const QRect& r : to.clip() & rect) {
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
      auto* out = reinterpret_cast<uint32_t*>(outBase + yy * outStride);
      const auto* in =
          reinterpret_cast<const uint32_t*>(source->constScanLine(yy - rect.top() + sourceAt.y())) + sourceAt.x();
      if (sca == 255 && perPixel) {
        // The common case: skin pictures at full strength.
        OverRow(out + r.left(), in + (r.left() - rect.left()), r.width());
        continue;
      }
      for (int xx = r.left(); xx <= r.right(); ++xx) {
        const uint32_t sp = in[xx - rect.left()];
        const uint32_t dp = out[xx];
        if (sca == 255 && perPixel) {  // the common case: skin pictures at full strength
          const uint32_t a = sp >> 24;
          if (a == 255) {
            out[xx] = sp;
            continue;
          }
          if (a == 0) continue;
        }
        // Premultiplied source over: every channel scaled by the constant
        // alpha, the destination by what the (scaled) source leaves.
        const uint32_t keep = perPixel ? 255 - Mul255(sp >> 24, sca) : 255 - sca;
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          uint32_t c = Mul255((sp >> shift) & 0xFF, sca) + Mul255((dp >> shift) & 0xFF, keep);
          v |= (c > 255 ? 255 : c) << shift;
        }
        out[xx] = v;
      }
    }
  }
  return TRUE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT keyColour) {
  DcObject* d = DcOf(dest);
  DcObject* s = DcOf(src);
  if (!d || !s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LockSet held(LocksOf(d, s));
  Surface to(d, true);
  Surface from(s, false);
  if (!to.ok() || !from.ok()) return FALSE;
  QPoint at = from.LogicalToImage(QPoint(xSrc, ySrc));
  QImage part = StretchedSource(from.image(), Span{at.x(), at.y(), srcWidth, srcHeight},
                                Span{x, y, width, height}, COLORONCOLOR);
  const QRect rect = DestRect(to, Span{x, y, width, height});
  const uint32_t key = ToPixel(keyColour) & 0x00FFFFFFu;
  QImage& image = to.image();
  for (const QRect& r : to.clip() & rect & from.bounds().translated(rect.topLeft() - at)) {
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
      auto* out = reinterpret_cast<uint32_t*>(image.scanLine(yy));
      const auto* in = reinterpret_cast<const uint32_t*>(part.constScanLine(yy - rect.top()));
      for (int xx = r.left(); xx <= r.right(); ++xx) {
        const uint32_t sp = in[xx - rect.left()];
        if ((sp & 0x00FFFFFFu) != key) out[xx] = sp;
      }
    }
  }
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  const uint8_t code = uint8_t((rop >> 16) & 0xFF);
  if (((code >> 2) & 0x33) != (code & 0x33)) {  // a raster operation that needs a source
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return BitBlt(dc, x, y, width, height, nullptr, 0, 0, rop);
}

namespace {

// Paints the logical rectangles that rectsOf gives, once the DC is held,
// with the brush's pattern.
template <class RectsOf>
BOOL FillWithBrush(DcObject* d, BrushObject* b, RectsOf rectsOf) {
  LockSet held(LocksOf(d));
  Surface to(d, true);
  if (!to.ok()) return FALSE;
  Pattern pattern = PatternOf(to, b);
  for (const QRect& rc : rectsOf()) RasterOp(to, rc.translated(to.offset()), nullptr, QPoint(), &pattern, PATCOPY);
  return TRUE;
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcObject* d = DcOf(dc);
  BrushObject* b = BrushArgument(brush);
  if (!d || !rect || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return FillWithBrush(d, b, [rect] {
    return std::array<QRect, 1>{QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))};
  });
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcObject* d = DcOf(dc);
  BrushObject* b = BrushArgument(brush);
  if (!d || !rect || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  return FillWithBrush(d, b, [rect] {
    const QRect r(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    return std::array<QRect, 4>{QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                                QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())};
  });
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  return BitBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, nullptr, 0, 0,
                DSTINVERT);
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  DcObject* d = DcOf(dc);
  RegionObject* r = RegionOf_(rgn);
  BrushObject* b = BrushArgument(brush);
  if (!d || !r || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Region coordinates are logical for painting.
  return FillWithBrush(d, b, [rgn] { return RegionOf(rgn); });
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
  DcObject* d = DcOf(dc);
  if (!d) return FALSE;
  HBRUSH brush;
  {
    std::lock_guard<std::recursive_mutex> lock(d->mu);
    brush = HandleOf<HBRUSH>(d->state.brush);
  }
  return FillRgn(dc, rgn, brush);
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height) {
  if (!RegionOf_(rgn) || width < 1 || height < 1) return FALSE;
  // The frame is the region less itself shrunk by the frame's size.
  const QRegion region = RegionOf(rgn);
  QRegion inner = region;
  for (int dx = -width; dx <= width; dx += width)
    for (int dy = -height; dy <= height; dy += height) inner &= region.translated(dx, dy);
  HRGN frame = MakeRegion(region - inner);
  BOOL ok = FillRgn(dc, frame, brush);
  DeleteObject(frame);
  return ok;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DcObject* d = DcOf(dc);
  if (!d || usage != DIB_RGB_COLORS) return 0;
  QImage image = DibToImage(info, bits);
  if (image.isNull()) return 0;
  // For bottom-up DIBs the source rectangle is measured from the bottom row.
  if (info->bmiHeader.biHeight > 0) ySrc = image.height() - ySrc - srcHeight;
  LockSet held(LocksOf(d));
  Surface to(d, true);
  if (!to.ok()) return 0;
  if (!StretchImage(to, Span{xDest, yDest, destWidth, destHeight}, image, Span{xSrc, ySrc, srcWidth, srcHeight},
                    rop & ~(CAPTUREBLT | NOMIRRORBITMAP), d->state.stretchMode))
    return 0;
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
  DcObject* d = DcOf(dc);
  if (!d || !info) return 0;
  QImage image = DibToImage(info, bits, int(startScan), int(lines));
  if (image.isNull()) return 0;
  if (info->bmiHeader.biHeight > 0) ySrc = image.height() - ySrc - int(height);
  LockSet held(LocksOf(d));
  Surface to(d, true);
  if (!to.ok()) return 0;
  if (!StretchImage(to, Span{xDest, yDest, int(width), int(height)}, image, Span{xSrc, ySrc, int(width), int(height)},
                    SRCCOPY, COLORONCOLOR))
    return 0;
  return int(lines);
}
