#include "tint/tint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tint {

namespace {

// The quantities every pixel of one call shares, computed once.
struct TintConstants {
  int64_t redOffset, greenOffset, blueOffset;
  int64_t absRot, invRot;
  bool rotHigh;
  int64_t absSwap, invSwap;
};

TintConstants MakeConstants(const TintValues& v) {
  TintConstants c;
  c.redOffset = int64_t{v[0]} - 128;
  c.greenOffset = int64_t{v[1]} - 128;
  c.blueOffset = int64_t{v[2]} - 128;
  c.absRot = std::abs(int64_t{v[3]} - 128);
  // The game keeps the inverse factor in an unsigned 16-bit value, so 127 - 128
  // for rotation 0 (and swap 0) wraps to 65535 rather than -1.
  c.invRot = static_cast<uint16_t>(127 - c.absRot);
  c.rotHigh = v[3] >= 128;
  c.absSwap = std::abs(int64_t{v[4]} - 128);
  c.invSwap = static_cast<uint16_t>(127 - c.absSwap);
  return c;
}

int64_t Clamp255(int64_t v) { return std::min<int64_t>(std::max<int64_t>(v, 0), 255); }

Rgb8 TintWith(uint8_t r, uint8_t g, uint8_t b, const TintConstants& c) {
  const int64_t r1 = Clamp255(r + c.redOffset);
  const int64_t g1 = Clamp255(g + c.greenOffset);
  const int64_t b1 = Clamp255(b + c.blueOffset);
  int64_t r2, g2, b2;
  if (c.rotHigh) {
    r2 = (r1 * c.invRot + g1 * c.absRot) >> 7;
    g2 = (g1 * c.invRot + b1 * c.absRot) >> 7;
    b2 = (b1 * c.invRot + r1 * c.absRot) >> 7;
  } else {
    r2 = (r1 * c.invRot + b1 * c.absRot) >> 7;
    g2 = (g1 * c.invRot + r1 * c.absRot) >> 7;
    b2 = (b1 * c.invRot + g1 * c.absRot) >> 7;
  }
  const int64_t r3 = (r2 * c.invSwap + b2 * c.absSwap) >> 7;
  const int64_t b3 = (b2 * c.invSwap + r2 * c.absSwap) >> 7;
  return {static_cast<uint8_t>(Clamp255(r3)), static_cast<uint8_t>(Clamp255(g2)),
          static_cast<uint8_t>(Clamp255(b3))};
}

bool InGameRange(const TintValues& v) {
  return std::all_of(v.begin(), v.end(), [](int32_t x) { return x >= 0 && x <= 255; });
}

// The image loop. Every lane value stays non-negative. With rotation and swap
// in 1..255 both factor pairs sum to 127, so each stage stays below 255 * 127
// and 16-bit lanes suffice; rotation or swap 0 need 32-bit lanes. There the
// rotated value is capped at 32640 (= 255 * 128) before the swap: any term
// that large already drives the result to 255, and the cap keeps the swap's
// products within 32 bits. Written as plain loops over fixed-size blocks so
// the compiler vectorises them.
constexpr size_t kBlock = 64;

template <typename Lane, bool kRotHigh, bool kHasAlpha>
void TintSpan(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& c) {
  const Lane ro = static_cast<Lane>(c.redOffset + 128), go = static_cast<Lane>(c.greenOffset + 128),
             bo = static_cast<Lane>(c.blueOffset + 128);
  const Lane absRot = static_cast<Lane>(c.absRot), invRot = static_cast<Lane>(c.invRot);
  const Lane absSwap = static_cast<Lane>(c.absSwap), invSwap = static_cast<Lane>(c.invSwap);
  constexpr Lane kCap = 32640;
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t n = std::min(kBlock, count - start);
    const uint8_t* s = src + start * 3;
    uint8_t* d = dst + start * 3;
    Lane r[kBlock], g[kBlock], b[kBlock];
    for (size_t i = 0; i < n; ++i) {
      // Offsets are applied as (x + offset + 128) clamped to 128..383, which
      // keeps the lanes unsigned.
      r[i] = static_cast<Lane>(std::min<Lane>(std::max<Lane>(static_cast<Lane>(s[i * 3 + 0] + ro), 128), 383) - 128);
      g[i] = static_cast<Lane>(std::min<Lane>(std::max<Lane>(static_cast<Lane>(s[i * 3 + 1] + go), 128), 383) - 128);
      b[i] = static_cast<Lane>(std::min<Lane>(std::max<Lane>(static_cast<Lane>(s[i * 3 + 2] + bo), 128), 383) - 128);
    }
    for (size_t i = 0; i < n; ++i) {
      const Lane r1 = r[i], g1 = g[i], b1 = b[i];
      Lane r2 = static_cast<Lane>((r1 * invRot + (kRotHigh ? g1 : b1) * absRot) >> 7);
      Lane g2 = static_cast<Lane>((g1 * invRot + (kRotHigh ? b1 : r1) * absRot) >> 7);
      Lane b2 = static_cast<Lane>((b1 * invRot + (kRotHigh ? r1 : g1) * absRot) >> 7);
      r2 = std::min(r2, kCap);
      g2 = std::min(g2, kCap);
      b2 = std::min(b2, kCap);
      const Lane r3 = static_cast<Lane>((r2 * invSwap + b2 * absSwap) >> 7);
      const Lane b3 = static_cast<Lane>((b2 * invSwap + r2 * absSwap) >> 7);
      r[i] = std::min<Lane>(r3, 255);
      g[i] = std::min<Lane>(g2, 255);
      b[i] = std::min<Lane>(b3, 255);
    }
    for (size_t i = 0; i < n; ++i) {
      // Fully transparent pixels keep their stored colour byte for byte.
      const bool keep = kHasAlpha && alpha[start + i] == 0;
      d[i * 3 + 0] = keep ? s[i * 3 + 0] : static_cast<uint8_t>(r[i]);
      d[i * 3 + 1] = keep ? s[i * 3 + 1] : static_cast<uint8_t>(g[i]);
      d[i * 3 + 2] = keep ? s[i * 3 + 2] : static_cast<uint8_t>(b[i]);
    }
  }
}

using SpanFunction = void (*)(const uint8_t*, const uint8_t*, uint8_t*, size_t, const TintConstants&);

template <typename Lane>
SpanFunction PickSpan(bool rotHigh, bool hasAlpha) {
  if (rotHigh) return hasAlpha ? TintSpan<Lane, true, true> : TintSpan<Lane, true, false>;
  return hasAlpha ? TintSpan<Lane, false, true> : TintSpan<Lane, false, false>;
}

// Values outside 0..255 are not the game's, but are still applied exactly,
// one pixel at a time.
void TintSpanExact(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count, const TintConstants& c) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = src + i * 3;
    uint8_t* d = dst + i * 3;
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

}  // namespace

Rgb8 TintColour(uint8_t r, uint8_t g, uint8_t b, const TintValues& values) {
  if (values == kNeutralTint) return {r, g, b};
  return TintWith(r, g, b, MakeConstants(values));
}

wxImage TintImage(const wxImage& source, const TintValues& values, const TintRowProgress& progress) {
  if (!source.IsOk()) return wxImage();
  const bool neutral = values == kNeutralTint;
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
    std::memcpy(out.GetAlpha(), srcAlpha, rowPixels * static_cast<size_t>(height));
  }
  if (source.HasMask()) out.SetMaskColour(source.GetMaskRed(), source.GetMaskGreen(), source.GetMaskBlue());
  uint8_t* dstRgb = out.GetData();

  const TintConstants c = MakeConstants(values);
  SpanFunction span = TintSpanExact;
  if (InGameRange(values)) {
    const bool narrow = c.invRot <= 127 && c.invSwap <= 127;
    span = narrow ? PickSpan<uint16_t>(c.rotHigh, srcAlpha != nullptr)
                  : PickSpan<uint32_t>(c.rotHigh, srcAlpha != nullptr);
  }

  constexpr int kRowsPerReport = 32;
  for (int y = 0; y < height; y += kRowsPerReport) {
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
  if (progress && !progress(height, height)) return wxImage();
  return out;
}

}  // namespace tint
