// Bitmap: pixels made in memory, over a caller's memory or copied from a
// GDI bitmap; pixel access, locking and the way back to GDI.
#include <cstring>

#include "GdiplusInternal.h"
#include "gdi/ImageDC.h"

namespace Gdiplus {

namespace {

// Makes bitmaps and moves pixels between QImage frames, callers' buffers and GDI bitmaps. A
// constructor that makes pixels here either adds one frame to data_ or records the failure in both
// status_ and loadStatus_. LockBits copies a rectangle out and notes its details in data_;
// UnlockBits relies on those notes to write the pixels back. While the lock lasts, SetPixel and a
// second LockBits return WrongState. Straight and premultiplied colour take separate routes, since
// premultiplying loses colour at low alpha.
QImage BlankImage(int width, int height, PixelFormat format) {
  QImage image(width, height, StorageFormat(format));
  // Qt returns a null image when it cannot allocate; MakeBlank turns that into OutOfMemory.
  if (image.isNull()) return image;
  // A new QImage holds uninitialised memory, so it must be filled before anyone reads it.
  image.fill(IsAlphaPixelFormat(format) ? QColor(Qt::transparent) : QColor(Qt::black));
  return image;
}

// GDI+ rows: a whole number of 32-bit words.
int StrideOf(int width, PixelFormat format) { return ((width * int(GetPixelFormatSize(format)) + 31) / 32) * 4; }

// Touches d only after every check has passed, so a failure leaves it without a new frame.
Status MakeBlank(ImageData* d, int width, int height, PixelFormat format) {
  if (width <= 0 || height <= 0) return InvalidParameter;
  QImage image = BlankImage(width, height, format);
  if (image.isNull()) return OutOfMemory;
  d->frames.push_back(image);
  // The requested format is kept apart from the QImage's own, because StorageFormat may choose a
  // different layout.
  d->format = format;
  return Ok;
}

}  // namespace

Bitmap::Bitmap(const WCHAR* filename, BOOL icm) : Image(filename, icm) {}
Bitmap::Bitmap(IStream* stream, BOOL icm) : Image(stream, icm) {}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  // Both fields are set because reading the status resets status_, while loadStatus_ keeps the
  // reason for good.
  status_ = loadStatus_ = MakeBlank(data_, width, height, format);
}

Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) {
  if (!scan0) {
    status_ = loadStatus_ = MakeBlank(data_, width, height, format);
    return;
  }
  // The image must describe the caller's bytes as they lie, so a format without an exact QImage
  // match is refused instead of being stored as something else.
  const QImage::Format exact = ExactFormat(format);
  if (width <= 0 || height <= 0 || stride <= 0 || exact == QImage::Format_Invalid ||
      stride < StrideOf(width, format) - 3) {
    status_ = loadStatus_ = InvalidParameter;
    return;
  }
  // Over the caller's memory: drawing and LockBits write straight into it.
  data_->frames.push_back(QImage(scan0, width, height, stride, exact));
  data_->callerMemory = true;
  data_->format = format;
}

Bitmap::Bitmap(INT width, INT height, Graphics*) : Bitmap(width, height, PixelFormat32bppPARGB) {}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE) {
  // A null handle becomes a null image, so one test covers both a missing and an unreadable
  // bitmap.
  const QImage source = bitmap ? platform::gdi::BitmapCopy(bitmap) : QImage();
  if (source.isNull()) {
    status_ = loadStatus_ = InvalidParameter;
    return;
  }
  // The alpha bytes of a GDI bitmap mean nothing: take the colour bytes as
  // they lie and make every pixel opaque.
  QImage image(source.size(), QImage::Format_RGB32);
  // A 32-bit source is read as it is, since a conversion could rescale the colour bytes by their
  // alpha. Other depths are widened because the loop reads one 32-bit word per pixel.
  const QImage bits = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(bits.constScanLine(y));
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // Sets the top byte and keeps the colour: 0x00112233 becomes 0xFF112233.
    for (int x = 0; x < image.width(); ++x) out[x] = in[x] | 0xFF000000u;
  }
  data_->frames.push_back(image);
  data_->format = PixelFormat32bppRGB;
}

// A file that cannot be read still yields an object, so callers check GetLastStatus and not for
// null, and delete it either way.
Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL icm) { return new Bitmap(filename, icm); }
Bitmap* Bitmap::FromStream(IStream* stream, BOOL icm) { return new Bitmap(stream, icm); }
Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }

Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) const {
  if (data_->Empty()) {
    SetStatus(InvalidParameter);
    return nullptr;
  }
  const QImage& current = data_->Current();
  const QRect r(rect.X, rect.Y, rect.Width, rect.Height);
  // The rectangle is not clipped. On a picture 10 wide, x 5 with width 6 ends at 11 and is
  // refused.
  if (r.isEmpty() || !current.rect().contains(r)) {
    SetStatus(InvalidParameter);
    return nullptr;
  }
  if (format == PixelFormatDontCare) format = data_->format;
  // Straight colour stays straight in a straight copy.
  const bool straight = current.format() == QImage::Format_ARGB32 && IsAlphaPixelFormat(format) &&
                        !(format & PixelFormatPAlpha);
  auto* d = new ImageData;
  // Cuts first and converts after, so only the wanted pixels are converted. Just the current frame
  // is taken, unlike Image::Clone, which copies them all.
  d->frames.push_back(current.copy(r).convertToFormat(straight ? QImage::Format_ARGB32 : StorageFormat(format)));
  d->format = format;
  d->dpiX = data_->dpiX;
  d->dpiY = data_->dpiY;
  return static_cast<Bitmap*>(Internal::MakeImage(d, true));
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format) const {
  return Clone(Rect(x, y, width, height), format);
}
Bitmap* Bitmap::Clone(const RectF& rect, PixelFormat format) const {
  // Position and size are rounded separately: x 1.5 with width 3.5 gives 2 and 4, so the right
  // edge lands on 6, not 5.
  return Clone(Rect(qRound(rect.X), qRound(rect.Y), qRound(rect.Width), qRound(rect.Height)), format);
}
Bitmap* Bitmap::Clone(REAL x, REAL y, REAL width, REAL height, PixelFormat format) const {
  return Clone(RectF(x, y, width, height), format);
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) {
  if (!out) return SetStatus(InvalidParameter);
  *out = nullptr;
  if (data_->Empty()) return SetStatus(InvalidParameter);
  const QImage current = data_->DrawSource();
  QImage result(current.size(), QImage::Format_ARGB32_Premultiplied);
  // The background goes in first and the picture is blended over it. Red at alpha 128 over opaque
  // white comes out near (255, 127, 127).
  result.fill(ToQColor(background));
  {
    // The inner block ends the painter before the image is passed on, so painting is finished by
    // then.
    QPainter p(&result);
    p.drawImage(0, 0, current);
  }
  *out = platform::gdi::MakeBitmap(result);
  return SetStatus(*out ? Ok : OutOfMemory);
}

Status Bitmap::GetPixel(INT x, INT y, Color* colour) const {
  if (!colour || data_->Empty()) return SetStatus(InvalidParameter);
  const QImage& current = data_->Current();
  if (!current.valid(x, y)) return SetStatus(InvalidParameter);
  // QRgb and ARGB share the 0xAARRGGBB layout, so the stored word is the answer without any
  // arithmetic.
  if (current.format() == QImage::Format_ARGB32) {
    *colour = Color(ARGB(reinterpret_cast<const QRgb*>(current.constScanLine(y))[x]));
    return Ok;
  }
  // A premultiplied pixel is divided by its alpha here, which is coarse at low values: at alpha 1
  // a channel is stored as 0 or 1 and reads back as 0 or 255.
  const QColor c = current.pixelColor(x, y);
  *colour = Color(BYTE(c.alpha()), BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& colour) {
  if (data_->Empty() || !data_->Frame().valid(x, y)) return SetStatus(InvalidParameter);
  // A write lock copies its whole rectangle back at UnlockBits and would overwrite a pixel set in
  // the meantime.
  if (data_->locked) return SetStatus(WrongState);
  QImage& current = data_->Straight();
  // Straight ARGB keeps the colour as given, also under a low alpha.
  if (current.format() == QImage::Format_ARGB32) reinterpret_cast<QRgb*>(current.scanLine(y))[x] = colour.GetValue();
  else current.setPixelColor(x, y, ToQColor(colour));
  return Ok;
}

// All checks come before the lock is recorded, so a refused call leaves the bitmap unlocked and
// `data` unchanged.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  if (!data || data_->Empty()) return SetStatus(InvalidParameter);
  if (data_->locked) return SetStatus(WrongState);
  const QImage::Format exact = ExactFormat(format);
  if (exact == QImage::Format_Invalid) return SetStatus(InvalidParameter);
  QImage& current = data_->Current();
  const QRect r = rect ? QRect(rect->X, rect->Y, rect->Width, rect->Height) : current.rect();
  if (r.isEmpty() || !current.rect().contains(r)) return SetStatus(InvalidParameter);

  BYTE* scan0 = nullptr;
  // Five pixels at 24 bits make 120 bits, rounded up to 4 words, so the stride is 16 bytes.
  int stride = StrideOf(r.width(), format);
  if (flags & ImageLockModeUserInputBuf) {
    if (!data->Scan0 || std::abs(data->Stride) < stride - 3) return SetStatus(InvalidParameter);
    scan0 = static_cast<BYTE*>(data->Scan0);
    // May be negative, with Scan0 at the top row and later rows at lower addresses: at stride -16,
    // row 2 starts 32 bytes before Scan0.
    stride = data->Stride;
  } else {
    // The buffer lives in data_ because the caller works in it after this call returns; it must
    // not be resized until UnlockBits.
    data_->lockBuffer.assign(size_t(stride) * size_t(r.height()), 0);
    scan0 = data_->lockBuffer.data();
  }
  // Always hand out the current pixels, so a write-only lock that leaves
  // some untouched writes them back unchanged.
  // A whole picture in another format is converted straight into a picture
  // of its own; a part, or the picture's own format, is copied first.
  const bool whole = r == current.rect() && current.format() != exact;
  const QImage part = (whole ? current : current.copy(r)).convertToFormat(exact);
  const size_t rowBytes = size_t(part.bytesPerLine()) < size_t(std::abs(stride)) ? size_t(part.bytesPerLine())
                                                                                : size_t(std::abs(stride));
  // Pixel bytes without row padding. For five 24-bit pixels that is 15 of the 16 bytes, so the
  // copy leaves the padding alone.
  const size_t used = size_t(r.width()) * GetPixelFormatSize(format) / 8;
  for (int y = 0; y < r.height(); ++y)
    std::memcpy(scan0 + ptrdiff_t(y) * stride, part.constScanLine(y), std::min(rowBytes, used));

  // UnlockBits works from these fields and not from the caller's BitmapData, so later edits to
  // that struct do not redirect the write-back.
  data_->locked = true;
  data_->lockRect = r;
  data_->lockFlags = flags;
  data_->lockFormat = format;
  data_->lockScan0 = scan0;
  data_->lockStride = stride;
  data->Width = UINT(r.width());
  data->Height = UINT(r.height());
  data->Stride = stride;
  data->PixelFormat = format;
  data->Scan0 = scan0;
  data->Reserved = 0;
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  if (!data) return SetStatus(InvalidParameter);
  if (!data_->locked) return SetStatus(WrongState);
  data_->locked = false;
  // Without the write flag, changes made in the buffer are dropped.
  if (data_->lockFlags & ImageLockModeWrite) {
    const QRect r = data_->lockRect;
    const QImage::Format exact = ExactFormat(data_->lockFormat);
    // Rows one by one by the caller's stride, which may run bottom-up.
    QImage rows(r.size(), exact);
    const size_t rowBytes = size_t(r.width()) * GetPixelFormatSize(data_->lockFormat) / 8;
    for (int y = 0; y < r.height(); ++y)
      std::memcpy(rows.scanLine(y), data_->lockScan0 + ptrdiff_t(y) * data_->lockStride, rowBytes);
    // Straight colour written lands exactly.
    QImage& current = exact == QImage::Format_ARGB32 ? data_->Straight() : data_->Current();
    // The rows are first read in the locked format and then converted to the stored one, so the
    // final copy can be plain bytes.
    const QImage written = rows.convertToFormat(current.format());
    // Counted in the stored depth, not the locked one: five pixels locked at 24 bits but stored at
    // 32 take 20 bytes.
    const size_t bytes = size_t(r.width()) * size_t(current.depth() / 8);
    // Places each row inside the picture: with r.x() 2 and 32-bit storage, writing starts 8 bytes
    // into row r.y() + y.
    for (int y = 0; y < r.height(); ++y)
      std::memcpy(current.scanLine(r.y() + y) + size_t(r.x()) * size_t(current.depth() / 8),
                  written.constScanLine(y), bytes);
  }
  // Ends the life of a Scan0 that LockBits supplied; a buffer passed in by the caller is not
  // touched.
  data_->lockBuffer.clear();
  return Ok;
}

Status Bitmap::SetResolution(REAL dpiX, REAL dpiY) {
  // Both values are checked before either is stored, so a refusal keeps the old pair. Pixels are
  // not rescaled.
  if (dpiX <= 0 || dpiY <= 0) return SetStatus(InvalidParameter);
  data_->dpiX = dpiX;
  data_->dpiY = dpiY;
  return Ok;
}

}  // namespace Gdiplus
