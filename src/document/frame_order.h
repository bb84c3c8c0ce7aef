// SPDX-License-Identifier: GPL-3.0-or-later
// Where frames go when a block of them moves: the arithmetic behind dragging
// the selection in the grid, Move Up / Move Down and Reverse Order, apart
// from any window.
#pragma once

#include <cstddef>
#include <vector>

struct BlockMove {
  // New frame i is old frame order[i]; empty when the move changes nothing.
  std::vector<size_t> order;
  // Where the block's first frame lands.
  size_t first = 0;
};

// Moves the frames at `selected` (ascending, no repeats; indices past the end
// ignored) as one block, in their order, to stand before the frame now at
// `insertPosition` among the frames that do not move (a position past the
// end puts them last).
BlockMove MoveBlock(size_t frameCount, const std::vector<size_t>& selected, size_t insertPosition);

// The insert position of Move Up (direction < 0) or Move Down: one place
// before the first selected frame, or one past the last, within the frames.
// `selected` is ascending and not empty.
size_t StepPosition(size_t frameCount, const std::vector<size_t>& selected, int direction);

// Reverse Order: new frame i is old frame order[i], the frames at `chosen`
// (any order; repeats and indices past the end ignored) swapping places end
// for end while the others stay where they are. The identity when fewer than
// two frames are chosen.
std::vector<size_t> ReversedOrder(size_t frameCount, std::vector<size_t> chosen);

// The items (frames, or their attachment lines) in a new order: item i of the
// result is items[order[i]]. `order` is a permutation of the items' indices.
template <typename T>
std::vector<T> InOrder(const std::vector<T>& items, const std::vector<size_t>& order) {
  std::vector<T> out;
  out.reserve(order.size());
  for (size_t from : order) out.push_back(items[from]);
  return out;
}
