// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/oklab.h"

#include <array>
#include <cmath>

namespace tint {

namespace {

// The sRGB transfer curve for every 8-bit value, built on first use. A function
// local static is initialised exactly once even when the search thread and the
// GUI thread get here together.
const std::array<double, 256>& LinearTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

}  // namespace

Oklab SrgbToOklab(uint8_t red, uint8_t green, uint8_t blue) {
  const std::array<double, 256>& table = LinearTable();
  const double r = table[red], g = table[green], b = table[blue];
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  // Sums of products with signed constants round exactly like the
  // subtractions (x - y is x + -y), but rows mixing + and - let g++ 12 pair
  // them into one fused multiply-subtract-add for AVX2 even with
  // -ffp-contract=off, which changed the last bits of a.
  return {0.2104542553 * l + 0.7936177850 * m + -0.0040720468 * s,
          1.9779984951 * l + -2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m + -0.8086757660 * s};
}

}  // namespace tint
