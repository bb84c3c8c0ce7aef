// SPDX-License-Identifier: GPL-3.0-or-later
// The source of the pixel kernels, compiled once per version: the including
// unit defines TESSALOOM_KERNEL_AVX2 (0 or 1) and TESSALOOM_KERNEL_NAMESPACE.
// Only the 16-pixel steps differ between the versions; the loops around
// them, and the C16 line walk that calls them for every run, are shared, so
// a C16 run stays an inline step rather than a call.
#pragma once

#include <algorithm>
#include <cstring>

#include "formats/byte_io.h"
#include "formats/pixel_kernels.h"
#include "formats/pixels16.h"

#if TESSALOOM_KERNEL_AVX2
#include <immintrin.h>

#include "platform/cpu_features.h"
TESSALOOM_AVX2_BEGIN
#endif

namespace TESSALOOM_KERNEL_NAMESPACE {
namespace {

#if TESSALOOM_KERNEL_AVX2

// Masks that interleave 16 R, 16 G and 16 B bytes into 48 bytes of packed RGB.
struct InterleaveMasks {
  int8_t m[3][3][16];  // [output vector][channel][output byte]
};
constexpr InterleaveMasks MakeInterleaveMasks() {
  InterleaveMasks t{};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 16; ++j) {
        int s = 16 * k + j;
        t.m[k][c][j] = static_cast<int8_t>(s % 3 == c ? s / 3 : -128);
      }
  return t;
}
constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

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

inline __m128i LoadMask(const int8_t* m) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m)); }

// The 16 low bytes of 16 16-bit lanes, in order.
inline __m128i NarrowLanes(__m256i lanes) {
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(lanes, lanes), 0xD8));
}

// Expands 16 words; the word 0 expands to black by the same arithmetic, so
// only alpha needs the zero test.
inline void Unpack16Words(const uint8_t* words, bool is565, uint8_t* rgb, uint8_t* alpha) {
  __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
  const __m256i five = _mm256_set1_epi16(0x1F);
  __m256i r5, g8, b5 = _mm256_and_si256(w, five);
  if (is565) {
    r5 = _mm256_srli_epi16(w, 11);
    __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(w, 5), _mm256_set1_epi16(0x3F));
    g8 = _mm256_or_si256(_mm256_slli_epi16(g6, 2), _mm256_srli_epi16(g6, 4));
  } else {
    r5 = _mm256_and_si256(_mm256_srli_epi16(w, 10), five);
    __m256i g5 = _mm256_and_si256(_mm256_srli_epi16(w, 5), five);
    g8 = _mm256_or_si256(_mm256_slli_epi16(g5, 3), _mm256_srli_epi16(g5, 2));
  }
  __m256i r8 = _mm256_or_si256(_mm256_slli_epi16(r5, 3), _mm256_srli_epi16(r5, 2));
  __m256i b8 = _mm256_or_si256(_mm256_slli_epi16(b5, 3), _mm256_srli_epi16(b5, 2));
  __m256i transparent = _mm256_cmpeq_epi16(w, _mm256_setzero_si256());
  __m128i ch[3] = {NarrowLanes(r8), NarrowLanes(g8), NarrowLanes(b8)};
  __m128i a = _mm_xor_si128(
      _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packs_epi16(transparent, transparent), 0xD8)),
      _mm_set1_epi8(-1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha), a);
  for (int k = 0; k < 3; ++k) {
    __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(ch[0], LoadMask(kInterleave.m[k][0])),
                                          _mm_shuffle_epi8(ch[1], LoadMask(kInterleave.m[k][1]))),
                             _mm_shuffle_epi8(ch[2], LoadMask(kInterleave.m[k][2])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 16 * k), v);
  }
}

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

void PackPixels(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out) {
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

// The vector step reads and writes whole steps of 16 pixels.
constexpr uint64_t kStep = 16;

#else  // portable

// Every word's expansion as R, G, B and alpha bytes, per layout: without
// vector byte shuffles a look-up in 256 KiB is cheaper than the arithmetic
// and the three-byte stores.
struct WordTables {
  uint8_t rgba[2][65536][4];  // [is565][word]
  WordTables() {
    for (int is565 = 0; is565 < 2; ++is565)
      for (uint32_t w = 0; w < 65536; ++w) {
        const Rgba8 c = UnpackPixel16(static_cast<uint16_t>(w), is565 ? PixelFormat16::RGB565 : PixelFormat16::RGB555);
        uint8_t* e = rgba[is565][w];
        e[0] = c.r, e[1] = c.g, e[2] = c.b, e[3] = c.a;
      }
  }
};

const uint8_t (*WordTable(bool is565))[4] {
  static const WordTables tables;
  return tables.rgba[is565];
}

void PackPixels(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out) {
  const bool is565 = format == PixelFormat16::RGB565;
  const uint16_t darkest = is565 ? kDarkest565 : kDarkest555;
  for (size_t i = 0; i < count; ++i, rgb += 3) {
    const unsigned r = rgb[0] >> 3, b = rgb[2] >> 3;
    const unsigned word = is565 ? (r << 11) | ((rgb[1] >> 2) << 5) | b : (r << 10) | ((rgb[1] >> 3) << 5) | b;
    const bool opaque = !alpha || alpha[i] >= 128;
    out[i] = static_cast<uint16_t>(opaque ? (word == 0 ? darkest : word) : 0);
  }
}

// Plain code has no step to round to.
constexpr uint64_t kStep = 1;

#endif

#if TESSALOOM_KERNEL_AVX2
void UnpackPixels(const uint8_t* words, size_t count, PixelFormat16 format, uint8_t* rgb, uint8_t* alpha) {
  const bool is565 = format == PixelFormat16::RGB565;
  const size_t whole = count & ~size_t{15};
  for (size_t i = 0; i < whole; i += 16) Unpack16Words(words + 2 * i, is565, rgb + 3 * i, alpha + i);
  // The tail goes through the same step on copies, so short runs (most C16
  // runs) stay on the step and nothing is touched past the end.
  if (whole < count) {
    const size_t n = count - whole;
    alignas(32) uint8_t inWords[32] = {}, outRgb[48], outAlpha[16];
    std::memcpy(inWords, words + 2 * whole, 2 * n);
    Unpack16Words(inWords, is565, outRgb, outAlpha);
    std::memcpy(rgb + 3 * whole, outRgb, 3 * n);
    std::memcpy(alpha + whole, outAlpha, n);
  }
}
#else
void UnpackPixels(const uint8_t* words, size_t count, PixelFormat16 format, uint8_t* rgb, uint8_t* alpha) {
  if (count == 0) return;
  const uint8_t(*table)[4] = WordTable(format == PixelFormat16::RGB565);
  // Four bytes a pixel, the fourth overwritten by the next pixel's red; the
  // last pixel gets its three.
  for (size_t i = 0; i + 1 < count; ++i) {
    const uint8_t* e = table[byteio::U16(words + 2 * i)];
    std::memcpy(rgb + 3 * i, e, 4);
    alpha[i] = e[3];
  }
  const uint8_t* e = table[byteio::U16(words + 2 * (count - 1))];
  std::memcpy(rgb + 3 * (count - 1), e, 3);
  alpha[count - 1] = e[3];
}
#endif

// n rounded up to whole steps.
inline uint64_t WholeSteps(uint64_t n) { return (n + kStep - 1) & ~(kStep - 1); }

#if TESSALOOM_KERNEL_AVX2
// UnpackPixels in whole steps: up to a step's worth of words past `count` are
// read and of pixels past it written. For runs with that room in both buffers
// whose extra pixels are written again afterwards.
inline void UnpackSteps(const uint8_t* words, uint64_t count, bool is565, uint8_t* rgb, uint8_t* alpha) {
  for (uint64_t i = 0; i < count; i += 16) Unpack16Words(words + 2 * i, is565, rgb + 3 * i, alpha + i);
}
#endif

// Clears n pixels; `spill` allows whole steps, which may clear a little more.
inline void ClearPixels(uint8_t* rgb, uint8_t* alpha, uint64_t n, bool spill) {
  if (!spill || kStep == 1) {
    std::memset(rgb, 0, n * 3);
    std::memset(alpha, 0, n);
    return;
  }
  for (uint64_t k = 0; k < n; k += kStep) {
    std::memset(rgb + 3 * k, 0, 3 * kStep);
    std::memset(alpha + k, 0, kStep);
  }
}

// Decodes line y of a C16 frame. Lines may share data, so a line may also hold
// at most `width` empty coloured runs, which keeps the work per line
// proportional to its width. The frame is not cleared beforehand: every pixel
// of the line is written here. Where the frame (and for pixel words, the file)
// has room after a run, the run is done in whole steps; lines are decoded top
// to bottom, so the next run or line writes the extra pixels again, and short
// runs need no exact-length copies.
bool DecodeLine(const uint8_t* data, size_t size, uint64_t pos, uint64_t y, bool is565, const FramePlanes& frame) {
  const uint64_t width = frame.width, first = y * width;
  const uint64_t room = frame.height * width - first;  // pixels from the line's start to the frame's end
  uint8_t* rgb = frame.rgb + first * 3;
  uint8_t* alpha = frame.alpha + first;
  uint64_t x = 0, emptyRuns = 0;
  const PixelFormat16 format = is565 ? PixelFormat16::RGB565 : PixelFormat16::RGB555;
  while (x < width) {
    if (!byteio::InRange(pos, 2, size)) return false;
    uint16_t token = byteio::U16(data + pos);
    pos += 2;
    if (token == 0) break;
    uint64_t run = token >> 1;
    uint64_t n = std::min<uint64_t>(run, width - x);  // the rest of the run lies past the right edge
    const bool spill = x + WholeSteps(n) <= room;
    if (token & 1) {
      if (run == 0 && ++emptyRuns > width) return false;
      if (!byteio::InRange(pos, 2 * n, size)) return false;
#if TESSALOOM_KERNEL_AVX2
      if (spill && byteio::InRange(pos, 2 * WholeSteps(n), size))
        UnpackSteps(data + pos, n, is565, rgb + x * 3, alpha + x);
      else
#endif
        UnpackPixels(data + pos, n, format, rgb + x * 3, alpha + x);
      pos += 2 * run;
    } else {
      ClearPixels(rgb + x * 3, alpha + x, n, spill);
    }
    x += n;
  }
  // The rest of the line is transparent.
  const uint64_t rest = width - x;
  ClearPixels(rgb + x * 3, alpha + x, rest, x + WholeSteps(rest) <= room);
  return true;
}

int DecodeC16Frame(const uint8_t* data, size_t size, uint64_t recordAt, uint32_t firstLine, PixelFormat16 format,
                   const FramePlanes& planes) {
  const bool is565 = format == PixelFormat16::RGB565;
  for (uint64_t y = 0; y < planes.height; ++y) {
    const uint64_t line = y == 0 ? firstLine : byteio::U32(data + recordAt + 8 + 4 * (y - 1));
    if (!DecodeLine(data, size, line, y, is565, planes)) return static_cast<int>(y);
  }
  return -1;
}

}  // namespace

extern const PixelKernels kTable = {PackPixels, UnpackPixels, DecodeC16Frame};

}  // namespace TESSALOOM_KERNEL_NAMESPACE

#if TESSALOOM_KERNEL_AVX2
TESSALOOM_AVX2_END
#endif
