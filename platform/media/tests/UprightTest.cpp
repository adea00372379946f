// How the layer reads a track's display matrix and turns decoded pictures
// by it: every quarter turn and mirror moves each pixel where the matrix
// shows it, matrices of other angles or scales come to the nearest quarter
// turn, and ones that show nothing leave the picture as decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "FfmpegApi.h"
#include "MediaFile.h"
#include "Upright.h"
#include "testkit/MediaClips.h"

namespace {

using platform::media::Orientation;

// A display matrix with the turning part given in 16.16 fixed point.
std::vector<int32_t> Matrix(double a, double b, double c, double d) {
  const auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536)); };
  return {fixed(a), fixed(b), 0, fixed(c), fixed(d), 0, 0, 0, 1 << 30};
}

TEST(Upright, MatricesGiveTheirQuarterTurnOrMirror) {
  ASSERT_TRUE(platform::media::BindFfmpeg());
  const double s30 = std::sin(M_PI / 6), c30 = std::cos(M_PI / 6);
  const double s80 = std::sin(80 * M_PI / 180), c80 = std::cos(80 * M_PI / 180);
  struct Case {
    const char* name;
    std::vector<int32_t> matrix;
    Orientation want;
  } const cases[] = {
      {"identity", Matrix(1, 0, 0, 1), {1, 0, 0, 1}},
      {"a quarter turn at twice the size", Matrix(0, 2, -2, 0), {0, 1, -1, 0}},
      {"a mirror with rounding left in the noughts", {-65536, 3, 0, -2, 65536, 0, 0, 0, 1 << 30}, {-1, 0, 0, 1}},
      // Counter-clockwise angles as FFmpeg measures them, to the nearest
      // quarter turn.
      {"30 degrees", Matrix(c30, -s30, s30, c30), {1, 0, 0, 1}},
      {"80 degrees", Matrix(c80, -s80, s80, c80), {0, -1, 1, 0}},
      {"-80 degrees", Matrix(c80, s80, -s80, c80), {0, 1, -1, 0}},
      {"all nought", Matrix(0, 0, 0, 0), {1, 0, 0, 1}},
      {"one column nought", Matrix(1, 0, 0, 0), {1, 0, 0, 1}},
      {"largest values", {INT32_MIN, 0, 0, 0, INT32_MAX, 0, 0, 0, 0}, {-1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Orientation got = platform::media::OrientationOf(c.matrix.data());
    EXPECT_EQ(got.a, c.want.a);
    EXPECT_EQ(got.b, c.want.b);
    EXPECT_EQ(got.c, c.want.c);
    EXPECT_EQ(got.d, c.want.d);
  }
}

// A 3 x 2 picture of six numbered pixels (rows padded past the picture, as
// FFmpeg lays them out), turned each of the eight ways: every pixel lands
// where the matrix shows it, in bottom-up rows padded to 4 bytes.
TEST(Upright, EachTurnPutsEveryPixelWhereTheMatrixShowsIt) {
  constexpr int kW = 3, kH = 2, kStride = 16;
  std::vector<uint8_t> decoded(kStride * kH, 0xEE);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k) decoded[y * kStride + x * 3 + k] = static_cast<uint8_t>(10 * (y * kW + x) + k);
  for (const testkit::TrackTurn& turn : testkit::TrackTurns()) {
    SCOPED_TRACE(turn.name);
    platform::media::Picture picture;
    platform::media::CopyUpright(decoded.data(), kStride, kW, kH, Orientation{turn.a, turn.b, turn.c, turn.d},
                                 &picture);
    const int w = turn.SwapsSides() ? kH : kW, h = turn.SwapsSides() ? kW : kH;
    ASSERT_EQ(picture.width, w);
    ASSERT_EQ(picture.height, h);
    const int row = platform::media::Rgb24Stride(w);
    ASSERT_EQ(picture.bytes.size(), static_cast<size_t>(row * h));
    // Forward: (x, y) goes to (a·x + c·y, b·x + d·y), shifted so that the
    // smallest of the turned corners is 0.
    const int minX = std::min({0, turn.a * (kW - 1), turn.c * (kH - 1), turn.a * (kW - 1) + turn.c * (kH - 1)});
    const int minY = std::min({0, turn.b * (kW - 1), turn.d * (kH - 1), turn.b * (kW - 1) + turn.d * (kH - 1)});
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int ux = turn.a * x + turn.c * y - minX, uy = turn.b * x + turn.d * y - minY;
        ASSERT_TRUE(ux >= 0 && ux < w && uy >= 0 && uy < h) << x << "," << y;
        const uint8_t* p = &picture.bytes[static_cast<size_t>((h - 1 - uy) * row + ux * 3)];
        EXPECT_EQ(p[0], 10 * (y * kW + x)) << x << "," << y;
        EXPECT_EQ(p[2], 10 * (y * kW + x) + 2) << x << "," << y;
      }
    for (int y = 0; y < h; ++y)
      for (int pad = w * 3; pad < row; ++pad) EXPECT_EQ(picture.bytes[static_cast<size_t>(y * row + pad)], 0);
  }
  // The phone's own turn spelled out: a clockwise quarter turn, the bottom
  // row of the decoded picture becoming its left column.
  platform::media::Picture phone;
  platform::media::CopyUpright(decoded.data(), kStride, kW, kH, Orientation{0, 1, -1, 0}, &phone);
  const int row = platform::media::Rgb24Stride(2);
  const int want[3][2] = {{30, 0}, {40, 10}, {50, 20}};  // rows from the top
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(phone.bytes[static_cast<size_t>((2 - y) * row + x * 3)], want[y][x]);
}

}  // namespace
