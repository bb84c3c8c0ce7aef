// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/slice_frames.h"

#include <algorithm>

#include "formats/frame_image.h"
#include "formats/limits.h"

std::vector<wxImage> SliceFrames(const wxImage& sheet, int frameWidth, int frameHeight, int count,
                                 const ProgressCallback& progress, Failure* failure) {
  std::vector<wxImage> frames;
  if (count <= 0 || frameWidth <= 0 || frameHeight <= 0 || !sheet.IsOk()) return frames;

  // The whole cut is charged up front, so a mistaken count cannot run the
  // machine out of memory one cell at a time.
  Failure tooLarge;
  limits::PixelBudget budget;
  for (int i = 0; i < count; ++i) {
    if (!budget.Take(static_cast<uint64_t>(frameWidth), static_cast<uint64_t>(frameHeight),
                     wxString::Format("Slice %d", i), tooLarge)) {
      if (failure) *failure = tooLarge;
      return frames;
    }
  }

  const int columns = std::max(1, sheet.GetWidth() / frameWidth);
  frames.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (progress && !progress(i, count, "Slicing frames")) return frames;
    // Within the budget every offset is below 2^30, so int holds it.
    const int x = frameWidth * (i % columns);
    const int y = frameHeight * (i / columns);
    wxImage cell = CropFrame(sheet, x, y, frameWidth, frameHeight);
    if (!cell.IsOk()) {
      if (failure) *failure = {FileError::OutOfMemoryReading, {}};
      frames.clear();
      return frames;
    }
    frames.push_back(cell);
  }
  return frames;
}

namespace {

// Cutting extent into cells of size `part` and into `part` cells is the same division.
int Split(int extent, int part) { return std::max(1, extent / std::max(1, part)); }

}  // namespace

SliceGrid SliceGridBySize(int sheetWidth, int sheetHeight, int cellWidth, int cellHeight) {
  return {std::max(1, cellWidth), std::max(1, cellHeight), Split(sheetWidth, cellWidth),
          Split(sheetHeight, cellHeight)};
}

SliceGrid SliceGridByCount(int sheetWidth, int sheetHeight, int columns, int rows) {
  return {Split(sheetWidth, columns), Split(sheetHeight, rows), std::max(1, columns), std::max(1, rows)};
}

int SliceFrameCount(const SliceGrid& grid, int asked, int maxFrames) {
  if (asked >= 1 && asked <= grid.Cells()) return asked;
  return static_cast<int>(std::min<long long>(grid.Cells(), maxFrames));
}
