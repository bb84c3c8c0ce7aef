// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/game_background.h"

#include <gtest/gtest.h>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/registry.h"
#include "formats/spr.h"

namespace {

using cases::Str;

// A picture whose every pixel tells where it came from, in colours the format
// keeps exactly: palette entries for SPR, 16-bit colours for S16.
wxImage Picture(int width, int height, SpriteFormat format) {
  // The image is created uncleared and needs its alpha plane before any pixel is set; the loops
  // below then write every pixel, so no leftover byte reaches a comparison.
  wxImage picture(width, height, false);
  picture.InitAlpha();
  const SprPalette& palette = StandardSprPalette();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The two divisions add a jump at each tile edge, so the pattern does not simply run on from
      // one tile to the next. Pixel (0, 0) gives 0 and is transparent; pixel (144, 150) gives 1008
      // + 1950 + 31 + 57 = 3046, which leaves 39 modulo 97 and is opaque.
      const unsigned v = static_cast<unsigned>(x * 7 + y * 13 + (x / 144) * 31 + (y / 150) * 57);
      if (v % 97 == 0) {
        cases::SetPixel(picture, x, y, 0, 0, 0, 0);
      } else if (format == SpriteFormat::SPR) {
        // The index 1 + v % 255 stays within 1 to 255, so the colour is never picked from entry 0.
        const PaletteColour c =
            palette[ExactPaletteIndex(palette, palette[1 + v % 255].r, palette[1 + v % 255].g, palette[1 + v % 255].b)];
        cases::SetPixel(picture, x, y, c.r, c.g, c.b, 255);
      } else {
        // Setting the lowest bit keeps the word from being 0, the one word that unpacks to a
        // transparent pixel.
        const Rgba8 c = UnpackPixel16(static_cast<uint16_t>(v * 40503u) | 1, PixelFormat16::RGB565);
        cases::SetPixel(picture, x, y, c.r, c.g, c.b, 255);
      }
    }
  }
  return picture;
}

struct Case {
  SpriteFormat format;
  // Tiles are 144 x 150, so both pictures have 8352 / 144 = 58 columns; 1200 / 150 = 8 rows make
  // 464 tiles and 2400 / 150 = 16 rows make 928.
  int width, height, tiles, rows;
};

TEST(GameBackground, OnePictureRoundTripsThroughItsTiles) {
  for (const Case& c : {Case{SpriteFormat::SPR, 8352, 1200, 464, 8}, Case{SpriteFormat::S16, 8352, 2400, 928, 16}}) {
    SCOPED_TRACE(int(c.format));
    const wxImage picture = Picture(c.width, c.height, c.format);
    const FileFormat* entry = FindFormat(c.format);
    ASSERT_NE(entry, nullptr);
    SpriteSaveOptions options;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Succeeded(entry->write({picture}, options, bytes, {})));
    // The writer reports back through the options: it chose the tile form by itself, and no colour
    // had to be mapped because the picture uses only exact ones.
    EXPECT_TRUE(options.backgroundTiles);
    EXPECT_EQ(options.mappedColours, 0u);

    SpriteLoadResult read = entry->read(bytes.data(), bytes.size(), {});
    ASSERT_TRUE(read.ok) << Str(read.Text());
    ASSERT_EQ(read.frames.size(), size_t(c.tiles));
    // Tile rows + 1 is the second tile of the second column: (144, 150).
    const wxImage& tile = read.frames[c.rows + 1];
    ASSERT_EQ(tile.GetSize(), wxSize(144, 150));
    EXPECT_TRUE(fixtures::SameImage(tile, picture.GetSubImage(wxRect(144, 150, 144, 150))));
    const std::optional<BackgroundLayout> layout = BackgroundTilesLayout(read.format, read.frames);
    ASSERT_TRUE(layout);
    EXPECT_EQ(Str(BackgroundDescription(*layout)),
              c.rows == 8 ? "background 8352 x 1200 (464 tiles)" : "background 8352 x 2400 (928 tiles)");
    // The reader hands back separate tiles; only this join, guided by the layout found from them,
    // gives the single picture again.
    const wxImage joined = JoinBackgroundTiles(read.frames, *layout);
    EXPECT_TRUE(fixtures::SameImage(joined, picture));
  }
}

TEST(GameBackground, TileNineOfAnSprSitsAtColumnOneRowOne) {
  FrameList tiles;
  // All tiles start transparent, so the one opaque tile shows where its index lands.
  for (int i = 0; i < 464; ++i) tiles.push_back(fixtures::SolidImage(144, 150, 0, 0, 0, 0));
  const PaletteColour c = StandardSprPalette()[200];
  tiles[9] = fixtures::SolidImage(144, 150, c.r, c.g, c.b);
  const std::optional<BackgroundLayout> layout = BackgroundTilesLayout(SpriteFormat::SPR, tiles);
  ASSERT_TRUE(layout);
  const wxImage joined = JoinBackgroundTiles(tiles, *layout);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 8352; ++x) {
      // With 8 rows to a column, tile 9 is column 9 / 8 = 1, row 9 % 8 = 1. Counted along rows
      // instead, it would start at (1296, 0) and fail here.
      const bool inside = x >= 144 && x < 288 && y >= 150 && y < 300;
      ASSERT_EQ(joined.GetAlpha(x, y), inside ? 255 : 0) << x << "," << y;
      if (inside) {
        ASSERT_EQ(joined.GetRed(x, y), c.r) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(fixtures::SameImage(CutBackgroundTiles(joined, *layout)[9], tiles[9]));
}

TEST(GameBackground, OnlyTheExactFormsAreBackgrounds) {
  const FrameList tiles(464, fixtures::SolidImage(144, 150, 1, 2, 3));
  EXPECT_TRUE(BackgroundTilesLayout(SpriteFormat::SPR, tiles));
  EXPECT_FALSE(BackgroundTilesLayout(SpriteFormat::S16, tiles));  // the S16 form has 928
  // Even the S16 tile count is refused when the format is C16.
  EXPECT_FALSE(BackgroundTilesLayout(SpriteFormat::C16, FrameList(928, tiles[0])));
  EXPECT_FALSE(BackgroundTilesLayout(SpriteFormat::SPR, FrameList(463, tiles[0])));
  FrameList odd = tiles;
  // One tile a single pixel too tall is enough to refuse the whole list.
  odd[100] = fixtures::SolidImage(144, 151, 1, 2, 3);
  EXPECT_FALSE(BackgroundTilesLayout(SpriteFormat::SPR, odd));

  EXPECT_TRUE(BackgroundPictureLayout(SpriteFormat::SPR, {wxImage(8352, 1200)}));
  EXPECT_TRUE(BackgroundPictureLayout(SpriteFormat::S16, {wxImage(8352, 2400)}));
  EXPECT_FALSE(BackgroundPictureLayout(SpriteFormat::SPR, {wxImage(8352, 2400)}));
  EXPECT_FALSE(BackgroundPictureLayout(SpriteFormat::S16, {wxImage(8352, 1200)}));
  EXPECT_FALSE(BackgroundPictureLayout(SpriteFormat::C16, {wxImage(8352, 2400)}));
  // A picture of the right size must also be the only frame.
  EXPECT_FALSE(BackgroundPictureLayout(SpriteFormat::SPR, {wxImage(8352, 1200), wxImage(1, 1)}));

  // Any other picture saves as frames, as before.
  SpriteSaveOptions options;
  std::vector<uint8_t> bytes;
  // A height of 1201 matches neither background form, so the writer must take the ordinary path.
  ASSERT_TRUE(
      Succeeded(FindFormat(SpriteFormat::S16)->write({Picture(8352, 1201, SpriteFormat::S16)}, options, bytes, {})));
  EXPECT_FALSE(options.backgroundTiles);
  // The 16-bit frame count follows the 4 bytes of flags: one frame, not 928 tiles.
  EXPECT_EQ(cases::U16At(bytes, 4), 1u);
}

}  // namespace
