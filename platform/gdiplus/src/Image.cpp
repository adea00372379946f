// Image: pictures read from files and streams, their frames, properties,
// thumbnails, turns and encoded copies.
#include <cstdio>
#include <cstring>

#include "GdiplusInternal.h"
#include "kernel/Memory.h"
#include "kernel/Paths.h"

namespace Gdiplus {

// ---- the active frame and its premultiplied twin ----
namespace {
bool AllOpaque(const QImage& argb) {
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}
}  // namespace

bool ImageData::HasTwin() const {
  // The caller may change its own memory behind our back: Qt draws from
  // and into it directly.
  return !callerMemory && Frame().format() == QImage::Format_ARGB32;
}

void ImageData::RefreshTwin() {
  const QImage& frame = Frame();
  if (twin.painted || (!twin.image.isNull() && twin.key == frame.cacheKey())) return;
  twin.image = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  twin.key = frame.cacheKey();
}

QImage& ImageData::Current() {
  DecodeExact();
  QImage& frame = frames[size_t(active)];
  if (!twin.painted) return frame;
  std::lock_guard<std::mutex> hold(twin.lock);
  if (!twin.painted) return frame;
  // Pixels that drawing left as it found them keep their straight colour;
  // the others take the drawn one. Untouched, the twin still shares its
  // pixels with the snapshot taken before drawing.
  const QImage& now = twin.image;
  if (now.constBits() != twin.before.constBits()) {
    const int width = frame.width();
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < frame.height(); ++y) {
      const auto* was = reinterpret_cast<const QRgb*>(twin.before.constScanLine(y));
      const auto* drawn = reinterpret_cast<const QRgb*>(now.constScanLine(y));
      if (std::memcmp(was, drawn, rowBytes) == 0) continue;
      auto* out = reinterpret_cast<QRgb*>(frame.scanLine(y));
      for (int x = 0; x < width; ++x)
        if (was[x] != drawn[x]) out[x] = qUnpremultiply(drawn[x]);
    }
  }
  twin.before = QImage();
  twin.key = frame.cacheKey();
  twin.painted = false;
  return frame;
}

QImage& ImageData::Straight() {
  QImage& frame = Current();
  if (!callerMemory && frame.format() == QImage::Format_ARGB32_Premultiplied && IsAlphaPixelFormat(format) &&
      !(format & PixelFormatPAlpha))
    frame = frame.convertToFormat(QImage::Format_ARGB32);
  return frame;
}

QImage ImageData::DrawSource() {
  DecodeWhole();
  if (lazy.drawnOnly.load(std::memory_order_acquire)) {
    // Taken under the lock that reading its exact colour again holds.
    std::lock_guard<std::mutex> hold(lazy.lock);
    if (lazy.drawnOnly.load()) return frames[size_t(active)];
  }
  if (!HasTwin()) return Frame();
  std::lock_guard<std::mutex> hold(twin.lock);
  QImage& frame = frames[size_t(active)];
  if (!twin.painted && (twin.image.isNull() || twin.key != frame.cacheKey()) &&
      twin.drawnOnce != frame.cacheKey()) {
    // The first draw of these pixels: a twin of pixels that changed since
    // goes. Opaque pixels are the same premultiplied, so the frame itself
    // becomes the premultiplied form; otherwise this draw's copy is not kept.
    twin.image = QImage();
    if (AllOpaque(frame)) {
      frame.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
      return frame;
    }
    twin.drawnOnce = frame.cacheKey();
    return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  RefreshTwin();
  return twin.image;
}

QImage* ImageData::PaintTarget() {
  DecodeExact();
  if (!HasTwin()) return &frames[size_t(active)];
  std::lock_guard<std::mutex> hold(twin.lock);
  RefreshTwin();
  if (!twin.painted) {
    twin.before = twin.image;  // shared until drawing changes the twin
    twin.painted = true;
  }
  return &twin.image;
}

Image* Internal::MakeImage(ImageData* d, bool bitmap) {
  Image* image = bitmap ? new Bitmap() : new Image();
  delete image->data_;
  image->data_ = d;
  return image;
}

Image::Image() : data_(new ImageData) {}

Image::Image(const WCHAR* filename, BOOL) : data_(new ImageData) {
  QByteArray bytes;
  std::shared_ptr<const OpenedFile> file;
  Status why = Ok;
  loadStatus_ = ReadPictureFile(filename, &bytes, &file, &why) ? DecodeImage(bytes, data_, std::move(file)) : why;
  if (loadStatus_ != Ok) data_->frames.clear();
  status_ = loadStatus_;
}

Image::Image(IStream* stream, BOOL) : data_(new ImageData) {
  QByteArray bytes;
  loadStatus_ = !stream ? InvalidParameter : ReadWholeStream(stream, &bytes) ? DecodeImage(bytes, data_) : Win32Error;
  if (loadStatus_ != Ok) data_->frames.clear();
  status_ = loadStatus_;
}

// Decoded pictures are bitmaps, so callers may treat them as one.
Image* Image::FromFile(const WCHAR* filename, BOOL icm) { return new Bitmap(filename, icm); }
Image* Image::FromStream(IStream* stream, BOOL icm) { return new Bitmap(stream, icm); }

Image::~Image() { delete data_; }

Status Image::SetStatus(Status s) const {
  status_ = s;
  return s;
}

Status Image::GetLastStatus() const {
  if (loadStatus_ != Ok) return loadStatus_;
  // Bytes that opened well but would not decode keep saying so.
  if (data_->fromFile && data_->Empty()) return UnknownImageFormat;
  const Status s = status_;
  status_ = Ok;
  return s;
}

Image* Image::Clone() const {
  if (data_->Empty()) {
    SetStatus(loadStatus_ != Ok ? loadStatus_ : InvalidParameter);
    return nullptr;
  }
  // The active frame as drawn so far; an undecoded picture's copy stays
  // undecoded, sharing its bytes.
  if (!data_->Pending()) data_->Current();
  auto* d = new ImageData(*data_);
  // Deep copies: a clone never shares pixels (or a caller's memory) with us.
  for (QImage& f : d->frames) f = f.copy();
  d->callerMemory = false;
  d->locked = false;
  d->lockBuffer.clear();
  return Internal::MakeImage(d, true);
}

UINT Image::GetWidth() const { return data_->Empty() ? 0 : UINT(data_->Width()); }
UINT Image::GetHeight() const { return data_->Empty() ? 0 : UINT(data_->Height()); }

Status Image::GetPhysicalDimension(SizeF* size) const {
  if (!size || data_->Empty()) return SetStatus(InvalidParameter);
  *size = SizeF(REAL(GetWidth()), REAL(GetHeight()));
  return Ok;
}

Status Image::GetBounds(RectF* rect, Unit* unit) const {
  if (!rect || data_->Empty()) return SetStatus(InvalidParameter);
  *rect = RectF(0, 0, REAL(GetWidth()), REAL(GetHeight()));
  if (unit) *unit = UnitPixel;
  return Ok;
}

PixelFormat Image::GetPixelFormat() const { return data_->Empty() ? PixelFormatUndefined : data_->format; }

UINT Image::GetFlags() const {
  if (data_->Empty()) return ImageFlagsNone;
  // A picture not decoded yet has the format its header gives.
  UINT flags = IsAlphaPixelFormat(data_->format) || (!data_->Pending() && data_->Frame().hasAlphaChannel())
                   ? ImageFlagsHasAlpha
                   : 0;
  if (data_->fromFile)
    flags |= ImageFlagsReadOnly | ImageFlagsHasRealPixelSize | ImageFlagsHasRealDPI | ImageFlagsColorSpaceRGB;
  return flags;
}

ImageType Image::GetType() const { return data_->Empty() ? ImageTypeUnknown : ImageTypeBitmap; }

Status Image::GetRawFormat(GUID* format) const {
  if (!format || data_->Empty()) return SetStatus(InvalidParameter);
  *format = data_->fromFile ? data_->rawFormat : ImageFormatMemoryBMP;
  return Ok;
}

REAL Image::GetHorizontalResolution() const { return data_->dpiX; }
REAL Image::GetVerticalResolution() const { return data_->dpiY; }

Image* Image::GetThumbnailImage(UINT width, UINT height, GetThumbnailImageAbort, void*) {
  if (data_->Empty()) {
    SetStatus(InvalidParameter);
    return nullptr;
  }
  if (width == 0 || height == 0) width = height = 120;
  const QSize size{int(width), int(height)};
  // Reduced in the decoder where the picture is undecoded and the thumbnail
  // at most half its size: the whole picture is never decoded for it.
  QImage pixels = data_->Reduced(size);
  if (pixels.isNull())
    pixels = data_->DrawSource()
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                 .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (pixels.isNull()) {
    SetStatus(data_->Empty() ? InvalidParameter : OutOfMemory);
    return nullptr;
  }
  auto* d = new ImageData;
  d->frames.push_back(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  d->format = PixelFormat32bppPARGB;
  return Internal::MakeImage(d, true);
}

QImage RotatedFlipped(QImage image, RotateFlipType type) {
  const int turns = int(type) & 3;
  bool flipX = (int(type) & 4) != 0, flipY = false;
  if (turns == 2) {
    // Half a turn is both mirrors.
    flipX = !flipX;
    flipY = true;
  } else if (turns) {
    image = image.transformed(QTransform().rotate(90.0 * turns));
  }
  if (flipX || flipY) image = std::move(image).mirrored(flipX, flipY);
  return image;
}

RotateFlipType UprightTurn(int orientation) {
  // Stored pixels of orientations 2 to 8 are: mirrored left to right; half
  // turned; mirrored top to bottom; mirrored across the diagonal; a quarter
  // turned to the left; mirrored across the other diagonal; a quarter turned
  // to the right. Each entry undoes its one.
  static const RotateFlipType kTurns[] = {RotateNoneFlipNone, RotateNoneFlipNone, RotateNoneFlipX,
                                          Rotate180FlipNone,  Rotate180FlipX,     Rotate90FlipX,
                                          Rotate90FlipNone,   Rotate270FlipX,     Rotate270FlipNone};
  return orientation >= 1 && orientation <= 8 ? kTurns[orientation] : RotateNoneFlipNone;
}

Status Image::RotateFlip(RotateFlipType type) {
  if (data_->Empty()) return SetStatus(InvalidParameter);
  if (data_->locked) return SetStatus(WrongState);
  data_->Current();  // the active frame as drawn so far
  if ((int(type) & 7) == RotateNoneFlipNone) return Ok;
  // An owned picture from here on, also for one over a caller's memory,
  // which is never turned in place.
  const bool callers = data_->callerMemory;
  data_->callerMemory = false;
  for (QImage& f : data_->frames) f = RotatedFlipped(callers ? f.copy() : std::move(f), RotateFlipType(int(type) & 7));
  return Ok;
}

Status Image::Save(const WCHAR* filename, const CLSID* clsid, const EncoderParameters* params) {
  if (!filename || !clsid) return SetStatus(InvalidParameter);
  if (data_->Empty()) return SetStatus(InvalidParameter);
  QByteArray bytes;
  const Status s = EncodeImage(data_->Current(), data_->format, clsid, params, &bytes);
  if (s != Ok) return SetStatus(s);
  FILE* f = std::fopen(platform::NativePath(filename).c_str(), "wb");
  if (!f) return SetStatus(Win32Error);
  const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
  const bool closed = std::fclose(f) == 0;
  return SetStatus(written && closed ? Ok : Win32Error);
}

Status Image::Save(IStream* stream, const CLSID* clsid, const EncoderParameters* params) {
  if (!stream || !clsid || data_->Empty()) return SetStatus(InvalidParameter);
  QByteArray bytes;
  const Status s = EncodeImage(data_->Current(), data_->format, clsid, params, &bytes);
  if (s != Ok) return SetStatus(s);
  ULONG written = 0;
  if (FAILED(stream->Write(bytes.constData(), ULONG(bytes.size()), &written)) || written != ULONG(bytes.size()))
    return SetStatus(Win32Error);
  return Ok;
}

UINT Image::GetFrameDimensionsCount() const { return data_->Empty() ? 0 : 1; }

Status Image::GetFrameDimensionsList(GUID* dimensions, UINT count) const {
  if (!dimensions || count != 1 || data_->Empty()) return SetStatus(InvalidParameter);
  dimensions[0] = data_->timeFrames ? FrameDimensionTime : FrameDimensionPage;
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimension) const {
  if (!dimension || data_->Empty()) return 0;
  const GUID& ours = data_->timeFrames ? FrameDimensionTime : FrameDimensionPage;
  // A picture not decoded yet is a JPEG or a PNG of one frame.
  const UINT frames = data_->Pending() ? 1 : UINT(data_->frames.size());
  return IsEqualGUID(*dimension, ours) ? frames : 0;
}

Status Image::SelectActiveFrame(const GUID* dimension, UINT index) {
  if (GetFrameCount(dimension) <= index) return SetStatus(InvalidParameter);
  if (data_->locked) return SetStatus(WrongState);
  data_->Current();  // the frame left keeps what was drawn into it
  data_->active = int(index);
  return Ok;
}

UINT Image::GetPropertyCount() const { return UINT(data_->properties.size()); }

Status Image::GetPropertyIdList(UINT count, PROPID* list) const {
  if (!list || count != data_->properties.size()) return SetStatus(InvalidParameter);
  for (UINT i = 0; i < count; ++i) list[i] = data_->properties[i].id;
  return Ok;
}

UINT Image::GetPropertyItemSize(PROPID id) const {
  for (const auto& p : data_->properties)
    if (p.id == id) return UINT(sizeof(PropertyItem) + size_t(p.value.size()));
  SetStatus(PropertyNotFound);
  return 0;
}

Status Image::GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const {
  if (!buffer) return SetStatus(InvalidParameter);
  for (const auto& p : data_->properties) {
    if (p.id != id) continue;
    if (size < sizeof(PropertyItem) + size_t(p.value.size())) return SetStatus(InvalidParameter);
    auto* value = reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem);
    std::memcpy(value, p.value.constData(), size_t(p.value.size()));
    buffer->id = p.id;
    buffer->length = ULONG(p.value.size());
    buffer->type = p.type;
    buffer->value = value;
    return Ok;
  }
  return SetStatus(PropertyNotFound);
}

// ---- flat entry points ----
Status GdipLoadImageFromStream(IStream* stream, GpImage** image) {
  if (!image) return InvalidParameter;
  *image = nullptr;
  auto* loaded = new Bitmap(stream);
  const Status s = loaded->GetLastStatus();
  if (s != Ok) {
    delete loaded;
    return s;
  }
  *image = loaded;
  return Ok;
}

Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
  if (!image) return InvalidParameter;
  *image = nullptr;
  auto* loaded = new Bitmap(filename);
  const Status s = loaded->GetLastStatus();
  if (s != Ok) {
    delete loaded;
    return s;
  }
  *image = loaded;
  return Ok;
}

Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* out, ARGB background) {
  if (!bitmap || !out) return InvalidParameter;
  return bitmap->GetHBITMAP(Color(background), out);
}

Status GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE palette, GpBitmap** bitmap) {
  if (!bitmap) return InvalidParameter;
  auto* made = new Bitmap(hbm, palette);
  const Status s = made->GetLastStatus();
  if (s != Ok) {
    delete made;
    *bitmap = nullptr;
    return s;
  }
  *bitmap = made;
  return Ok;
}

Status GdipDisposeImage(GpImage* image) {
  delete image;
  return Ok;
}

}  // namespace Gdiplus
