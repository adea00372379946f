// Turns one 800 x 600 picture of blue, green, red bytes into planar YUV 4:2:0
// of studio range (Y 16..235, U and V 16..240, as players read MPEG-1) by
// products in double precision, each value rounded to the nearest, so the
// same picture always gives the same bytes.
#pragma once

#include <cstdint>

namespace reelmint {

class CColourConverter {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kPixels = kWidth * kHeight;   // 480,000
  static constexpr int kChromaPixels = kPixels / 4;  // 120,000
  static constexpr int kPictureBytes = kPixels * 3;  // 1,440,000

  // Rebuilds the nine tables.
  void BuildColourTables();

  // Converts bgr (kPictureBytes) into the three destination planes:
  // y (kPixels bytes), u and v (kChromaPixels bytes each), rows top first.
  void ConvertRgbToYuv420(const uint8_t* bgr, uint8_t* y, uint8_t* u, uint8_t* v);

  // Full-resolution Y, U and V of count pixels from the tables (built first).
  void ConvertPixels(const uint8_t* bgr, int count, uint8_t* y, uint8_t* u, uint8_t* v) const;
  // The same values, computed four pixels at a time with the very same double
  // products and sums; false (nothing done) on a processor without AVX2.
  static bool ConvertPixelsWide(const uint8_t* bgr, int count, uint8_t* y, uint8_t* u, uint8_t* v);

 private:
  double m_rY[256], m_gY[256], m_bY[256];
  double m_rU[256], m_gU[256], m_bU[256];
  double m_rV[256], m_gV[256], m_bV[256];
  uint8_t m_rowsU[2 * kWidth], m_rowsV[2 * kWidth];  // U and V of every pixel of two rows
};

}  // namespace reelmint
