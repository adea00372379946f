#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ColourConverter.h"

using reelmint::CColourConverter;

namespace {

struct Planes {
  std::vector<uint8_t> y = std::vector<uint8_t>(CColourConverter::kPixels);
  std::vector<uint8_t> u = std::vector<uint8_t>(CColourConverter::kChromaPixels);
  std::vector<uint8_t> v = std::vector<uint8_t>(CColourConverter::kChromaPixels);
};

Planes Convert(const std::vector<uint8_t>& bgr) {
  CColourConverter converter;
  Planes planes;
  converter.ConvertRgbToYuv420(bgr.data(), planes.y.data(), planes.u.data(), planes.v.data());
  return planes;
}

void SetPixel(std::vector<uint8_t>& bgr, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = &bgr[(y * 800 + x) * 3];
  p[0] = b, p[1] = g, p[2] = r;
}

}  // namespace

// Exact values in studio range: black 16, white 235, chroma within 16..240
// (pure yellow reaches its floor), each value rounded to the nearest.
TEST(ColourConverter, ConvertsUniformColoursExactly) {
  struct Case {
    uint8_t r, g, b, y, u, v;
  } cases[] = {
      {255, 255, 255, 235, 128, 128}, {0, 0, 0, 16, 128, 128},   {128, 128, 128, 126, 128, 128},
      {0, 0, 255, 41, 240, 110},      {255, 0, 0, 81, 90, 240},  {0, 255, 0, 145, 54, 34},
      {255, 255, 0, 210, 16, 146},    {1, 2, 3, 18, 129, 127},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bgr(CColourConverter::kPictureBytes);
    for (int i = 0; i < CColourConverter::kPixels; ++i) SetPixel(bgr, i % 800, i / 800, c.r, c.g, c.b);
    const Planes p = Convert(bgr);
    SCOPED_TRACE(testing::Message() << "rgb " << int(c.r) << "," << int(c.g) << "," << int(c.b));
    EXPECT_EQ(p.y.front(), c.y);
    EXPECT_EQ(p.y.back(), c.y);
    EXPECT_EQ(p.u.front(), c.u);
    EXPECT_EQ(p.u.back(), c.u);
    EXPECT_EQ(p.v.front(), c.v);
    EXPECT_EQ(p.v.back(), c.v);
  }
}

// Chroma is the floor of the mean of each 2 x 2 block, and rows keep their
// place: a block in the last row pair lands at the end of the plane.
TEST(ColourConverter, AveragesChromaPerBlock) {
  std::vector<uint8_t> bgr(CColourConverter::kPictureBytes);  // black
  SetPixel(bgr, 0, 0, 255, 255, 255);                       // U 128, V 128
  SetPixel(bgr, 1, 0, 0, 0, 0);                             // U 128, V 128
  SetPixel(bgr, 0, 1, 0, 0, 255);                           // U 240, V 110
  SetPixel(bgr, 1, 1, 255, 0, 0);                           // U 90,  V 240
  SetPixel(bgr, 799, 599, 0, 0, 255);
  const Planes p = Convert(bgr);
  EXPECT_EQ(p.y[0], 235);
  EXPECT_EQ(p.y[801], 81);
  EXPECT_EQ(p.u[0], (128 + 128 + 240 + 90) >> 2);
  EXPECT_EQ(p.v[0], (128 + 128 + 110 + 240) >> 2);
  EXPECT_EQ(p.u[1], 128);
  EXPECT_EQ(p.u.back(), (128 * 3 + 240) >> 2);
  EXPECT_EQ(p.v.back(), (128 * 3 + 110) >> 2);
}

// The four-at-a-time path must give the very bytes of the tables for every
// colour there is, and every colour stays within studio range.
TEST(ColourConverter, WidePathMatchesTheTablesForEveryColour) {
  CColourConverter converter;
  converter.BuildColourTables();
  constexpr int kChunk = 1 << 20;
  std::vector<uint8_t> bgr(3 * kChunk);
  std::vector<uint8_t> y1(kChunk), u1(kChunk), v1(kChunk), y2(kChunk), u2(kChunk), v2(kChunk);
  for (int first = 0; first < (1 << 24); first += kChunk) {
    for (int i = 0; i < kChunk; ++i) {
      const int colour = first + i;
      bgr[3 * i] = colour & 0xFF, bgr[3 * i + 1] = (colour >> 8) & 0xFF, bgr[3 * i + 2] = colour >> 16;
    }
    // An odd count also exercises the padded tail.
    const int count = kChunk - (first == 0 ? 3 : 0);
    if (!CColourConverter::ConvertPixelsWide(bgr.data(), count, y2.data(), u2.data(), v2.data()))
      GTEST_SKIP() << "no AVX2 on this processor";
    converter.ConvertPixels(bgr.data(), count, y1.data(), u1.data(), v1.data());
    ASSERT_EQ(y1, y2) << "colours from " << first;
    ASSERT_EQ(u1, u2) << "colours from " << first;
    ASSERT_EQ(v1, v2) << "colours from " << first;
    const auto [yLow, yHigh] = std::minmax_element(y1.begin(), y1.begin() + count);
    const auto [uLow, uHigh] = std::minmax_element(u1.begin(), u1.begin() + count);
    const auto [vLow, vHigh] = std::minmax_element(v1.begin(), v1.begin() + count);
    ASSERT_GE(*yLow, 16);
    ASSERT_LE(*yHigh, 235);
    ASSERT_TRUE(*uLow >= 16 && *uHigh <= 240 && *vLow >= 16 && *vHigh <= 240) << "colours from " << first;
  }
}
