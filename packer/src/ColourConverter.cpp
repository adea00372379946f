#include "ColourConverter.h"

#include <immintrin.h>

#include <cstring>

namespace reelmint {

// Studio-range BT.601, which is how every player reads an MPEG-1 stream:
// Y = 16 + 219 E'y, U and V = 128 + 224 E'pb / E'pr, so black is 16, white 235
// and chroma stays within 16..240. The offsets carry one half more, so that
// the truncation that turns each sum into a byte rounds it to the nearest.
// The products below must stay separate roundings (no fused multiply-add),
// so that the wide path and the tables give the very same doubles.
namespace {
constexpr double kRY = 65.481 / 255, kGY = 128.553 / 255, kBY = 24.966 / 255;
constexpr double kRU = 37.797 / 255, kGU = 74.203 / 255, kBU = 112.0 / 255;
constexpr double kRV = 112.0 / 255, kGV = 93.786 / 255, kBV = 18.214 / 255;
constexpr double kLumaOffset = 16.5, kChromaOffset = 128.5;
}  // namespace

void CColourConverter::BuildColourTables() {
  for (int i = 0; i < 256; ++i) {
    const double d = i;
    m_rY[i] = kRY * d;
    m_gY[i] = kGY * d;
    m_bY[i] = kBY * d + kLumaOffset;
    m_rU[i] = kRU * d;
    m_gU[i] = kGU * d;
    m_bU[i] = kBU * d + kChromaOffset;
    m_rV[i] = kRV * d;
    m_gV[i] = kGV * d;
    m_bV[i] = kBV * d - kChromaOffset;
  }
}

// Every sum lies between 16 and 240.5, so its truncation is a byte as it is.
void CColourConverter::ConvertPixels(const uint8_t* bgr, int count, uint8_t* y, uint8_t* u, uint8_t* v) const {
  for (int i = 0; i < count; ++i, bgr += 3) {
    const uint8_t b = bgr[0], g = bgr[1], r = bgr[2];
    y[i] = static_cast<uint8_t>(static_cast<int>((m_gY[g] + m_rY[r]) + m_bY[b]));
    u[i] = static_cast<uint8_t>(static_cast<int>(m_bU[b] - (m_gU[g] + m_rU[r])));
    v[i] = static_cast<uint8_t>(static_cast<int>((m_rV[r] - m_gV[g]) - m_bV[b]));
  }
}

namespace {

struct WideYuv {
  __m128i y, u, v;  // four 32-bit values each
};

// Four pixels from 16 bytes read at bgr (only the first 12 are used).
__attribute__((target("avx2"))) inline WideYuv FourPixels(const uint8_t* bgr) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
  const __m128i bi = _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1));
  const __m128i gi = _mm_shuffle_epi8(bytes, _mm_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1));
  const __m128i ri = _mm_shuffle_epi8(bytes, _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1));
  const __m256d b = _mm256_cvtepi32_pd(bi), g = _mm256_cvtepi32_pd(gi), r = _mm256_cvtepi32_pd(ri);
  const __m256d chroma = _mm256_set1_pd(kChromaOffset);
  const __m256d by = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kBY), b), _mm256_set1_pd(kLumaOffset));
  const __m256d yv = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kGY), g),
                                                 _mm256_mul_pd(_mm256_set1_pd(kRY), r)),
                                   by);
  const __m256d bu = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kBU), b), chroma);
  const __m256d uv = _mm256_sub_pd(bu, _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kGU), g),
                                                     _mm256_mul_pd(_mm256_set1_pd(kRU), r)));
  const __m256d bv = _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(kBV), b), chroma);
  const __m256d vv = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(kRV), r),
                                                 _mm256_mul_pd(_mm256_set1_pd(kGV), g)),
                                   bv);
  return {_mm256_cvttpd_epi32(yv), _mm256_cvttpd_epi32(uv), _mm256_cvttpd_epi32(vv)};
}

// Eight values of 0..255 as eight bytes: packing keeps exactly their low bits.
__attribute__((target("avx2"))) inline void Store8(uint8_t* out, __m128i first, __m128i second) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm_packus_epi16(_mm_packus_epi32(first, second), _mm_setzero_si128()));
}

__attribute__((target("avx2"))) void WidePixels(const uint8_t* bgr, int count, uint8_t* y, uint8_t* u, uint8_t* v) {
  int i = 0;
  // The second group's 16-byte read ends 4 bytes past its pixels: stay clear
  // of the end of the picture.
  for (; i + 10 <= count; i += 8) {
    const WideYuv a = FourPixels(bgr + 3 * i), b = FourPixels(bgr + 3 * i + 12);
    Store8(y + i, a.y, b.y);
    Store8(u + i, a.u, b.u);
    Store8(v + i, a.v, b.v);
  }
  if (i < count) {  // the last pixels, through a padded copy
    uint8_t tail[3 * 16 + 16] = {}, ty[16], tu[16], tv[16];
    std::memcpy(tail, bgr + 3 * i, 3 * (count - i));
    for (int k = 0; k < count - i; k += 8) {
      const WideYuv a = FourPixels(tail + 3 * k), b = FourPixels(tail + 3 * k + 12);
      Store8(ty + k, a.y, b.y);
      Store8(tu + k, a.u, b.u);
      Store8(tv + k, a.v, b.v);
    }
    std::memcpy(y + i, ty, count - i);
    std::memcpy(u + i, tu, count - i);
    std::memcpy(v + i, tv, count - i);
  }
}

}  // namespace

bool CColourConverter::ConvertPixelsWide(const uint8_t* bgr, int count, uint8_t* y, uint8_t* u, uint8_t* v) {
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (!hasAvx2) return false;
  WidePixels(bgr, count, y, u, v);
  return true;
}

// The mean of each 2 x 2 block of two rows, rounded down, 16 blocks at a
// time: pairs of bytes are summed in 16-bit lanes, both rows added, then
// divided by four.
static void AverageBlocks(const uint8_t* top, uint8_t* row) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  const uint8_t* bottom = top + CColourConverter::kWidth;
  for (int c = 0; c < CColourConverter::kWidth / 2; c += 16) {
    __m128i sums[2];
    for (int half = 0; half < 2; ++half) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * c + 16 * half));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 2 * c + 16 * half));
      const __m128i pairs = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, low), _mm_srli_epi16(a, 8)),
                                          _mm_add_epi16(_mm_and_si128(b, low), _mm_srli_epi16(b, 8)));
      sums[half] = _mm_srli_epi16(pairs, 2);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c), _mm_packus_epi16(sums[0], sums[1]));
  }
}

// Two rows at a time: Y goes straight into its plane; U and V are computed
// for every pixel of the two rows and then averaged per 2 x 2 block into
// theirs.
void CColourConverter::ConvertRgbToYuv420(const uint8_t* bgr, uint8_t* y, uint8_t* u, uint8_t* v) {
  BuildColourTables();
  constexpr int kRowPair = 2 * kWidth;
  for (int r = 0; r < kHeight / 2; ++r) {
    const uint8_t* from = bgr + 3 * kRowPair * r;
    uint8_t* luma = y + kRowPair * r;
    if (!ConvertPixelsWide(from, kRowPair, luma, m_rowsU, m_rowsV)) ConvertPixels(from, kRowPair, luma, m_rowsU, m_rowsV);
    AverageBlocks(m_rowsU, u + (kWidth / 2) * r);
    AverageBlocks(m_rowsV, v + (kWidth / 2) * r);
  }
}

}  // namespace reelmint
