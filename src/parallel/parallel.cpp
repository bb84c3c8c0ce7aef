// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

// This unit is built without ThreadSanitizer's instrumentation, like the
// oneTBB library itself, whose synchronisation it cannot see: it states the
// loop's own ordering instead (everything before the loop happens before each
// piece, each piece before the return), so the sanitizer checks the bodies
// against each other and against the caller without false reports from
// oneTBB's inline code. The build defines TESSALOOM_TSAN_ANNOTATE then.
#ifdef TESSALOOM_TSAN_ANNOTATE
#include <sanitizer/tsan_interface.h>
#define HAPPENS_BEFORE(addr) __tsan_release(addr)
#define HAPPENS_AFTER(addr) __tsan_acquire(addr)
#else
#define HAPPENS_BEFORE(addr) (void)(addr)
#define HAPPENS_AFTER(addr) (void)(addr)
#endif

namespace parallel {

void ForRanges(size_t first, size_t end, size_t grain, RangeBody body, void* context) {
  if (first >= end) return;
  char start = 0, finish = 0;  // the addresses name the two orderings
  HAPPENS_BEFORE(&start);
  tbb::parallel_for(tbb::blocked_range<size_t>(first, end, grain > 0 ? grain : 1),
                    [&](const tbb::blocked_range<size_t>& range) {
                      HAPPENS_AFTER(&start);
                      body(context, range.begin(), range.end());
                      HAPPENS_BEFORE(&finish);
                    });
  HAPPENS_AFTER(&finish);
}

}  // namespace parallel
