// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through every header reader (S16/C16, S32, BLK, BLK32), as the
// whole file and as the start of a longer one: a result, never a crash.
#include "formats/registry.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  for (const FileFormat& format : FormatTable()) {
    if (!format.readHeader) continue;
    for (uint64_t fileSize : {uint64_t(size), uint64_t(size) * 2 + 1000}) {
      SpriteHeader header;
      uint64_t needed = 0;
      // A finished header read is either a success or one failure.
      const bool done = format.readHeader(data, size, fileSize, header, needed);
      if (done && header.ok == static_cast<bool>(header.failure)) __builtin_trap();
    }
  }
  return 0;
}
