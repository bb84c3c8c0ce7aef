// SPDX-License-Identifier: GPL-3.0-or-later
// 8-bit sRGB to the OKLab colour space, where Euclidean distance follows
// perceived colour difference.
#pragma once

#include <cstdint>

namespace tint {

struct Oklab {
  double L = 0, a = 0, b = 0;
};

Oklab SrgbToOklab(uint8_t r, uint8_t g, uint8_t b);

}  // namespace tint
