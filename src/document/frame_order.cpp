// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/frame_order.h"

#include <algorithm>

// Computes new frame orders for moving and reversing selected frames, as index arithmetic without
// any frame data. MoveBlock splits the indices into moving and staying ones and joins them again
// around an insert position, which StepPosition supplies for a step of one place.
BlockMove MoveBlock(size_t frameCount, const std::vector<size_t>& selected, size_t insertPosition) {
  std::vector<size_t> moved, others;
  for (size_t i = 0, s = 0; i < frameCount; ++i) {
    while (s < selected.size() && selected[s] < i) ++s;
    (s < selected.size() && selected[s] == i ? moved : others).push_back(i);
  }
  BlockMove move;
  if (moved.empty()) return move;
  // others ascends, so b counts the staying frames before insertPosition. With 5 frames, {1, 2}
  // selected and position 4, others is {0, 3, 4}, b is 2 and the order becomes 0, 3, 1, 2, 4.
  const size_t b = static_cast<size_t>(std::lower_bound(others.begin(), others.end(), insertPosition) - others.begin());
  move.order.assign(others.begin(), others.begin() + b);
  move.order.insert(move.order.end(), moved.begin(), moved.end());
  move.order.insert(move.order.end(), others.begin() + b, others.end());
  move.first = b;
  bool unchanged = true;
  for (size_t i = 0; i < frameCount && unchanged; ++i) unchanged = move.order[i] == i;
  if (unchanged) move.order.clear();
  return move;
}

size_t StepPosition(size_t frameCount, const std::vector<size_t>& selected, int direction) {
  if (selected.empty()) return 0;
  // Signed, because 0 - 1 would wrap in size_t. Down adds 2 since the block stands before the
  // position: frame 2 passes 3 by standing before 4.
  const long long target =
      direction < 0 ? static_cast<long long>(selected.front()) - 1 : static_cast<long long>(selected.back()) + 2;
  return static_cast<size_t>(std::clamp<long long>(target, 0, static_cast<long long>(frameCount)));
}

std::vector<size_t> ReversedOrder(size_t frameCount, std::vector<size_t> chosen) {
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  chosen.erase(std::lower_bound(chosen.begin(), chosen.end(), frameCount), chosen.end());
  std::vector<size_t> order(frameCount);
  for (size_t i = 0; i < frameCount; ++i) order[i] = i;
  // Choosing {1, 3, 4} of five frames gives 0, 4, 2, 3, 1.
  for (size_t i = 0; i < chosen.size(); ++i) order[chosen[i]] = chosen[chosen.size() - 1 - i];
  return order;
}
