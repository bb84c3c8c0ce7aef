// SPDX-License-Identifier: GPL-3.0-or-later
// The TINT image loop for value sets in the game's range and the HSL
// adjustment of an image, in two versions
// built from one source (tint_kernels_impl.h): plain C++ for every processor
// and AVX2 for the x86-64 processors that have it. A table entry tints a
// whole span of pixels, so the choice is made once per call, never per pixel;
// both give exactly the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tint/hsl.h"
#include "tint/tint.h"

namespace tint {

// The quantities every pixel of one call shares, computed once.
struct TintConstants {
  int64_t redOffset, greenOffset, blueOffset;
  int64_t absRot, invRot;
  bool rotHigh;
  int64_t absSwap, invSwap;
};

TintConstants MakeTintConstants(const TintValues& v);

// Tints `count` RGB pixels from `src` into `dst`; pixels whose `alpha` is 0
// keep their bytes (alpha may be null).
using TintSpanFunction = void (*)(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, size_t count,
                                  const TintConstants& c);

struct TintKernels {
  // [wide: rotation or swap 0][rotation 128 or more][with alpha]
  TintSpanFunction spans[2][2][2];
  // The HSL adjustment of `count` RGB pixels in place; pixels whose `alpha`
  // is 0 keep their bytes (alpha may be null).
  void (*adjustHsl)(uint8_t* rgb, const uint8_t* alpha, size_t count, const HslAdjust& adjust);
};

// The table the process uses (platform::ChosenSimdLevel); both versions for
// the tests that compare them, the AVX2 one null where it is not built or
// the processor lacks AVX2.
const TintKernels& ActiveTintKernels();
const TintKernels& PortableTintKernels();
const TintKernels* Avx2TintKernels();

}  // namespace tint

namespace tint_kernels_portable {
extern const tint::TintKernels kTable;
}
namespace tint_kernels_avx2 {
extern const tint::TintKernels kTable;
}
