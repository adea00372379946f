// Pictures: Image reads and writes files and streams (BMP, JPEG, PNG, GIF
// with its frames, EXIF properties); Bitmap adds pixels made in memory, over
// the caller's memory, or from a GDI bitmap, pixel access and locking.
#pragma once

#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/Stream.h"

namespace Gdiplus {

struct ImageData;
typedef BOOL (*GetThumbnailImageAbort)(void* data);

class Image {
 public:
  Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  virtual ~Image();
  // A deep copy of every frame and property.
  virtual Image* Clone() const;

  // The result of the last call, then Ok again; an image that could not be
  // read keeps reporting why, so it is never taken for a good one.
  Status GetLastStatus() const;
  UINT GetWidth() const;
  UINT GetHeight() const;
  Status GetPhysicalDimension(SizeF* size) const;
  Status GetBounds(RectF* rect, Unit* unit) const;
  ::Gdiplus::PixelFormat GetPixelFormat() const;
  UINT GetFlags() const;
  ImageType GetType() const;
  Status GetRawFormat(GUID* format) const;
  REAL GetHorizontalResolution() const;
  REAL GetVerticalResolution() const;

  // The whole picture scaled to width × height (the caller deletes it).
  Image* GetThumbnailImage(UINT width, UINT height, GetThumbnailImageAbort callback = nullptr, void* data = nullptr);
  Status RotateFlip(RotateFlipType type);

  // Writes the active frame with the encoder `clsid` names; JPEG honours
  // EncoderQuality (0..100, 75 when not given).
  Status Save(const WCHAR* filename, const CLSID* clsid, const EncoderParameters* params = nullptr);
  Status Save(IStream* stream, const CLSID* clsid, const EncoderParameters* params = nullptr);

  UINT GetFrameDimensionsCount() const;
  Status GetFrameDimensionsList(GUID* dimensions, UINT count) const;
  UINT GetFrameCount(const GUID* dimension) const;
  Status SelectActiveFrame(const GUID* dimension, UINT index);

  UINT GetPropertyCount() const;
  Status GetPropertyIdList(UINT count, PROPID* list) const;
  // Bytes for the record and its value together; 0 when absent.
  UINT GetPropertyItemSize(PROPID id) const;
  // The record followed by its value, in one caller buffer of `size` bytes.
  Status GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const;

 protected:
  friend struct Internal;
  Image();
  Status SetStatus(Status s) const;
  ImageData* data_;
  mutable Status status_ = Ok;
  Status loadStatus_ = Ok;  // why the picture could not be had, sticky
};

class Graphics;

class Bitmap : public Image {
 public:
  Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  Bitmap(INT width, INT height, ::Gdiplus::PixelFormat format = PixelFormat32bppARGB);
  // Pixels in the caller's memory (stride bytes per row, top row first),
  // used in place for as long as the bitmap lives; null scan0 allocates.
  Bitmap(INT width, INT height, INT stride, ::Gdiplus::PixelFormat format, BYTE* scan0);
  Bitmap(INT width, INT height, Graphics* target);
  // A copy of a GDI bitmap's pixels; its alpha bytes are ignored.
  Bitmap(HBITMAP bitmap, HPALETTE palette);
  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette);

  using Image::Clone;
  Bitmap* Clone(const Rect& rect, ::Gdiplus::PixelFormat format) const;
  Bitmap* Clone(INT x, INT y, INT width, INT height, ::Gdiplus::PixelFormat format) const;
  Bitmap* Clone(const RectF& rect, ::Gdiplus::PixelFormat format) const;
  Bitmap* Clone(REAL x, REAL y, REAL width, REAL height, ::Gdiplus::PixelFormat format) const;

  // A new 32-bit GDI bitmap: the picture over `background`.
  Status GetHBITMAP(const Color& background, HBITMAP* out);
  Status GetPixel(INT x, INT y, Color* colour) const;
  Status SetPixel(INT x, INT y, const Color& colour);
  // Pixels of `rect` (the whole bitmap when null) in `format` (32bpp ARGB,
  // PARGB, RGB or 24bpp RGB); written back at UnlockBits when locked for
  // writing. One lock at a time. ARGB is straight colour, read back exactly
  // as SetPixel or a write lock left it (also under a low alpha); PARGB is
  // premultiplied.
  Status LockBits(const Rect* rect, UINT flags, ::Gdiplus::PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  Status SetResolution(REAL dpiX, REAL dpiY);

 private:
  friend struct Internal;
  Bitmap() = default;
};

// The flat entry points the system calls by name.
typedef Image GpImage;
typedef Bitmap GpBitmap;
Status GdipLoadImageFromStream(IStream* stream, GpImage** image);
Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image);
Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* out, ARGB background);
Status GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE palette, GpBitmap** bitmap);
Status GdipDisposeImage(GpImage* image);

namespace DllExports {
using ::Gdiplus::GdipCreateBitmapFromHBITMAP;
using ::Gdiplus::GdipCreateHBITMAPFromBitmap;
using ::Gdiplus::GdipDisposeImage;
using ::Gdiplus::GdipLoadImageFromFile;
using ::Gdiplus::GdipLoadImageFromStream;
}  // namespace DllExports

}  // namespace Gdiplus
