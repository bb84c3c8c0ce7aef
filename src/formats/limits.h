// SPDX-License-Identifier: GPL-3.0-or-later
// How much picture this program agrees to hold, and the checks every reader,
// writer and slicer makes before it allocates. A file of a few hundred bytes can
// claim gigapixels, so sizes are checked here, in 64 bits, before any image is made.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/errors.h"

namespace limits {

// One picture (frame, tile, background, sheet): 2^28 pixels, 1 GiB of RGBA.
constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 28;
// All pictures of one load together: 2^30 pixels, 4 GiB of RGBA.
constexpr uint64_t kMaxTotalPixels = uint64_t{1} << 30;
// Frames a HED file may ask for.
constexpr uint32_t kMaxHedFrames = 65535;
// S16, C16 and S32 records store sizes in 16 bits.
constexpr int kMaxStoredSide = 65535;
// Largest file read into memory; no sprite within the pixel budget needs more.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 32;

// False with the failure naming `what` ("Frame 3") when a width x height
// picture is above the one-picture limit.
bool CheckPictureSize(uint64_t width, uint64_t height, const wxString& what, Failure& failure);

// The running pixel total of one load or one slicing.
class PixelBudget {
 public:
  explicit PixelBudget(uint64_t total = kMaxTotalPixels) : total_(total) {}
  // Checks one picture against the one-picture limit and the running total,
  // and counts it when it fits.
  bool Take(uint64_t width, uint64_t height, const wxString& what, Failure& failure);
  uint64_t Used() const { return used_; }

 private:
  uint64_t total_;
  uint64_t used_ = 0;
};

// False with LoadTooLarge ("Opening this file needs 4.0 GB of memory, more
// than the limit of 2.0 GB.") when a load's pixels, added up from its headers
// before anything is decoded, exceed what the caller allows.
bool CheckLoadSize(uint64_t neededPixels, uint64_t maxPixels, Failure& failure);

// "4.0 GB" or "512.0 MB": the memory `pixels` RGBA pixels take (GB = 2^30 bytes).
wxString MemoryText(uint64_t pixels);

// Bytes of memory in this machine; a test may pretend another size (0 restores
// the real one).
uint64_t MachineMemory();
void SetMachineMemoryForTesting(uint64_t bytes);

// What an interactive load may take without asking: a quarter of the
// machine's memory, never above kMaxTotalPixels.
uint64_t DefaultLoadPixels();

// False with StoredSideTooLarge when a frame is too large for a file that
// stores its width and height in 16 bits.
bool CheckStoredSides(const std::vector<wxImage>& frames, Failure& failure);

}  // namespace limits
