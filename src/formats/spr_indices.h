// SPDX-License-Identifier: GPL-3.0-or-later
// The palette index an SPR file stores for each pixel of a frame, shared by
// the writer and by what the window shows after a save.
#pragma once

#include <wx/image.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "formats/spr.h"

// A frame read from a file whose palette repeats a colour under several
// indices keeps its index bytes in this image option, so that saving it
// unchanged writes the same bytes back; the game's own palette repeats white
// many times.
inline constexpr char kSprIndexOption[] = "tessaloom.spr-indices";

// The pixels `count` indices stand for: index 0 is transparent, whatever
// colour the palette gives it; every other index its opaque colour.
void SprIndicesToRgba(const uint8_t* indices, size_t count, const SprPalette& palette, uint8_t* rgb, uint8_t* alpha);

// Chooses indices for one frame after another, remembering each colour's
// match across frames.
class SprIndexer {
 public:
  // With `dither`, each opaque pixel's difference from the colour it got is
  // spread over its opaque neighbours still to come (Floyd-Steinberg: 7/16
  // right, 3/16 below left, 5/16 below, 1/16 below right).
  SprIndexer(const SprColours& colours, bool dither) : colours(colours), dither(dither) {}

  // Width x height indices, row by row: alpha below 128 gives 0, every other
  // pixel the index it was read with while that still gives its colour, else
  // its exact palette index or the nearest one (1 to 255). False when a
  // colour needs matching and there is no matching.
  bool Frame(const wxImage& frame, std::vector<uint8_t>& out);

  // Distinct opaque colours of the frames so far that were not in the palette.
  size_t MappedColours() const { return missed.size(); }

 private:
  // The index for a colour, matched once; false without matching.
  bool Match(uint8_t r, uint8_t g, uint8_t b, uint8_t& index);

  const SprColours& colours;
  bool dither;
  std::unordered_map<uint32_t, uint8_t> chosen;
  std::unordered_map<uint32_t, bool> missed;
};
