// SPDX-License-Identifier: GPL-3.0-or-later
// The slice dialog's arithmetic: the grid a cell size or a column and row
// count describes, and the frame count it settles on.
#include <gtest/gtest.h>

#include "document/slice_frames.h"

namespace {

TEST(SliceGrid, BySizeCountsTheWholeCellsThatFit) {
  struct Case {
    int sheetW, sheetH, cellW, cellH, columns, rows;
  } table[] = {
      {128, 64, 32, 32, 4, 2},  // exact
      {130, 70, 32, 32, 4, 2},  // leftover pixels are no cell
      {20, 20, 32, 32, 1, 1},   // a cell larger than the sheet still counts once
      {100, 1, 1, 1, 100, 1},   // single pixels
      {50, 50, 0, -3, 50, 50},  // sizes below 1 count as 1
  };
  for (const Case& c : table) {
    const SliceGrid g = SliceGridBySize(c.sheetW, c.sheetH, c.cellW, c.cellH);
    EXPECT_EQ(g.columns, c.columns) << c.sheetW << "x" << c.sheetH << " by " << c.cellW;
    EXPECT_EQ(g.rows, c.rows) << c.sheetW << "x" << c.sheetH << " by " << c.cellH;
  }
}

TEST(SliceGrid, ByCountGivesTheCellSizeThatFits) {
  struct Case {
    int sheetW, sheetH, columns, rows, cellW, cellH;
  } table[] = {
      {128, 64, 4, 2, 32, 32},
      {130, 70, 4, 2, 32, 35},  // rounded down
      {3, 3, 10, 10, 1, 1},     // more columns than pixels: one-pixel cells
      {64, 64, 0, 0, 64, 64},   // counts below 1 count as 1
  };
  for (const Case& c : table) {
    const SliceGrid g = SliceGridByCount(c.sheetW, c.sheetH, c.columns, c.rows);
    EXPECT_EQ(g.cellWidth, c.cellW) << c.sheetW << " / " << c.columns;
    EXPECT_EQ(g.cellHeight, c.cellH) << c.sheetH << " / " << c.rows;
  }
}

TEST(SliceGrid, FrameCountStaysWithinTheCellsAndTheLimit) {
  const SliceGrid g = SliceGridBySize(128, 64, 32, 32);  // 8 cells
  EXPECT_EQ(SliceFrameCount(g, 5, 65535), 5);
  EXPECT_EQ(SliceFrameCount(g, 8, 65535), 8);
  EXPECT_EQ(SliceFrameCount(g, 9, 65535), 8) << "more than the cells: every cell";
  EXPECT_EQ(SliceFrameCount(g, 0, 65535), 8) << "none: every cell";
  // A huge sheet in single pixels has more cells than an int, and the limit holds.
  const SliceGrid pixels = SliceGridBySize(100000, 100000, 1, 1);
  EXPECT_EQ(pixels.Cells(), 10000000000LL);
  EXPECT_EQ(SliceFrameCount(pixels, 0, 65535), 65535);
}

}  // namespace
