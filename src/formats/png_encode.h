// SPDX-License-Identifier: GPL-3.0-or-later
// The one PNG encoder: every PNG this program writes, from a sprite's frame
// inside an S32 to a whole background exported as a picture, is made here.
// It touches no wx object, so any number of threads may encode at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The colour type a PNG is written with.
enum class PngColour {
  kRgba,    // always 8-bit RGBA: the layout the game reads in S32 and BLK32
  kFitted,  // 8-bit RGB when every pixel is opaque, else RGBA: exported pictures
};

// The width x height rectangle at (x, y) of a frame given as RGB and alpha
// planes (alpha null: opaque). Pixels outside the frame are transparent black.
struct PngSource {
  const uint8_t* rgb = nullptr;
  const uint8_t* alpha = nullptr;
  int frameWidth = 0, frameHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// How the rows are filtered and deflated. The defaults are the measured
// choice (docs/performance.md): a picture below the band size has every row
// filtered by Sub (smaller files than choosing each row's filter by the least
// sum of distances, as libpng does, at a third of the time), and is deflated
// whole by libdeflate at level 6; a larger one
// chooses from None, Sub and Up alone (Average and Paeth win that measure on
// grainy rows yet compress worse) and is deflated in bands by zlib at level
// 6 with its Z_FILTERED strategy. The others are there for the benchmarks.
struct PngSettings {
  enum class Filter { kAuto, kAdaptive, kAdaptiveSubUp, kNone, kSub, kUp, kPaeth };
  enum class Deflater { kAuto, kSpng, kZlibBands, kLibdeflate };
  Filter filter = Filter::kAuto;
  int level = 6;         // 1 to 9 (12 for libdeflate)
  bool filtered = true;  // zlib's Z_FILTERED strategy rather than the default
  Deflater deflater = Deflater::kAuto;
};

// Encodes the picture. A large picture is cut into bands of rows that are
// filtered and deflated on every core and joined into one zlib stream, so
// the file is an ordinary PNG. False when the library fails; running out of
// memory throws std::bad_alloc, which the save and export doors catch.
bool EncodePngPicture(const PngSource& source, PngColour colour, std::vector<uint8_t>& out,
                      const PngSettings& settings = {});

namespace png_testing {

// The bytes, filtered, that a band holds at least: pictures with fewer go
// whole to one thread. Tests lower it to cut small pictures into many bands.
void SetBandBytes(size_t bytes);

}  // namespace png_testing
