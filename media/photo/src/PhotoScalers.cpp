// The picture scalers: a picture fitted into a fixed box on white.
#include "media/PhotoScalers.h"

#include <cstring>
#include <memory>

#include "gdiplus/GdiPlus.h"

// Centres a picture in the box, shrinking it if needed. A 400x200 picture in a 200x150 box has sx
// 0.5 and sy 0.75; the smaller one gives 200x100 and the rectangle {0, 25, 200, 125}. A size that
// is not positive gives an all-zero rectangle.
RECT FitPictureIntoBox(int boxWidth, int boxHeight, int width, int height) {
  RECT out = {0, 0, 0, 0};
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return out;
  float drawnWidth = static_cast<float>(width);
  float drawnHeight = static_cast<float>(height);
  // Past this test at least one side reaches or exceeds the box, so the smaller scale is at most 1
  // and nothing is enlarged.
  if (!(boxWidth > width && boxHeight > height)) {
    const float sx = static_cast<float>(boxWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(boxHeight) / static_cast<float>(height);
    const float scale = sx < sy ? sx : sy;
    drawnWidth = static_cast<float>(width) * scale;
    drawnHeight = static_cast<float>(height) * scale;
  }
  out.left = static_cast<LONG>((static_cast<float>(boxWidth) - drawnWidth) * 0.5f);
  out.top = static_cast<LONG>((static_cast<float>(boxHeight) - drawnHeight) * 0.5f);
  // The size is cut to whole pixels apart from the offset, so centring does not change it. A very
  // thin picture can end up with no height: 1000x1 in a 100x100 box scales to 100x0.1, which
  // becomes 100x0.
  out.right = out.left + static_cast<LONG>(drawnWidth);
  out.bottom = out.top + static_cast<LONG>(drawnHeight);
  return out;
}

namespace {

// Draws the picture at path fitted into the canvas (its whole size), giving
// the canvas the picture's resolution; nothing when it cannot be opened.
// size receives the picture's own size when it could be opened.
void DrawFitted(Gdiplus::Bitmap& canvas, Gdiplus::Graphics& g, const wchar_t* path,
                int boxWidth, int boxHeight, SIZE* size = nullptr) {
  if (!path || !*path) return;
  Gdiplus::Image picture(path);
  if (picture.GetLastStatus() != Gdiplus::Ok) return;
  const int width = static_cast<int>(picture.GetWidth());
  const int height = static_cast<int>(picture.GetHeight());
  // Reported before the fit is tested, so a picture too thin to draw still tells its size.
  if (size) *size = SIZE{width, height};
  const RECT fit = FitPictureIntoBox(boxWidth, boxHeight, width, height);
  if (fit.right <= fit.left || fit.bottom <= fit.top) return;
  const float dpiX = picture.GetHorizontalResolution();
  const float dpiY = picture.GetVerticalResolution();
  if (dpiX > 0 && dpiY > 0) canvas.SetResolution(dpiX, dpiY);
  // A picture that cannot be decoded leaves the white ground.
  g.DrawImage(&picture, static_cast<INT>(fit.left), static_cast<INT>(fit.top),
              static_cast<INT>(fit.right - fit.left), static_cast<INT>(fit.bottom - fit.top));
}

}  // namespace

// Returns width * height * 4 bytes, rows from top to bottom without padding, which the caller
// frees with delete[]. nullptr comes back just for a bad size; an unreadable picture gives a white
// buffer, and pictureSize left at {0, 0} tells the two apart.
BYTE* BuildStoredThumbnail(const wchar_t* path, int width, int height, SIZE* pictureSize) {
  if (pictureSize) *pictureSize = SIZE{0, 0};
  if (width <= 0 || height <= 0) return nullptr;
  // A 210x170 thumbnail has rows of 840 bytes and takes 142800 bytes in all.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  BYTE* out = new BYTE[rowBytes * static_cast<size_t>(height)];
  // Filled before any GDI+ work, so the early returns below hand back a valid white picture and
  // not raw memory.
  std::memset(out, 0xFF, rowBytes * static_cast<size_t>(height));  // opaque white
  Gdiplus::Bitmap canvas(width, height, PixelFormat32bppARGB);
  if (canvas.GetLastStatus() != Gdiplus::Ok) return out;
  {
    // The inner block ends the Graphics before LockBits reads the pixels, so the drawing is
    // finished by then.
    Gdiplus::Graphics g(&canvas);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    DrawFitted(canvas, g, path, width, height, pictureSize);
  }
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data = {};
  if (canvas.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return out;
  // Row by row by the bitmap's stride.
  const BYTE* source = static_cast<const BYTE*>(data.Scan0);
  // The stride may be wider than a row, or negative for a bitmap stored bottom-up, so the offset
  // is computed as a signed number.
  for (int y = 0; y < height; ++y)
    std::memcpy(out + rowBytes * static_cast<size_t>(y), source + static_cast<ptrdiff_t>(data.Stride) * y,
                rowBytes);
  canvas.UnlockBits(&data);
  return out;
}

// The caller owns the bitmap and frees it with DeleteObject. An unreadable picture still gives a
// white bitmap; nullptr means a bad size or a GDI+ failure.
HBITMAP MakeListThumbnail(const wchar_t* path, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  Gdiplus::Bitmap canvas(width, height, PixelFormat24bppRGB);
  if (canvas.GetLastStatus() != Gdiplus::Ok) return nullptr;
  {
    Gdiplus::Graphics g(&canvas);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    DrawFitted(canvas, g, path, width, height);
  }
  HBITMAP bitmap = nullptr;
  if (canvas.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bitmap) != Gdiplus::Ok) return nullptr;
  return bitmap;
}
