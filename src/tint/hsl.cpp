// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/hsl.h"

#include "parallel/parallel.h"
#include "tint/hsl_pixel.h"
#include "tint/tint_kernels.h"

namespace tint {

Rgb8 HueChromaToRgb(double h, double c, double m) { return HueChromaToRgbPixel(h, c, m); }

Rgb8 AdjustHsl(uint8_t r, uint8_t g, uint8_t b, const HslAdjust& adjust) { return AdjustHslPixel(r, g, b, adjust); }

wxImage AdjustHslImage(const wxImage& source, const HslAdjust& adjust) {
  if (!source.IsOk()) return wxImage();
  wxImage out = source.Copy();
  if (adjust.IsZero()) return out;
  unsigned char* const rgb = out.GetData();
  const unsigned char* const alpha = out.HasAlpha() ? out.GetAlpha() : nullptr;
  const HslAdjust change = adjust;  // a copy the pixel writes cannot alias, so its terms are worked out once
  const size_t count = static_cast<size_t>(out.GetWidth()) * static_cast<size_t>(out.GetHeight());
  // Each pixel on its own, so on every core: the preview follows the sliders.
  const auto adjustSpan = ActiveTintKernels().adjustHsl;
  parallel::For(0, count, 4096, [&](size_t b, size_t e) {
    adjustSpan(rgb + 3 * b, alpha ? alpha + b : nullptr, e - b, change);
  });
  return out;
}

}  // namespace tint
