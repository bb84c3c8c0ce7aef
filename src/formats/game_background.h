// SPDX-License-Identifier: GPL-3.0-or-later
// The games' backgrounds kept in sprite files: one picture cut into columns
// of 144 x 150 tiles, tile i at column i / rows and row i % rows. Which sprite
// formats hold one, and in how many columns and rows, each format's registry
// entry says (FileFormat::gameBackground): a Creatures 1 background is an SPR
// of 58 x 8 tiles (8352 x 1200), one of the second game an S16 of 58 x 16
// (8352 x 2400).
#pragma once

#include <wx/image.h>

#include <cstddef>
#include <optional>

#include "formats/sprite_file.h"

struct BackgroundLayout {
  int columns = 0, rows = 0;
  static constexpr int kTileWidth = 144, kTileHeight = 150;
  size_t TileCount() const { return static_cast<size_t>(columns) * static_cast<size_t>(rows); }
  int Width() const { return columns * kTileWidth; }
  int Height() const { return rows * kTileHeight; }
};

// The background layout of files of this format, if its entry has one.
std::optional<BackgroundLayout> GameBackgroundLayout(SpriteFormat format);

// The layout when the frames are exactly the tiles of a background of the
// format: the tile count, every frame 144 x 150.
std::optional<BackgroundLayout> BackgroundTilesLayout(SpriteFormat format, const FrameList& frames);
// The same from the frames' sizes alone (a header read without decoding).
std::optional<BackgroundLayout> BackgroundTilesLayout(SpriteFormat format, const std::vector<wxSize>& frameSizes);

// The layout when the frames are exactly one picture of the format's
// background size, which a save then writes as its tiles.
std::optional<BackgroundLayout> BackgroundPictureLayout(SpriteFormat format, const FrameList& frames);

// "background 8352 x 1200 (464 tiles)".
wxString BackgroundDescription(const BackgroundLayout& layout);

// The tiles put together as one picture; invalid when memory runs out.
wxImage JoinBackgroundTiles(const FrameList& tiles, const BackgroundLayout& layout);

// The picture cut into its tiles, in file order; empty when a tile finds no memory.
FrameList CutBackgroundTiles(const wxImage& picture, const BackgroundLayout& layout);
