// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures the benchmarks share.
#pragma once

#include <wx/image.h>

#include <cstdint>

// A side x side frame of pseudo-random colours from a fixed seed. With
// gradedAlpha about an eighth of it is fully transparent and the rest has
// varied alpha; otherwise one pixel in eight is transparent and the rest opaque.
inline wxImage NoiseFrame(int side, uint32_t seed, bool gradedAlpha) {
  wxImage img(side, side, false);
  img.SetAlpha();
  unsigned char* rgb = img.GetData();
  unsigned char* alpha = img.GetAlpha();
  uint32_t state = seed;
  for (size_t i = 0; i < static_cast<size_t>(side) * side; ++i) {
    state = state * 1664525u + 1013904223u;
    rgb[i * 3 + 0] = static_cast<unsigned char>(state >> 8);
    rgb[i * 3 + 1] = static_cast<unsigned char>(state >> 16);
    rgb[i * 3 + 2] = static_cast<unsigned char>(state >> 24);
    if (gradedAlpha) {
      alpha[i] = (state & 15) < 2 ? 0 : static_cast<unsigned char>(state >> 4);
    } else {
      alpha[i] = (state & 7) == 0 ? 0 : 255;
    }
  }
  return img;
}
