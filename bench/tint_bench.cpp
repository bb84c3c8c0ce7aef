// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <wx/image.h>

#include <cstdint>

#include "bench_images.h"
#include "tint/tint.h"

// A 2048 x 2048 frame with a varied alpha plane, about an eighth of it fully
// transparent, as a recoloured sprite frame would be.
static const wxImage& BenchFrame() {
  static const wxImage image = NoiseFrame(2048, 12345, true);
  return image;
}

// The yardstick: the deep copy every TINT makes anyway.
static void BM_CopyImage(benchmark::State& state) {
  const wxImage& frame = BenchFrame();
  for (auto _ : state) {
    wxImage copy = frame.Copy();
    benchmark::DoNotOptimize(copy.GetData());
  }
}
BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond);

// Arg 0: an ordinary set; arg 1: rotation 0, whose inverse factor is 65535.
static void BM_TintImage(benchmark::State& state) {
  const wxImage& frame = BenchFrame();
  const tint::TintValues values =
      state.range(0) == 0 ? tint::TintValues{150, 110, 140, 90, 170} : tint::TintValues{150, 110, 140, 0, 170};
  for (auto _ : state) {
    wxImage out = tint::TintImage(frame, values, {});
    benchmark::DoNotOptimize(out.GetData());
  }
}
BENCHMARK(BM_TintImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
