// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures the benchmarks share.
#pragma once

#include <wx/image.h>

#include <cstdint>
#include <cstring>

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

// Frame f of a walking figure on a side x side transparent surround: an
// opaque shaded ellipse with a few holes, swaying from frame to frame.
inline wxImage FigureFrame(int side, int f) {
  wxImage image(side, side, true);
  image.InitAlpha();
  unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.GetAlpha();
  const int cx = side / 2 + (f % 7) - 3, cy = side / 2, r = side * 15 / 32;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int dx = x - cx, dy = y - cy, i = y * side + x;
      const bool inside = dx * dx * 4 + dy * dy <= r * r && ((x + y + f) % 23 != 0);
      alpha[i] = inside ? 255 : 0;
      if (!inside) continue;
      rgb[3 * i + 0] = static_cast<unsigned char>(120 + dx + f % 13);
      rgb[3 * i + 1] = static_cast<unsigned char>(80 + dy / 2);
      rgb[3 * i + 2] = static_cast<unsigned char>(40 + (x * y) % 64);
    }
  return image;
}

// Frame f of the walk bench/peers.py exports: an ellipse on a transparent
// surround, each row one colour shading from top to bottom, in the colours
// a C16 (RGB565) holds.
inline wxImage RowShadedFrame(int side, int f) {
  wxImage image(side, side, true);
  image.InitAlpha();
  unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.GetAlpha();
  const int cx = side / 2 + (f % 7) - 3, cy = side / 2, r = side * 15 / 32, half = r / 2;
  const auto q = [](int v, int bits) {
    const int k = v >> (8 - bits);
    return static_cast<unsigned char>((k << (8 - bits)) | (k >> (2 * bits - 8)));
  };
  for (int y = 0; y < side; ++y) {
    const int shade = 60 + 120 * y / side;
    for (int x = 0; x < side; ++x) {
      const int dx = x - cx, dy = y - cy, i = y * side + x;
      if (dx * dx * r * r + dy * dy * half * half > half * half * r * r) continue;
      alpha[i] = 255;
      rgb[3 * i + 0] = q(shade, 5);
      rgb[3 * i + 1] = q(80 + (f * 7) % 40, 6);
      rgb[3 * i + 2] = q(200 - shade / 2, 5);
    }
  }
  return image;
}

// A painted-looking opaque background: broad gradients, shaded boulders and
// a little grain, in the colours a 16-bit (RGB565) BLK holds.
inline wxImage PaintedBackground(int width, int height) {
  wxImage image(width, height, false);
  image.SetAlpha();
  unsigned char* rgb = image.GetData();
  std::memset(image.GetAlpha(), 255, static_cast<size_t>(width) * height);
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int grain = static_cast<int>(state >> 29) - 4;
      int r = 60 + (x * 90) / width + (y * 40) / height, g = 90 + (y * 100) / height, b = 140 - (y * 90) / height;
      const int bx = x % 512 - 256, by = y % 384 - 192, d2 = bx * bx + by * by * 2;
      if (d2 < 150 * 150) {  // a boulder, lit from the top left
        const int shade = (bx + by) / 6;
        r = 110 - shade;
        g = 100 - shade;
        b = 90 - shade;
      }
      const size_t i = 3 * (static_cast<size_t>(y) * width + x);
      const auto q = [](int v, int bits) {
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        const int k = v >> (8 - bits);
        return static_cast<unsigned char>((k << (8 - bits)) | (k >> (2 * bits - 8)));
      };
      rgb[i + 0] = q(r + grain, 5);
      rgb[i + 1] = q(g + grain, 6);
      rgb[i + 2] = q(b + grain, 5);
    }
  }
  return image;
}
