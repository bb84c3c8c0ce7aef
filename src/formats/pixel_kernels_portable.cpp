// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel kernels in plain C++, for any processor.
#define TESSALOOM_KERNEL_AVX2 0
#define TESSALOOM_KERNEL_NAMESPACE pixel_kernels_portable
#include "formats/pixel_kernels_impl.h"
