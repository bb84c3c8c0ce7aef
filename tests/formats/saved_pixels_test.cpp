// SPDX-License-Identifier: GPL-3.0-or-later
// What a file holds of the frames saved in it: the in-memory answer against
// the file read back, and the SPR writer's error diffusion against indices
// worked out by hand.
#include "formats/saved_pixels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "failure_checks.h"
#include "fixtures.h"
#include "formats/spr.h"
#include "formats/spr_indices.h"
#include "test_env.h"

namespace {

// Nearest by squared RGB distance among indices 1 .. 255, ties to the lowest.
SprColours NearestByRgb(const SprPalette& palette) {
  SprColours colours;
  colours.palette = palette;
  colours.nearest = [palette](uint8_t r, uint8_t g, uint8_t b) {
    int best = 1;
    long bestDistance = -1;
    for (int k = 1; k < 256; ++k) {
      const long dr = r - palette[k].r, dg = g - palette[k].g, db = b - palette[k].b;
      const long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) {
        best = k;
        bestDistance = d;
      }
    }
    return static_cast<uint8_t>(best);
  };
  return colours;
}

// A frame of colours no 16-bit layout or palette holds exactly, with alpha
// on both sides of the threshold and black, which 16 bits cannot store.
wxImage AwkwardFrame() {
  wxImage frame = fixtures::PatternImage(13, 7, 5);
  for (int x = 0; x < 13; ++x) {
    frame.SetAlpha(x, 0, static_cast<unsigned char>(x * 20));
    frame.SetRGB(x, 1, 0, 0, 0);
    frame.SetAlpha(x, 1, 255);
  }
  return frame;
}

TEST(SavedPixels, WhatTheWindowShowsIsWhatReadingTheFileGives) {
  const std::string dir = testenv::MakeTempDir("saved");
  UseSprColours(std::make_shared<SprColours>(NearestByRgb(StandardSprPalette())));
  struct Case {
    const char* name;
    SpriteFormat format;
    PixelFormat16 layout;
    bool dither;
    FrameList frames;
  } cases[] = {
      {"a.s16", SpriteFormat::S16, PixelFormat16::RGB565, false, {AwkwardFrame(), fixtures::PatternImage(4, 9, 2)}},
      {"b.s16", SpriteFormat::S16, PixelFormat16::RGB555, false, {AwkwardFrame()}},
      {"c.c16", SpriteFormat::C16, PixelFormat16::RGB565, false, {AwkwardFrame(), AwkwardFrame()}},
      {"d.blk", SpriteFormat::BLK, PixelFormat16::RGB555, false, {fixtures::PatternImage(128, 256, 3)}},
      {"e.bmp", SpriteFormat::BMP, PixelFormat16::RGB555, false, {AwkwardFrame(), AwkwardFrame()}},
      {"f.spr", SpriteFormat::SPR, PixelFormat16::RGB565, false, {AwkwardFrame(), fixtures::PatternImage(6, 6, 9)}},
      {"g.spr", SpriteFormat::SPR, PixelFormat16::RGB565, true, {AwkwardFrame(), fixtures::PatternImage(6, 6, 9)}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteSaveOptions options;
    options.pixelFormat = c.layout;
    options.dither = c.dither;
    const wxString path = wxString(dir) + "/" + c.name;
    ASSERT_TRUE(Succeeded(SaveSpriteFile(path, c.format, c.frames, options, {})));
    const SavedPixels shown = FramesAsSaved(c.format, c.frames, options, *SprColoursInUse());
    ASSERT_TRUE(shown.inMemory);
    EXPECT_GT(shown.changed, 0u);
    const SpriteLoadResult back = LoadSpriteFile(path, LoadOptions());
    ASSERT_TRUE(back.ok) << back.Text();
    ASSERT_EQ(shown.frames.size(), back.frames.size());
    for (size_t i = 0; i < back.frames.size(); ++i)
      EXPECT_TRUE(fixtures::SameImage(shown.frames[i], back.frames[i])) << i;
    // Saving what the file holds changes nothing more.
    EXPECT_EQ(FramesAsSaved(c.format, shown.frames, options, *SprColoursInUse()).changed, 0u);
  }
  // 32-bit files keep every pixel; a padded sheet's new sizes need the file.
  SpriteSaveOptions options;
  EXPECT_EQ(FramesAsSaved(SpriteFormat::S32, {AwkwardFrame()}, options, *SprColoursInUse()).changed, 0u);
  options.padded = true;
  EXPECT_FALSE(FramesAsSaved(SpriteFormat::BMP, {AwkwardFrame()}, options, *SprColoursInUse()).inMemory);
}

TEST(SavedPixels, ChangedCountsVisibleDifferencesOnly) {
  wxImage frame = fixtures::SolidImage(4, 1, 8, 4, 8);  // 565 holds this exactly
  frame.SetAlpha(1, 0, 0);
  frame.SetRGB(1, 0, 77, 77, 77);  // transparent: its colour is not seen
  frame.SetAlpha(2, 0, 127);       // becomes transparent
  frame.SetAlpha(3, 0, 128);       // becomes opaque
  SpriteSaveOptions options;
  EXPECT_EQ(FramesAsSaved(SpriteFormat::S16, {frame}, options, *SprColoursInUse()).changed, 2u);
}

// Indices 1 black, 2 white, 3 red; every other entry black as well.
SprColours ThreeColours() {
  SprPalette palette{};
  palette[2] = {255, 255, 255};
  palette[3] = {255, 0, 0};
  return NearestByRgb(palette);
}

struct Px {
  uint8_t r, g, b, a;
};

wxImage Row(const std::vector<Px>& colours, int height = 1) {
  wxImage frame(static_cast<int>(colours.size()), height);
  frame.InitAlpha();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < frame.GetWidth(); ++x) {
      const Px& c = colours[x];
      frame.SetRGB(x, y, c.r, c.g, c.b);
      frame.SetAlpha(x, y, c.a);
    }
  return frame;
}

TEST(SprDither, ErrorDiffusionGivesTheIndicesWorkedOutByHand) {
  const Px grey{128, 128, 128, 255}, clear{128, 128, 128, 0}, red{255, 0, 0, 255};
  struct Case {
    const char* what;
    wxImage frame;
    bool dither;
    std::vector<uint8_t> expected;
  } cases[] = {
      // 128 -> white (error -127); 128 - 55.6 -> black (+72.4); 128 + 31.7
      // -> white (-95.3); 128 - 41.7 -> black.
      {"a grey row", Row({grey, grey, grey, grey}), true, {2, 1, 2, 1}},
      {"the same without dithering", Row({grey, grey, grey, grey}), false, {2, 2, 2, 2}},
      // Row 2: 128 + (-127 x 5 + 72 x 3) / 16 = 101.8 -> black; then
      // 128 + (-127 + 72 x 5 + 101.8 x 7) / 16 = 187.1 -> white.
      {"a grey square", Row({grey, grey}, 2), true, {2, 1, 1, 2}},
      // A transparent pixel takes no error and passes none on.
      {"a hole", Row({grey, clear, grey}), true, {2, 0, 2}},
      // An exact colour has no error to spread.
      {"an exact colour first", Row({red, grey, grey}), true, {3, 2, 1}},
  };
  const SprColours colours = ThreeColours();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SprIndexer indexer(colours, c.dither);
    std::vector<uint8_t> indices;
    ASSERT_TRUE(indexer.Frame(c.frame, indices));
    EXPECT_EQ(indices, c.expected);
    // The writer stores exactly these after its header and one record.
    std::vector<uint8_t> out;
    size_t mapped = 0;
    ASSERT_TRUE(Succeeded(WriteSpr({c.frame}, colours, out, mapped, {}, c.dither)));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.end()), c.expected);
    EXPECT_EQ(mapped, 1u);  // grey
  }
}

}  // namespace
