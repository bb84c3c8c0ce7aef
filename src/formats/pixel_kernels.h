// SPDX-License-Identifier: GPL-3.0-or-later
// The 16-bit pixel loops in two versions, plain C++ for every processor and
// AVX2 for the x86-64 processors that have it, built from one source
// (pixel_kernels_impl.h). Each is a table of whole loops over many pixels, so
// the choice between them is made once per call, never per pixel. Both give
// exactly the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/sprite_file.h"

struct FramePlanes {
  uint8_t* rgb;
  uint8_t* alpha;
  uint64_t width, height;
};

struct PixelKernels {
  // Packs `count` RGB pixels (with `alpha`, or all opaque when null) into words.
  void (*pack16)(const uint8_t* rgb, const uint8_t* alpha, size_t count, PixelFormat16 format, uint16_t* out);
  // Expands `count` little-endian words into RGB and alpha planes, touching
  // nothing past them.
  void (*unpack16)(const uint8_t* words, size_t count, PixelFormat16 format, uint8_t* rgb, uint8_t* alpha);
  // Decodes the lines of the C16 frame whose record starts at `recordAt` and
  // whose first line starts at `firstLine` into `planes` (every pixel is
  // written); returns the first malformed line, or -1.
  int (*decodeC16Frame)(const uint8_t* data, size_t size, uint64_t recordAt, uint32_t firstLine, PixelFormat16 format,
                        const FramePlanes& planes);
};

namespace pixel_kernels_portable {
extern const PixelKernels kTable;
}
#if defined(TESSALOOM_AVX2_KERNELS)
namespace pixel_kernels_avx2 {
extern const PixelKernels kTable;
}
#endif

// The table the process uses (platform::ChosenSimdLevel).
const PixelKernels& ActivePixelKernels();
// Both versions, for the tests and benchmarks that compare them; the AVX2 one
// is null where it is not built or the processor lacks AVX2.
const PixelKernels& PortablePixelKernels();
const PixelKernels* Avx2PixelKernels();
