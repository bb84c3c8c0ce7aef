// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG encoder's settings side by side on the pictures it writes: 2,000
// sprite frames of 64 x 64 and 1,000 of 128 x 128, and the 2,000 frames of the
// walk bench/peers.py exports (RGBA, as in an S32, and
// fitted, as exported), and an 8192 x 4096 opaque background. Each benchmark
// reports the bytes written ("out") beside its time; the first settings of
// each group are the ones the writers use.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <wx/image.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_images.h"
#include "formats/png_encode.h"
#include "parallel/parallel.h"

namespace {

// The frames benchmarked: the figure of 64 or 128 pixels, or (side 65) the
// row-shaded walk of 64 that bench/peers.py exports.
const std::vector<wxImage>& Frames(int side) {
  // Takes the drawing function as a pointer, so one loop builds each set; the frame number passed
  // on is what makes the figure move.
  static const auto make = [](wxImage (*frame)(int, int), int s, int count) {
    std::vector<wxImage> frames;
    for (int f = 0; f < count; ++f) frames.push_back(frame(s, f));
    return frames;
  };
  // All three sets are built on the first call, whichever side is asked for, and then kept for the
  // later benchmarks.
  static const std::vector<wxImage> small = make(FigureFrame, 64, 2000), large = make(FigureFrame, 128, 1000),
                                    walk = make(RowShadedFrame, 64, 2000);
  // 65 is a key and not a size, and any value other than 64 or 65 gives the 128-pixel set.
  // EncodeBench handles its own special value, 0, before calling here.
  return side == 64 ? small : side == 65 ? walk : large;
}

const wxImage& Background() {
  static const wxImage picture = PaintedBackground(8192, 4096);
  return picture;
}

// Copies no pixels: the source refers to the image's own planes, so the image must outlive it. The
// frame size equals the picture size, as these pictures fill their whole frame.
PngSource SourceOf(const wxImage& image) {
  PngSource s;
  s.rgb = image.GetData();
  s.alpha = image.GetAlpha();
  s.frameWidth = s.width = image.GetWidth();
  s.frameHeight = s.height = image.GetHeight();
  return s;
}

// Encodes every frame (on every core, or on one thread), or the background.
void EncodeBench(benchmark::State& state, int side, bool allCores, PngColour colour, PngSettings settings) {
  std::unique_ptr<tbb::global_control> one(
      allCores ? nullptr : new tbb::global_control(tbb::global_control::max_allowed_parallelism, 1));
  // Puts the single background in a vector so that the loop below serves both cases. Copying a
  // wxImage shares its pixels, so this is cheap once the background exists.
  const std::vector<wxImage> background{Background()};
  const std::vector<wxImage>& pictures = side == 0 ? background : Frames(side);
  // One output for each picture, so parallel calls write to different vectors and need no lock.
  std::vector<std::vector<uint8_t>> out(pictures.size());
  size_t bytes = 0;
  for (auto _ : state) {
    // The background is a single item here, so any gain it shows from more cores has to come from
    // inside the encoder.
    parallel::ForEach(0, pictures.size(),
                      [&](size_t i) { EncodePngPicture(SourceOf(pictures[i]), colour, out[i], settings); });
    // Starts again in each iteration, so that "out" ends as the size of one pass and not the sum
    // of them all.
    bytes = 0;
    for (const auto& png : out) bytes += png.size();
  }
  int64_t pixels = 0;
  // Widened before multiplying. The 2,000 frames of 64 x 64, for example, give 8,192,000 pixels,
  // reported as 32,768,000 RGBA bytes an iteration.
  for (const wxImage& p : pictures) pixels += int64_t{p.GetWidth()} * p.GetHeight();
  state.SetBytesProcessed(state.iterations() * pixels * 4);
  state.counters["out"] = static_cast<double>(bytes);
}

struct Choice {
  const char* name;
  PngSettings settings;
};

// Initialising this constant runs the lambda before main, so the benchmarks are registered by the
// time main runs them. Only names and settings are handled here; the pictures are built when a
// benchmark first needs them.
const int kRegistered = [] {
  using F = PngSettings::Filter;
  using D = PngSettings::Deflater;
  // An empty {} stands for PngSettings' own defaults. Each entry is multiplied by three frame
  // sets, two colour modes and two thread modes, so one more line adds twelve benchmarks.
  const Choice frameChoices[] = {
      {"chosen", {}},
      {"before:spng6filtered", {F::kAdaptive, 6, true, D::kSpng}},
      {"libdeflate6upFast", {F::kUp, 6, true, D::kLibdeflate}},
      {"spng6default", {F::kAdaptive, 6, false, D::kSpng}},
      {"spng3", {F::kAdaptive, 3, true, D::kSpng}},
      {"spng1", {F::kAdaptive, 1, true, D::kSpng}},
      {"spng4paeth", {F::kPaeth, 4, true, D::kSpng}},
      {"spng4up", {F::kUp, 4, true, D::kSpng}},
      {"spng4none", {F::kNone, 4, true, D::kSpng}},
      {"libdeflate6", {F::kAdaptive, 6, true, D::kLibdeflate}},
      {"libdeflate4", {F::kAdaptive, 4, true, D::kLibdeflate}},
      {"libdeflate1", {F::kAdaptive, 1, true, D::kLibdeflate}},
      {"libdeflate6up", {F::kUp, 6, true, D::kLibdeflate}},
      {"spng6up", {F::kUp, 6, true, D::kSpng}},
      {"spng6upDefault", {F::kUp, 6, false, D::kSpng}},
      {"libdeflate4up", {F::kUp, 4, true, D::kLibdeflate}},
      {"libdeflate9up", {F::kUp, 9, true, D::kLibdeflate}},
      {"libdeflate6paeth", {F::kPaeth, 6, true, D::kLibdeflate}},
      {"libdeflate5sub", {F::kSub, 5, true, D::kLibdeflate}},
      {"libdeflate7sub", {F::kSub, 7, true, D::kLibdeflate}},
      {"libdeflate6none", {F::kNone, 6, true, D::kLibdeflate}},
  };
  for (int side : {64, 65, 128})
    for (bool rgba : {true, false})
      for (const Choice& c : frameChoices)
        for (bool all : {true, false}) {
          const std::string set = side == 65 ? "Walk64" : std::to_string(side);
          // Gives names such as BM_PngFramesWalk64Fitted/spng3/one_thread, whose parts can be
          // picked out with --benchmark_filter.
          const std::string name = "BM_PngFrames" + set + (rgba ? "Rgba/" : "Fitted/") + c.name +
                                   (all ? "/all_cores" : "/one_thread");
          // The arguments are stored by value, so the settings remain valid after the local array
          // is gone.
          benchmark::RegisterBenchmark(name.c_str(), EncodeBench, side, all,
                                       rgba ? PngColour::kRgba : PngColour::kFitted, c.settings)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
  const Choice backgroundChoices[] = {
      {"chosen", {}},
      {"bands6allFilters", {F::kAdaptive, 6, true, D::kZlibBands}},
      {"bands6default", {F::kAdaptiveSubUp, 6, false, D::kZlibBands}},
      {"bands4upFast", {F::kUp, 4, true, D::kZlibBands}},
      {"bands4", {F::kAdaptive, 4, false, D::kZlibBands}},
      {"bands6paeth", {F::kPaeth, 6, false, D::kZlibBands}},
      {"bands6up", {F::kUp, 6, false, D::kZlibBands}},
      {"bands5up", {F::kUp, 5, false, D::kZlibBands}},
      {"bands4up", {F::kUp, 4, false, D::kZlibBands}},
      {"bands3up", {F::kUp, 3, false, D::kZlibBands}},
      {"bands4upFiltered", {F::kUp, 4, true, D::kZlibBands}},
      {"bands4paeth", {F::kPaeth, 4, false, D::kZlibBands}},
      {"bands4sub", {F::kSub, 4, false, D::kZlibBands}},
      {"spng6default_one_stream", {F::kAdaptive, 6, false, D::kSpng}},
      {"libdeflate6_one_stream", {F::kAdaptive, 6, false, D::kLibdeflate}},
  };
  for (const Choice& c : backgroundChoices)
    for (bool all : {true, false}) {
      // The first piece must be a std::string, since two character pointers cannot be joined with
      // +.
      const std::string name = std::string("BM_PngBackground/") + c.name + (all ? "/all_cores" : "/one_thread");
      // Side 0 selects the background in EncodeBench.
      benchmark::RegisterBenchmark(name.c_str(), EncodeBench, 0, all, PngColour::kFitted, c.settings)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  // The value carries no meaning; it only gives the constant something to be initialised with.
  return 0;
}();

}  // namespace
