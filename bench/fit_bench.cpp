// SPDX-License-Identifier: GPL-3.0-or-later
// The HSL to TINT search as the dialog runs it while a slider is dragged:
// samples of the preview picture, then the fit. Its time is read against the
// dialog's 120 ms debounce.
#include <benchmark/benchmark.h>
#include <wx/image.h>

#include <atomic>
#include <cstdint>

#include "bench_images.h"
#include "tint/colour_chart.h"
#include "tint/fit.h"
#include "tint/hsl.h"

namespace {

// A 200 x 200 sprite: a shaded, banded body in the middle of a transparent
// surround, as a creature's frame is.
const wxImage& BenchSprite() {
  static const wxImage image = [] {
    const int side = 200;
    wxImage img(side, side, false);
    img.SetAlpha();
    unsigned char* rgb = img.GetData();
    unsigned char* alpha = img.GetAlpha();
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const size_t i = static_cast<size_t>(y) * side + x;
        const int dx = x - side / 2, dy = y - side / 2;
        const bool inside = dx * dx + 2 * dy * dy < 70 * 70;
        const int shade = 40 + (x + 2 * y) / 3;
        const bool band = (y / 12) % 3 == 0;
        rgb[i * 3 + 0] = static_cast<unsigned char>(band ? shade / 3 : shade);
        rgb[i * 3 + 1] = static_cast<unsigned char>(band ? shade / 2 : shade * 2 / 3);
        rgb[i * 3 + 2] = static_cast<unsigned char>(band ? shade : shade / 4);
        alpha[i] = inside ? 255 : 0;
      }
    }
    return img;
  }();
  return image;
}

// A 640 x 640 frame, the largest picture the dialog samples, with varied
// colours and some transparency.
const wxImage& BenchFrame640() {
  static const wxImage image = NoiseFrame(640, 4242, false);
  return image;
}

void BM_FindClosestTint(benchmark::State& state, const wxImage& picture, tint::HslAdjust adjust) {
  const std::vector<tint::ColourSample> samples = tint::CollectColourSamples(picture);
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    tint::FitResult result = tint::FindClosestTint(samples, adjust, &cancel);
    benchmark::DoNotOptimize(result);
  }
  state.counters["samples"] = static_cast<double>(samples.size());
}
BENCHMARK_CAPTURE(BM_FindClosestTint, chart_hue120, tint::MakeColourChart(), tint::HslAdjust{120, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindClosestTint, sprite200, BenchSprite(), tint::HslAdjust{-30, 20, -10})
    ->Unit(benchmark::kMillisecond);

void BM_CollectColourSamples(benchmark::State& state) {
  const wxImage& frame = BenchFrame640();
  for (auto _ : state) {
    std::vector<tint::ColourSample> samples = tint::CollectColourSamples(frame);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(BM_CollectColourSamples)->Unit(benchmark::kMillisecond);

// The GUI thread's own work per slider move: the HSL target of the preview.
void BM_AdjustHslImage(benchmark::State& state) {
  const wxImage& frame = BenchFrame640();
  for (auto _ : state) {
    wxImage out = tint::AdjustHslImage(frame, {-30, 20, -10});
    benchmark::DoNotOptimize(out.GetData());
  }
}
BENCHMARK(BM_AdjustHslImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
