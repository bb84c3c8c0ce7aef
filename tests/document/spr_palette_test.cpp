// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/spr_palette.h"

#include <gtest/gtest.h>

#include <fstream>

#include "failure_checks.h"
#include "fixtures.h"
#include "test_env.h"
#include "tint/oklab.h"

namespace {

// Checks how SPR colours are matched to a palette and how the palette in use is replaced from a
// file. One test builds colours directly with MakeSprColours and queries nearest; the other writes
// small files here, hands them to UseSprPalette and looks at SprColoursInUse. That palette is
// shared by the whole process, so the second test starts by setting the standard one and ends by
// putting it back.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = testenv::MakeTempDir("palette") + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

TEST(SprPalette, NearestColourByOklabWithTiesToTheLowestIndex) {
  SprPalette palette{};
  for (auto& c : palette) c = {100, 100, 100};
  auto colours = MakeSprColours(palette);
  EXPECT_EQ(colours->nearest(0, 0, 0), 1);  // every entry ties
  // Entries 7 and 9 are equally far from (250, 250, 250), so the lower index must win, even though
  // entry 0 is an exact match.
  palette[9] = palette[7] = {255, 255, 255};
  palette[3] = {200, 30, 30};
  palette[0] = {250, 250, 250};  // index 0 is never chosen
  colours = MakeSprColours(palette);
  EXPECT_EQ(colours->nearest(250, 250, 250), 7);
  EXPECT_EQ(colours->nearest(180, 60, 40), 3);
  // Perceptual, not RGB: dark blue (0, 0, 90) is nearer black than (60, 60, 60)
  // in RGB, but OKLab puts it nearer a dark blue-grey.
  palette[3] = {0, 0, 0};
  palette[4] = {30, 30, 80};
  palette[5] = {60, 60, 60};
  colours = MakeSprColours(palette);
  const uint8_t got = colours->nearest(0, 0, 90);
  auto distance = [](const PaletteColour& p, uint8_t r, uint8_t g, uint8_t b) {
    const tint::Oklab x = tint::SrgbToOklab(p.r, p.g, p.b), y = tint::SrgbToOklab(r, g, b);
    return (x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b);
  };
  // Recomputes the distance to entries 1 to 255, so the choice is shown to be a minimum and not
  // just the expected index.
  for (int k = 1; k < 256; ++k) EXPECT_LE(distance(palette[got], 0, 0, 90), distance(palette[k], 0, 0, 90)) << k;
  EXPECT_EQ(got, 4);
}

TEST(SprPalette, UsingAFileChangesThePaletteOnlyWhenItIsSound) {
  ASSERT_TRUE(Succeeded(UseSprPalette("")));
  EXPECT_EQ(SprColoursInUse()->palette, StandardSprPalette());
  ASSERT_TRUE(SprColoursInUse()->nearest);

  // 256 entries of three bytes: bytes 3 and 4 are the red and green of entry 1. Values are scaled
  // by 4, so 63 and 1 become 252 and 4.
  std::vector<uint8_t> dta(768, 0);
  dta[3] = 63;
  dta[4] = 1;
  const std::string good = WriteFile("palette.dta", dta);
  ASSERT_TRUE(Succeeded(UseSprPalette(wxString::FromUTF8(good))));
  EXPECT_EQ(SprColoursInUse()->palette[1], (PaletteColour{252, 4, 0}));
  EXPECT_EQ(SprColoursInUse()->nearest(250, 0, 0), 1);

  // 63 was accepted above, so 64 is the first value too high. Byte 700 is the green of entry 233,
  // which shows that values far into the file are checked too.
  dta[700] = 64;
  const std::string bad = WriteFile("bad.dta", dta);
  const std::string shortFile = WriteFile("short.dta", std::vector<uint8_t>(100, 1));
  const struct {
    std::string path;
    FileError code;
  } refused[] = {{bad, FileError::PaletteValueTooHigh},
                 {shortFile, FileError::PaletteWrongSize},
                 {"/no/such/palette.dta", FileError::CannotOpenForReading}};
  for (const auto& c : refused) {
    EXPECT_EQ(UseSprPalette(wxString::FromUTF8(c.path)).code, c.code) << c.path;
    // Entry 1 still comes from the good file, so a refusal leaves the palette in use alone.
    EXPECT_EQ(SprColoursInUse()->palette[1], (PaletteColour{252, 4, 0})) << c.path;
  }
  ASSERT_TRUE(Succeeded(UseSprPalette("")));
}

}  // namespace
