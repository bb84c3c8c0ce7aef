// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/edit_selection.h"

#include <algorithm>

namespace {

// Works out which frames stay selected after the frame list has been edited, using index lists and
// counts alone. The incoming lists may be unordered, so they are sorted, or reduced to their
// smallest entry, before use. Results come from Single, Sorted or a consecutive run, which keeps
// their indices ascending and without repeats.
std::vector<size_t> Sorted(std::vector<size_t> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

FrameSelection Single(size_t index) { return FrameSelection{{index}, static_cast<int>(index)}; }

}  // namespace

FrameSelection FirstFrameSelection(size_t count) { return count > 0 ? Single(0) : FrameSelection(); }

FrameSelection SelectionAfterDelete(const std::vector<size_t>& deleted, size_t remaining) {
  if (remaining == 0) return FrameSelection();
  if (deleted.empty()) return FirstFrameSelection(remaining);
  const size_t first = *std::min_element(deleted.begin(), deleted.end());
  // Deleting frames 3 and 4 of five leaves three, so min(3, 2) picks frame 2, the new last one.
  return Single(std::min(first, remaining - 1));
}

FrameSelection SelectionAfterDuplicate(const std::vector<size_t>& duplicated) {
  const std::vector<size_t> sorted = Sorted(duplicated);
  if (sorted.empty()) return FrameSelection();
  FrameSelection copies;
  for (size_t i = 0; i < sorted.size(); ++i) copies.indices.push_back(sorted.back() + 1 + i);
  copies.current = static_cast<int>(copies.indices.front());
  return copies;
}

FrameSelection SelectionKept(const std::vector<size_t>& selection, int current, size_t count) {
  FrameSelection kept;
  for (size_t index : Sorted(selection)) {
    if (index < count) kept.indices.push_back(index);
  }
  if (kept.indices.empty()) return count > 0 ? Single(count - 1) : FrameSelection();
  // current only has to be an existing frame; it need not be among the kept indices.
  if (current >= 0 && static_cast<size_t>(current) < count) {
    kept.current = current;
  } else {
    kept.current = static_cast<int>(count - 1);
  }
  return kept;
}

FrameSelection SelectionAfterReorder(const std::vector<size_t>& order, const std::vector<size_t>& selection,
                                     int current) {
  std::vector<size_t> placeOf(order.size());
  // Inverts order, which maps new places to old ones: {2, 0, 1} gives placeOf {1, 2, 0}, so old
  // frame 0 lands at 1. Entries index placeOf unchecked, so each must be below order.size().
  for (size_t i = 0; i < order.size(); ++i) placeOf[order[i]] = i;
  FrameSelection moved;
  for (size_t index : selection)
    if (index < order.size()) moved.indices.push_back(placeOf[index]);
  moved.indices = Sorted(moved.indices);
  if (current >= 0 && static_cast<size_t>(current) < order.size()) moved.current = static_cast<int>(placeOf[current]);
  return moved;
}
