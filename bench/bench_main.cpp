// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks compare our kernels with memcpy or a deep copy of the same
// bytes in one run; read the ratios, not the absolute times.
#include <benchmark/benchmark.h>
#include <wx/image.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 2;
  wxInitAllImageHandlers();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
