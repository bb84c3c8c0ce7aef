// SPDX-License-Identifier: GPL-3.0-or-later
// The expansion of 16-bit words to RGB and alpha planes, 16 words a step with
// vector instructions, inline for the decoders whose runs are short (most C16
// runs): a call per run costs about as much as the run.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "formats/sprite_file.h"

namespace unpack16 {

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
inline constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

// The 16 low bytes of 16 16-bit lanes, in order.
inline __m128i NarrowLanes(__m256i lanes) {
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(lanes, lanes), 0xD8));
}

inline __m128i LoadMask(const int8_t* m) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m)); }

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

}  // namespace unpack16

// UnpackPixels16 in whole steps of 16: up to 15 words past `count` are read and
// up to 15 pixels past it written. For decoders that have that room in both
// buffers and write those pixels again afterwards.
inline void UnpackPixels16Steps(const uint8_t* words, size_t count, PixelFormat16 format, uint8_t* rgb,
                                uint8_t* alpha) {
  const bool is565 = format == PixelFormat16::RGB565;
  for (size_t i = 0; i < count; i += 16) unpack16::Unpack16Words(words + 2 * i, is565, rgb + 3 * i, alpha + i);
}
