// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the HSL to TINT dialog generates itself: a chart of hues,
// lightnesses and greys to preview instead of a frame, and a strip of all hues.
#pragma once

#include <wx/image.h>

namespace tint {

// 360 x 120, no alpha: column c is hue c; rows 0-79 full saturation from light
// to dark, rows 80-104 saturation 0.4, rows 105-119 a grey ramp.
wxImage MakeColourChart();

// 360 x 1, no alpha: pixel c is hue c at full saturation and half lightness.
wxImage MakeHueStrip();

}  // namespace tint
