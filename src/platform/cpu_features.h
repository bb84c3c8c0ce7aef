// SPDX-License-Identifier: GPL-3.0-or-later
// What the processor offers the pixel kernels, and which of their versions
// the process uses. Built for baseline processors; no state but one choice.
#pragma once

namespace platform {

// The versions of the vector kernels: plain C++ for any processor, or
// compiled for AVX2 (x86-64 only).
enum class SimdLevel { Portable, Avx2 };

// Whether the processor runs AVX2 code: the instructions themselves and an
// operating system that saves the 256-bit registers. False off x86-64.
bool ProcessorHasAvx2();

// Whether the operating system saves the SSE and AVX register state (XCR0
// bits 1 and 2); false off x86-64.
bool SystemSavesAvxState();

// The kernels this process uses, decided on the first call: AVX2 where the
// processor has it, unless the environment variable TESSALOOM_SIMD is
// "portable" (a diagnostic for comparing the two).
SimdLevel ChosenSimdLevel();

// Around the AVX2 version of a room's kernels, after every include: only the
// functions defined between the two are compiled for AVX2. Compiling the whole
// unit with -mavx2 would also compile for AVX2 the inline functions of shared
// headers it uses (the standard library's among them), and the linker keeps
// one copy of each for every unit: perhaps that one.
#if defined(__clang__)
#define TESSALOOM_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define TESSALOOM_AVX2_END _Pragma("clang attribute pop")
#else
// (GCC warns that a lambda returning a vector changes the ABI without AVX;
// such lambdas are called only from the AVX2 functions around them.)
#define TESSALOOM_AVX2_BEGIN                                                                          \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")") _Pragma("GCC diagnostic push") \
      _Pragma("GCC diagnostic ignored \"-Wpsabi\"")
#define TESSALOOM_AVX2_END _Pragma("GCC diagnostic pop") _Pragma("GCC pop_options")
#endif

// A room's table of kernels for this process: its AVX2 table (null where the
// room did not build one) when the process uses AVX2, else its portable one.
template <typename Table>
const Table& ChosenKernels(const Table& portable, const Table* avx2) {
  return avx2 && ChosenSimdLevel() == SimdLevel::Avx2 ? *avx2 : portable;
}

}  // namespace platform
