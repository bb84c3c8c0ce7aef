// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/tint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "tint/tint_kernels.h"

namespace {

using tint::Rgb8;
using tint::TintValues;

// A colour, the five tint values and the bytes expected back.
struct WorkedValue {
  Rgb8 in;
  TintValues values;
  Rgb8 out;
};

TEST(TintColour, MatchesTheGamesWorkedValues) {
  // A trace for (160, 128, 100, 128, 128): the offsets 32, 0 and -28 turn (200, 100, 50) into
  // (232, 100, 22). The rotation step scales by 127/128, cutting fractions, to (230, 99, 21), and
  // the swap step scales red and blue once more to (228, 99, 20). Only the set of five 128s skips
  // this: one step away, white already drops to (251, 253, 251). Rotation 1 nearly moves red to
  // green, 255 nearly moves red to blue, and swap 255 nearly exchanges red and blue. With rotation
  // 0 even a channel of 1 overflows to 255, while black stays black.
  const WorkedValue cases[] = {
      {{200, 100, 50}, {128, 128, 128, 128, 128}, {200, 100, 50}},
      {{255, 255, 255}, {129, 128, 128, 128, 128}, {251, 253, 251}},
      {{255, 255, 255}, {128, 128, 128, 128, 129}, {251, 253, 251}},
      {{0, 0, 0}, {255, 255, 255, 128, 128}, {125, 126, 125}},
      {{200, 100, 50}, {160, 128, 100, 128, 128}, {228, 99, 20}},
      {{200, 100, 50}, {128, 128, 128, 64, 128}, {122, 149, 73}},
      {{200, 100, 50}, {128, 128, 128, 192, 128}, {146, 74, 123}},
      {{200, 100, 50}, {128, 128, 128, 1, 128}, {48, 198, 98}},
      {{200, 100, 50}, {128, 128, 128, 255, 128}, {98, 49, 196}},
      {{200, 100, 50}, {128, 128, 128, 128, 255}, {48, 99, 196}},
      {{200, 100, 50}, {128, 128, 128, 128, 0}, {255, 99, 255}},
      {{10, 20, 30}, {128, 128, 128, 0, 128}, {255, 255, 255}},
      {{1, 0, 0}, {128, 128, 128, 0, 128}, {255, 1, 0}},
      {{0, 0, 0}, {128, 128, 128, 0, 128}, {0, 0, 0}},
      // Neutral keeps the extremes; rotation 128 alone does not mix channels.
      {{255, 0, 255}, {128, 128, 128, 128, 128}, {255, 0, 255}},
      {{200, 100, 50}, {127, 128, 128, 128, 128}, {195, 99, 48}},
  };
  for (const WorkedValue& c : cases) {
    const Rgb8 got = tint::TintColour(c.in.r, c.in.g, c.in.b, c.values);
    // Tags a failing channel with its input and tint, since the checks below print only the
    // channel.
    SCOPED_TRACE(testing::Message() << "(" << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << ") tint "
                                    << c.values[0] << " " << c.values[1] << " " << c.values[2] << " " << c.values[3]
                                    << " " << c.values[4]);
    EXPECT_EQ(int(got.r), int(c.out.r));
    EXPECT_EQ(int(got.g), int(c.out.g));
    EXPECT_EQ(int(got.b), int(c.out.b));
  }
}

// Pixel i holds colour i, so a 4096 x 4096 image holds every 24-bit colour once.
wxImage ColourImage(int width, int height, uint32_t (*colourOf)(uint32_t)) {
  // The false leaves the pixels unset; the loop writes each of them. As colourOf is a plain
  // function pointer, a lambda passed for it cannot capture anything.
  wxImage img(width, height, false);
  unsigned char* p = img.GetData();
  for (uint32_t i = 0; i < static_cast<uint32_t>(width) * static_cast<uint32_t>(height); ++i) {
    const uint32_t c = colourOf(i);
    // Red is the high byte: 0x123456 becomes (0x12, 0x34, 0x56).
    p[i * 3 + 0] = static_cast<unsigned char>(c >> 16);
    p[i * 3 + 1] = static_cast<unsigned char>(c >> 8);
    p[i * 3 + 2] = static_cast<unsigned char>(c);
  }
  return img;
}

const wxImage& AllColours() {
  // Built on first use and then shared, since it takes about 50 million bytes. Callers get a const
  // reference and must leave it unchanged.
  static const wxImage image = ColourImage(4096, 4096, [](uint32_t i) { return i; });
  return image;
}

// A million colours scattered over the whole cube, for the sets that need not
// see every one.
const wxImage& SampledColours() {
  // The product wraps at 32 bits and the top 24 become the colour: i = 1 gives 0x9E3779, or (158,
  // 55, 121). Neighbouring pixels get distant colours, and each run sees the same ones.
  static const wxImage image = ColourImage(1000, 1000, [](uint32_t i) { return (i * 2654435761u) >> 8; });
  return image;
}

// Compares the image path with TintColour pixel by pixel; stops at the first
// difference so a fault does not print millions of lines.
void ExpectImageMatchesColour(const wxImage& source, const TintValues& v, const tint::TintRowProgress& progress) {
  SCOPED_TRACE(testing::Message() << "tint " << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << " " << v[4]);
  const wxImage out = tint::TintImage(source, v, progress);
  ASSERT_TRUE(out.IsOk());
  // The sources passed here have no alpha plane, so the result must not gain one and all pixels
  // are compared.
  ASSERT_FALSE(out.HasAlpha());
  const unsigned char* in = source.GetData();
  const unsigned char* p = out.GetData();
  const size_t n = static_cast<size_t>(source.GetWidth()) * source.GetHeight();
  for (size_t i = 0; i < n; ++i) {
    const Rgb8 want = tint::TintColour(in[i * 3], in[i * 3 + 1], in[i * 3 + 2], v);
    if (p[i * 3] != want.r || p[i * 3 + 1] != want.g || p[i * 3 + 2] != want.b) {
      FAIL() << "(" << int(in[i * 3]) << "," << int(in[i * 3 + 1]) << "," << int(in[i * 3 + 2]) << ") gives ("
             << int(p[i * 3]) << "," << int(p[i * 3 + 1]) << "," << int(p[i * 3 + 2]) << "), want (" << int(want.r)
             << "," << int(want.g) << "," << int(want.b) << ")";
    }
  }
}

TintValues OffNeutral(int index, int delta) {
  // The index runs from 0 to 4 and nothing limits the sum, so the callers pick deltas that stay
  // within 0 to 255: OffNeutral(3, -127) is rotation 1, OffNeutral(4, -128) is swap 0.
  TintValues v = tint::kNeutralTint;
  v[index] += delta;
  return v;
}

// Every colour for the sets that reach each kind of image loop (both rotation
// directions, rotation 0 and swap 0 with their 65535 factor, the neutral walk).
// Rotation 0 with swap 2 puts swap factors of 1 and 126 after the rotation's
// large values, the two ends of how far those values are capped.
TEST(TintImage, EqualsTintColourForEveryColour) {
  for (const TintValues& v : {tint::kNeutralTint, OffNeutral(0, 1), OffNeutral(3, 127), OffNeutral(3, -127),
                              OffNeutral(3, -128), OffNeutral(4, -128), TintValues{128, 128, 128, 0, 2}}) {
    ExpectImageMatchesColour(AllColours(), v, {});
  }
  // With a progress callback the neutral set is walked row by row instead of simply copied, and
  // must still give the same bytes.
  ExpectImageMatchesColour(AllColours(), tint::kNeutralTint, [](int, int) { return true; });
}

TEST(TintImage, EqualsTintColourOnSampledColours) {
  // These sets combine extreme offsets, rotations on both sides of 128 and swaps at or near both
  // ends.
  std::vector<TintValues> sets = {{0, 255, 0, 0, 0},     {200, 40, 150, 30, 210}, {255, 0, 255, 255, 1},
                                  OffNeutral(4, 127),    {90, 170, 128, 0, 64},   {128, 60, 200, 0, 255},
                                  {170, 128, 90, 200, 0}};
  for (int k = 0; k < 5; ++k) {
    // One step either way from neutral for each of the five values, ten sets in all: the smallest
    // change that leaves the neutral short cut.
    for (int delta : {-1, 1}) sets.push_back(OffNeutral(k, delta));
  }
  for (const TintValues& v : sets) ExpectImageMatchesColour(SampledColours(), v, {});
}

TEST(TintImage, ValuesOutsideTheGamesRangeStillMatchTintColour) {
  const wxImage source = fixtures::PatternImage(61, 37, 5);
  // Odd sides, so the rows do not divide evenly into blocks of pixels. The last set has the
  // largest and smallest 32-bit integers, where careless arithmetic would overflow; both paths
  // must agree there too.
  for (const TintValues& v : std::vector<TintValues>{{300, -5, 128, 128, 128},
                                                     {128, 128, 128, 400, 128},
                                                     {128, 128, 128, 128, -1},
                                                     {INT32_MIN, INT32_MAX, 0, INT32_MIN, INT32_MAX}}) {
    const wxImage out = tint::TintImage(source, v, {});
    ASSERT_TRUE(out.IsOk());
    for (int y = 0; y < source.GetHeight(); ++y) {
      for (int x = 0; x < source.GetWidth(); ++x) {
        // Transparent pixels keep their source bytes, so TintColour does not predict them.
        if (source.GetAlpha(x, y) == 0) continue;
        const Rgb8 want = tint::TintColour(source.GetRed(x, y), source.GetGreen(x, y), source.GetBlue(x, y), v);
        ASSERT_EQ(out.GetRed(x, y), want.r);
        ASSERT_EQ(out.GetGreen(x, y), want.g);
        ASSERT_EQ(out.GetBlue(x, y), want.b);
      }
    }
  }
}

TEST(TintImage, TransparentPixelsKeepTheirBytesAndAlphaSurvives) {
  wxImage source = fixtures::SolidImage(3, 1, 200, 100, 50, 255);
  // The three pixels now have alpha 0, 1 and 255: untouched, barely visible and opaque. The last
  // two must get the same colour, as tinting does not depend on how visible a pixel is.
  source.GetAlpha()[0] = 0;
  source.GetAlpha()[1] = 1;
  const TintValues v{160, 128, 100, 128, 128};
  const wxImage out = tint::TintImage(source, v, {});
  ASSERT_TRUE(out.IsOk());
  ASSERT_TRUE(out.HasAlpha());
  EXPECT_EQ(out.GetRed(0, 0), 200);
  EXPECT_EQ(out.GetGreen(0, 0), 100);
  EXPECT_EQ(out.GetBlue(0, 0), 50);
  for (int x : {1, 2}) {
    EXPECT_EQ(out.GetRed(x, 0), 228);
    EXPECT_EQ(out.GetGreen(x, 0), 99);
    EXPECT_EQ(out.GetBlue(x, 0), 20);
  }
  EXPECT_EQ(std::vector<unsigned char>(out.GetAlpha(), out.GetAlpha() + 3), (std::vector<unsigned char>{0, 1, 255}));
  // The source is a separate image and stays as it was.
  EXPECT_NE(out.GetData(), source.GetData());
  // Pixel 1 was tinted to 228 in the result, so 200 here shows that the work was not done in the
  // source's own buffer.
  EXPECT_EQ(source.GetRed(1, 0), 200);
}

// Wide enough for the 32-pixel kernel and with odd row lengths for the tails;
// every seventh pixel fully transparent.
TEST(TintImage, TransparentPixelsKeepTheirColourInEveryLoop) {
  // A row of 101 pixels is three blocks of 32 and a tail of 5.
  wxImage source = fixtures::PatternImage(101, 67, 3);
  // The index runs across rows, and 101 is not a multiple of 7, so the transparent columns shift:
  // 0, 7, 14 in the first row, 4, 11, 18 in the second. They therefore fall at differing places in
  // blocks and tails.
  for (size_t i = 0; i < 101u * 67u; i += 7) source.GetAlpha()[i] = 0;
  for (const TintValues& v : std::vector<TintValues>{
           {150, 110, 140, 90, 170}, {150, 110, 140, 190, 170}, {150, 110, 140, 0, 170}, {9, 9, 9, 128, 0}}) {
    SCOPED_TRACE(testing::Message() << "tint " << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << " " << v[4]);
    const wxImage out = tint::TintImage(source, v, {});
    ASSERT_TRUE(out.IsOk());
    // Alpha is compared as a whole plane, as no tint may change it.
    ASSERT_EQ(std::memcmp(out.GetAlpha(), source.GetAlpha(), 101u * 67u), 0);
    for (int y = 0; y < 67; ++y) {
      for (int x = 0; x < 101; ++x) {
        // Starts as the source colour, which is the right answer for a transparent pixel, and is
        // tinted only when alpha is not 0.
        Rgb8 want{source.GetRed(x, y), source.GetGreen(x, y), source.GetBlue(x, y)};
        if (source.GetAlpha(x, y) != 0) want = tint::TintColour(want.r, want.g, want.b, v);
        ASSERT_EQ(out.GetRed(x, y), want.r) << x << "," << y;
        ASSERT_EQ(out.GetGreen(x, y), want.g) << x << "," << y;
        ASSERT_EQ(out.GetBlue(x, y), want.b) << x << "," << y;
      }
    }
  }
}

TEST(TintImage, ImageWithoutAlphaIsRecolouredEverywhereAndStaysWithoutAlpha) {
  wxImage source(4, 2, false);
  source.SetRGB(wxRect(0, 0, 4, 2), 200, 100, 50);
  const wxImage out = tint::TintImage(source, {128, 128, 128, 64, 128}, {});
  ASSERT_TRUE(out.IsOk());
  EXPECT_FALSE(out.HasAlpha());
  // The same answer as the worked value for rotation 64, in all eight pixels: red, green and blue
  // each go about half way to the channel before them.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out.GetData()[i * 3 + 0], 122);
    EXPECT_EQ(out.GetData()[i * 3 + 1], 149);
    EXPECT_EQ(out.GetData()[i * 3 + 2], 73);
  }
}

TEST(TintImage, NeutralWithoutProgressIsAnExactDeepCopy) {
  const wxImage source = fixtures::PatternImage(33, 9, 2);
  const wxImage out = tint::TintImage(source, tint::kNeutralTint, {});
  ASSERT_TRUE(out.IsOk());
  EXPECT_TRUE(fixtures::SameImage(out, source));
  // wxImage copies share their data by reference count, so the pointers show whether both planes
  // were really duplicated.
  EXPECT_NE(out.GetData(), source.GetData());
  EXPECT_NE(out.GetAlpha(), source.GetAlpha());
}

TEST(TintImage, InvalidSourceGivesInvalidImage) {
  // Tried with an ordinary set and with neutral, because neutral takes a path of its own.
  EXPECT_FALSE(tint::TintImage(wxImage(), {1, 2, 3, 4, 5}, {}).IsOk());
  EXPECT_FALSE(tint::TintImage(wxImage(), tint::kNeutralTint, {}).IsOk());
}

TEST(TintImage, ReportsEvery32RowsAndOnceAtTheEnd) {
  const wxImage source = fixtures::PatternImage(5, 70);
  // The neutral set must report like the others, although its pixels do not change.
  for (const TintValues& v : {tint::kNeutralTint, TintValues{1, 2, 3, 4, 5}}) {
    std::vector<std::pair<int, int>> calls;
    const wxImage out = tint::TintImage(source, v, [&](int done, int count) {
      calls.emplace_back(done, count);
      return true;
    });
    EXPECT_TRUE(out.IsOk());
    // Each report comes before the block it names: 0, 32 and 64 rows done, then 70 once the short
    // last block of 6 is finished.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 70}, {32, 70}, {64, 70}, {70, 70}}));
  }
}

TEST(TintImage, CancelOnFirstOrFinalCallGivesInvalidImageAndLeavesSourceAlone) {
  const wxImage source = fixtures::PatternImage(8, 40);
  // Copy() duplicates the pixels; plain assignment would share them, and a change to the source
  // would go unnoticed.
  const wxImage before = source.Copy();
  for (int cancelAt : {0, 40}) {
    int calls = 0;
    const wxImage out = tint::TintImage(source, {140, 128, 128, 128, 128}, [&](int done, int) {
      ++calls;
      return done != cancelAt;
    });
    EXPECT_FALSE(out.IsOk()) << "cancel at " << cancelAt;
    // Refusing at 0 stops before any row. Refusing at 40 comes after calls for 0 and 32, with all
    // rows already done, and still has to throw the image away.
    EXPECT_EQ(calls, cancelAt == 0 ? 1 : 3);
    EXPECT_TRUE(fixtures::SameImage(source, before));
  }
}

}  // namespace

namespace {

// Words tinted by the game's rules, worked out from its plain-shift expansion,
// the TintColour steps and the masking pack. 0x7BEF in RGB565 under
// (160, 128, 100, 128, 128): expanded (123, 125, 120), offset (155, 125, 92),
// scaled twice by 127/128 to (151, 124, 90), masked to 0x9000 | 0x03E0 | 0x0B.
struct WordCase {
  uint16_t in;
  tint::TintValues values;
  tint::WordLayout layout;
  uint16_t out;
};

TEST(TintWord, MatchesTheGamesTable) {
  using L = tint::WordLayout;
  // The first set has only offsets, the second only a rotation below 128, and the third changes
  // all five values.
  const TintValues a{160, 128, 100, 128, 128}, b{128, 128, 128, 64, 128}, c{200, 90, 140, 100, 170};
  // Clamping works at both ends: 0xF800 under the first set expands to (248, 0, 0), the offsets
  // give 280 and -28, held to 255 and 0, and scaling leaves red at 251. Masked to its top five
  // bits that is 248 again, so the word does not change.
  const WordCase cases[] = {
      {0x7BEF, a, L::RGB565, 0x93EB},
      {0xF800, a, L::RGB565, 0xF800},
      {0xFFFF, a, L::RGB565, 0xFFFB},
      {0x1234, a, L::RGB565, 0x3230},
      {0x0001, a, L::RGB565, 0x1800},
      {0x3DEF, a, L::RGB555, 0x49EB},
      {0x7FFF, a, L::RGB555, 0x7FFB},
      {0x7FE0, a, L::RGB555, 0x7FC0},
      {0x7BEF, b, L::RGB565, 0x73CF},
      {0xF800, b, L::RGB565, 0x7BE0},
      {0xC618, b, L::RGB565, 0xBE17},
      {0x7C00, b, L::RGB555, 0x3DE0},
      {0x1234, b, L::RGB555, 0x3152},
      {0x7FE0, b, L::RGB555, 0x3FEF},
      {0x7BEF, c, L::RGB565, 0x9B71},
      {0xFFFF, c, L::RGB565, 0xFEFE},
      {0xC618, c, L::RGB565, 0xDD99},
      {0x3DEF, c, L::RGB555, 0x4DB1},
      {0x7C00, c, L::RGB555, 0x40C8},
      {0x7FE0, c, L::RGB555, 0x4B6C},
      // Transparent stays transparent; a tinted pixel that packs to 0 stays
      // opaque as 1 (0x0001 expands to blue 8, which rotation 64 takes below 8).
      {0x0000, a, L::RGB565, 0x0000},
      {0x0000, c, L::RGB555, 0x0000},
      {0x0001, b, L::RGB565, 0x0001},
      {0x0001, b, L::RGB555, 0x0001},
      {0x7BEF, {0, 0, 0, 128, 128}, L::RGB565, 0x0001},
      {0x0421, {0, 0, 0, 128, 128}, L::RGB555, 0x0001},
      // Neutral is the identity, also for RGB555's unused top bit.
      {0xFFFF, tint::kNeutralTint, L::RGB555, 0xFFFF},
      {0x1234, tint::kNeutralTint, L::RGB565, 0x1234},
  };
  for (const WordCase& w : cases) {
    // Only the word is in hex; std::dec switches back, as the setting would otherwise stay for the
    // tint values.
    SCOPED_TRACE(testing::Message() << std::hex << w.in << (w.layout == L::RGB565 ? " 565" : " 555") << std::dec
                                    << " tint " << w.values[0] << " " << w.values[1] << " " << w.values[2] << " "
                                    << w.values[3] << " " << w.values[4]);
    EXPECT_EQ(tint::TintWord(w.in, w.values, w.layout), w.out);
    // The table is indexed by the source word and must agree with the single-word function.
    EXPECT_EQ(tint::TintWordTable(w.values, w.layout)[w.in], w.out);
  }
}

TEST(TintWord, TableCoversEveryWordOfBothLayouts) {
  const TintValues values{200, 90, 140, 100, 170};
  for (tint::WordLayout layout : {tint::WordLayout::RGB565, tint::WordLayout::RGB555}) {
    const std::vector<uint16_t> table = tint::TintWordTable(values, layout);
    ASSERT_EQ(table.size(), 65536u);
    size_t changed = 0;
    for (uint32_t w = 0; w < 65536; ++w) {
      ASSERT_EQ(table[w], tint::TintWord(static_cast<uint16_t>(w), values, layout)) << w;
      // Word 0 means transparent, so a visible word may not turn into it; the tint gives 1
      // instead.
      if (w != 0) ASSERT_NE(table[w], 0) << w;
      // The comparison adds 1 for each word the tint alters.
      changed += table[w] != w;
    }
    // Guards against a table that merely returns its index, which the checks above would accept if
    // TintWord did the same.
    EXPECT_GT(changed, 60000u);
  }
  // The game's own RGB555 loop stops short at 32677; every word is tinted here.
  const std::vector<uint16_t> table = tint::TintWordTable(values, tint::WordLayout::RGB555);
  // The last 90 words with a clear top bit; under these values none of them maps to itself.
  for (uint32_t w = 32678; w < 32768; ++w) EXPECT_NE(table[w], w) << w;
}

// The two versions of the image loop give the same bytes for every kind of
// set (narrow and wide, both rotation directions, with and without alpha) and
// every length of a span's tail.
TEST(TintKernels, PortableAndAvx2GiveTheSameBytes) {
  const tint::TintKernels* avx2 = tint::Avx2TintKernels();
  if (!avx2) GTEST_SKIP() << "no AVX2 kernels on this processor or build";
  const tint::TintKernels& portable = tint::PortableTintKernels();
  // 4099 pixels are 128 blocks of 32 and 3 over, the longest count tried below.
  std::vector<uint8_t> src(3 * 4099), alpha(4099);
  uint32_t v = 99;
  // A simple generator with a fixed start, so each run tests the same bytes. The product wraps at
  // 32 bits, and the top byte is taken because the low bits of such a generator repeat quickly.
  for (auto& b : src) b = static_cast<uint8_t>((v = v * 1664525u + 1013904223u) >> 24);
  // The low bit of the byte decides: odd gives a transparent pixel, even gives alpha 200, in no
  // regular pattern.
  for (auto& a : alpha) a = static_cast<uint8_t>((v = v * 1664525u + 1013904223u) >> 24) & 1 ? 0 : 200;
  for (const TintValues& values : std::vector<TintValues>{{150, 110, 140, 90, 170}, {150, 110, 140, 200, 170},
                                                          {128, 128, 128, 0, 2}, {90, 170, 128, 0, 0},
                                                          {128, 60, 200, 64, 0}, {0, 255, 0, 255, 255}}) {
    const tint::TintConstants c = tint::MakeTintConstants(values);
    // Chooses the same table entry for both versions: wide as soon as either inverse factor
    // exceeds 127, then the rotation direction, then whether there is alpha.
    const bool wide = c.invRot > 127 || c.invSwap > 127;
    for (bool withAlpha : {false, true})
      for (size_t count : {0, 1, 31, 32, 33, 63, 64, 65, 97, 4099}) {
        // One spare pixel at the end, and both buffers filled with 0xEE: if just one version
        // writes past count pixels, the comparison fails. With count 0 the buffers should stay as
        // filled.
        std::vector<uint8_t> a(3 * count + 3, 0xEE), b(3 * count + 3, 0xEE);
        // The entries without alpha get a null pointer, so they have no alpha plane to read.
        const uint8_t* al = withAlpha ? alpha.data() : nullptr;
        portable.spans[wide][c.rotHigh][withAlpha](src.data(), al, a.data(), count, c);
        avx2->spans[wide][c.rotHigh][withAlpha](src.data(), al, b.data(), count, c);
        ASSERT_EQ(a, b) << values[3] << " " << values[4] << " count " << count << (withAlpha ? " alpha" : "");
      }
  }
}

}  // namespace
