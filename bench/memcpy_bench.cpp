// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// The yardstick for the packing kernels: a 4096 x 4096 RGBA frame's RGB and
// alpha bytes copied.
static void BM_Memcpy(benchmark::State& state) {
  const size_t pixels = 4096u * 4096u;
  std::vector<unsigned char> rgb(pixels * 3, 7), alpha(pixels, 9), out(pixels * 4);
  for (auto _ : state) {
    std::memcpy(out.data(), rgb.data(), rgb.size());
    std::memcpy(out.data() + rgb.size(), alpha.data(), alpha.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels * 4));
}
BENCHMARK(BM_Memcpy);
