// SPDX-License-Identifier: GPL-3.0-or-later
// The source of the TINT image loop, compiled once per version: the including
// unit defines TESSALOOM_KERNEL_AVX2 (0 or 1) and TESSALOOM_KERNEL_NAMESPACE.
// The AVX2 version does 32 pixels a step by hand and leaves the rest of each
// span to the loop both versions share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "tint/hsl.h"
#include "tint/tint_kernels.h"

#if TESSALOOM_KERNEL_AVX2
#include <immintrin.h>

#include "platform/cpu_features.h"
TESSALOOM_AVX2_BEGIN
#endif

// The colour rules after TESSALOOM_AVX2_BEGIN, so the AVX2 unit compiles its
// own copy of them for AVX2 (their includes are above).
#include "tint/hsl_pixel.h"

namespace TESSALOOM_KERNEL_NAMESPACE {
namespace {

using tint::TintConstants;

void AdjustHslSpan(uint8_t* rgb, const uint8_t* alpha, size_t count, const tint::HslAdjust& adjust) {
  for (size_t i = 0; i < count; ++i) {
    if (alpha && alpha[i] == 0) continue;
    uint8_t* p = rgb + 3 * i;
    const tint::Rgb8 c = tint::AdjustHslPixel(p[0], p[1], p[2], adjust);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
}

// The image loop. Every lane value stays non-negative. With rotation and swap
// in 1..255 both factor pairs sum to 127, so each stage stays below 255 * 127
// and 16-bit lanes suffice; rotation or swap 0 need 32-bit lanes. There the
// rotated value is capped at 32640 (= 255 * 128) before the swap: any term
// that large already drives the result to 255, and the cap keeps the swap's
// products within 32 bits.
template <typename Lane>
struct LaneConstants {
  Lane redOffset, greenOffset, blueOffset;  // offset + 128, so the lanes stay unsigned
  Lane absRot, invRot, absSwap, invSwap;
};

template <typename Lane>
LaneConstants<Lane> MakeLaneConstants(const TintConstants& c) {
  return {static_cast<Lane>(c.redOffset + 128),  static_cast<Lane>(c.greenOffset + 128),
          static_cast<Lane>(c.blueOffset + 128), static_cast<Lane>(c.absRot),
          static_cast<Lane>(c.invRot),           static_cast<Lane>(c.absSwap),
          static_cast<Lane>(c.invSwap)};
}

// (x + offset + 128) clamped to 128..383, minus 128: the offset step without
// going negative.
template <typename Lane>
Lane Offset(uint8_t x, Lane offset) {
  return static_cast<Lane>(std::min<Lane>(std::max<Lane>(static_cast<Lane>(x + offset), 128), 383) - 128);
}

// (a * fa + b * fb) >> 7 with every step in Lane arithmetic, so 16-bit lanes
// really are computed 16 bits wide; the callers keep the sum within Lane.
template <typename Lane>
Lane Mix(Lane a, Lane fa, Lane b, Lane fb) {
  return static_cast<Lane>(static_cast<Lane>(static_cast<Lane>(a * fa) + static_cast<Lane>(b * fb)) >> 7);
}

// One block of a fixed number of pixels: fixed trip counts, no branches and
// no aliasing let the compiler vectorise every loop even at -O2.
constexpr size_t kBlock = 64;

template <typename Lane, bool kRotHigh, bool kHasAlpha>
void TintBlock(const uint8_t* __restrict s, const uint8_t* __restrict alpha, uint8_t* __restrict d,
               const LaneConstants<Lane>& c) {
  constexpr Lane kCap = 32640;
  Lane r[kBlock], g[kBlock], b[kBlock];
  for (size_t i = 0; i < kBlock; ++i) {
    r[i] = Offset(s[i * 3 + 0], c.redOffset);
    g[i] = Offset(s[i * 3 + 1], c.greenOffset);
    b[i] = Offset(s[i * 3 + 2], c.blueOffset);
  }
  for (size_t i = 0; i < kBlock; ++i) {
    const Lane r1 = r[i], g1 = g[i], b1 = b[i];
    Lane r2 = Mix(r1, c.invRot, kRotHigh ? g1 : b1, c.absRot);
    Lane g2 = Mix(g1, c.invRot, kRotHigh ? b1 : r1, c.absRot);
    Lane b2 = Mix(b1, c.invRot, kRotHigh ? r1 : g1, c.absRot);
    if constexpr (sizeof(Lane) > 2) {
      r2 = std::min(r2, kCap);
      g2 = std::min(g2, kCap);
      b2 = std::min(b2, kCap);
    }
    r[i] = std::min<Lane>(Mix(r2, c.invSwap, b2, c.absSwap), 255);
    g[i] = std::min<Lane>(g2, 255);
    b[i] = std::min<Lane>(Mix(b2, c.invSwap, r2, c.absSwap), 255);
  }
  for (size_t i = 0; i < kBlock; ++i) {
    // Fully transparent pixels keep their stored colour byte for byte.
    const uint8_t keep = kHasAlpha ? static_cast<uint8_t>(-static_cast<int>(alpha[i] == 0)) : 0;
    d[i * 3 + 0] = static_cast<uint8_t>((s[i * 3 + 0] & keep) | (r[i] & ~keep));
    d[i * 3 + 1] = static_cast<uint8_t>((s[i * 3 + 1] & keep) | (g[i] & ~keep));
    d[i * 3 + 2] = static_cast<uint8_t>((s[i * 3 + 2] & keep) | (b[i] & ~keep));
  }
}

#if TESSALOOM_KERNEL_AVX2
// The image loop by hand, 32 pixels at a time: each 128-bit half holds 16
// pixels, split into channel bytes with byte shuffles, offset with saturating
// byte arithmetic, mixed in 16-bit lanes by transform and packed back with
// saturation to 255. Returns how many pixels it did (a multiple of 32); the
// caller does the rest.
struct ShuffleMasks {
  __m256i split[3][3];  // [channel][source vector]
  __m256i join[3][3];   // [output vector][channel]
};

const ShuffleMasks& Masks() {
  static const ShuffleMasks masks = [] {
    ShuffleMasks m;
    for (int v = 0; v < 3; ++v) {
      for (int ch = 0; ch < 3; ++ch) {
        alignas(32) uint8_t split[32], join[32];
        for (int j = 0; j < 16; ++j) {
          const int from = 3 * j + ch;  // byte of channel ch of pixel j
          split[j] = split[j + 16] = from / 16 == v ? static_cast<uint8_t>(from % 16) : 0x80;
          const int to = 16 * v + j;  // output byte in vector v
          join[j] = join[j + 16] = to % 3 == ch ? static_cast<uint8_t>(to / 3) : 0x80;
        }
        m.split[ch][v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(split));
        m.join[v][ch] = _mm256_load_si256(reinterpret_cast<const __m256i*>(join));
      }
    }
    return m;
  }();
  return masks;
}

__m256i Set16(int64_t v) { return _mm256_set1_epi16(static_cast<short>(static_cast<uint16_t>(v))); }

// (a * fa + b * fb) >> 7 in 16-bit lanes.
__m256i Mix16(__m256i a, __m256i fa, __m256i b, __m256i fb) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, fa), _mm256_mullo_epi16(b, fb)), 7);
}

// (a * 65535 + b * 128) >> 7, the mix of rotation or swap 0, in 16-bit lanes:
// (a << 9) - ceil(a / 128) + b. Any a of 64 or more already gives 32767 or
// more, so a is capped at 64 and the sum saturates; the result is exact below
// 32767 and at least 32767 otherwise, which is all the later steps need.
__m256i MixWrap16(__m256i a, __m256i b) {
  const __m256i small = _mm256_min_epu16(a, _mm256_set1_epi16(64));
  const __m256i scaled = _mm256_subs_epu16(_mm256_slli_epi16(small, 9), _mm256_min_epu16(a, _mm256_set1_epi16(1)));
  return _mm256_adds_epu16(scaled, b);
}

template <typename Transform>
size_t TintAvx2(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& c,
                const Transform& transform) {
  const ShuffleMasks& m = Masks();
  const auto offsetUp = [](int64_t o) { return _mm256_set1_epi8(static_cast<char>(std::max<int64_t>(o, 0))); };
  const auto offsetDown = [](int64_t o) { return _mm256_set1_epi8(static_cast<char>(std::max<int64_t>(-o, 0))); };
  const __m256i upR = offsetUp(c.redOffset), upG = offsetUp(c.greenOffset), upB = offsetUp(c.blueOffset);
  const __m256i downR = offsetDown(c.redOffset), downG = offsetDown(c.greenOffset), downB = offsetDown(c.blueOffset);
  const __m256i zero = _mm256_setzero_si256();
  const size_t blocks = count / 32;
  for (size_t k = 0; k < blocks; ++k) {
    const uint8_t* s = src + k * 96;
    uint8_t* d = dst + k * 96;
    const auto load2 = [s](int lo) {
      return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(s + lo + 48),
                                 reinterpret_cast<const __m128i*>(s + lo));
    };
    const __m256i in[3] = {load2(0), load2(16), load2(32)};
    __m256i ch[3];
    for (int x = 0; x < 3; ++x) {
      ch[x] = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(in[0], m.split[x][0]), _mm256_shuffle_epi8(in[1], m.split[x][1])),
          _mm256_shuffle_epi8(in[2], m.split[x][2]));
    }
    const __m256i r1 = _mm256_subs_epu8(_mm256_adds_epu8(ch[0], upR), downR);
    const __m256i g1 = _mm256_subs_epu8(_mm256_adds_epu8(ch[1], upG), downG);
    const __m256i b1 = _mm256_subs_epu8(_mm256_adds_epu8(ch[2], upB), downB);
    __m256i rl, gl, bl, rh, gh, bh;
    transform(_mm256_unpacklo_epi8(r1, zero), _mm256_unpacklo_epi8(g1, zero), _mm256_unpacklo_epi8(b1, zero), rl, gl,
              bl);
    transform(_mm256_unpackhi_epi8(r1, zero), _mm256_unpackhi_epi8(g1, zero), _mm256_unpackhi_epi8(b1, zero), rh, gh,
              bh);
    __m256i out[3] = {_mm256_packus_epi16(rl, rh), _mm256_packus_epi16(gl, gh), _mm256_packus_epi16(bl, bh)};
    if (alpha) {
      // Fully transparent pixels keep their stored colour byte for byte.
      const __m256i keep =
          _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(alpha + k * 32)), zero);
      for (int x = 0; x < 3; ++x) out[x] = _mm256_blendv_epi8(out[x], ch[x], keep);
    }
    for (int v = 0; v < 3; ++v) {
      const __m256i joined = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(out[0], m.join[v][0]), _mm256_shuffle_epi8(out[1], m.join[v][1])),
          _mm256_shuffle_epi8(out[2], m.join[v][2]));
      _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(d + 16 * v + 48), reinterpret_cast<__m128i*>(d + 16 * v), joined);
    }
  }
  return blocks * 32;
}

// Rotation and swap in 1..255: both factor pairs sum to 127, so every product
// and sum fits 16 bits as it is.
size_t TintNarrowAvx2(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& c) {
  const __m256i invRot = Set16(c.invRot), absRot = Set16(c.absRot);
  const __m256i invSwap = Set16(c.invSwap), absSwap = Set16(c.absSwap);
  // One half (8 pixels per 128-bit lane) of the rotation and swap.
  const auto transform = [&](__m256i r1, __m256i g1, __m256i b1, __m256i& r3, __m256i& g3, __m256i& b3) {
    __m256i r2, g2, b2;
    if (c.rotHigh) {
      r2 = Mix16(r1, invRot, g1, absRot);
      g2 = Mix16(g1, invRot, b1, absRot);
      b2 = Mix16(b1, invRot, r1, absRot);
    } else {
      r2 = Mix16(r1, invRot, b1, absRot);
      g2 = Mix16(g1, invRot, r1, absRot);
      b2 = Mix16(b1, invRot, g1, absRot);
    }
    r3 = Mix16(r2, invSwap, b2, absSwap);
    g3 = g2;
    b3 = Mix16(b2, invSwap, r2, absSwap);
  };
  return TintAvx2(src, alpha, dst, count, c, transform);
}

// Rotation 0 (always the low direction) or swap 0, whose 65535 factor takes
// MixWrap16. After a rotation 0 the ordinary swap sees values up to 32767 or
// more, so each is capped at the least value whose product with its factor
// reaches 32640 (= 255 * 128): that product alone drives the result to 255,
// as the uncapped one would, and capped products and their sum stay within 16
// bits.
template <bool kRotWrap, bool kSwapWrap>
size_t TintWrapAvx2(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& c) {
  const auto cap = [](int64_t factor) { return Set16(factor == 0 ? 0 : (32640 + factor - 1) / factor); };
  const __m256i invRot = Set16(c.invRot), absRot = Set16(c.absRot);
  const __m256i invSwap = Set16(c.invSwap), absSwap = Set16(c.absSwap);
  const __m256i invSwapCap = cap(c.invSwap), absSwapCap = cap(c.absSwap);
  const __m256i max8 = _mm256_set1_epi16(255);
  const bool rotHigh = c.rotHigh;
  const auto rotate = [&](__m256i a, __m256i b) { return kRotWrap ? MixWrap16(a, b) : Mix16(a, invRot, b, absRot); };
  const auto swap = [&](__m256i a, __m256i b) {
    if constexpr (kSwapWrap) {
      return MixWrap16(a, b);
    } else {
      return Mix16(_mm256_min_epu16(a, invSwapCap), invSwap, _mm256_min_epu16(b, absSwapCap), absSwap);
    }
  };
  const auto transform = [&](__m256i r1, __m256i g1, __m256i b1, __m256i& r3, __m256i& g3, __m256i& b3) {
    const __m256i r2 = rotate(r1, rotHigh ? g1 : b1);
    const __m256i g2 = rotate(g1, rotHigh ? b1 : r1);
    const __m256i b2 = rotate(b1, rotHigh ? r1 : g1);
    // The pack back to bytes saturates as signed 16-bit, so clamp first.
    r3 = _mm256_min_epu16(swap(r2, b2), max8);
    g3 = _mm256_min_epu16(g2, max8);
    b3 = _mm256_min_epu16(swap(b2, r2), max8);
  };
  return TintAvx2(src, alpha, dst, count, c, transform);
}

// The sets the portable loop needs 32-bit lanes for.
size_t TintWideAvx2(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& c) {
  const bool rotWrap = c.invRot > 127, swapWrap = c.invSwap > 127;
  if (rotWrap && swapWrap) return TintWrapAvx2<true, true>(src, alpha, dst, count, c);
  if (rotWrap) return TintWrapAvx2<true, false>(src, alpha, dst, count, c);
  return TintWrapAvx2<false, true>(src, alpha, dst, count, c);
}
#endif  // TESSALOOM_KERNEL_AVX2

template <typename Lane, bool kRotHigh, bool kHasAlpha>
void TintSpan(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& tc) {
#if TESSALOOM_KERNEL_AVX2
  const size_t done = std::is_same_v<Lane, uint16_t> ? TintNarrowAvx2(src, alpha, dst, count, tc)
                                                     : TintWideAvx2(src, alpha, dst, count, tc);
  src += done * 3;
  dst += done * 3;
  if (kHasAlpha) alpha += done;
  count -= done;
#endif
  const LaneConstants<Lane> c = MakeLaneConstants<Lane>(tc);
  const size_t full = count / kBlock * kBlock;
  for (size_t i = 0; i < full; i += kBlock) {
    TintBlock<Lane, kRotHigh, kHasAlpha>(src + i * 3, kHasAlpha ? alpha + i : nullptr, dst + i * 3, c);
  }
  const size_t rest = count - full;
  if (rest == 0) return;
  // The last partial block goes through a padded copy.
  uint8_t s[kBlock * 3] = {}, a[kBlock] = {}, d[kBlock * 3];
  std::memcpy(s, src + full * 3, rest * 3);
  if (kHasAlpha) std::memcpy(a, alpha + full, rest);
  TintBlock<Lane, kRotHigh, kHasAlpha>(s, a, d, c);
  std::memcpy(dst + full * 3, d, rest * 3);
}

}  // namespace

extern const tint::TintKernels kTable = {{
    {{TintSpan<uint16_t, false, false>, TintSpan<uint16_t, false, true>},
     {TintSpan<uint16_t, true, false>, TintSpan<uint16_t, true, true>}},
    {{TintSpan<uint32_t, false, false>, TintSpan<uint32_t, false, true>},
     {TintSpan<uint32_t, true, false>, TintSpan<uint32_t, true, true>}},
}, AdjustHslSpan};

}  // namespace TESSALOOM_KERNEL_NAMESPACE

#if TESSALOOM_KERNEL_AVX2
TESSALOOM_AVX2_END
#endif
