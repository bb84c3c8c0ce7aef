// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/spr.h"

#include <gtest/gtest.h>

#include <fstream>

#include "failure_checks.h"
#include "format_cases.h"

namespace {

using cases::Bytes;
using cases::Str;

SpriteLoadResult Read(const std::vector<uint8_t>& bytes, const ProgressCallback& progress = {}) {
  return ReadSpr(bytes.data(), bytes.size(), StandardSprPalette(), progress);
}

// Matching that says which colours were asked for; every miss becomes 200.
struct Matcher {
  std::vector<uint32_t> asked;
  SprColours colours;
  Matcher() {
    colours.nearest = [this](uint8_t r, uint8_t g, uint8_t b) {
      asked.push_back((uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
      return uint8_t{200};
    };
  }
};

// Indices whose colour appears first there in the standard palette: a file
// using only these is what the game's own files look like.
std::vector<uint8_t> LowestIndices() {
  const SprPalette& p = StandardSprPalette();
  std::vector<uint8_t> lowest;
  for (int k = 1; k < 256; ++k) {
    if (ExactPaletteIndex(p, p[k].r, p[k].g, p[k].b) == k) lowest.push_back(static_cast<uint8_t>(k));
  }
  return lowest;
}

// The first index of a colour used once in the palette, away from white.
uint8_t FirstSingleColour() {
  const SprPalette& p = StandardSprPalette();
  for (int k = 11; k < 242; ++k)
    if (ExactPaletteIndex(p, p[k].r, p[k].g, p[k].b) == k && !(p[k] == p[1])) return static_cast<uint8_t>(k);
  return 0;
}

TEST(Spr, StandardPaletteIsTheGamesFile) {
  std::ifstream in(TESSALOOM_SOURCE_DIR "/data/creatures1-palette.txt");
  const SprPalette& p = StandardSprPalette();
  for (int k = 0; k < 256; ++k) {
    int r, g, b;
    ASSERT_TRUE(in >> r >> g >> b) << k;
    EXPECT_EQ(p[k], (PaletteColour{uint8_t(r), uint8_t(g), uint8_t(b)})) << k;
  }
}

TEST(Spr, ReadsFramesAndRoundTripsByteForByte) {
  const std::vector<uint8_t> lowest = LowestIndices();
  ASSERT_GT(lowest.size(), 100u);
  // Two frames, 3 x 2 and 5 x 4, written as the game lays them out.
  Bytes b;
  b.u16(2).u32(2 + 16).u16(3).u16(2).u32(2 + 16 + 6).u16(5).u16(4);
  for (int i = 0; i < 6; ++i) b.u8(i == 4 ? 0 : lowest[i * 7]);
  for (int i = 0; i < 20; ++i) b.u8(i % 6 == 0 ? 0 : lowest[(i * 13) % lowest.size()]);
  SpriteLoadResult r = Read(b.data);
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.format, SpriteFormat::SPR);
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(r.frames[1].GetSize(), wxSize(5, 4));
  const PaletteColour c = StandardSprPalette()[lowest[7]];
  EXPECT_EQ(r.frames[0].GetRed(1, 0), c.r);
  EXPECT_EQ(r.frames[0].GetGreen(1, 0), c.g);
  EXPECT_EQ(r.frames[0].GetBlue(1, 0), c.b);
  EXPECT_EQ(r.frames[0].GetAlpha(1, 0), 255);
  EXPECT_EQ(r.frames[0].GetAlpha(1, 1), 0);  // index 0

  Matcher m;
  std::vector<uint8_t> out;
  size_t mapped = 99;
  cases::ProgressLog log;
  ASSERT_TRUE(Succeeded(WriteSpr(r.frames, m.colours, out, mapped, log.Callback())));
  EXPECT_EQ(out, b.data);
  EXPECT_EQ(mapped, 0u);
  EXPECT_TRUE(m.asked.empty());
  EXPECT_TRUE(log.Counted(2, "Encoding frames"));

  // Every lowest index survives, in one frame.
  wxImage all(static_cast<int>(lowest.size()), 1, false);
  all.InitAlpha();
  for (size_t i = 0; i < lowest.size(); ++i) {
    const PaletteColour p = StandardSprPalette()[lowest[i]];
    all.SetRGB(static_cast<int>(i), 0, p.r, p.g, p.b);
  }
  ASSERT_TRUE(Succeeded(WriteSpr({all}, m.colours, out, mapped, {})));
  ASSERT_EQ(out.size(), 10 + lowest.size());
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.end()), lowest);
}

// The game's palette gives white to indices 1 to 10, 242 and 246 to 255; a
// file using those indices comes back with the same bytes, and a pixel the
// user changed is matched afresh.
TEST(Spr, RepeatedPaletteColoursKeepTheirIndexBytes) {
  const SprPalette& p = StandardSprPalette();
  ASSERT_EQ(p[2], p[1]);
  ASSERT_EQ(p[255], p[1]);
  Bytes b;
  b.u16(2).u32(2 + 16).u16(16).u16(16).u32(2 + 16 + 256).u16(3).u16(1);
  for (int k = 0; k < 256; ++k) b.u8(static_cast<uint8_t>(k));
  b.u8(7).u8(0).u8(250);
  SpriteLoadResult r = Read(b.data);
  ASSERT_TRUE(r.ok) << Str(r.Text());
  Matcher m;
  std::vector<uint8_t> out;
  size_t mapped = 0;
  ASSERT_TRUE(Succeeded(WriteSpr(r.frames, m.colours, out, mapped, {})));
  EXPECT_EQ(out, b.data);

  // Copies keep the bytes; an index whose colour no longer matches the
  // pixel is chosen again from the colour, the first index that has it.
  wxImage edited = r.frames[1].Copy();
  const PaletteColour red = p[FirstSingleColour()];
  edited.SetRGB(2, 0, red.r, red.g, red.b);
  ASSERT_TRUE(Succeeded(WriteSpr({r.frames[0], edited}, m.colours, out, mapped, {})));
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 3, out.end()), (std::vector<uint8_t>{7, 0, FirstSingleColour()}));
  // A frame turned round keeps its colours, each at its first index.
  ASSERT_TRUE(Succeeded(WriteSpr({r.frames[1].Mirror()}, m.colours, out, mapped, {})));
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 3, out.end()), (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_TRUE(m.asked.empty());
}

TEST(Spr, WritingMapsAlphaAndColoursOutsideThePalette) {
  // Alpha 127 and 128, a palette colour given twice in the palette, and two
  // colours outside it (one used twice).
  SprPalette palette = StandardSprPalette();
  palette[40] = palette[41] = {1, 2, 3};
  Matcher m;
  m.colours.palette = palette;
  wxImage frame(6, 1, false);
  frame.InitAlpha();
  const uint8_t alpha[] = {127, 128, 255, 255, 255, 0};
  const PaletteColour colour[] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {9, 9, 9}, {9, 9, 9}, {7, 7, 8}};
  for (int x = 0; x < 6; ++x) {
    frame.SetRGB(x, 0, colour[x].r, colour[x].g, colour[x].b);
    frame.SetAlpha(x, 0, alpha[x]);
  }
  ASSERT_EQ(ExactPaletteIndex(palette, 9, 9, 9), 0);
  ASSERT_EQ(ExactPaletteIndex(palette, 7, 7, 8), 0);
  std::vector<uint8_t> out;
  size_t mapped = 0;
  ASSERT_TRUE(Succeeded(WriteSpr({frame}, m.colours, out, mapped, {})));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.end()), (std::vector<uint8_t>{0, 40, 40, 200, 200, 0}));
  EXPECT_EQ(mapped, 1u);
  EXPECT_EQ(m.asked, (std::vector<uint32_t>{0x090909}));
  // A frame without alpha is opaque everywhere.
  frame.ClearAlpha();
  ASSERT_TRUE(Succeeded(WriteSpr({frame}, m.colours, out, mapped, {})));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.end()), (std::vector<uint8_t>{40, 40, 40, 200, 200, 200}));
  EXPECT_EQ(mapped, 2u);
}

TEST(Spr, ReadErrors) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Case table[] = {
      {"one byte", {1}, "File is too small to contain an SPR header."},
      {"records cut short", Bytes().u16(2).u32(18).u16(1).u16(1).data,
       "The file ends before all frame headers can be read."},
      {"zero width", Bytes().u16(1).u32(10).u16(0).u16(5).data, "Frame 0 has invalid size 0x5."},
      {"zero height", Bytes().u16(1).u32(10).u16(4).u16(0).u8(1).data, "Frame 0 has invalid size 4x0."},
      {"pixels past the end", Bytes().u16(1).u32(10).u16(2).u16(2).u8(1).u8(1).u8(1).data,
       "Frame 0 pixel data runs past the end of the file."},
      {"offset past the end", Bytes().u16(1).u32(0xFFFFFFFFu).u16(1).u16(1).u8(1).data,
       "Frame 0 pixel data runs past the end of the file."},
      {"pixels inside the records", Bytes().u16(1).u32(2).u16(2).u16(2).u8(1).u8(1).u8(1).u8(1).data,
       "Frame 0 pixel data starts inside the frame headers."},
      {"second frame bad", Bytes().u16(2).u32(18).u16(1).u16(1).u32(19).u16(1).u16(1).u8(5).data,
       "Frame 1 pixel data runs past the end of the file."},
  };
  for (const Case& c : table) {
    SpriteLoadResult r = Read(c.bytes);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(Str(r.Text()), c.error) << c.name;
  }
  // 65535 frames of 256 x 256 sharing one byte range: a small file claiming
  // 4 Gpx is refused from its records, before any frame is made.
  Bytes shared;
  shared.u16(65535);
  for (int i = 0; i < 65535; ++i) shared.u32(2 + 8 * 65535).u16(256).u16(256);
  shared.raw(std::vector<uint8_t>(65536, 3));
  SpriteLoadResult r = Read(shared.data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure.code, FileError::LoadTooLarge) << Str(r.Text());
  EXPECT_EQ(r.neededPixels, 65535u * 65536u);
  EXPECT_TRUE(r.frames.empty());
  // No frames at all is a valid, empty sprite.
  r = Read(Bytes().u16(0).data);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.frames.empty());
}

// Without a nearest-colour choice a colour outside the palette cannot be
// written. The limits every format has are checked over the registry
// (format_table_test.cpp).
TEST(Spr, WriteWithoutMatching) {
  std::vector<uint8_t> out{1, 2, 3};
  size_t mapped = 0;
  SprColours unmatched;
  EXPECT_EQ(WriteSpr({fixtures::SolidImage(1, 1, 9, 9, 10)}, unmatched, out, mapped, {}).code,
            FileError::SprNoMatching);
}

TEST(Spr, PaletteDta) {
  std::vector<uint8_t> dta(768);
  for (size_t i = 0; i < 768; ++i) dta[i] = static_cast<uint8_t>(i % 64);
  SprPalette p = StandardSprPalette();
  ASSERT_TRUE(Succeeded(ReadPaletteDta(dta.data(), dta.size(), p)));
  EXPECT_EQ(p[1], (PaletteColour{12, 16, 20}));
  EXPECT_EQ(p[255], (PaletteColour{252 - 8, 252 - 4, 252}));
  struct Case {
    size_t size;
    size_t badAt;
    const char* error;
  };
  const Case table[] = {
      {767, 768, "A palette file holds exactly 768 bytes (256 colors of red, green and blue); this one has 767."},
      {769, 768, "A palette file holds exactly 768 bytes (256 colors of red, green and blue); this one has 769."},
      {0, 768, "A palette file holds exactly 768 bytes (256 colors of red, green and blue); this one has 0."},
      {768, 5, "A palette file holds values from 0 to 63; byte 5 is 64."},
  };
  for (const Case& c : table) {
    std::vector<uint8_t> bytes(c.size + 1, 0);
    if (c.badAt < c.size) bytes[c.badAt] = 64;
    const SprPalette before = p;
    EXPECT_EQ(Str(ReadPaletteDta(bytes.data(), c.size, p).Text()), c.error);
    EXPECT_EQ(p, before);
  }
}

}  // namespace
