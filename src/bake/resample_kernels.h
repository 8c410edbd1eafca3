// Resampling kernels for the fast bake paths: ResamplePixel's arithmetic
// for one sample whose position has already passed the bounds test,
// specialised by plane count (0: any count) and mode. Every per-plane sum
// is built with the same operations in the same order as ResamplePixel's
// (byte times weight plus the running sum, neighbours in the same order),
// so the bytes are identical. The channel reversal of a Premiere host
// cancels out in a resampled pixel, so the kernels read planes in place.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "bake/pixel_ops.h"

enum class ResampleMode { Nearest, Bilinear, Bicubic };

struct InputView {
  const uint8_t* data;
  intptr_t rowBytes;
  intptr_t stride;
  int32_t width;   // in input pixels
  int32_t height;
  bool wrap;
  int32_t planes;  // used when the kernel is not specialised

  const uint8_t* At(int32_t x, int32_t y) const { return data + y * rowBytes + x * stride; }
};

// Clamp to 0..255 and truncate, as StorePixel does, without branches.
inline uint8_t ClampTruncate(double v) {
  double c = v >= 0.0 ? v : 0.0;  // not-a-number fails the test and stores 0
  c = c > 255.0 ? 255.0 : c;
  return static_cast<uint8_t>(static_cast<int32_t>(c));
}

template <int P>
inline int32_t PlaneCount(const InputView& in) {
  return P > 0 ? P : in.planes;
}

// Three or four planes travel as two pairs of doubles; each lane does the
// scalar operations of its plane (a product, then a sum: no fused
// multiply-add), so vectors change no result.
struct PlaneSums {
  __m128d lo, hi;
};

template <int P>
inline PlaneSums LoadPlanes(const uint8_t* src) {
  static_assert(P == 3 || P == 4, "vector path holds three or four planes");
  uint32_t bytes;
  if constexpr (P == 4) {
    std::memcpy(&bytes, src, 4);
  } else {
    // Never read the byte after a three-plane pixel: it may lie past the buffer.
    bytes = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), zero), zero);
  return {_mm_cvtepi32_pd(words), _mm_cvtepi32_pd(_mm_shuffle_epi32(words, _MM_SHUFFLE(3, 2, 3, 2)))};
}

// sum = pixel x weight + sum, plane by plane.
template <int P>
inline void Accumulate(PlaneSums& sum, const uint8_t* src, double weight) {
  const PlaneSums v = LoadPlanes<P>(src);
  const __m128d w = _mm_set1_pd(weight);
  sum.lo = _mm_add_pd(_mm_mul_pd(v.lo, w), sum.lo);
  sum.hi = _mm_add_pd(_mm_mul_pd(v.hi, w), sum.hi);
}

template <int P>
inline void StorePlanes(uint8_t* dst, const PlaneSums& s) {
  double v[4];
  _mm_storeu_pd(v, s.lo);
  _mm_storeu_pd(v + 2, s.hi);
  for (int32_t p = 0; p < P; ++p) dst[p] = ClampTruncate(v[p]);
}

template <int P>
constexpr bool kVectorPlanes = P == 3 || P == 4;

template <int P, ResampleMode Mode>
inline __attribute__((always_inline)) void ResampleKnown(const InputView& in, uint8_t* dst, double x, double y) {
  // The position is inside the input, so truncation is the floor.
  const int32_t ix = static_cast<int32_t>(x);
  const int32_t iy = static_cast<int32_t>(y);
  const int32_t planes = PlaneCount<P>(in);

  if constexpr (Mode == ResampleMode::Nearest) {
    const uint8_t* src = in.At(ix, iy);
    if constexpr (P > 0)
      std::memcpy(dst, src, P);
    else
      for (int32_t p = 0; p < planes; ++p) dst[p] = src[p];
  } else if constexpr (Mode == ResampleMode::Bilinear) {
    const double fx = x - ix;
    const double rx = 1.0 - fx;
    const double fy = y - iy;
    const double ry = 1.0 - fy;
    int32_t ix1 = ix + 1;
    if (ix1 >= in.width) ix1 = in.wrap ? ix1 % in.width : in.width - 1;
    int32_t iy1 = iy + 1;
    if (iy1 >= in.height) iy1 = in.height - 1;
    const double w0 = rx * ry, w1 = fx * ry, w2 = rx * fy, w3 = fx * fy;
    const uint8_t* a = in.At(ix, iy);
    const uint8_t* b = in.At(ix1, iy);
    const uint8_t* c = in.At(ix, iy1);
    const uint8_t* d = in.At(ix1, iy1);
    if constexpr (kVectorPlanes<P>) {
      PlaneSums s = {_mm_setzero_pd(), _mm_setzero_pd()};
      Accumulate<P>(s, a, w0);
      Accumulate<P>(s, b, w1);
      Accumulate<P>(s, c, w2);
      Accumulate<P>(s, d, w3);
      StorePlanes<P>(dst, s);
    } else {
      for (int32_t p = 0; p < planes; ++p) {
        double s = 0.0;
        s = double(a[p]) * w0 + s;
        s = double(b[p]) * w1 + s;
        s = double(c[p]) * w2 + s;
        s = double(d[p]) * w3 + s;
        dst[p] = ClampTruncate(s);
      }
    }
  } else {
    double wx[4], wy[4];
    int32_t column[4], row[4];
    for (int32_t t = 0; t < 4; ++t) {
      const int32_t r = iy - 1 + t;
      wy[t] = CubicWeight(std::fabs(y - r));
      row[t] = r < 0 ? 0 : r >= in.height ? in.height - 1 : r;
      const int32_t c = ix - 1 + t;
      wx[t] = CubicWeight(std::fabs(x - c));
      if (in.wrap)
        column[t] = c < 0 ? in.width - 1 : c >= in.width ? c % in.width : c;
      else
        column[t] = c < 0 ? 0 : c >= in.width ? in.width - 1 : c;
    }
    if constexpr (kVectorPlanes<P>) {
      PlaneSums s = {_mm_setzero_pd(), _mm_setzero_pd()};
#pragma GCC unroll 4
      for (int32_t r = 0; r < 4; ++r) {
        const uint8_t* line = in.data + row[r] * in.rowBytes;
#pragma GCC unroll 4
        for (int32_t c = 0; c < 4; ++c) Accumulate<P>(s, line + column[c] * in.stride, wx[c] * wy[r]);
      }
      StorePlanes<P>(dst, s);
    } else {
      double s[64];
      for (int32_t p = 0; p < planes; ++p) s[p] = 0.0;
      for (int32_t r = 0; r < 4; ++r) {
        const uint8_t* line = in.data + row[r] * in.rowBytes;
        for (int32_t c = 0; c < 4; ++c) {
          const double w = wx[c] * wy[r];
          const uint8_t* src = line + column[c] * in.stride;
          for (int32_t p = 0; p < planes; ++p) s[p] = double(src[p]) * w + s[p];
        }
      }
      for (int32_t p = 0; p < planes; ++p) dst[p] = ClampTruncate(s[p]);
    }
  }
}
