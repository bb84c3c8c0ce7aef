// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting one sprite-sheet image into equal cells, row by row.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <vector>

#include "formats/sprite_file.h"

// Takes `count` cells of frameWidth x frameHeight from the sheet, left to right
// and top to bottom, wrapping after as many whole cells as fit across (at least
// one); cells beyond the sheet's edge come out transparent. Calls progress with
// (i, count, "Slicing frames") before cell i and returns the cells made so far
// when it answers false. Returns nothing for an invalid sheet or a size or
// count below 1; and nothing, with `failure` set when given, when the cells
// would exceed the picture limits or memory runs out.
std::vector<wxImage> SliceFrames(const wxImage& sheet, int frameWidth, int frameHeight, int count,
                                 const ProgressCallback& progress, Failure* failure = nullptr);

// The grid the slice dialog describes: the cell size and how many cells fit
// across and down. Sizes and counts are at least 1.
struct SliceGrid {
  int cellWidth = 1, cellHeight = 1, columns = 1, rows = 1;
  // 64-bit: a very large sheet cut into single pixels has more cells than an int holds.
  long long Cells() const { return static_cast<long long>(columns) * rows; }
};
// By cell size: as many whole cells as fit (at least one each way).
SliceGrid SliceGridBySize(int sheetWidth, int sheetHeight, int cellWidth, int cellHeight);
// By columns and rows: the cell size that fits them (at least one pixel).
SliceGrid SliceGridByCount(int sheetWidth, int sheetHeight, int columns, int rows);
// The frame count to cut: the one asked for when it is between 1 and the
// grid's cells, else every cell, at most maxFrames.
int SliceFrameCount(const SliceGrid& grid, int asked, int maxFrames);
