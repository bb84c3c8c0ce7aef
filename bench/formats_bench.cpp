// SPDX-License-Identifier: GPL-3.0-or-later
// The file-format kernels: 16-bit packing (each kernel and the scalar rule on the same
// 4096 x 4096 frame BM_Memcpy copies), encoding/decoding a 1000-frame
// 128 x 128 sprite whose figure stands on a transparent surround, and an
// 8192 x 4096 background. Every figure counts the decoded RGBA bytes. The
// benchmarks without "Parallel" in their name run on one thread.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <spng.h>

#include "formats/blk.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"
#include "formats/picture_probe.h"
#include "formats/pixel_kernels.h"
#include "formats/pixels16.h"
#include "formats/s16_c16.h"
#include "formats/s32.h"

namespace {

constexpr int kSide = 4096;
// This comes to 16,777,216 pixels, or 67,108,864 bytes at four a pixel, the same amount BM_Memcpy
// copies. The ratio between the two only holds while both use the same side.
constexpr size_t kPixels = size_t{kSide} * kSide;

// Colour and alpha sit in separate planes because the kernels take them as two pointers. The
// generator starts from a constant, so every run packs the same bytes; alpha carries the sequence
// on from where the colours stopped.
struct Planes {
  std::vector<uint8_t> rgb, alpha;
  std::vector<uint16_t> out;
  Planes() : rgb(kPixels * 3), alpha(kPixels), out(kPixels) {
    uint32_t v = 12345;
    for (auto& b : rgb) b = static_cast<uint8_t>(v = v * 1664525u + 1013904223u) >> 0;
    for (auto& a : alpha) a = static_cast<uint8_t>((v = v * 1664525u + 1013904223u) >> 24);
  }
};
// Built on the first call and kept until exit, so the packing benchmarks read the same memory.
// PackBench asks for it before its loop, which keeps the fill out of the timing.
const Planes& SharedPlanes() {
  static Planes planes;
  return planes;
}

// Takes the packing function as a pointer so that the AVX2, portable and scalar versions run
// through one loop on one input.
void PackBench(benchmark::State& state,
               void (*pack)(const uint8_t*, const uint8_t*, size_t, PixelFormat16, uint16_t*)) {
  const Planes& p = SharedPlanes();
  // Allocated and zeroed before the loop, so a pass measures packing into existing memory and not
  // the allocation.
  std::vector<uint16_t> out(kPixels);
  for (auto _ : state) {
    pack(p.rgb.data(), p.alpha.data(), kPixels, PixelFormat16::RGB565, out.data());
    // Nothing reads the packed pixels, so this call and the next make the compiler treat them as
    // used; without them it could drop the stores.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Counts the 3 colour bytes and 1 alpha byte read for a pixel, not the 2 bytes written, to be
  // comparable with BM_Memcpy.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels * 4));
}

// Each version of the kernels by name, whichever the process chose; the
// other benchmarks use the chosen one (TESSALOOM_SIMD=portable forces it).
void BM_PackPixels16_Avx2(benchmark::State& state) {
  const PixelKernels* avx2 = Avx2PixelKernels();
  // SkipWithError only marks the run as skipped; the return is what keeps the null pointer from
  // being used below.
  if (!avx2) {
    state.SkipWithError("no AVX2 kernels on this processor or build");
    return;
  }
  PackBench(state, avx2->pack16);
}
void BM_PackPixels16_Portable(benchmark::State& state) { PackBench(state, PortablePixelKernels().pack16); }
void BM_PackPixels16_Scalar(benchmark::State& state) { PackBench(state, PackPixels16Scalar); }
BENCHMARK(BM_PackPixels16_Avx2);
BENCHMARK(BM_PackPixels16_Portable);
BENCHMARK(BM_PackPixels16_Scalar);

// A walking figure: an opaque shaded ellipse with a few holes on transparency.
const FrameList& Sprite() {
  static const FrameList frames = [] {
    FrameList out;
    for (int f = 0; f < 1000; ++f) {
      // Cleared to black, because pixels outside the figure are skipped below and get no colour of
      // their own.
      wxImage image(128, 128, true);
      image.InitAlpha();
      unsigned char* rgb = image.GetData();
      unsigned char* alpha = image.GetAlpha();
      const int cx = 64 + (f % 7) - 3, cy = 64;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          const int dx = x - cx, dy = y - cy, i = y * 128 + x;
          // The weight of 4 on dx makes the ellipse 30 pixels wide and 60 high on each side of its
          // centre. With cx between 61 and 67 it spans at most x 31 to 97 and y 4 to 124, inside
          // the frame. The second test cuts diagonal lines of holes, 23 pixels apart along a row,
          // that move one pixel each frame.
          const bool inside = dx * dx * 4 + dy * dy <= 60 * 60 && ((x + y + f) % 23 != 0);
          alpha[i] = inside ? 255 : 0;
          if (!inside) continue;
          // Inside the ellipse dx stays within -30 to 30 and dy within -60 to 60, so red is 90 to
          // 162, green 50 to 110 and blue 40 to 103, and no cast wraps.
          rgb[3 * i + 0] = static_cast<unsigned char>(120 + dx + f % 13);
          rgb[3 * i + 1] = static_cast<unsigned char>(80 + dy / 2);
          rgb[3 * i + 2] = static_cast<unsigned char>(40 + (x * y) % 64);
        }
      out.push_back(image);
    }
    return out;
  }();
  return frames;
}
// 65,536,000 bytes. One iteration of a sprite benchmark handles all 1000 frames, so its time is
// for the whole sprite and not for one frame.
constexpr int64_t kSpriteBytes = 1000ll * 128 * 128 * 4;

// Limits the benchmark to one thread while it lives.
struct OneThread {
  // TBB applies the limit from construction to destruction, so the object must outlive the timed
  // loop; an unnamed temporary would lift the limit at once.
  tbb::global_control control{tbb::global_control::max_allowed_parallelism, 1};
};

void BM_C16Encode(benchmark::State& state) {
  OneThread one;
  std::vector<uint8_t> out;
  wxString error;
  for (auto _ : state) {
    WriteC16(Sprite(), PixelFormat16::RGB565, out, {});
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
BENCHMARK(BM_C16Encode)->Unit(benchmark::kMillisecond);

// Encodes the sprite once, then times only reading it back. One reader takes both formats, so c16
// just picks the writer.
void DecodeBench(benchmark::State& state, bool c16, bool parallel) {
  // Null leaves TBB's parallelism as it was; otherwise the limit holds until the function returns
  // and covers the encoding as well.
  std::unique_ptr<OneThread> one(parallel ? nullptr : new OneThread);
  std::vector<uint8_t> file;
  (c16 ? WriteC16 : WriteS16)(Sprite(), PixelFormat16::RGB565, file, {});
  for (auto _ : state) {
    SpriteLoadResult r = ReadS16C16(file.data(), file.size(), {});
    // Marks the run as an error, so that a quick failure is not reported as a fast decode.
    if (!r.ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(r.frames.data());
  }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
void BM_C16Decode(benchmark::State& state) { DecodeBench(state, true, false); }
void BM_C16DecodeParallel(benchmark::State& state) { DecodeBench(state, true, true); }
void BM_S16Decode(benchmark::State& state) { DecodeBench(state, false, false); }
BENCHMARK(BM_C16Decode)->Unit(benchmark::kMillisecond);
// Measured in wall time, because the default CPU time is that of the benchmark's own thread and
// would miss work done on TBB's other threads.
BENCHMARK(BM_C16DecodeParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_S16Decode)->Unit(benchmark::kMillisecond);

// An 8192 x 4096 background (64 x 32 tiles) of noise, every pixel opaque.
const std::vector<uint8_t>& Background(bool blk32) {
  static const auto make = [](bool thirtyTwo) {
    wxImage image(8192, 4096, false);
    uint32_t v = 7;
    unsigned char* rgb = image.GetData();
    for (size_t i = 0; i < size_t{8192} * 4096 * 3; ++i)
      rgb[i] = static_cast<uint8_t>((v = v * 1664525u + 1013904223u) >> 24);
    image.SetAlpha();
    // SetAlpha without data allocates a plane but leaves its contents unset, so it has to be
    // filled here.
    std::memset(image.GetAlpha(), 255, size_t{8192} * 4096);
    std::vector<uint8_t> file;
    wxString error;
    SpriteSaveOptions options;
    WriteBlk(thirtyTwo, {image}, PixelFormat16::RGB565, options, file, {});
    return file;
  };
  // Both files are made on the first call, whichever one is asked for. BlkDecodeBench makes that
  // call before its loop, so the cost is not timed.
  static const std::vector<uint8_t> sixteen = make(false), thirtyTwo = make(true);
  return blk32 ? thirtyTwo : sixteen;
}
// 134,217,728 bytes: four for each decoded pixel, although RGB565 stores a pixel in two.
constexpr int64_t kBackgroundBytes = 8192ll * 4096 * 4;

void BlkDecodeBench(benchmark::State& state, bool parallel) {
  std::unique_ptr<OneThread> one(parallel ? nullptr : new OneThread);
  const std::vector<uint8_t>& file = Background(false);
  for (auto _ : state) {
    SpriteLoadResult r = ReadBlk(file.data(), file.size(), {});
    if (!r.ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(r.frames.data());
  }
  state.SetBytesProcessed(state.iterations() * kBackgroundBytes);
}
void BM_BlkDecode(benchmark::State& state) { BlkDecodeBench(state, false); }
void BM_BlkDecodeParallel(benchmark::State& state) { BlkDecodeBench(state, true); }
BENCHMARK(BM_BlkDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlkDecodeParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// All cores; BM_S32EncodeOneThread is the same on one thread.
void S32EncodeBench(benchmark::State& state, bool parallel) {
  std::unique_ptr<OneThread> one(parallel ? nullptr : new OneThread);
  std::vector<uint8_t> out;
  wxString error;
  for (auto _ : state) {
    WriteS32(Sprite(), out, {});
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
void BM_S32Encode(benchmark::State& state) { S32EncodeBench(state, true); }
void BM_S32EncodeOneThread(benchmark::State& state) { S32EncodeBench(state, false); }
BENCHMARK(BM_S32Encode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_S32EncodeOneThread)->Unit(benchmark::kMillisecond);

void S32DecodeBench(benchmark::State& state, bool parallel) {
  std::unique_ptr<OneThread> one(parallel ? nullptr : new OneThread);
  std::vector<uint8_t> file;
  wxString error;
  // Written before the loop, so only ReadS32 is timed.
  WriteS32(Sprite(), file, {});
  for (auto _ : state) {
    SpriteLoadResult r = ReadS32(file.data(), file.size(), {});
    if (!r.ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(r.frames.data());
  }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
void BM_S32Decode(benchmark::State& state) { S32DecodeBench(state, true); }
void BM_S32DecodeOneThread(benchmark::State& state) { S32DecodeBench(state, false); }
BENCHMARK(BM_S32Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_S32DecodeOneThread)->Unit(benchmark::kMillisecond);

// The two PNG codecs on the sprite's frames, one thread: the image library's
// (libpng through wxImage) and libspng, each way.
void BM_PngEncodeWx(benchmark::State& state) {
  std::vector<uint8_t> out;
  for (auto _ : state)
    for (const wxImage& frame : Sprite()) {
      // Each frame gets a new stream, so growing it from empty is part of the measured time.
      // SaveFile finds the PNG handler because main calls wxInitAllImageHandlers first.
      wxMemoryOutputStream stream;
      frame.SaveFile(stream, wxBITMAP_TYPE_PNG);
      benchmark::DoNotOptimize(stream.GetSize());
    }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
BENCHMARK(BM_PngEncodeWx)->Unit(benchmark::kMillisecond);

void BM_PngEncodeSpng(benchmark::State& state) {
  std::vector<uint8_t> out;
  for (auto _ : state)
    for (const wxImage& frame : Sprite()) {
      EncodePng(frame, out, PngColour::kRgba);
      benchmark::DoNotOptimize(out.data());
    }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
BENCHMARK(BM_PngEncodeSpng)->Unit(benchmark::kMillisecond);

// Encoded once and shared, so BM_PngDecodeWx and BM_PngDecodeSpng read identical files and their
// times can be compared.
const std::vector<std::vector<uint8_t>>& SpritePngs() {
  static const auto pngs = [] {
    std::vector<std::vector<uint8_t>> out;
    for (const wxImage& frame : Sprite()) {
      // Adds an empty buffer first so that the encoder writes straight into its final place.
      out.emplace_back();
      EncodePng(frame, out.back());
    }
    return out;
  }();
  return pngs;
}

void BM_PngDecodeWx(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& png : SpritePngs()) {
      // Budget, image and error are new for each file, so nothing carries over from one picture to
      // the next.
      limits::PixelBudget budget;
      wxImage image;
      Failure error;
      // The probe is part of the measured time, since DecodePicture takes its result as an
      // argument.
      DecodePicture(png.data(), png.size(), ProbePicture(png.data(), png.size()), "Frame", budget, image, error);
      benchmark::DoNotOptimize(image.GetData());
    }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
BENCHMARK(BM_PngDecodeWx)->Unit(benchmark::kMillisecond);

// libspng to RGBA, then split into the frame's two planes as a frame needs.
void BM_PngDecodeSpng(benchmark::State& state) {
  std::vector<uint8_t> rgba;
  for (auto _ : state)
    for (const auto& png : SpritePngs()) {
      // A libspng context decodes one image, hence a new one for each file. The order below
      // matters: the size comes from the PNG's header, so the buffer must be set first, and rgba
      // must have its full length before the decoder writes to it.
      spng_ctx* ctx = spng_ctx_new(0);
      spng_set_png_buffer(ctx, png.data(), png.size());
      size_t length = 0;
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length);
      rgba.resize(length);
      // SPNG_DECODE_TRNS applies a tRNS chunk to the alpha bytes, for a PNG that keeps its
      // transparency there and not in an alpha channel.
      spng_decode_image(ctx, rgba.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
      spng_ctx_free(ctx);
      wxImage image;
      // The size is fixed to that of Sprite()'s frames: a decoded file is 65,536 bytes, so the
      // loop below fills 16,384 pixels, exactly 128 x 128. Change the two together.
      AllocateFrame(128, 128, image);
      unsigned char* rgb = image.GetData();
      unsigned char* alpha = image.GetAlpha();
      for (size_t i = 0; i < length / 4; ++i) {
        rgb[3 * i] = rgba[4 * i];
        rgb[3 * i + 1] = rgba[4 * i + 1];
        rgb[3 * i + 2] = rgba[4 * i + 2];
        alpha[i] = rgba[4 * i + 3];
      }
      benchmark::DoNotOptimize(image.GetData());
    }
  state.SetBytesProcessed(state.iterations() * kSpriteBytes);
}
BENCHMARK(BM_PngDecodeSpng)->Unit(benchmark::kMillisecond);

}  // namespace
