// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel kernels with AVX2 instructions; only this unit's functions are
// compiled for AVX2 (see TESSALOOM_AVX2_BEGIN), and its table is used only where the
// processor has it.
#define TESSALOOM_KERNEL_AVX2 1
#define TESSALOOM_KERNEL_NAMESPACE pixel_kernels_avx2
#include "formats/pixel_kernels_impl.h"
