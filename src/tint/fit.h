// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the TINT values whose result comes closest to an HSL target,
// measured in OKLab over a short list of weighted colour samples.
//
// Typical use (the dialog does this on a worker thread):
//   auto samples = tint::CollectColourSamples(image);
//   tint::FitResult fit = tint::FindClosestTint(samples, adjust, &cancelFlag);
//   double score = tint::ColourDifferenceScore(samples, adjust, fit.values);
#pragma once

#include <wx/image.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "tint/hsl.h"
#include "tint/tint.h"

namespace tint {

// One distinct colour of an image and the fraction of the sampled pixels that
// had it.
struct ColourSample {
  uint8_t r = 0, g = 0, b = 0;
  double weight = 0;
};

// About 600 pixels of the image's visible pixels (all of them for small
// images), merged into distinct colours in order of first appearance, weights
// summing to 1. Repeatable: the same image always gives the same list. Empty
// when the image is invalid or has no visible pixel.
std::vector<ColourSample> CollectColourSamples(const wxImage& image);

// 100 times the weighted mean OKLab distance between the TINT result and the
// HSL target over the samples; 0 is an exact match, an empty list gives 0.
double ColourDifferenceScore(const std::vector<ColourSample>& samples, const HslAdjust& adjust,
                             const TintValues& values);

struct FitResult {
  TintValues values = kNeutralTint;
  bool cancelled = false;  // values are then the neutral set
};

// The TINT values closest to the HSL target over the samples. Neutral when
// there is nothing to do or nothing beats it; neutral and cancelled when
// *cancel was set before or during the search (cancel may be null).
// Deterministic and free of shared state: safe on any thread.
FitResult FindClosestTint(const std::vector<ColourSample>& samples, const HslAdjust& adjust,
                          const std::atomic<bool>* cancel);

// The same search with the cancel check as a callable, asked at every point
// where the search can stop (on entry, before each rotation value of the
// ranking, before each refined candidate, before each descent pass). Lets
// tests cancel at an exact point.
FitResult FindClosestTint(const std::vector<ColourSample>& samples, const HslAdjust& adjust,
                          const std::function<bool()>& isCancelled);

}  // namespace tint
