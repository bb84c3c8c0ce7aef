// SPDX-License-Identifier: GPL-3.0-or-later
// The HSL adjustment of one colour, for hsl.cpp and both versions of the image
// loop (tint_kernels_impl.h). In an unnamed namespace on purpose: each unit
// keeps its own copy, so the AVX2 unit's copy is never the one another unit
// calls. Its includes come first wherever it is included (see
// tint_kernels_impl.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tint/hsl.h"

namespace tint {
namespace {

// lround(255 * unit) clamped to 0..255, without the library call: the
// fraction of a value below 2^52 is exact, and halves round away from zero.
inline uint8_t ToChannel(double unit) {
  const double v = 255.0 * unit;
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  const int whole = static_cast<int>(v);
  return static_cast<uint8_t>(whole + (v - whole >= 0.5 ? 1 : 0));
}

// fmod(x, period) for 0 <= x < 3 * period, by exact subtraction (a difference
// of two doubles within a factor of two of each other has no rounding error).
inline double WrapOnce(double x, double period) {
  if (x >= 2 * period) return x - 2 * period;
  return x >= period ? x - period : x;
}

inline Rgb8 HueChromaToRgbPixel(double h, double c, double m) {
  const double sixth = h / 60.0;
  const double rest = sixth >= 0 && sixth < 6 ? WrapOnce(sixth, 2.0) : std::fmod(sixth, 2.0);
  const double x = c * (1.0 - std::fabs(rest - 1.0));
  double r, g, b;
  if (h < 60) {
    r = c, g = x, b = 0;
  } else if (h < 120) {
    r = x, g = c, b = 0;
  } else if (h < 180) {
    r = 0, g = c, b = x;
  } else if (h < 240) {
    r = 0, g = x, b = c;
  } else if (h < 300) {
    r = x, g = 0, b = c;
  } else {
    r = c, g = 0, b = x;
  }
  return {ToChannel(m + r), ToChannel(m + g), ToChannel(m + b)};
}

inline Rgb8 AdjustHslPixel(uint8_t red, uint8_t green, uint8_t blue, const HslAdjust& adjust) {
  // Each channel's x / 255.0, looked up rather than divided.
  static const struct Units {
    double of[256];
    Units() {
      for (int i = 0; i < 256; ++i) of[i] = i / 255.0;
    }
  } units;
  const double r = units.of[red], g = units.of[green], b = units.of[blue];
  const double maxC = std::max({r, g, b});
  const double minC = std::min({r, g, b});
  double lightness = (maxC + minC) * 0.5;
  const double d = maxC - minC;
  double saturation = 0, hue = 0;
  if (d > 0) {
    saturation = std::min(d / (1.0 - std::fabs(2.0 * lightness - 1.0)), 1.0);
    double sector;
    if (maxC == r) {
      sector = WrapOnce((g - b) / d + 6.0, 6.0);  // (g - b) / d + 6 lies in 5..7
    } else if (maxC == g) {
      sector = (b - r) / d + 2.0;
    } else {
      sector = (r - g) / d + 4.0;
    }
    hue = 60.0 * sector;
  }
  // hue is below 360: with a turn of at most 360 either way the remainders
  // are exact subtractions.
  double h;
  if (adjust.hue >= -360 && adjust.hue <= 360) {
    const double turned = hue + adjust.hue;
    const double rest = turned >= 360.0 ? turned - 360.0 : turned;  // fmod keeps the sign of a negative value
    h = WrapOnce(rest + 360.0, 360.0);
  } else {
    h = std::fmod(std::fmod(hue + adjust.hue, 360.0) + 360.0, 360.0);
  }
  if (adjust.lightness >= 0) {
    lightness = lightness + (1.0 - lightness) * adjust.lightness / 100.0;
  } else {
    lightness = lightness * (1.0 + adjust.lightness / 100.0);
  }
  const double c =
      std::min(saturation * (1.0 + adjust.saturation / 100.0), 1.0) * (1.0 - std::fabs(2.0 * lightness - 1.0));
  return HueChromaToRgbPixel(h, c, lightness - c * 0.5);
}

}  // namespace

}  // namespace tint
