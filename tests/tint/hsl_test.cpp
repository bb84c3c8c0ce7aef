// SPDX-License-Identifier: GPL-3.0-or-later
// The HSL target, OKLab conversion, colour chart and hue strip.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "tint/colour_chart.h"
#include "tint/hsl.h"
#include "tint/oklab.h"
#include "tint/tint_kernels.h"

namespace {

using tint::HslAdjust;
using tint::Rgb8;

// One colour, the adjustment applied to it and the bytes expected back.
struct HslCase {
  Rgb8 in;
  HslAdjust adjust;
  Rgb8 out;
};

TEST(AdjustHsl, WorkedValues) {
  // The expected values follow HSL. (200, 100, 50) has lightness 125 of 255 and saturation 0.6.
  // Lightness +50 goes half the way to white, 125 + 65 = 190; the spread is then 2 x 65 x 0.6 =
  // 78, so the channels run from 151 to 229 with green a third of the way up at 177. Lightness -50
  // halves all three channels. Hue +120 moves each channel on by one place, and -180 and +180 both
  // give the opposite colour.
  const HslCase cases[] = {
      {{200, 100, 50}, {0, 0, 0}, {200, 100, 50}},      {{200, 100, 50}, {120, 0, 0}, {50, 200, 100}},
      {{200, 100, 50}, {0, -50, 0}, {163, 113, 88}},    {{200, 100, 50}, {0, 0, 50}, {229, 177, 151}},
      {{200, 100, 50}, {0, 0, -50}, {100, 50, 25}},     {{200, 100, 50}, {0, 100, 0}, {250, 83, 0}},
      {{200, 100, 50}, {-30, 20, -10}, {194, 31, 59}},  {{255, 0, 0}, {-180, 0, 0}, {0, 255, 255}},
      {{128, 128, 128}, {90, 100, 0}, {128, 128, 128}}, {{255, 255, 255}, {0, 0, -100}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 100}, {255, 255, 255}},        {{0, 0, 255}, {180, 0, 0}, {255, 255, 0}},
  };
  for (const HslCase& c : cases) {
    const Rgb8 got = tint::AdjustHsl(c.in.r, c.in.g, c.in.b, c.adjust);
    // The channels are cast to int because a uint8_t is streamed as a character.
    EXPECT_EQ(got.r, c.out.r) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << " hue " << c.adjust.hue;
    EXPECT_EQ(got.g, c.out.g) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << " hue " << c.adjust.hue;
    EXPECT_EQ(got.b, c.out.b) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << " hue " << c.adjust.hue;
  }
}

TEST(AdjustHsl, ZeroAdjustmentKeepsEveryColour) {
  // Sampled over the whole cube: rounding must bring every colour back.
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 3) {
      for (int b = 0; b < 256; b += 7) {
        const Rgb8 got = tint::AdjustHsl(r, g, b, {});
        // ASSERT ends the test at the first bad colour, so a general rounding error does not print
        // thousands of failures.
        ASSERT_TRUE(got.r == r && got.g == g && got.b == b) << r << "," << g << "," << b;
      }
    }
  }
}

TEST(AdjustHslImage, SkipsTransparentPixelsAndKeepsAlpha) {
  // One pixel each with alpha 0 and alpha 1, beside two opaque ones, to show that only 0 counts as
  // transparent.
  wxImage source = fixtures::SolidImage(2, 2, 200, 100, 50, 255);
  source.SetAlpha(1, 0, 0);
  source.SetAlpha(0, 1, 1);
  const wxImage out = tint::AdjustHslImage(source, {120, 0, 0});
  ASSERT_TRUE(out.IsOk());
  EXPECT_EQ(out.GetRed(0, 0), 50);
  EXPECT_EQ(out.GetGreen(0, 0), 200);
  EXPECT_EQ(out.GetBlue(0, 0), 100);
  EXPECT_EQ(out.GetRed(1, 0), 200);  // alpha 0 keeps its bytes
  EXPECT_EQ(out.GetGreen(1, 0), 100);
  EXPECT_EQ(out.GetRed(0, 1), 50);  // alpha 1 is adjusted
  EXPECT_EQ(out.GetAlpha(1, 0), 0);
  EXPECT_EQ(out.GetAlpha(0, 1), 1);
  EXPECT_EQ(source.GetRed(0, 0), 200) << "the source is never changed";

  // With nothing to adjust the function may take a short cut, but the caller must still get pixels
  // of its own.
  const wxImage copy = tint::AdjustHslImage(source, {});
  EXPECT_TRUE(fixtures::SameImage(copy, source));
  // Assigning a wxImage shares its data by reference count, so equal pixels alone would not prove
  // a copy; the buffers have to differ.
  EXPECT_NE(copy.GetData(), source.GetData()) << "a deep copy, not a shared one";
  // An invalid image comes back invalid and is not an error.
  EXPECT_FALSE(tint::AdjustHslImage(wxImage(), {10, 0, 0}).IsOk());

  // The false leaves the new pixel unset, so it is written before use. Without an alpha plane the
  // pixel counts as visible and the result gains no plane.
  wxImage opaque(1, 1, false);
  opaque.SetRGB(0, 0, 200, 100, 50);
  const wxImage noAlpha = tint::AdjustHslImage(opaque, {120, 0, 0});
  EXPECT_FALSE(noAlpha.HasAlpha());
  EXPECT_EQ(noAlpha.GetGreen(0, 0), 200);
}

TEST(SrgbToOklab, WorkedValues) {
  struct {
    Rgb8 in;
    double L, a, b;
  } const cases[] = {
      {{255, 255, 255}, 1.0, 0.0, 0.0},
      {{255, 0, 0}, 0.627955, 0.224863, 0.125846},
      {{0, 0, 255}, 0.452014, -0.032457, -0.311528},
      {{0, 0, 0}, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const tint::Oklab lab = tint::SrgbToOklab(c.in.r, c.in.g, c.in.b);
    // Half a unit of the sixth decimal, the precision to which the expected values are written.
    EXPECT_NEAR(lab.L, c.L, 5e-7);
    EXPECT_NEAR(lab.a, c.a, 5e-7);
    EXPECT_NEAR(lab.b, c.b, 5e-7);
  }
}

TEST(SrgbToOklab, FirstUseFromManyThreadsAgrees) {
  // Run as the first OKLab call of the process: the table is built while
  // several threads ask for it at once.
  std::vector<double> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    // Each thread writes only its own element, and the vector keeps its size meanwhile, so no lock
    // is needed. The index is captured by value because the loop goes on changing it.
    threads.emplace_back([&results, i] { results[i] = tint::SrgbToOklab(10, 200, 30).L; });
  }
  // All threads are joined before the results are read.
  for (std::thread& t : threads) t.join();
  // Exact equality: a thread that read a partly built table would give another number.
  for (double r : results) EXPECT_EQ(r, results[0]);
}

// Every product and sum rounded on its own, through volatile, so the compiler
// can neither fuse nor regroup them: the search results and scores rest on
// these exact doubles, in every build.
tint::Oklab LiteralOklab(uint8_t red, uint8_t green, uint8_t blue) {
  const auto linear = [](uint8_t i) {
    const double c = i / 255.0;
    // The two pieces of the sRGB curve: byte 10 gives 0.0392 and takes the straight part, byte 11
    // gives 0.0431 and takes the power.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto row = [](double c0, double x, double c1, double y, double c2, double z) {
    // A fused multiply-add would round a product and a sum together, once instead of twice, and
    // could change the last bit. Stored in volatile variables, each product is rounded to a double
    // first.
    volatile double p0 = c0 * x, p1 = c1 * y, p2 = c2 * z;
    volatile double sum = p0 + p1;
    // The order is fixed as (p0 + p1) + p2; another grouping may round differently.
    sum = sum + p2;
    return static_cast<double>(sum);
  };
  const double r = linear(red), g = linear(green), b = linear(blue);
  // Linear light is first mixed into three cone responses, then cube roots are taken, and a second
  // matrix turns them into L, a and b.
  const double l = std::cbrt(row(0.4122214708, r, 0.5363325363, g, 0.0514459929, b));
  const double m = std::cbrt(row(0.2119034982, r, 0.6806995451, g, 0.1073969566, b));
  const double s = std::cbrt(row(0.0883024619, r, 0.2817188376, g, 0.6299787005, b));
  return {row(0.2104542553, l, 0.7936177850, m, -0.0040720468, s),
          row(1.9779984951, l, -2.4285922050, m, 0.4505937099, s),
          row(0.0259040371, l, 0.7827717662, m, -0.8086757660, s)};
}

TEST(SrgbToOklab, RoundsEveryStepAsWritten) {
  int mismatches = 0;
  // The odd step makes the blue byte run through all 256 values while red and green rise slowly:
  // 211 is (0, 0, 211) and 422 is (0, 1, 166). That is 79513 colours, and the loop gives up after
  // five mismatches.
  for (uint32_t i = 0; i < (1u << 24) && mismatches < 5; i += 211) {
    const uint8_t r = static_cast<uint8_t>(i >> 16), g = static_cast<uint8_t>(i >> 8), b = static_cast<uint8_t>(i);
    const tint::Oklab got = tint::SrgbToOklab(r, g, b);
    const tint::Oklab want = LiteralOklab(r, g, b);
    // No tolerance here, unlike the worked values: a difference in the last bit is a failure.
    if (got.L != want.L || got.a != want.a || got.b != want.b) {
      ++mismatches;
      // Seventeen digits are enough to tell any two doubles apart, so a last-bit difference is
      // visible in the message.
      ADD_FAILURE() << std::setprecision(17) << "(" << int(r) << "," << int(g) << "," << int(b) << "): a " << got.a
                    << " want " << want.a;
    }
  }
}

// A position in an image and the colour expected there.
struct PixelCase {
  int x, y;
  Rgb8 colour;
};

void ExpectPixels(const wxImage& image, const std::vector<PixelCase>& cases) {
  // EXPECT and not ASSERT, so a wrong image shows all its bad pixels at once.
  for (const PixelCase& c : cases) {
    EXPECT_EQ(image.GetRed(c.x, c.y), c.colour.r) << c.x << "," << c.y;
    EXPECT_EQ(image.GetGreen(c.x, c.y), c.colour.g) << c.x << "," << c.y;
    EXPECT_EQ(image.GetBlue(c.x, c.y), c.colour.b) << c.x << "," << c.y;
  }
}

TEST(ColourChart, SizeAndWorkedPixels) {
  const wxImage chart = tint::MakeColourChart();
  ASSERT_TRUE(chart.IsOk());
  EXPECT_EQ(chart.GetWidth(), 360);
  EXPECT_EQ(chart.GetHeight(), 120);
  EXPECT_FALSE(chart.HasAlpha());
  // The column is the hue in degrees: 120 is green, 180 cyan, 240 blue. The rows are chosen at the
  // edges of the bands: 0 and 79 are the light and dark ends of the strong colours, 80 and 104 lie
  // in the duller band, and from 105 on a grey ramp climbs from 1 at the left to 255 at the right.
  ExpectPixels(chart, {{120, 40, {0, 252, 0}},
                       {240, 80, {166, 166, 217}},
                       {0, 105, {1, 1, 1}},
                       {359, 119, {255, 255, 255}},
                       {0, 0, {255, 229, 229}},
                       {0, 79, {25, 0, 0}},
                       {180, 104, {38, 89, 89}}});
  // The grey ramp is the same on every grey row.
  for (int y = 106; y < 120; ++y) EXPECT_EQ(chart.GetRed(179, y), chart.GetRed(179, 105));
}

TEST(HueStrip, SizeAndWorkedPixels) {
  const wxImage strip = tint::MakeHueStrip();
  ASSERT_TRUE(strip.IsOk());
  EXPECT_EQ(strip.GetWidth(), 360);
  EXPECT_EQ(strip.GetHeight(), 1);
  EXPECT_FALSE(strip.HasAlpha());
  // Column x is hue x at full strength. Hue 30 is half way to yellow, so green is 127.5, rounded
  // to 128; at 359 blue is one sixtieth of 255, or 4.
  ExpectPixels(strip, {{0, 0, {255, 0, 0}},
                       {30, 0, {255, 128, 0}},
                       {60, 0, {255, 255, 0}},
                       {120, 0, {0, 255, 0}},
                       {180, 0, {0, 255, 255}},
                       {240, 0, {0, 0, 255}},
                       {359, 0, {255, 0, 4}}});
}

// Both versions of the image loop adjust every colour as AdjustHsl does, one
// in 64 of the 2^24 colours (every red and green, blue in steps of 64 plus
// its ends) under adjustments that reach every branch; transparent pixels
// keep their bytes.
TEST(AdjustHslKernels, EveryVersionAdjustsAsOneColourAtATime) {
  std::vector<uint8_t> rgb, alpha;
  // 256 x 256 x 9 = 589824 pixels, red slowest and blue fastest.
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b : {0, 1, 63, 64, 127, 128, 191, 254, 255}) {
        rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
        // Transparent pixels fall at uneven places, so a loop that handles several pixels at once
        // meets blocks with both kinds.
        alpha.push_back((r + g + b) % 7 == 0 ? 0 : 255);
      }
  const size_t count = alpha.size();
  // The portable version goes first, which the failure message below relies on; the AVX2 one joins
  // only where the pointer is not null.
  std::vector<const tint::TintKernels*> versions = {&tint::PortableTintKernels()};
  if (const tint::TintKernels* avx2 = tint::Avx2TintKernels()) versions.push_back(avx2);
  // Hues 400 and -500 lie beyond a full turn, and both versions must treat them as AdjustHsl does.
  for (const HslAdjust& adjust : {HslAdjust{120, 0, 0}, HslAdjust{-30, 20, -10}, HslAdjust{400, -100, 100},
                                  HslAdjust{-500, 100, -100}, HslAdjust{0, 50, 30}}) {
    for (const tint::TintKernels* kernels : versions) {
      // The kernel works in place, so each run needs a fresh copy of the colours.
      std::vector<uint8_t> out = rgb;
      kernels->adjustHsl(out.data(), alpha.data(), count, adjust);
      for (size_t i = 0; i < count; ++i) {
        const Rgb8 want = alpha[i] ? tint::AdjustHsl(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], adjust)
                                   : Rgb8{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        ASSERT_EQ(out[3 * i], want.r) << (kernels == versions[0] ? "portable" : "avx2") << " pixel " << i;
        ASSERT_EQ(out[3 * i + 1], want.g) << i;
        ASSERT_EQ(out[3 * i + 2], want.b) << i;
      }
    }
  }
}

}  // namespace
