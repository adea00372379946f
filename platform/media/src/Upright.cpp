#include "Upright.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "FfmpegApi.h"
#include "MediaFile.h"

namespace platform::media {

namespace {
int Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
}  // namespace

Orientation OrientationOf(const int32_t matrix[9]) {
  const int32_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
  // Entries this far below the largest count as nought: what rounding to
  // fixed point leaves of a sine or cosine of a quarter turn.
  const int64_t largest = std::max({std::llabs(a), std::llabs(b), std::llabs(c), std::llabs(d)});
  const auto nought = [largest](int32_t v) { return std::llabs(v) * 64 <= largest; };
  if (largest == 0) return {};
  if (nought(b) && nought(c) && !nought(a) && !nought(d)) return {Sign(a), 0, 0, Sign(d)};
  if (nought(a) && nought(d) && !nought(b) && !nought(c)) return {0, Sign(b), Sign(c), 0};
  // Any other angle: the nearest quarter turn, counter-clockwise as FFmpeg
  // measures it.
  const double angle = Ff().av_display_rotation_get(matrix);
  if (!std::isfinite(angle)) return {};
  const long quarter = ((std::lround(angle / 90.0) % 4) + 4) % 4;
  static constexpr int kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
  return {kCos[quarter], -kSin[quarter], kSin[quarter], kCos[quarter]};
}

void CopyUpright(const uint8_t* topDown, int stride, int width, int height, Orientation o, Picture* picture) {
  const int w = o.SwapsSides() ? height : width, h = o.SwapsSides() ? width : height;
  const int row = Rgb24Stride(w);
  picture->bytes.assign(static_cast<size_t>(row) * h, 0);
  picture->width = w;
  picture->height = h;
  if (o.IsIdentity()) {
    for (int y = 0; y < h; ++y)
      std::memcpy(&picture->bytes[static_cast<size_t>(h - 1 - y) * row], topDown + static_cast<ptrdiff_t>(y) * stride,
                  static_cast<size_t>(w) * 3);
    return;
  }
  // Where the matrix puts the decoded corner pixels, moved so that the
  // upright picture starts at (0, 0): x' = a·x + c·y + ox, y' = b·x + d·y + oy.
  const int ox = -(std::min(o.a * (width - 1), 0) + std::min(o.c * (height - 1), 0));
  const int oy = -(std::min(o.b * (width - 1), 0) + std::min(o.d * (height - 1), 0));
  // Back from an upright pixel to the decoded one (the matrix's inverse is
  // its transpose): x = a·(x' - ox) + b·(y' - oy), y = c·(x' - ox) + d·(y' - oy);
  // as byte offsets, a step along an upright row and one down a column.
  const ptrdiff_t along = static_cast<ptrdiff_t>(o.a) * 3 + static_cast<ptrdiff_t>(o.c) * stride;
  const ptrdiff_t down = static_cast<ptrdiff_t>(o.b) * 3 + static_cast<ptrdiff_t>(o.d) * stride;
  const ptrdiff_t first = -(static_cast<ptrdiff_t>(o.a) * ox + static_cast<ptrdiff_t>(o.b) * oy) * 3 -
                          (static_cast<ptrdiff_t>(o.c) * ox + static_cast<ptrdiff_t>(o.d) * oy) * stride;
  for (int y = 0; y < h; ++y) {
    uint8_t* to = &picture->bytes[static_cast<size_t>(h - 1 - y) * row];
    ptrdiff_t from = first + y * down;
    for (int x = 0; x < w; ++x, from += along, to += 3) std::memcpy(to, topDown + from, 3);
  }
}

}  // namespace platform::media
