// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/pixels16.h"

#include "formats/pixel_kernels.h"
#include "platform/cpu_features.h"

// Converts between 8-bit RGB and alpha planes and 16-bit words. Bulk packing and unpacking go
// through one kernel table, picked on first use from the portable and AVX2 candidates and then
// kept for the process. The wxImage overload sizes the result and passes its planes to the raw
// overload, while the scalar routines bypass the table.
const PixelKernels& PortablePixelKernels() { return pixel_kernels_portable::kTable; }

// Null when the build lacks the AVX2 kernels or the processor lacks AVX2.
const PixelKernels* Avx2PixelKernels() {
#if defined(TESSALOOM_AVX2_KERNELS)
  if (platform::ProcessorHasAvx2()) return &pixel_kernels_avx2::kTable;
#endif
  return nullptr;
}

const PixelKernels& ActivePixelKernels() {
  // A local static is initialised once, even if several threads arrive together.
  static const PixelKernels& chosen = platform::ChosenKernels(PortablePixelKernels(), Avx2PixelKernels());
  return chosen;
}

// The reference rule, one pixel at a time: kept out of the compiler's
// auto-vectoriser so that it stays the plain baseline the kernels are checked
// and measured against.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void PackPixels16Scalar(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out) {
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
  for (size_t i = 0; i < count; ++i, rgb += 3)
    out[i] = PackPixel16(rgb[0], rgb[1], rgb[2], alpha ? alpha[i] : 255, format);
}

void PackPixels16(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out) {
  ActivePixelKernels().pack16(rgb, alpha, count, format, out);
}

std::vector<uint16_t> PackPixels16(const wxImage& frame, PixelFormat16 format) {
  if (!frame.IsOk() || frame.GetWidth() <= 0 || frame.GetHeight() <= 0) return {};
  // Widened before multiplying, so the product is not formed in int.
  size_t count = static_cast<size_t>(frame.GetWidth()) * static_cast<size_t>(frame.GetHeight());
  std::vector<uint16_t> words(count);
  PackPixels16(frame.GetData(), frame.HasAlpha() ? frame.GetAlpha() : nullptr, count, format, words.data());
  return words;
}

Rgba8 UnpackPixel16(uint16_t word, PixelFormat16 format) {
  // Tests the whole word: in RGB555, 0x8000 passes and becomes opaque black.
  if (word == 0) return {0, 0, 0, 0};
  unsigned r, g, b;
  if (format == PixelFormat16::RGB565) {
    r = (word >> 11) & 0x1F;
    g = (word >> 5) & 0x3F;
    b = word & 0x1F;
    // Six bits to eight: 32 gives 128 | 2 = 130, and 63 gives 255.
    g = (g << 2) | (g >> 4);
  } else {
    r = (word >> 10) & 0x1F;
    g = (word >> 5) & 0x1F;
    b = word & 0x1F;
    g = (g << 3) | (g >> 2);
  }
  // Five bits to eight: 16 gives 128 | 4 = 132, and 31 gives 255.
  r = (r << 3) | (r >> 2);
  b = (b << 3) | (b >> 2);
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

void UnpackPixels16(const uint8_t* words, size_t count, PixelFormat16 format, uint8_t* rgb, uint8_t* alpha) {
  ActivePixelKernels().unpack16(words, count, format, rgb, alpha);
}
