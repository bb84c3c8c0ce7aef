// SPDX-License-Identifier: GPL-3.0-or-later
// The TINT image loop in plain C++, for any processor.
#define TESSALOOM_KERNEL_AVX2 0
#define TESSALOOM_KERNEL_NAMESPACE tint_kernels_portable
#include "tint/tint_kernels_impl.h"
