// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel kernels with AVX2 instructions; this unit alone is compiled for
// AVX2, and its table is used only where the processor has it.
#if !defined(__AVX2__)
#error "pixel_kernels_avx2.cpp must be compiled with -mavx2"
#endif
#define TESSALOOM_KERNEL_AVX2 1
#define TESSALOOM_KERNEL_NAMESPACE pixel_kernels_avx2
#include "formats/pixel_kernels_impl.h"
