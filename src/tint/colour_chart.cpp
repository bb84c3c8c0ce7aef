// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/colour_chart.h"

#include <cmath>

#include "tint/hsl.h"

namespace tint {

namespace {

void Put(unsigned char* rgb, const Rgb8& c) {
  rgb[0] = c.r;
  rgb[1] = c.g;
  rgb[2] = c.b;
}

// Chroma c peaks at half lightness, and the third argument lifts all three channels: lightness
// 0.95 at saturation 1 gives c = 0.1 and channels from 0.9 to 1.0.
Rgb8 HslColour(double hue, double saturation, double lightness) {
  const double c = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
  return HueChromaToRgb(hue, c, lightness - c / 2.0);
}

}  // namespace

wxImage MakeColourChart() {
  constexpr int kWidth = 360, kHeight = 120;
  // False skips clearing the pixels, since the loops below write each one.
  wxImage image(kWidth, kHeight, false);
  unsigned char* rgb = image.GetData();
  for (int row = 0; row < kHeight; ++row) {
    for (int col = 0; col < kWidth; ++col, rgb += 3) {
      if (row < 80) {
        // Dividing by 79, the last row of this band, brings lightness from 0.95 down to 0.05.
        Put(rgb, HslColour(col, 1.0, 0.95 - row * 0.9 / 79));
      } else if (row < 105) {
        Put(rgb, HslColour(col, 0.4, 0.75 - (row - 80) * 0.5 / 24));
      } else {
        // With col + 1 the last column reaches 255, pure white; the first is 1, not black.
        const auto grey = static_cast<unsigned char>(std::lround(255.0 * (col + 1) / 360));
        rgb[0] = rgb[1] = rgb[2] = grey;
      }
    }
  }
  return image;
}

wxImage MakeHueStrip() {
  wxImage image(360, 1, false);
  unsigned char* rgb = image.GetData();
  for (int col = 0; col < 360; ++col, rgb += 3) Put(rgb, HueChromaToRgb(col, 1.0, 0.0));
  return image;
}

}  // namespace tint
