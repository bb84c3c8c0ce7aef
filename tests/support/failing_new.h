// SPDX-License-Identifier: GPL-3.0-or-later
// An operator new that can be told to fail one allocation: included by
// exactly one source file of a test program, it replaces the program's
// operator new (not in a sanitizer build, whose own it must not replace).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include "test_env.h"

namespace failingnew {

// The allocation, counted from Arm, that throws std::bad_alloc; -1: none.
inline long failAt = -1;
inline long counted = 0;

inline void Arm(long allocation) {
  counted = 0;
  failAt = allocation;
}
// Stops failing; true when the armed allocation was reached (and failed).
inline bool Disarm() {
  const bool reached = counted > failAt;
  failAt = -1;
  return reached;
}

}  // namespace failingnew

#ifndef TESSALOOM_SANITIZED_BUILD
void* operator new(std::size_t size) {
  if (failingnew::failAt >= 0 && failingnew::counted++ == failingnew::failAt) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined, GCC sees free() given what operator new returned.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
