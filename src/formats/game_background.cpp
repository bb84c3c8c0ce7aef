// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/game_background.h"


#include "formats/frame_image.h"
#include "formats/registry.h"

// Matches a sprite file's frames against the tile grid that the registry gives for its format, and
// converts between the tiles and one joined picture. Both kinds of check begin with this lookup,
// so a format without an entry or without a background ends as nullopt. The checks compare counts
// and sizes and never look at pixels. Joining and cutting number the tiles the same way, down each
// column first, so a picture cut after joining gives its tiles back in the same order.
std::optional<BackgroundLayout> GameBackgroundLayout(SpriteFormat format) {
  const FileFormat* entry = FindFormat(format);
  return entry ? entry->gameBackground : std::nullopt;
}

std::optional<BackgroundLayout> BackgroundTilesLayout(SpriteFormat format, const std::vector<wxSize>& frameSizes) {
  const std::optional<BackgroundLayout> layout = GameBackgroundLayout(format);
  if (!layout || frameSizes.size() != layout->TileCount()) return std::nullopt;
  for (const wxSize& size : frameSizes)
    if (size != wxSize(BackgroundLayout::kTileWidth, BackgroundLayout::kTileHeight)) return std::nullopt;
  return layout;
}

std::optional<BackgroundLayout> BackgroundTilesLayout(SpriteFormat format, const FrameList& frames) {
  std::vector<wxSize> sizes;
  sizes.reserve(frames.size());
  // An invalid frame still gets an entry, so the count stays right, but its default size is not
  // 144 x 150 and the check fails.
  for (const wxImage& frame : frames) sizes.push_back(frame.IsOk() ? frame.GetSize() : wxSize());
  return BackgroundTilesLayout(format, sizes);
}

std::optional<BackgroundLayout> BackgroundPictureLayout(SpriteFormat format, const FrameList& frames) {
  const std::optional<BackgroundLayout> layout = GameBackgroundLayout(format);
  // The order matters: the count guards frames[0], and IsOk comes before the size is asked for.
  if (!layout || frames.size() != 1 || !frames[0].IsOk() || frames[0].GetWidth() != layout->Width() ||
      frames[0].GetHeight() != layout->Height())
    return std::nullopt;
  return layout;
}

wxString BackgroundDescription(const BackgroundLayout& layout) {
  return wxString::Format("background %d x %d (%zu tiles)", layout.Width(), layout.Height(), layout.TileCount());
}

wxImage JoinBackgroundTiles(const FrameList& tiles, const BackgroundLayout& layout) {
  wxImage picture;
  if (!CreateBlankFrame(layout.Width(), layout.Height(), picture)) return wxImage();
  for (size_t i = 0; i < tiles.size() && i < layout.TileCount(); ++i) {
    // With 8 rows, tile 19 is at column 2, row 3, so its corner lands at x 288, y 450.
    const int column = static_cast<int>(i) / layout.rows, row = static_cast<int>(i) % layout.rows;
    CopyPixels(tiles[i], 0, 0, picture, int64_t{column} * BackgroundLayout::kTileWidth,
               int64_t{row} * BackgroundLayout::kTileHeight, BackgroundLayout::kTileWidth,
               BackgroundLayout::kTileHeight);
  }
  return picture;
}

FrameList CutBackgroundTiles(const wxImage& picture, const BackgroundLayout& layout) {
  FrameList tiles;
  tiles.reserve(layout.TileCount());
  for (size_t i = 0; i < layout.TileCount(); ++i) {
    const int column = static_cast<int>(i) / layout.rows, row = static_cast<int>(i) % layout.rows;
    wxImage tile = CropFrame(picture, column * BackgroundLayout::kTileWidth, row * BackgroundLayout::kTileHeight,
                             BackgroundLayout::kTileWidth, BackgroundLayout::kTileHeight);
    // One failed tile discards those already cut, so the caller gets the full set or nothing.
    if (!tile.IsOk()) return {};
    tiles.push_back(std::move(tile));
  }
  return tiles;
}
