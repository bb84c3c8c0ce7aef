// SPDX-License-Identifier: GPL-3.0-or-later
// The two 16-bit pixel layouts of S16, C16 and BLK files (RGB565, RGB555), the
// packing of RGBA frames into words and the expansion of words back to RGBA.
// The word 0 is transparent; an opaque pixel never packs to 0.
#pragma once

#include <wx/image.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/sprite_file.h"

struct Rgba8 {
  uint8_t r, g, b, a;
};

// The darkest opaque word of each layout, written in place of opaque black.
constexpr uint16_t kDarkest565 = 0x0821;
constexpr uint16_t kDarkest555 = 0x0421;

// The packing rule for one pixel: alpha below 128 gives 0, the colour is
// truncated to the layout, and an opaque colour that would give 0 gives the
// darkest opaque word instead.
inline uint16_t PackPixel16(uint8_t r, uint8_t g, uint8_t b, uint8_t a, PixelFormat16 format) {
  if (a < 128) return 0;
  uint16_t word = format == PixelFormat16::RGB565
                      ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                      : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
  if (word == 0) word = format == PixelFormat16::RGB565 ? kDarkest565 : kDarkest555;
  return word;
}

// Width x height words in row-major order (empty for an empty image). A frame
// without alpha counts as opaque.
std::vector<uint16_t> PackPixels16(const wxImage& frame, PixelFormat16 format);

// The packing over raw planes (`alpha` may be null: all opaque), with the
// process's kernels (formats/pixel_kernels.h).
void PackPixels16(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out);
// The reference rule one pixel at a time, which the kernels are tested and
// measured against; the same words.
void PackPixels16Scalar(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out);

// Expands one word: 0 is transparent black, anything else opaque with each
// channel widened by repeating its top bits. Bit 15 is ignored in RGB555.
Rgba8 UnpackPixel16(uint16_t word, PixelFormat16 format);

// Expands `count` little-endian words into RGB and alpha planes with the
// process's kernels; the same values as UnpackPixel16.
void UnpackPixels16(const uint8_t* words, size_t count, PixelFormat16 format, uint8_t* rgb, uint8_t* alpha);
