// SPDX-License-Identifier: GPL-3.0-or-later
// Which frames are selected after an edit of the frame list, so that the
// user's place survives the edit instead of jumping back to frame 0.
#pragma once

#include <cstddef>
#include <vector>

struct FrameSelection {
  std::vector<size_t> indices;  // ascending, no duplicates
  int current = -1;             // -1 for none
};

// Frame 0 alone, or nothing in an empty list.
FrameSelection FirstFrameSelection(size_t count);

// After deleting `deleted` (any order) from a list that now has `remaining`
// frames: the frame now at the first deleted position, or the last frame when
// the deletion reached the end; nothing when no frame is left.
FrameSelection SelectionAfterDelete(const std::vector<size_t>& deleted, size_t remaining);

// After duplicating `duplicated` (any order): the copies, which the document
// puts right after the last duplicated frame.
FrameSelection SelectionAfterDuplicate(const std::vector<size_t>& duplicated);

// The same indices where those frames still exist in a list of `count`;
// current stays when it exists. When no selected index is left, the last
// frame (nothing in an empty list).
FrameSelection SelectionKept(const std::vector<size_t>& selection, int current, size_t count);

// After a reorder (new frame i is old frame order[i]): the same frames, at
// their new places, and the current one with them.
FrameSelection SelectionAfterReorder(const std::vector<size_t>& order, const std::vector<size_t>& selection,
                                     int current);
