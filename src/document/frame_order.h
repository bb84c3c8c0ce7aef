// SPDX-License-Identifier: GPL-3.0-or-later
// Where frames go when a block of them moves: the arithmetic behind dragging
// the selection in the grid and Move Up / Move Down, apart from any window.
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
