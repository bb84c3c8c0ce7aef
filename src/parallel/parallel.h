// SPDX-License-Identifier: GPL-3.0-or-later
// The one way our code runs work on every core: a loop over an index range
// split into pieces that oneTBB runs on its threads (one thread when the
// caller limits it with tbb::global_control). Exceptions thrown by the body
// reach the caller.
#pragma once

#include <cstddef>
#include <type_traits>

namespace parallel {

using RangeBody = void (*)(void* context, size_t begin, size_t end);

// Calls body(context, b, e) for pieces [b, e) that together cover
// [first, end) once, each piece at least `grain` long but for the last.
void ForRanges(size_t first, size_t end, size_t grain, RangeBody body, void* context);

// body(b, e) for pieces [b, e) of [first, end), on every core.
template <typename Body>
void For(size_t first, size_t end, size_t grain, Body&& body) {
  using Fn = std::remove_reference_t<Body>;
  ForRanges(
      first, end, grain, [](void* context, size_t b, size_t e) { (*static_cast<Fn*>(context))(b, e); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

// body(i) for every i in [first, end), on every core.
template <typename Body>
void ForEach(size_t first, size_t end, Body&& body) {
  For(first, end, 1, [&](size_t b, size_t e) {
    for (size_t i = b; i < e; ++i) body(i);
  });
}

}  // namespace parallel
