// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/spr_indices.h"

#include <algorithm>

namespace {

// Turns pixels into palette indices and back. Going to indices, a pixel first reuses the index it
// was read with if that still gives the wanted colour, then an exact palette entry, then the
// nearest match; choices are remembered by packed colour, so they hold from one frame to the next.
// Dithering works in row order, spreading each pixel's colour error to neighbours not yet visited.
uint32_t Key(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

}  // namespace

void SprIndicesToRgba(const uint8_t* indices, size_t count, const SprPalette& palette, uint8_t* rgb, uint8_t* alpha) {
  for (size_t p = 0; p < count; ++p) {
    const uint8_t k = indices[p];
    // Transparent pixels come out black whatever colour the palette has at 0.
    const PaletteColour c = k == 0 ? PaletteColour{} : palette[k];
    rgb[3 * p] = c.r;
    rgb[3 * p + 1] = c.g;
    rgb[3 * p + 2] = c.b;
    alpha[p] = k == 0 ? 0 : 255;
  }
}

// Finds the index for a colour and remembers it, so `nearest` is asked at most once per colour it
// settles. False means that a match was needed and there is no matcher; nothing is remembered
// then.
bool SprIndexer::Match(uint8_t r, uint8_t g, uint8_t b, uint8_t& index) {
  const uint32_t key = Key(r, g, b);
  auto found = chosen.find(key);
  if (found == chosen.end()) {
    uint8_t k = ExactPaletteIndex(colours.palette, r, g, b);
    if (k == 0) {
      if (!colours.nearest) return false;
      k = colours.nearest(r, g, b);
      // 0 would make an opaque pixel transparent, so it is replaced by 1.
      if (k == 0) k = 1;
    }
    found = chosen.emplace(key, k).first;
  }
  index = found->second;
  return true;
}

bool SprIndexer::Frame(const wxImage& frame, std::vector<uint8_t>& out) {
  const int width = frame.GetWidth();
  const int height = frame.GetHeight();
  const uint8_t* rgb = frame.GetData();
  const uint8_t* alpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
  const size_t pixels = size_t(width) * size_t(height);
  out.resize(pixels);
  // Kept in a named variable because `readIndex` points into it for the rest of the method.
  const wxCharBuffer read =
      frame.HasOption(kSprIndexOption) ? frame.GetOption(kSprIndexOption).To8BitData() : wxCharBuffer();
  // Used only if there is exactly one index per pixel, so indices left from another frame size are
  // not read out of bounds.
  const uint8_t* readIndex = read.length() == pixels ? reinterpret_cast<const uint8_t*>(read.data()) : nullptr;
  // The index read for pixel p, when it gives exactly the colour wanted.
  const auto readFor = [&](size_t p, int r, int g, int b) {
    return readIndex && readIndex[p] != 0 &&
           colours.palette[readIndex[p]] == PaletteColour{uint8_t(r), uint8_t(g), uint8_t(b)};
  };
  // The errors still to be added, in sixteenths, for this row and the next
  // (one spare column each side).
  std::vector<int> here, below;
  if (dither) {
    here.assign(3 * (size_t(width) + 2), 0);
    below.assign(here.size(), 0);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t p = size_t(y) * width + x;
      if (alpha && alpha[p] < 128) {
        out[p] = 0;  // transparent: neither takes nor passes on an error
        continue;
      }
      const uint8_t r = rgb[3 * p], g = rgb[3 * p + 1], b = rgb[3 * p + 2];
      // Counts the frame's own colour, before any dithering error is added, so shades that
      // dithering makes up are not counted.
      if (ExactPaletteIndex(colours.palette, r, g, b) == 0) missed.emplace(Key(r, g, b), true);
      if (!dither) {
        if (readFor(p, r, g, b)) {
          out[p] = readIndex[p];
        } else if (!Match(r, g, b, out[p])) {
          return false;
        }
        continue;
      }
      int want[3] = {r, g, b};
      int* err = &here[3 * (size_t(x) + 1)];
      for (int c = 0; c < 3; ++c) {
        // Rounded to the nearest whole value, halves away from zero.
        const int e = err[c] >= 0 ? (err[c] + 8) / 16 : -((-err[c] + 8) / 16);
        // What the clamp cuts off is dropped: the error passed on is measured from the clamped
        // value.
        want[c] = std::clamp(want[c] + e, 0, 255);
      }
      uint8_t k;
      if (readFor(p, want[0], want[1], want[2])) {
        k = readIndex[p];
      } else if (!Match(static_cast<uint8_t>(want[0]), static_cast<uint8_t>(want[1]), static_cast<uint8_t>(want[2]),
                        k)) {
        return false;
      }
      out[p] = k;
      const PaletteColour& got = colours.palette[k];
      const int diff[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
      int* next = &here[3 * (size_t(x) + 2)];
      // Slots are shifted by one column, so slot x is below left of pixel x. At the row's ends the
      // shares fall into the spare columns and need no test.
      int* under = &below[3 * size_t(x)];  // below left, below, below right
      for (int c = 0; c < 3; ++c) {
        // The weights add up to 16. An error of 10 passes on 70, 30, 50 and 10 sixteenths, and the
        // next pixel, if it has no other error, gets (70 + 8) / 16 = 4.
        next[c] += diff[c] * 7;
        under[c] += diff[c] * 3;
        under[3 + c] += diff[c] * 5;
        under[6 + c] += diff[c] * 1;
      }
    }
    if (dither) {
      // The errors gathered for the next row become current, and the old row is zeroed to gather
      // afresh.
      here.swap(below);
      std::fill(below.begin(), below.end(), 0);
    }
  }
  return true;
}
