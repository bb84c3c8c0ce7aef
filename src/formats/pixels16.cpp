// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/pixels16.h"

#include <immintrin.h>

#include <cstring>

#include "formats/unpack16.h"

namespace {

using unpack16::LoadMask;

// pshufb masks that gather one channel of 16 packed RGB pixels (48 bytes in
// three 16-byte vectors) into 16 bytes; -128 yields a zero byte.
struct GatherMasks {
  int8_t m[3][3][16];  // [channel][source vector][output byte]
};
constexpr GatherMasks MakeGatherMasks() {
  GatherMasks t{};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k)
      for (int p = 0; p < 16; ++p) {
        int s = 3 * p + c;
        t.m[c][k][p] = static_cast<int8_t>(s / 16 == k ? s % 16 : -128);
      }
  return t;
}
constexpr GatherMasks kGather16 = MakeGatherMasks();

// Masks that widen one channel of 4 packed RGB pixels (12 bytes) straight into
// the low four 16-bit lanes.
struct WidenMasks {
  int8_t m[3][16];
};
constexpr WidenMasks MakeWidenMasks() {
  WidenMasks t{};
  for (int c = 0; c < 3; ++c)
    for (int p = 0; p < 16; ++p) t.m[c][p] = static_cast<int8_t>(p % 2 == 0 && p < 8 ? 3 * (p / 2) + c : -128);
  return t;
}
constexpr WidenMasks kWiden4 = MakeWidenMasks();

// The packing rule on 16-bit lanes holding 8-bit channel values; `opaque` is
// all ones in the lanes whose alpha is at least 128.
inline __m256i PackLanes(__m256i r, __m256i g, __m256i b, __m256i opaque, bool is565) {
  __m256i word;
  if (is565) {
    word = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0xF8)), 8),
                           _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xFC)), 3));
  } else {
    word = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0xF8)), 7),
                           _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xF8)), 2));
  }
  word = _mm256_or_si256(word, _mm256_srli_epi16(b, 3));
  __m256i darkest = _mm256_set1_epi16(static_cast<short>(is565 ? kDarkest565 : kDarkest555));
  word = _mm256_or_si256(word, _mm256_and_si256(_mm256_cmpeq_epi16(word, _mm256_setzero_si256()), darkest));
  return _mm256_and_si256(word, opaque);
}

inline __m128i PackLanes(__m128i r, __m128i g, __m128i b, __m128i opaque, bool is565) {
  __m128i word;
  if (is565) {
    word = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0xF8)), 8),
                        _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(0xFC)), 3));
  } else {
    word = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0xF8)), 7),
                        _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(0xF8)), 2));
  }
  word = _mm_or_si128(word, _mm_srli_epi16(b, 3));
  __m128i darkest = _mm_set1_epi16(static_cast<short>(is565 ? kDarkest565 : kDarkest555));
  word = _mm_or_si128(word, _mm_and_si128(_mm_cmpeq_epi16(word, _mm_setzero_si128()), darkest));
  return _mm_and_si128(word, opaque);
}

}  // namespace

// The reference rule, one pixel at a time: kept out of the compiler's
// auto-vectoriser so that it stays the plain baseline the vector path is
// checked and measured against.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void PackPixels16Scalar(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out) {
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
  for (size_t i = 0; i < count; ++i, rgb += 3)
    out[i] = PackPixel16(rgb[0], rgb[1], rgb[2], alpha ? alpha[i] : 255, format);
}

void PackPixels16Avx2(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out) {
  const bool is565 = format == PixelFormat16::RGB565;
  size_t i = 0;
  // 16 pixels a step: 48 RGB bytes and 16 alpha bytes in, 32 bytes out.
  for (; i + 16 <= count; i += 16) {
    const uint8_t* p = rgb + i * 3;
    __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m256i ch[3];
    for (int c = 0; c < 3; ++c) {
      __m128i bytes = _mm_or_si128(
          _mm_or_si128(_mm_shuffle_epi8(v0, LoadMask(kGather16.m[c][0])), _mm_shuffle_epi8(v1, LoadMask(kGather16.m[c][1]))),
          _mm_shuffle_epi8(v2, LoadMask(kGather16.m[c][2])));
      ch[c] = _mm256_cvtepu8_epi16(bytes);
    }
    // Sign-extending alpha puts its top bit in every bit of the lane.
    __m256i opaque = alpha ? _mm256_srai_epi16(
                                 _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i))), 15)
                           : _mm256_set1_epi16(-1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), PackLanes(ch[0], ch[1], ch[2], opaque, is565));
  }
  // 4 pixels a step: 12 RGB bytes and 4 alpha bytes, copied so nothing is read
  // past the end of the planes.
  for (; i + 4 <= count; i += 4) {
    alignas(16) uint8_t block[16] = {};
    std::memcpy(block, rgb + i * 3, 12);
    __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    __m128i r = _mm_shuffle_epi8(v, LoadMask(kWiden4.m[0]));
    __m128i g = _mm_shuffle_epi8(v, LoadMask(kWiden4.m[1]));
    __m128i b = _mm_shuffle_epi8(v, LoadMask(kWiden4.m[2]));
    __m128i opaque = _mm_set1_epi16(-1);
    if (alpha) {
      int32_t a4;
      std::memcpy(&a4, alpha + i, 4);
      opaque = _mm_srai_epi16(_mm_cvtepi8_epi16(_mm_cvtsi32_si128(a4)), 15);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), PackLanes(r, g, b, opaque, is565));
  }
  PackPixels16Scalar(rgb + i * 3, alpha ? alpha + i : nullptr, count - i, format, out + i);
}

std::vector<uint16_t> PackPixels16(const wxImage& frame, PixelFormat16 format) {
  if (!frame.IsOk() || frame.GetWidth() <= 0 || frame.GetHeight() <= 0) return {};
  size_t count = static_cast<size_t>(frame.GetWidth()) * static_cast<size_t>(frame.GetHeight());
  std::vector<uint16_t> words(count);
  PackPixels16Avx2(frame.GetData(), frame.HasAlpha() ? frame.GetAlpha() : nullptr, count, format, words.data());
  return words;
}

Rgba8 UnpackPixel16(uint16_t word, PixelFormat16 format) {
  if (word == 0) return {0, 0, 0, 0};
  unsigned r, g, b;
  if (format == PixelFormat16::RGB565) {
    r = (word >> 11) & 0x1F;
    g = (word >> 5) & 0x3F;
    b = word & 0x1F;
    g = (g << 2) | (g >> 4);
  } else {
    r = (word >> 10) & 0x1F;
    g = (word >> 5) & 0x1F;
    b = word & 0x1F;
    g = (g << 3) | (g >> 2);
  }
  r = (r << 3) | (r >> 2);
  b = (b << 3) | (b >> 2);
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

void UnpackPixels16(const uint8_t* words, size_t count, PixelFormat16 format, uint8_t* rgb, uint8_t* alpha) {
  const bool is565 = format == PixelFormat16::RGB565;
  const size_t i = count & ~size_t{15};
  UnpackPixels16Steps(words, i, format, rgb, alpha);
  // The tail goes through the same step on copies, so short runs (most C16
  // runs) stay on the vector path and nothing is touched past the end.
  if (i < count) {
    const size_t n = count - i;
    alignas(32) uint8_t inWords[32] = {}, outRgb[48], outAlpha[16];
    std::memcpy(inWords, words + 2 * i, 2 * n);
    unpack16::Unpack16Words(inWords, is565, outRgb, outAlpha);
    std::memcpy(rgb + 3 * i, outRgb, 3 * n);
    std::memcpy(alpha + i, outAlpha, n);
  }
}
