// Bitmaps and DIBs: compatible bitmaps, DIB sections whose bits pointer is
// the image memory, bit transfers in and out, icons as images.
#include <cstring>
#include <limits>

#include "GdiInternal.h"
#include "kernel/Errors.h"

namespace platform::gdi {
namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// The long long parameters keep w * h from overflowing. The cap is 2^28 pixels: 16384 × 16384 just
// passes. At 4 bytes a pixel that is at most 2^30 bytes, so the int products width * height * 4
// further down stay in range.
bool SaneSize(long long w, long long h) {
  return w > 0 && h > 0 && w <= 32767 && h <= 32767 && w * h <= (1LL << 28);
}

HBITMAP RegisterBitmap(BitmapObject* b) { return static_cast<HBITMAP>(Register(b)); }

// DIB rows are padded to whole 32-bit words. Five 24-bit pixels are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes of which 15 hold pixels.
size_t DibStride(int width, int bitCount) { return size_t(((long long)width * bitCount + 31) / 32) * 4; }

}  // namespace

// A packed DIB (header, colour table, bits) as a top-down image. 32-bit
// pixels are taken as they lie, alpha byte included.
QImage DibToImage(const BITMAPINFO* info, const void* bits, int startScan, int lines) {
  if (!info || !bits) return QImage();
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int width = h.biWidth;
  const bool bottomUp = h.biHeight > 0;
  const int height = bottomUp ? h.biHeight : -h.biHeight;
  const int bpp = h.biBitCount;
  if (!SaneSize(width, height) || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return QImage();
  // Run-length compressed DIBs end here, as the loop below needs rows of fixed stride.
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32)) return QImage();
  // A negative count asks for as many scans as the picture is high.
  if (lines < 0) lines = height;
  QImage image(width, height, kFormat);
  // QImage leaves new pixels uninitialised; scans outside the given range stay transparent black.
  image.fill(0);
  const size_t stride = DibStride(width, bpp);
  const auto* data = static_cast<const uchar*>(bits);
  // A biClrUsed of 0 means a full table, for example 16 entries at 4 bits.
  const int colours = h.biClrUsed ? int(h.biClrUsed) : (bpp <= 8 ? 1 << bpp : 0);
  for (int i = 0; i < lines; ++i) {
    // Scan line numbers count from the bottom for bottom-up DIBs.
    const int scan = startScan + i;
    if (scan < 0 || scan >= height) continue;
    const int y = bottomUp ? height - 1 - scan : scan;
    // Indexed by i and not by scan, because the buffer begins with scan startScan. For a bottom-up
    // DIB 10 high with startScan 2, the first row in memory goes to y = 10 - 1 - 2 = 7.
    const uchar* row = data + size_t(i) * stride;
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bpp == 32) {
        // memcpy makes no demand on the alignment of the caller's buffer.
        std::memcpy(&out[x], row + x * 4, 4);
      } else if (bpp == 24) {
        out[x] = 0xFF000000u | (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
      } else {
        // The leftmost pixel sits in the highest bits of a byte: at 4 bits x = 0 shifts by 4 and x
        // = 1 by 0; at 1 bit x = 0 shifts by 7.
        int index = bpp == 8 ? row[x] : bpp == 4 ? (row[x / 2] >> ((1 - x % 2) * 4)) & 0xF
                                                 : (row[x / 8] >> (7 - x % 8)) & 1;
        // An index past the table becomes opaque black instead of reading beyond bmiColors.
        RGBQUAD q = index < colours ? info->bmiColors[index] : RGBQUAD{0, 0, 0, 0};
        out[x] = 0xFF000000u | (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
      }
    }
  }
  return image;
}

QImage* BitmapImage(HBITMAP bmp) {
  BitmapObject* b = BitmapOf(bmp);
  if (!b) return nullptr;
  // The lock covers the refresh and ends on return. The pointer refers to the bitmap object's own
  // image, so it must not outlive the bitmap.
  std::lock_guard<std::recursive_mutex> lock(b->mu);
  b->Pull();
  return &b->image;
}

void BitmapChanged(HBITMAP bmp) {
  if (BitmapObject* b = BitmapOf(bmp)) {
    std::lock_guard<std::recursive_mutex> lock(b->mu);
    b->Push();
  }
}

QImage BitmapCopy(HBITMAP bmp) {
  BitmapObject* b = BitmapOf(bmp);
  if (!b) return QImage();
  std::lock_guard<std::recursive_mutex> lock(b->mu);
  b->Pull();
  // A deep copy is needed: the image of a top-down DIB section lies over memory the caller can
  // write through its bits pointer, and a shared copy would change with it.
  return b->image.copy();
}

bool BitmapIsBottomUp(HBITMAP bmp) {
  BitmapObject* b = BitmapOf(bmp);
  return b && b->bottomUp;
}

HBITMAP MakeBitmap(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* b = new BitmapObject;
  b->image = image.convertToFormat(kFormat);
  // convertToFormat hands back a shared image when the format already fits; detaching gives the
  // bitmap its own pixels.
  b->image.detach();
  return RegisterBitmap(b);
}

QImage* IconImage(HICON icon) {
  IconObject* i = IconOf(icon);
  return i ? &i->image : nullptr;
}

HICON MakeIcon(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* i = new IconObject;
  i->image = image.convertToFormat(kFormat);
  return static_cast<HICON>(Register(i));
}

void DestroyIconImage(HICON icon) {
  if (IconObject* i = IconOf(icon)) {
    i->deletePending = true;  // refuses the handle from now on
    Release(i);
  }
}

QRegion AlphaRegion(const QImage& source) {
  // Both formats keep alpha in the top byte, and premultiplying does not change it, so neither
  // needs converting for this test.
  QImage image = source.format() == kFormat || source.format() == QImage::Format_ARGB32
                     ? source
                     : source.convertToFormat(kFormat);
  QRegion region;
  std::vector<QRect> rects;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    int x = 0;
    while (x < image.width()) {
      while (x < image.width() && (row[x] >> 24) == 0) ++x;
      int start = x;
      while (x < image.width() && (row[x] >> 24) != 0) ++x;
      // Alphas 0, 255, 255, 0, 9 in a row give the runs (1, length 2) and (4, length 1). setRects
      // requires rectangles sorted by y, then x, without overlap, and scanning in this order
      // provides that.
      if (x > start) rects.emplace_back(start, y, x - start, 1);
    }
  }
  region.setRects(rects.data(), int(rects.size()));
  return region;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  // A null DC is accepted. The DC is only checked for validity and has no influence on the format.
  if (dc && !DcOf(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Always 32 bits, also for a memory DC still holding its 1 × 1 default.
  if (width == 0 || height == 0) return HandleOf<HBITMAP>(DefaultBitmap());
  // Zero sizes have already returned the default bitmap, so what fails here is negative or too
  // large.
  if (!SaneSize(width, height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* b = new BitmapObject;
  b->image = QImage(width, height, kFormat);
  if (b->image.isNull()) {
    delete b;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Unlike CreateBitmap, nothing fills the pixels here, and QImage leaves them uninitialised; the
  // object just carries this flag.
  b->blank = true;
  return RegisterBitmap(b);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (!SaneSize(width, height) || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* b = new BitmapObject;
  // Records the depth the caller asked for; the pixels are held at 32 bits in both cases.
  b->bitsPixel = int(bitsPerPixel);
  b->image = QImage(width, height, kFormat);
  // Without bits, a monochrome bitmap starts opaque black and a 32-bit one fully transparent.
  b->image.fill(bitsPerPixel == 1 ? 0xFF000000u : 0u);
  if (bits) {
    // Device-dependent rows are padded to 16 bits.
    const auto* data = static_cast<const uchar*>(bits);
    // DibStride does not fit here: a monochrome row of 5 pixels takes 2 bytes in this layout but 4
    // in a DIB.
    const size_t stride = bitsPerPixel == 1 ? size_t((width + 15) / 16) * 2 : size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
      const uchar* row = data + size_t(y) * stride;
      if (bitsPerPixel == 32) {
        std::memcpy(out, row, size_t(width) * 4);
      } else {
        for (int x = 0; x < width; ++x) out[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
      }
    }
  }
  return RegisterBitmap(b);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first, so that every failure below leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  if (dc && !DcOf(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!info || section || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int width = h.biWidth;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Sections are 32-bit premultiplied BGRA here, as every image of the layer.
  if (!SaneSize(width, height) || h.biBitCount != 32 ||
      (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* b = new BitmapObject;
  b->dibSection = true;
  b->bottomUp = h.biHeight > 0;
  // Both the caller's bits pointer and a top-down image point into this vector, so it must not be
  // resized while the bitmap exists.
  b->memory.assign(size_t(width) * size_t(height), 0u);
  // A QImage built over this memory would show the rows upside down, so a bottom-up section gets a
  // separate image. Pull and Push carry pixels between the two, which is why the functions here
  // pull before reading and push after writing.
  if (b->bottomUp) {
    b->image = QImage(width, height, kFormat);
    b->image.fill(0);
  } else {
    // The image lies over the section's memory: the caller's bits pointer
    // and every drawing see the same pixels.
    b->image = QImage(reinterpret_cast<uchar*>(b->memory.data()), width, height, width * 4, kFormat);
  }
  if (bits) *bits = b->memory.data();
  return RegisterBitmap(b);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) return nullptr;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // The header supplies just the size, and the bitmap has 32 bits whatever depth it names; `info`
  // describes the bits that SetDIBits converts.
  HBITMAP bmp = CreateCompatibleBitmap(dc, header->biWidth, height);
  if (bmp && (init & CBM_INIT) && bits && info) SetDIBits(dc, bmp, 0, UINT(height), bits, info, usage);
  return bmp;
}

int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  BitmapObject* b = BitmapOf(bmp);
  if (!b || !info || (dc && !DcOf(dc)) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(b->mu);
  b->Pull();
  BITMAPINFOHEADER& h = info->bmiHeader;
  const int width = b->image.width();
  const int height = b->image.height();
  if (!bits) {
    // Only the format is asked for: the bitmap's own.
    if (h.biBitCount == 0) {
      // Filled in only when the caller left biBitCount at 0. The height is reported positive, so a
      // caller passing the header back receives bottom-up rows.
      h.biWidth = width;
      h.biHeight = height;
      h.biPlanes = 1;
      h.biBitCount = 32;
      h.biCompression = BI_RGB;
      h.biSizeImage = DWORD(width * height * 4);
    }
    return height;
  }
  if ((h.biBitCount != 32 && h.biBitCount != 24) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
      h.biWidth <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool bottomUp = h.biHeight > 0;
  const int outHeight = bottomUp ? h.biHeight : -h.biHeight;
  // The row copy stops at the narrower width, while the stride follows the caller's own; bytes
  // beyond the copied pixels are left as they were.
  const int outWidth = h.biWidth < width ? h.biWidth : width;
  const size_t stride = DibStride(h.biWidth, h.biBitCount);
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    const int scan = int(start + i);
    // Scan numbers only grow, so nothing after this one can fit either.
    if (scan >= outHeight || scan >= height) break;
    const int y = bottomUp ? height - 1 - scan : scan;
    const auto* in = reinterpret_cast<const uint32_t*>(b->image.constScanLine(y));
    uchar* out = static_cast<uchar*>(bits) + size_t(i) * stride;
    if (h.biBitCount == 32) {
      std::memcpy(out, in, size_t(outWidth) * 4);
    } else {
      int x = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      // Four pixels (twelve bytes) at a time, then the rest one by one.
      for (; x + 4 <= outWidth; x += 4) {
        const uint32_t p0 = in[x] & 0xFFFFFFu, p1 = in[x + 1] & 0xFFFFFFu, p2 = in[x + 2] & 0xFFFFFFu,
                       p3 = in[x + 3] & 0xFFFFFFu;
        // Packs four 3-byte pixels into three words. With p0 = 0x030201, p1 = 0x060504, p2 =
        // 0x090807 and p3 = 0x0C0B0A the words are 0x04030201, 0x08070605 and 0x0C0B0A09, which
        // little-endian memory holds as bytes 01 to 0C in order.
        const uint32_t words[3] = {p0 | (p1 << 24), (p1 >> 8) | (p2 << 16), (p2 >> 16) | (p3 << 8)};
        std::memcpy(out + x * 3, words, sizeof words);
      }
#endif
      // Handles the last zero to three pixels, or the whole row on a big-endian machine, storing
      // exactly 3 bytes a pixel so nothing is written past the row.
      for (; x < outWidth; ++x) {
        out[x * 3] = uchar(in[x]);
        out[x * 3 + 1] = uchar(in[x] >> 8);
        out[x * 3 + 2] = uchar(in[x] >> 16);
      }
    }
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  BitmapObject* b = BitmapOf(bmp);
  if (!b || !bits || !info || (dc && !DcOf(dc)) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The conversion touches the caller's memory alone, so it runs before the lock is taken.
  QImage image = DibToImage(info, bits, int(start), int(lines));
  if (image.isNull()) return 0;
  std::lock_guard<std::recursive_mutex> lock(b->mu);
  // Rows outside this transfer must be current too, because the Push at the end would otherwise
  // overwrite newer section memory with stale pixels.
  b->Pull();
  const int height = image.height();
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  const int w = image.width() < b->image.width() ? image.width() : b->image.width();
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    const int scan = int(start + i);
    if (scan >= height) break;
    const int y = bottomUp ? height - 1 - scan : scan;
    // Skips instead of stopping: for a bottom-up DIB y falls as i grows. Ten rows into a bitmap 8
    // high skip y 9 and 8, then copy from y 7 on.
    if (y >= b->image.height()) continue;
    std::memcpy(b->image.scanLine(y), image.constScanLine(y), size_t(w) * 4);
    ++copied;
  }
  b->Push();
  return copied;
}

LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits) {
  BitmapObject* b = BitmapOf(bmp);
  if (!b || size < 0) return 0;
  std::lock_guard<std::recursive_mutex> lock(b->mu);
  b->Pull();
  const LONG total = LONG(b->image.width() * b->image.height() * 4);
  // A null buffer asks for the size in bytes needed.
  if (!bits) return total;
  const LONG n = size < total ? size : total;
  const size_t row = size_t(b->image.width()) * 4;
  for (LONG done = 0, y = 0; done < n; ++y) {
    // The last piece may be part of a row: at width 10 a row is 40 bytes, and a request for 100
    // copies 40, 40 and 20.
    const LONG part = LONG(row) < n - done ? LONG(row) : n - done;
    std::memcpy(static_cast<uchar*>(bits) + done, b->image.constScanLine(y), size_t(part));
    done += part;
  }
  return n;
}

LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits) {
  BitmapObject* b = BitmapOf(bmp);
  if (!b || !bits) return 0;
  std::lock_guard<std::recursive_mutex> lock(b->mu);
  // The write below may cover just the first part of the bitmap, so the rest has to be current
  // before Push.
  b->Pull();
  const LONG total = LONG(b->image.width() * b->image.height() * 4);
  const LONG n = LONG(size) < total ? LONG(size) : total;
  const size_t row = size_t(b->image.width()) * 4;
  for (LONG done = 0, y = 0; done < n; ++y) {
    const LONG part = LONG(row) < n - done ? LONG(row) : n - done;
    std::memcpy(b->image.scanLine(y), static_cast<const uchar*>(bits) + done, size_t(part));
    done += part;
  }
  b->Push();
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP bmp, LPSIZE size) {
  if (!BitmapOf(bmp) || !size) return FALSE;
  *size = SIZE{0, 0};  // no physical dimension is ever set
  return TRUE;
}
