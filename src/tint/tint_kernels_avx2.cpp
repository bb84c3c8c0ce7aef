// SPDX-License-Identifier: GPL-3.0-or-later
// The TINT image loop with AVX2 instructions; this unit alone is compiled for
// AVX2, and its table is used only where the processor has it.
#if !defined(__AVX2__)
#error "tint_kernels_avx2.cpp must be compiled with -mavx2"
#endif
#define TESSALOOM_KERNEL_AVX2 1
#define TESSALOOM_KERNEL_NAMESPACE tint_kernels_avx2
#include "tint/tint_kernels_impl.h"
