// SPDX-License-Identifier: GPL-3.0-or-later
// The HSL target: an ordinary hue, saturation and lightness adjustment of a
// colour or an image, which the TINT search tries to reproduce.
#pragma once

#include <wx/image.h>

#include <cstdint>

#include "tint/tint.h"

namespace tint {

struct HslAdjust {
  int32_t hue = 0;         // degrees, -180..180 in the dialog
  int32_t saturation = 0;  // percent, -100..100
  int32_t lightness = 0;   // percent, -100..100

  bool IsZero() const { return hue == 0 && saturation == 0 && lightness == 0; }
  bool operator==(const HslAdjust& other) const {
    return hue == other.hue && saturation == other.saturation && lightness == other.lightness;
  }
  bool operator!=(const HslAdjust& other) const { return !(*this == other); }
};

Rgb8 AdjustHsl(uint8_t r, uint8_t g, uint8_t b, const HslAdjust& adjust);

// A deep copy with every visible pixel adjusted; pixels with alpha 0 keep their
// bytes. Invalid in, invalid out.
wxImage AdjustHslImage(const wxImage& source, const HslAdjust& adjust);

// The colour of hue h (degrees, 0 <= h < 360) with chroma c and lightness
// offset m, each channel lround(255 * (m + component)) clamped to 0..255.
// Shared by the HSL adjustment, the colour chart and the hue strip.
Rgb8 HueChromaToRgb(double h, double c, double m);

}  // namespace tint
