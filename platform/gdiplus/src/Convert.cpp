// Conversions between the layer's values and Qt's.
#include "GdiplusInternal.h"

namespace Gdiplus {

// A negative length means the text is null-terminated and gets measured. A length of zero or more
// is taken as given, so such text needs no terminator.
QString ToQString(const WCHAR* text, INT length) {
  if (!text) return QString();
  if (length < 0) length = INT(std::wcslen(text));
  return QString::fromWCharArray(text, length);
}

// Both sides list the elements row by row with the translation last, so e[4] and e[5] become dx
// and dy and nothing is transposed.
QTransform ToQTransform(const Matrix& m) {
  REAL e[6];
  m.GetElements(e);
  return QTransform(e[0], e[1], e[2], e[3], e[4], e[5]);
}

// Only the affine part is carried over: the projective column of the QTransform is dropped, and
// each qreal is narrowed to REAL.
Matrix FromQTransform(const QTransform& t) {
  return Matrix(REAL(t.m11()), REAL(t.m12()), REAL(t.m21()), REAL(t.m22()), REAL(t.dx()), REAL(t.dy()));
}

QRectF ToQRectF(const RectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }

// Multiplying a size by this factor gives pixels: 12 points are 12 * 96 / 72 = 16 pixels.
qreal PixelsPerUnit(Unit unit) {
  switch (unit) {
    case UnitPoint: return 96.0 / 72.0;
    case UnitInch: return 96.0;
    case UnitDocument: return 96.0 / 300.0;
    case UnitMillimeter: return 96.0 / 25.4;
    default: return 1.0;  // world, display and pixel units are pixels here
  }
}

// Only the presence of alpha counts, so the choice does not round-trip: PixelFormat32bppARGB is
// stored premultiplied, which ReportedFormat calls PixelFormat32bppPARGB.
QImage::Format StorageFormat(PixelFormat format) {
  return IsAlphaPixelFormat(format) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

QImage::Format ExactFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat32bppARGB: return QImage::Format_ARGB32;
    case PixelFormat32bppPARGB: return QImage::Format_ARGB32_Premultiplied;
    case PixelFormat32bppRGB: return QImage::Format_RGB32;
    case PixelFormat24bppRGB: return QImage::Format_BGR888;  // B, G, R bytes
    case PixelFormat16bppRGB565: return QImage::Format_RGB16;
    case PixelFormat16bppRGB555: return QImage::Format_RGB555;
    default: return QImage::Format_Invalid;
  }
}

PixelFormat ReportedFormat(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return PixelFormat1bppIndexed;
    case QImage::Format_Indexed8:
      // Sixteen colours are the most a 4-bit index can address, so a table of 16 reports 4 bits
      // per pixel and one of 17 reports 8.
      return image.colorCount() <= 16 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
    case QImage::Format_Grayscale8: return PixelFormat8bppIndexed;
    case QImage::Format_Grayscale16: return PixelFormat16bppGrayScale;
    case QImage::Format_RGB16: return PixelFormat16bppRGB565;
    case QImage::Format_RGB555: return PixelFormat16bppRGB555;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return PixelFormat24bppRGB;
    case QImage::Format_RGB32: return PixelFormat24bppRGB;  // how decoders hand out 24-bit pictures
    case QImage::Format_RGBX64: return PixelFormat48bppRGB;
    case QImage::Format_RGBA64: return PixelFormat64bppARGB;
    case QImage::Format_RGBA64_Premultiplied: return PixelFormat64bppPARGB;
    case QImage::Format_ARGB32_Premultiplied: return PixelFormat32bppPARGB;
    // Format_ARGB32 arrives here too and is told from opaque formats by its alpha channel.
    default: return image.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  }
}

}  // namespace Gdiplus
