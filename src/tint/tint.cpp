// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/tint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/cpu_features.h"
#include "tint/tint_kernels.h"

namespace tint {

wxString CommandText(const TintValues& v) {
  return wxString::Format("tint %d %d %d %d %d", v[0], v[1], v[2], v[3], v[4]);
}

namespace {


int64_t Clamp255(int64_t v) { return std::min<int64_t>(std::max<int64_t>(v, 0), 255); }

// Tints one pixel in a fixed order: offsets with a clamp, rotation, red/blue swap, then a final
// clamp. The values between rotation and swap are not clamped, and with rotation and swap both 0 a
// product can pass 8.5 billion, so the arithmetic needs 64 bits.
Rgb8 TintWith(uint8_t r, uint8_t g, uint8_t b, const TintConstants& c) {
  const int64_t r1 = Clamp255(r + c.redOffset);
  const int64_t g1 = Clamp255(g + c.greenOffset);
  const int64_t b1 = Clamp255(b + c.blueOffset);
  int64_t r2, g2, b2;
  // The side of 128 picks the direction. Pure green 255 at rotation 255 (absRot 127, invRot 0)
  // gives red 255 * 127 >> 7 = 253; at rotation 1 the same factors send it to blue instead.
  if (c.rotHigh) {
    r2 = (r1 * c.invRot + g1 * c.absRot) >> 7;
    g2 = (g1 * c.invRot + b1 * c.absRot) >> 7;
    b2 = (b1 * c.invRot + r1 * c.absRot) >> 7;
  } else {
    r2 = (r1 * c.invRot + b1 * c.absRot) >> 7;
    g2 = (g1 * c.invRot + r1 * c.absRot) >> 7;
    b2 = (b1 * c.invRot + g1 * c.absRot) >> 7;
  }
  // Both results read r2 and b2, so neither mix sees the other's output. Green takes no part in
  // the swap and passes through this step once less scaled.
  const int64_t r3 = (r2 * c.invSwap + b2 * c.absSwap) >> 7;
  const int64_t b3 = (b2 * c.invSwap + r2 * c.absSwap) >> 7;
  return {static_cast<uint8_t>(Clamp255(r3)), static_cast<uint8_t>(Clamp255(g2)), static_cast<uint8_t>(Clamp255(b3))};
}

bool InGameRange(const TintValues& v) {
  return std::all_of(v.begin(), v.end(), [](int32_t x) { return x >= 0 && x <= 255; });
}

// Values outside 0..255 are not the game's, but are still applied exactly,
// one pixel at a time.
void TintSpanExact(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& c) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = src + i * 3;
    uint8_t* d = dst + i * 3;
    // A fully transparent pixel keeps its colour bytes, but they must still be copied because dst
    // starts uninitialised in TintImage.
    if (alpha && alpha[i] == 0) {
      std::memcpy(d, s, 3);
      continue;
    }
    const Rgb8 out = TintWith(s[0], s[1], s[2], c);
    d[0] = out.r;
    d[1] = out.g;
    d[2] = out.b;
  }
}

// Word w with the layout's plain-shift expansion, tinted and masked back.
uint16_t TintWordWith(uint16_t w, WordLayout layout, const TintConstants& c) {
  // Tested before the offsets are applied, since they could turn a transparent word into a visible
  // colour.
  if (w == 0) return 0;
  const bool is565 = layout == WordLayout::RGB565;
  // Neighbouring bits leak in: the RGB565 word 0x07E0, pure green, expands to red 7, green 252,
  // blue 0.
  const auto r = static_cast<uint8_t>((is565 ? w >> 8 : w >> 7) & 255);
  const auto g = static_cast<uint8_t>((is565 ? w >> 3 : w >> 2) & 255);
  const auto b = static_cast<uint8_t>((w << 3) & 255);
  const Rgb8 t = TintWith(r, g, b, c);
  const auto packed = static_cast<uint16_t>(is565 ? ((t.r & 0xF8) << 8) | ((t.g & 0xFC) << 3) | ((t.b & 0xF8) >> 3)
                                                  : ((t.r & 0xF8) << 7) | ((t.g & 0xF8) << 2) | ((t.b & 0xF8) >> 3));
  return packed == 0 ? 1 : packed;
}

}  // namespace

TintConstants MakeTintConstants(const TintValues& v) {
  TintConstants c;
  // Widening before the subtraction keeps even the lowest int32_t value from overflowing.
  c.redOffset = int64_t{v[0]} - 128;
  c.greenOffset = int64_t{v[1]} - 128;
  c.blueOffset = int64_t{v[2]} - 128;
  c.absRot = std::abs(int64_t{v[3]} - 128);
  // The game keeps the inverse factor in an unsigned 16-bit value, so 127 - 128
  // for rotation 0 (and swap 0) wraps to 65535 rather than -1.
  c.invRot = static_cast<uint16_t>(127 - c.absRot);
  // Exactly 128 counts as high, which makes no difference because absRot is then 0.
  c.rotHigh = v[3] >= 128;
  c.absSwap = std::abs(int64_t{v[4]} - 128);
  c.invSwap = static_cast<uint16_t>(127 - c.absSwap);
  return c;
}

const TintKernels& PortableTintKernels() { return tint_kernels_portable::kTable; }

const TintKernels* Avx2TintKernels() {
#if defined(TESSALOOM_AVX2_KERNELS)
  if (platform::ProcessorHasAvx2()) return &tint_kernels_avx2::kTable;
#endif
  // Null when the AVX2 kernels are not built in or the processor lacks AVX2.
  return nullptr;
}

const TintKernels& ActiveTintKernels() {
  // Chosen on the first call and kept for the life of the program; the static's initialisation is
  // thread-safe.
  static const TintKernels& chosen = platform::ChosenKernels(PortableTintKernels(), Avx2TintKernels());
  return chosen;
}

uint16_t TintWord(uint16_t word, const TintValues& values, WordLayout layout) {
  // The shortcut is needed because the formula itself is not the identity at 128: a red of 255
  // becomes 253 after rotation and 251 after the swap step.
  if (values == kNeutralTint) return word;
  return TintWordWith(word, layout, MakeTintConstants(values));
}

std::vector<uint16_t> TintWordTable(const TintValues& values, WordLayout layout) {
  std::vector<uint16_t> table(65536);
  const bool neutral = values == kNeutralTint;
  const TintConstants c = MakeTintConstants(values);
  // Every word, including RGB555's last ones, which the game's own loop leaves
  // untinted by a mistyped bound.
  for (uint32_t w = 0; w < table.size(); ++w) {
    // The loop counter is 32 bits wide because a 16-bit one would wrap at 65535 and never end the
    // loop.
    const auto word = static_cast<uint16_t>(w);
    table[w] = neutral ? word : TintWordWith(word, layout, c);
  }
  return table;
}

Rgb8 TintColour(uint8_t r, uint8_t g, uint8_t b, const TintValues& values) {
  if (values == kNeutralTint) return {r, g, b};
  return TintWith(r, g, b, MakeTintConstants(values));
}

wxImage TintImage(const wxImage& source, const TintValues& values, const TintRowProgress& progress) {
  if (!source.IsOk()) return wxImage();
  const bool neutral = values == kNeutralTint;
  // A neutral tint with a progress callable goes through the band loop instead, so it still
  // reports and can be cancelled.
  if (neutral && !progress) return source.Copy();

  const int width = source.GetWidth();
  const int height = source.GetHeight();
  const size_t rowPixels = static_cast<size_t>(width);
  const uint8_t* srcRgb = source.GetData();
  const uint8_t* srcAlpha = source.HasAlpha() ? source.GetAlpha() : nullptr;

  // The copy's RGB is written row band by row band below, so it starts
  // uninitialised; the alpha plane is copied as it is.
  wxImage out(width, height, false);
  if (!out.IsOk()) return wxImage();
  if (srcAlpha) {
    out.SetAlpha();
    if (!out.GetAlpha()) return wxImage();  // no memory for the plane
    std::memcpy(out.GetAlpha(), srcAlpha, rowPixels * static_cast<size_t>(height));
  }
  if (source.HasMask()) out.SetMaskColour(source.GetMaskRed(), source.GetMaskGreen(), source.GetMaskBlue());
  uint8_t* dstRgb = out.GetData();

  const TintConstants c = MakeTintConstants(values);
  TintSpanFunction span = TintSpanExact;
  if (InGameRange(values)) {
    // Within 0..255 an inverse factor exceeds 127 only when rotation or swap is 0 and it wraps to
    // 65535; such values need the wide kernels.
    const bool wide = c.invRot > 127 || c.invSwap > 127;
    span = ActiveTintKernels().spans[wide][c.rotHigh][srcAlpha != nullptr];
  }

  constexpr int kRowsPerReport = 32;
  for (int y = 0; y < height; y += kRowsPerReport) {
    // Asked before each band with the rows already finished: 70 rows give calls at 0, 32 and 64,
    // then the closing one at 70. A false return discards the partial image.
    if (progress && !progress(y, height)) return wxImage();
    const int rows = std::min(kRowsPerReport, height - y);
    const size_t first = static_cast<size_t>(y) * rowPixels;
    const size_t count = static_cast<size_t>(rows) * rowPixels;
    if (neutral) {
      std::memcpy(dstRgb + first * 3, srcRgb + first * 3, count * 3);
    } else {
      span(srcRgb + first * 3, srcAlpha ? srcAlpha + first : nullptr, dstRgb + first * 3, count, c);
    }
  }
  // Even the closing report can cancel, in which case the finished image is dropped.
  if (progress && !progress(height, height)) return wxImage();
  return out;
}

}  // namespace tint
