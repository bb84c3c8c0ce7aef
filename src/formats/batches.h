// SPDX-License-Identifier: GPL-3.0-or-later
// Work over the frames or tiles of one file on every core, in batches, with
// the progress calls and the first failure in item order exactly as doing
// the items one after another would give.
#pragma once

#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/sprite_file.h"
#include "parallel/parallel.h"

namespace batches {

// Items done together: about 32 MiB of pixels, enough to keep every core busy
// and few enough that a cancel stops soon. Batches grow from one item, so the
// first item is reported at once and a run cancelled early does little.
constexpr uint64_t kMaxPixels = uint64_t{1} << 23;

// The end of the batch that starts at `first`: items until their pixels
// reach batchPixels, which then grows for the next batch.
template <typename Pixels>
size_t NextBatchEnd(size_t first, size_t count, Pixels pixels, uint64_t& batchPixels) {
  size_t end = first;
  uint64_t sum = 0;
  while (end < count && sum < batchPixels) sum += pixels(end++);
  batchPixels = std::min(2 * batchPixels + sum, kMaxPixels);
  return end;
}

// Runs work(i) -> bool for the items [0, count), a batch at a time, the items
// of a batch in parallel; pixels(i) weighs item i. After each batch its items
// are reported in order (progress with `message`) and the first one whose
// work failed ends the run with failureOf(i) -> Failure; each item that
// succeeded is then handed to finish(i) -> Failure, in order on the caller's
// thread (to append it to the file and release it), whose failure ends the
// run too. Returns the failure that ended the run (Cancelled when the caller
// cancelled), or none. `work` must not touch wx objects that other items share.
template <typename Pixels, typename Work, typename FailureOf, typename Finish>
Failure RunInOrder(size_t count, Pixels pixels, Work work, FailureOf failureOf, Finish finish,
                   const ProgressCallback& progress, const wxString& message) {
  std::vector<uint8_t> done;
  uint64_t batchPixels = 1;
  for (size_t first = 0; first < count;) {
    const size_t end = NextBatchEnd(first, count, pixels, batchPixels);
    done.assign(end - first, 0);
    parallel::ForEach(first, end, [&](size_t i) { done[i - first] = work(i) ? 1 : 0; });
    for (size_t i = first; i < end; ++i) {
      Failure failure;
      if (!ReportProgress(progress, i, count, message, failure)) return failure;
      if (!done[i - first]) return failureOf(i);
      if ((failure = finish(i))) return failure;
    }
    first = end;
  }
  return {};
}

// Nothing to do for an item once it is reported.
inline Failure KeepAsIs(size_t) { return {}; }

}  // namespace batches
