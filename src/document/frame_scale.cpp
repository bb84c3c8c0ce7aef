// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/frame_scale.h"

#include <algorithm>
#include <cstdint>

namespace {

// Box filter over the source pixels that fall into each target pixel, with
// colours weighted by alpha so that transparent black does not darken edges.
wxImage ShrinkAreaAverage(const wxImage& src, int tw, int th) {
  const int sw = src.GetWidth();
  const int sh = src.GetHeight();
  const unsigned char* rgb = src.GetData();
  const unsigned char* alpha = src.HasAlpha() ? src.GetAlpha() : nullptr;
  // The pixels start uncleared, which is fine because the loops below write every one of them.
  wxImage out(tw, th, false);
  out.InitAlpha();
  unsigned char* outRgb = out.GetData();
  unsigned char* outAlpha = out.GetAlpha();
  for (int ty = 0; ty < th; ++ty) {
    const int y0 = static_cast<int>(int64_t{ty} * sh / th);
    // Neighbouring ranges meet without gap or overlap: 10 rows shrunk to 3 cover 0-3, 3-6 and
    // 6-10, end excluded. The max keeps at least one row when this side is enlarged while the
    // other shrinks.
    const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{ty + 1} * sh / th));
    for (int tx = 0; tx < tw; ++tx) {
      const int x0 = static_cast<int>(int64_t{tx} * sw / tw);
      const int x1 = std::max(x0 + 1, static_cast<int>(int64_t{tx + 1} * sw / tw));
      uint64_t r = 0, g = 0, b = 0, a = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const size_t i = static_cast<size_t>(y) * sw + x;
          // A source without an alpha plane counts as opaque, so its colours get a plain average.
          const unsigned w = alpha ? alpha[i] : 255;
          r += uint64_t{rgb[3 * i]} * w;
          g += uint64_t{rgb[3 * i + 1]} * w;
          b += uint64_t{rgb[3 * i + 2]} * w;
          a += w;
        }
      }
      const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      const size_t o = static_cast<size_t>(ty) * tw + tx;
      // Every covered pixel is transparent, so there is no weight to divide by.
      if (a == 0) {
        outRgb[3 * o] = outRgb[3 * o + 1] = outRgb[3 * o + 2] = 0;
      } else {
        // Dividing by the summed alpha undoes the weighting, and a / 2 rounds to nearest. Red 200
        // at alpha 255 beside a transparent pixel gives (51000 + 127) / 255 = 200, not 100.
        outRgb[3 * o] = static_cast<unsigned char>((r + a / 2) / a);
        outRgb[3 * o + 1] = static_cast<unsigned char>((g + a / 2) / a);
        outRgb[3 * o + 2] = static_cast<unsigned char>((b + a / 2) / a);
      }
      // Alpha is averaged over the pixel count instead: that same pair gives (255 + 1) / 2 = 128.
      outAlpha[o] = static_cast<unsigned char>((a + count / 2) / count);
    }
  }
  return out;
}

}  // namespace

wxImage ScaleFrame(const wxImage& frame, int width, int height) {
  if (!frame.IsOk() || width <= 0 || height <= 0 || frame.GetWidth() <= 0 || frame.GetHeight() <= 0) return wxImage();
  wxImage out = width >= frame.GetWidth() && height >= frame.GetHeight()
                    ? frame.Scale(width, height, wxIMAGE_QUALITY_NEAREST)
                    : ShrinkAreaAverage(frame, width, height);
  // Only the enlarged copy can still lack alpha here.
  if (!out.HasAlpha()) out.InitAlpha();
  return out;
}
