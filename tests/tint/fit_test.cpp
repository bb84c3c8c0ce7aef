// SPDX-License-Identifier: GPL-3.0-or-later
// Colour samples, the difference score and the TINT fit search.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

#include "fixtures.h"
#include "tint/colour_chart.h"
#include "tint/fit.h"
#include "tint/oklab.h"

namespace {

using tint::ColourSample;
using tint::FitResult;
using tint::HslAdjust;
using tint::kNeutralTint;
using tint::TintValues;

// A small sprite: a shaded orange disc with a blue band, on a transparent
// surround (alpha 0 but with stray RGB bytes that must not be sampled).
wxImage SmallSprite() {
  const int side = 24;
  // The whole square starts as transparent bright green, so a sampler that ignored alpha would
  // pick up a colour the disc does not contain.
  wxImage image = fixtures::SolidImage(side, side, 9, 250, 9, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int dx = x - side / 2, dy = y - side / 2;
      // Radius 10 around (12, 12), the edge included: an offset of (6, 8) gives exactly 100 and is
      // drawn.
      if (dx * dx + dy * dy > 10 * 10) continue;
      // Shade falls along the diagonal, from 195 where x + y is 10 to 27 where it is 38. The
      // std::max floors below keep the dark end from reaching black. At the centre it is 111,
      // which gives the orange (111, 55, 20).
      const int shade = 255 - 6 * (x + y);
      // Only rows 15, 16 and 17 are blue, just below the middle of the disc.
      if (y > 14 && y < 18) {
        image.SetRGB(x, y, 40, 60, std::max(shade, 80));
      } else {
        image.SetRGB(x, y, std::max(shade, 60), std::max(shade / 2, 30), 20);
      }
      image.SetAlpha(x, y, 255);
    }
  }
  return image;
}

// The chart has 360 x 120 pixels, so its samples come from the reduced sampling of large images,
// while the 24 x 24 sprite is small.
std::vector<ColourSample> ChartSamples() { return tint::CollectColourSamples(tint::MakeColourChart()); }

// Two texts compared with EXPECT_EQ print all five values when they differ.
std::string Text(const TintValues& v) {
  return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]) +
         " " + std::to_string(v[4]);
}

// A cancel check that counts how often the search asks and answers yes from
// the given call on (0: never).
struct CountingCancel {
  int cancelAt = 0;
  int calls = 0;
  std::function<bool()> Check() {
    // The first operand counts the call whatever the answer. With cancelAt 3 the answers are no,
    // no, yes, yes; with 0 the count is already 1 at the first comparison and the second operand
    // is false, so the answer stays no. The function points back to this object, which must
    // outlive the search.
    return [this] { return ++calls == cancelAt || (cancelAt > 0 && calls > cancelAt); };
  }
};

// --- Samples -----------------------------------------------------------------

TEST(CollectColourSamples, NothingVisibleGivesNothing) {
  // An image without data and one whose pixels all have alpha 0 both end as an empty list, not as
  // an error.
  EXPECT_TRUE(tint::CollectColourSamples(wxImage()).empty());
  EXPECT_TRUE(tint::CollectColourSamples(fixtures::SolidImage(30, 30, 10, 20, 30, 0)).empty());
}

TEST(CollectColourSamples, SmallImagesGiveExactFrequenciesInFirstSeenOrder) {
  // 3 x 3 with alpha: 4 red, 2 green, 1 blue visible; two transparent pixels
  // carry colours that must not appear.
  wxImage image = fixtures::SolidImage(3, 3, 255, 0, 0, 255);
  image.SetRGB(1, 0, 0, 255, 0);
  image.SetRGB(2, 1, 0, 255, 0);
  image.SetRGB(0, 2, 0, 0, 255);
  image.SetRGB(1, 2, 1, 2, 3);
  image.SetAlpha(1, 2, 0);
  image.SetRGB(2, 2, 4, 5, 6);
  image.SetAlpha(2, 2, 0);
  // This pixel is one of the four red ones. If low alpha were treated as transparent, red would
  // fall to 3 of 6 instead of 4 of 7.
  image.SetAlpha(0, 1, 1);  // barely visible still counts

  const std::vector<ColourSample> samples = tint::CollectColourSamples(image);
  ASSERT_EQ(samples.size(), 3u);
  const struct {
    int r, g, b;
    double weight;
  } expected[] = {{255, 0, 0, 4.0 / 7}, {0, 255, 0, 2.0 / 7}, {0, 0, 255, 1.0 / 7}};
  // Rows are read from the top: red is met at (0, 0), green at (1, 0) and blue only at (0, 2),
  // which fixes the order of the list.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(samples[i].r, expected[i].r) << i;
    EXPECT_EQ(samples[i].g, expected[i].g) << i;
    EXPECT_EQ(samples[i].b, expected[i].b) << i;
    EXPECT_DOUBLE_EQ(samples[i].weight, expected[i].weight) << i;
  }

  // Without an alpha plane every pixel is visible.
  wxImage opaque(2, 1, false);
  opaque.SetRGB(0, 0, 7, 7, 7);
  opaque.SetRGB(1, 0, 7, 7, 7);
  const std::vector<ColourSample> one = tint::CollectColourSamples(opaque);
  // Equal pixels merge into one sample, here with weight 2 / 2.
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].r, 7);
  EXPECT_EQ(one[0].weight, 1.0);
}

TEST(CollectColourSamples, LargeImagesKeepAboutSixHundredPixelsRepeatably) {
  // 200 x 100: left half red, right half blue.
  wxImage image = fixtures::SolidImage(200, 100, 255, 0, 0);
  image.SetRGB(wxRect(100, 0, 100, 100), 0, 0, 255);
  const std::vector<ColourSample> samples = tint::CollectColourSamples(image);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].r, 255);  // the first row starts red
  // Only a few hundred of the 20000 pixels are kept, so the share of red may miss one half by a
  // little; the wide tolerance allows for that.
  EXPECT_NEAR(samples[0].weight, 0.5, 0.1);
  EXPECT_DOUBLE_EQ(samples[0].weight + samples[1].weight, 1.0);

  // A second run must choose the same pixels. The weights are compared exactly, because the pinned
  // search results further down depend on identical samples.
  const std::vector<ColourSample> again = tint::CollectColourSamples(image);
  ASSERT_EQ(again.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(again[i].weight, samples[i].weight);

  const std::vector<ColourSample> chart = ChartSamples();
  // The size counts distinct colours, not kept pixels, hence the loose bounds around six hundred.
  EXPECT_GT(chart.size(), 400u);
  EXPECT_LT(chart.size(), 800u);
  double sum = 0;
  for (const ColourSample& s : chart) sum += s.weight;
  // Adding hundreds of rounded weights may not give exactly 1, unlike the two weights above.
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

// --- Score -------------------------------------------------------------------

TEST(ColourDifferenceScore, WeightedMeanOklabDistanceTimesHundred) {
  // An empty list has no mean to take and scores 0 instead of dividing by nothing.
  EXPECT_EQ(tint::ColourDifferenceScore({}, {120, 0, 0}, kNeutralTint), 0.0);
  // With no adjustment the target is the source, and the neutral tint keeps it too, so the
  // distance is exactly 0 and needs no tolerance.
  EXPECT_EQ(tint::ColourDifferenceScore(ChartSamples(), {}, kNeutralTint), 0.0);
  EXPECT_EQ(tint::ColourDifferenceScore(tint::CollectColourSamples(SmallSprite()), {}, kNeutralTint), 0.0);

  // (200, 100, 50) under hue +120 should become (50, 200, 100); the neutral
  // set leaves it, the exact rotation-like swap does not reach it either.
  const std::vector<ColourSample> samples{{200, 100, 50, 0.25}, {128, 128, 128, 0.75}};
  // Plain Euclidean distance over L, a and b, worked out here separately from the score under
  // test.
  auto distance = [](tint::Rgb8 x, tint::Rgb8 y) {
    const tint::Oklab a = tint::SrgbToOklab(x.r, x.g, x.b), b = tint::SrgbToOklab(y.r, y.g, y.b);
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
  };
  // The grey sample has no hue to turn and neutral leaves it alone, so its 0.75 adds nothing and
  // only the orange term with weight 0.25 remains.
  EXPECT_NEAR(tint::ColourDifferenceScore(samples, {120, 0, 0}, kNeutralTint),
              100 * 0.25 * distance({200, 100, 50}, {50, 200, 100}), 1e-9);
  // Offsets of 100 instead of 128 darken the grey as well, while its target stays (128, 128, 128).
  // Both samples now miss their targets and both weights count.
  const TintValues darker{100, 100, 100, 128, 128};
  const tint::Rgb8 d1 = tint::TintColour(200, 100, 50, darker), d2 = tint::TintColour(128, 128, 128, darker);
  EXPECT_NEAR(tint::ColourDifferenceScore(samples, {120, 0, 0}, darker),
              100 * (0.25 * distance(d1, {50, 200, 100}) + 0.75 * distance(d2, {128, 128, 128})), 1e-9);
}

// --- Search ------------------------------------------------------------------

TEST(FindClosestTint, NothingToDoGivesNeutralWithoutWork) {
  const std::vector<ColourSample> samples = tint::CollectColourSamples(SmallSprite());
  // The two ways to have nothing to do: no samples, or an adjustment of zero.
  for (const auto& [list, adjust] :
       {std::pair{std::vector<ColourSample>{}, HslAdjust{120, 0, 0}}, std::pair{samples, HslAdjust{0, 0, 0}}}) {
    CountingCancel cancel;
    const FitResult r = tint::FindClosestTint(list, adjust, cancel.Check());
    EXPECT_EQ(r.values, kNeutralTint);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(cancel.calls, 1) << "only the entry check, no search";
  }
  // The cast selects the form that takes a flag; a null flag means the search cannot be cancelled.
  const FitResult r = tint::FindClosestTint({}, {120, 0, 0}, static_cast<const std::atomic<bool>*>(nullptr));
  EXPECT_FALSE(r.cancelled);
}

TEST(FindClosestTint, CancelledAtAnyPointGivesNeutralCancelled) {
  const std::vector<ColourSample> samples = tint::CollectColourSamples(SmallSprite());
  const HslAdjust adjust{-30, 20, -10};

  std::atomic<bool> flag{true};
  FitResult r = tint::FindClosestTint(samples, adjust, &flag);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.values, kNeutralTint);

  // A run that is never cancelled measures how many checks the search makes, so that the cases
  // below can also hit the last ones.
  CountingCancel full;
  r = tint::FindClosestTint(samples, adjust, full.Check());
  ASSERT_FALSE(r.cancelled);
  // Entry, 255 rotation values, then candidates and descent passes.
  ASSERT_GT(full.calls, 1 + 255 + 10);

  // Check 1 is the entry, 2 to 256 are the 255 rotation values and 257 begins the later stages.
  // The midpoint falls somewhere inside those stages: a total of 401 would give (257 + 401) / 2 =
  // 329. A yes at the very last check must still discard the finished result.
  for (int at : {1, 2, 128, 256, 257, 258, 259, (257 + full.calls) / 2, full.calls - 1, full.calls}) {
    CountingCancel cancel{at};
    r = tint::FindClosestTint(samples, adjust, cancel.Check());
    EXPECT_TRUE(r.cancelled) << "cancelled at check " << at;
    EXPECT_EQ(r.values, kNeutralTint) << "cancelled at check " << at;
    EXPECT_EQ(cancel.calls, at) << "the search stops at the check that said so";
  }

  // The flag set from another thread while the search runs.
  std::atomic<bool> later{false};
  CountingCancel never;
  auto task = std::async(std::launch::async, [&] {
    return tint::FindClosestTint(samples, adjust, [&] {
      // The 300th check sets the flag, which lies beyond the 256 checks of the entry and rotation
      // stages. If the search made fewer than 300 checks, it would finish uncancelled and the test
      // would fail.
      if (++never.calls == 300) later = true;
      return later.load();
    });
  });
  EXPECT_TRUE(task.get().cancelled);
}

TEST(FindClosestTint, NeutralWinsWhenNothingBeatsIt) {
  // Greys have no hue and no saturation to change: the target is the source.
  const std::vector<ColourSample> greys{{40, 40, 40, 0.5}, {200, 200, 200, 0.5}};
  // Lightness is left at 0, as it would change greys too. Neutral then scores 0, no distance can
  // be lower, and a tie must not replace it.
  const FitResult r = tint::FindClosestTint(greys, {90, 50, 0}, static_cast<const std::atomic<bool>*>(nullptr));
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.values, kNeutralTint);
}

TEST(FindClosestTint, ResultsStayInTheGameRangeAndBeatNeutral) {
  const std::vector<ColourSample> samples = tint::CollectColourSamples(SmallSprite());
  // Each control is used alone at least once, with the hue and saturation at their far ends, then
  // all three together.
  const HslAdjust adjusts[] = {{120, 0, 0}, {-180, 0, 0}, {0, -100, 0}, {0, 0, 60}, {45, 50, -40}, {-90, 0, 0}};
  for (const HslAdjust& adjust : adjusts) {
    const FitResult r = tint::FindClosestTint(samples, adjust, static_cast<const std::atomic<bool>*>(nullptr));
    EXPECT_FALSE(r.cancelled);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(r.values[i], 0);
      EXPECT_LE(r.values[i], 255);
    }
    // The fourth value may not be 0 and the fifth may not go below 128, though TintColour itself
    // accepts both.
    EXPECT_GE(r.values[3], 1) << Text(r.values);
    EXPECT_LE(r.values[3], 255);
    EXPECT_GE(r.values[4], 128) << Text(r.values);
    EXPECT_LE(r.values[4], 255);
    EXPECT_NE(r.values, kNeutralTint) << "hue " << adjust.hue;
    // Strictly lower: a result that only equals neutral should have been neutral.
    EXPECT_LT(tint::ColourDifferenceScore(samples, adjust, r.values),
              tint::ColourDifferenceScore(samples, adjust, kNeutralTint));
  }
}

TEST(FindClosestTint, PinnedResultsRepeatOnEveryRunAndThread) {
  const std::vector<ColourSample> sprite = tint::CollectColourSamples(SmallSprite());
  const std::vector<ColourSample> chart = ChartSamples();
  const struct {
    // A pointer, so the cases refer to the two lists above instead of copying them.
    const std::vector<ColourSample>* samples;
    HslAdjust adjust;
    TintValues expected;
  } cases[] = {
      // Hue +120 on the chart is nearly the pure rotation 1 (red to green).
      {&chart, {120, 0, 0}, {129, 131, 131, 1, 128}},
      {&sprite, {-30, 20, -10}, {150, 123, 108, 168, 128}},
  };
  for (const auto& c : cases) {
    const FitResult first = tint::FindClosestTint(*c.samples, c.adjust, static_cast<const std::atomic<bool>*>(nullptr));
    // Runs beside the main thread's work on the same list, which both only read; get() below waits
    // for it before the next case begins.
    auto other = std::async(std::launch::async, [&] {
      return tint::FindClosestTint(*c.samples, c.adjust, static_cast<const std::atomic<bool>*>(nullptr));
    });
    // Exact values on purpose: a change to sampling, target colours, rounding or the order of
    // candidates can move the result, and this is where it shows.
    EXPECT_EQ(Text(first.values), Text(c.expected)) << "hue " << c.adjust.hue;
    EXPECT_EQ(other.get().values, first.values);
  }
}

}  // namespace
