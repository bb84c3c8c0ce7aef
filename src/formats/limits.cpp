// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/limits.h"

#include <algorithm>
#include <atomic>

#include "platform/system.h"

namespace limits {

// Decides from sizes alone whether pictures may be held, for one picture, a running total, a whole
// load or a file with 16-bit sides. Each check returns false and fills in the failure, and leaves
// the failure alone when it passes. The running total builds on the one-picture check, and the
// default for a load comes from the machine's memory.
bool CheckPictureSize(uint64_t width, uint64_t height, const wxString& what, Failure& failure) {
  // Both sides are at most 2^32 here, so the product cannot overflow.
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || width * height > kMaxPicturePixels) {
    failure = {FileError::PictureTooLarge, Named(what, width, height, kMaxPicturePixels)};
    return false;
  }
  return true;
}

bool PixelBudget::Take(uint64_t width, uint64_t height, const wxString& what, Failure& failure) {
  if (!CheckPictureSize(width, height, what, failure)) return false;
  uint64_t pixels = width * height;
  // Subtracting instead of adding avoids overflow, and the first test keeps total_ - pixels from
  // wrapping. With a total of 100 and 70 used, 40 pixels are refused because 70 > 60, and used_
  // stays 70.
  if (pixels > total_ || used_ > total_ - pixels) {
    failure = {FileError::TotalTooLarge, Named(what, total_)};
    return false;
  }
  used_ += pixels;
  return true;
}

bool CheckStoredSides(const std::vector<wxImage>& frames, Failure& failure) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const wxImage& frame = frames[i];
    // An invalid frame has no sides to measure.
    if (!frame.IsOk()) continue;
    if (frame.GetWidth() > kMaxStoredSide || frame.GetHeight() > kMaxStoredSide) {
      failure = {FileError::StoredSideTooLarge,
                 Numbers(i, static_cast<uint64_t>(frame.GetWidth()), static_cast<uint64_t>(frame.GetHeight()))};
      return false;
    }
  }
  return true;
}

bool CheckLoadSize(uint64_t neededPixels, uint64_t maxPixels, Failure& failure) {
  if (neededPixels <= maxPixels) return true;
  failure = {FileError::LoadTooLarge, Numbers(neededPixels, maxPixels)};
  return false;
}

wxString MemoryText(uint64_t pixels) {
  const double bytes = static_cast<double>(pixels) * 4;
  if (bytes >= double(1u << 30)) return wxString::Format("%.1f GB", bytes / double(1u << 30));
  return wxString::Format("%.1f MB", bytes / double(1u << 20));
}

namespace {
std::atomic<uint64_t> memoryForTesting{0};
}

uint64_t MachineMemory() {
  if (uint64_t pretend = memoryForTesting.load()) return pretend;
  // A platform answer of 0 falls through to an assumed 16 GiB.
  if (uint64_t bytes = platform::PhysicalMemory()) return bytes;
  return uint64_t{16} << 30;
}

void SetMachineMemoryForTesting(uint64_t bytes) { memoryForTesting.store(bytes); }

// The first 4 takes the quarter, the second turns bytes into RGBA pixels: 8 GiB gives 2^29 pixels,
// and from 16 GiB up the cap of 2^30 holds.
uint64_t DefaultLoadPixels() { return std::min(kMaxTotalPixels, MachineMemory() / 4 / 4); }

}  // namespace limits
