// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/tint_preview.h"

#include <algorithm>
#include <cmath>

// Both sides shrink by one factor taken from the larger, so 1280 x 320 becomes 640 x 160.
wxImage TintPreviewPicture(const wxImage& frame) {
  if (!frame.IsOk()) return frame;
  int width = frame.GetWidth(), height = frame.GetHeight();
  int larger = std::max(width, height);
  if (larger <= kTintPreviewMaxSide) return frame;
  double f = static_cast<double>(kTintPreviewMaxSide) / larger;
  int scaledWidth = std::max(1, static_cast<int>(std::lround(f * width)));
  // For 2000 x 1, f is 0.32 and the height rounds to 0, hence the minimum of 1.
  int scaledHeight = std::max(1, static_cast<int>(std::lround(f * height)));
  return frame.Scale(scaledWidth, scaledHeight, wxIMAGE_QUALITY_NEAREST);
}
