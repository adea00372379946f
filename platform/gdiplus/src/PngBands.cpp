// A large true-colour PNG drawn at its own size, the first time it is drawn,
// is read a band of rows at a time and each band drawn as it comes. Skin
// backgrounds are drawn so once, into a window's kept memory DC, and opened
// again from their files afterwards: their whole pixels (a window's size,
// megabytes each) were decoded only to be copied and dropped.
//
// The rows come out exactly as the whole decoder gives them (straight ARGB,
// or RGB with a filler byte), and each band is premultiplied and drawn as the
// whole picture would be, so the pixels drawn are the same.
#include <png.h>

#include <QSysInfo>

#include <csetjmp>
#include <cstring>

#include "GdiplusInternal.h"

namespace Gdiplus {
namespace {

constexpr qsizetype kBandBytes = 256 * 1024;

struct Source {
  const uchar* at;
  size_t left;
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->left) png_error(png, "cut short");
  std::memcpy(out, source->at, count);
  source->at += count;
  source->left -= count;
}

[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// libpng leaves by longjmp on damage: the two steps that can meet it hold
// no object with a destructor.
bool ReadHeader(png_structp png, png_infop info, bool* alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  // Only what the whole decoder reads to 8-bit straight ARGB or RGB as it
  // stands; anything else (a transparent colour, 16-bit or interlaced rows)
  // is left to it.
  if (png_get_bit_depth(png, info) != 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
      (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
    return false;
  *alpha = type == PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_bgr(png);
  if (!*alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == png_get_image_width(png, info) * 4;
}

bool ReadRows(png_structp png, uchar* out, qsizetype stride, int rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int i = 0; i < rows; ++i) png_read_row(png, out + i * stride, nullptr);
  return true;
}

}  // namespace

bool DrawPngInBands(QPainter& p, const QByteArray& bytes, const QRect& source, const QPointF& at) {
  if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || source.isEmpty()) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Fail, &Ignore);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  Source input{reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size())};
  bool alpha = false;
  bool drawn = false;
  if (info) {
    png_set_read_fn(png, &input, &ReadBytes);
    if (ReadHeader(png, info, &alpha) && int(png_get_image_width(png, info)) >= source.right() + 1 &&
        int(png_get_image_height(png, info)) >= source.bottom() + 1) {
      const int width = int(png_get_image_width(png, info));
      const int bandRows = int(qMax<qsizetype>(1, kBandBytes / (qsizetype(width) * 4)));
      QImage band(width, bandRows, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
      for (int top = 0; !band.isNull() && top <= source.bottom(); top += bandRows) {
        const int rows = qMin(bandRows, source.bottom() + 1 - top);
        if (!ReadRows(png, band.bits(), band.bytesPerLine(), rows)) break;  // what came is drawn
        const int first = qMax(top, source.top()), last = qMin(top + rows, source.bottom() + 1);
        if (first >= last) continue;  // rows above the part drawn
        if (alpha) band.convertTo(QImage::Format_ARGB32_Premultiplied);  // in place
        const QRectF part(source.left(), first - top, source.width(), last - first);
        p.drawImage(QRectF(at.x(), at.y() + (first - source.top()), part.width(), part.height()), band, part);
        if (alpha) band.reinterpretAsFormat(QImage::Format_ARGB32);  // the next rows come straight
        drawn = true;
      }
    }
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return drawn;
}

bool ImageData::DrawOnceInBands(QPainter& p, const QRectF& source, const QRectF& target) const {
  constexpr qint64 kLargeBytes = 1 << 20;  // smaller pictures are decoded whole and kept
  // Bands are drawn as stored: a picture to be turned upright is decoded whole.
  if (!Pending() || !IsEqualGUID(rawFormat, ImageFormatPNG) || lazy.orientation != 1 ||
      qint64(lazy.size.width()) * lazy.size.height() * 4 < kLargeBytes)
    return false;
  // Plainly at its own size, on whole device pixels: no pixel of a band
  // samples its neighbour band.
  const QRect part = source.toRect();
  const QTransform& t = p.transform();
  const QPointF device = t.map(target.topLeft());
  if (QRectF(part) != source || target.size() != source.size() || !QRect(QPoint(), lazy.size).contains(part) ||
      t.type() > QTransform::TxTranslate || device != device.toPoint())
    return false;
  if (lazy.drawnInBands.exchange(true)) return false;
  QByteArray bytes;
  {
    std::lock_guard<std::mutex> hold(lazy.lock);
    if (!lazy.pending.load()) return false;
    bytes = lazy.bytes;
  }
  return DrawPngInBands(p, bytes, part, target.topLeft());
}

}  // namespace Gdiplus
