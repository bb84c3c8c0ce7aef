// SPDX-License-Identifier: GPL-3.0-or-later
// Creatures 1 SPR sprites: a 16-bit frame count, one record per frame (32-bit
// offset of its data, 16-bit width and height), then each frame as width x
// height bytes, each an index into a 256-color palette. Index 0 is
// transparent; every other index is an opaque colour. The palette is not in
// the file: it is the game's standard one unless the user chose another
// palette.dta.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formats/registry.h"
#include "formats/sprite_file.h"

struct PaletteColour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const PaletteColour& o) const { return r == o.r && g == o.g && b == o.b; }
};
using SprPalette = std::array<PaletteColour, 256>;

// The game's standard palette, built into the program.
const SprPalette& StandardSprPalette();

// A palette.dta file: exactly 768 bytes, 256 x red, green, blue, each 0 to 63
// (scaled by 4). On failure `palette` is untouched.
Failure ReadPaletteDta(const uint8_t* data, size_t size, SprPalette& palette);

// The palette SPR files are read and written with, and how an opaque colour
// that is not in it is matched: `nearest` returns an index from 1 to 255.
struct SprColours {
  SprPalette palette = StandardSprPalette();
  std::function<uint8_t(uint8_t r, uint8_t g, uint8_t b)> nearest;
};

// The program's current choice, set at start from the settings or the command
// line and when the user picks another palette. Until it is set: the standard
// palette, with no matching (a save then fails with a message).
std::shared_ptr<const SprColours> SprColoursInUse();
void UseSprColours(std::shared_ptr<const SprColours> colours);

// The first index from 1 to 255 whose colour is exactly (r, g, b), or 0.
uint8_t ExactPaletteIndex(const SprPalette& palette, uint8_t r, uint8_t g, uint8_t b);

SpriteLoadResult ReadSpr(const uint8_t* data, size_t size, const SprPalette& palette, const LoadOptions& options);

// Alpha below 128 becomes index 0, every other pixel its exact palette index
// or colours.nearest's, with `dither` by error diffusion (SprIndexer).
// `mappedColours` counts the distinct opaque colours that were not in the
// palette exactly.
Failure WriteSpr(const FrameList& frames, const SprColours& colours, std::vector<uint8_t>& out, size_t& mappedColours,
                 const ProgressCallback& progress, bool dither = false);

// Its registry entry, reading and writing with SprColoursInUse. SPR also
// holds the first game's backgrounds.
FileFormat SprFormat();
