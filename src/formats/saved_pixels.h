// SPDX-License-Identifier: GPL-3.0-or-later
// The frames as a file of a format holds them: what reopening the file would
// give, worked out in memory so that the window can show it after a save.
#pragma once

#include <cstdint>

#include "formats/spr.h"
#include "formats/sprite_file.h"

struct SavedPixels {
  // False when the file holds frames of other sizes (a padded sheet), which
  // only reading it back gives.
  bool inMemory = true;
  // Pixels whose colour or transparency the file holds differently
  // (transparent pixels count as equal whatever colour they carry).
  uint64_t changed = 0;
  // The frames as the file holds them; empty when nothing changed.
  FrameList frames;
};

// `options` are those the save used (pixel format, dithering, padded);
// `sprColours` the palette an SPR file was written with.
SavedPixels FramesAsSaved(SpriteFormat format, const FrameList& frames, const SpriteSaveOptions& options,
                          const SprColours& sprColours);
