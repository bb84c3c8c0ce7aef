#include "tint/hsl.h"

#include <algorithm>
#include <cmath>

namespace tint {

namespace {

uint8_t ToChannel(double unit) {
  long v = std::lround(255.0 * unit);
  return static_cast<uint8_t>(std::clamp(v, 0L, 255L));
}

}  // namespace

Rgb8 HueChromaToRgb(double h, double c, double m) {
  const double x = c * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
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

Rgb8 AdjustHsl(uint8_t red, uint8_t green, uint8_t blue, const HslAdjust& adjust) {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double maxC = std::max({r, g, b});
  const double minC = std::min({r, g, b});
  double lightness = (maxC + minC) * 0.5;
  const double d = maxC - minC;
  double saturation = 0, hue = 0;
  if (d > 0) {
    saturation = std::min(d / (1.0 - std::fabs(2.0 * lightness - 1.0)), 1.0);
    double sector;
    if (maxC == r) {
      sector = std::fmod((g - b) / d + 6.0, 6.0);
    } else if (maxC == g) {
      sector = (b - r) / d + 2.0;
    } else {
      sector = (r - g) / d + 4.0;
    }
    hue = 60.0 * sector;
  }
  const double h = std::fmod(std::fmod(hue + adjust.hue, 360.0) + 360.0, 360.0);
  if (adjust.lightness >= 0) {
    lightness = lightness + (1.0 - lightness) * adjust.lightness / 100.0;
  } else {
    lightness = lightness * (1.0 + adjust.lightness / 100.0);
  }
  const double c =
      std::min(saturation * (1.0 + adjust.saturation / 100.0), 1.0) * (1.0 - std::fabs(2.0 * lightness - 1.0));
  return HueChromaToRgb(h, c, lightness - c * 0.5);
}

wxImage AdjustHslImage(const wxImage& source, const HslAdjust& adjust) {
  if (!source.IsOk()) return wxImage();
  wxImage out = source.Copy();
  if (adjust.IsZero()) return out;
  unsigned char* rgb = out.GetData();
  const unsigned char* alpha = out.HasAlpha() ? out.GetAlpha() : nullptr;
  const size_t count = static_cast<size_t>(out.GetWidth()) * static_cast<size_t>(out.GetHeight());
  for (size_t i = 0; i < count; ++i, rgb += 3) {
    if (alpha && alpha[i] == 0) continue;
    const Rgb8 c = AdjustHsl(rgb[0], rgb[1], rgb[2], adjust);
    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
  }
  return out;
}

}  // namespace tint
