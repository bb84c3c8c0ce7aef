// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cpu_features.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

#if defined(__x86_64__) || defined(__i386__)
// Combines CPUID feature bits, the register state the system saves and an environment override
// into one choice of kernels per process.
bool SystemSavesAvxState() {
  unsigned int eax, ebx, ecx, edx;
  __cpuid(1, eax, ebx, ecx, edx);
  if (!(ecx & (1u << 27))) return false;  // OSXSAVE: XGETBV is there to ask
  unsigned int lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  // Both bits are needed: lo = 7 passes, lo = 3 (SSE state without AVX) fails.
  return (lo & 6u) == 6u;
}

bool ProcessorHasAvx2() {
  unsigned int eax, ebx, ecx, edx;
  __cpuid(0, eax, ebx, ecx, edx);
  // Leaf 7, queried below, is valid only if the highest basic leaf reaches it.
  if (eax < 7) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  if (!(ecx & (1u << 28))) return false;  // AVX
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  if (!(ebx & (1u << 5))) return false;  // AVX2
  return SystemSavesAvxState();
}
#else
bool SystemSavesAvxState() { return false; }
bool ProcessorHasAvx2() { return false; }
#endif

SimdLevel ChosenSimdLevel() {
  // Initialised once, even when threads race to the first call; later changes to the variable go
  // unnoticed.
  static const SimdLevel level = [] {
    const char* forced = std::getenv("TESSALOOM_SIMD");
    if (forced && std::strcmp(forced, "portable") == 0) return SimdLevel::Portable;
    return ProcessorHasAvx2() ? SimdLevel::Avx2 : SimdLevel::Portable;
  }();
  return level;
}

}  // namespace platform
