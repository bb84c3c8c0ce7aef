// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through ReadS16C16: a result, never a crash, hang or runaway
// allocation. The records read from the file's start, longer each time the
// header reader asks, give what they give from the whole file.
#include <algorithm>

#include "formats/s16_c16.h"
#include "fuzz_support.h"

namespace {

bool SameHeader(const SpriteHeader& a, const SpriteHeader& b) {
  return a.ok == b.ok && a.Text() == b.Text() && a.format == b.format && a.pixelFormat == b.pixelFormat &&
         a.frameSizes == b.frameSizes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  SpriteLoadResult result = ReadS16C16(data, size, fuzzsupport::Options());
  if (result.ok)
    for (const wxImage& frame : result.frames)
      if (!frame.IsOk() || !frame.HasAlpha()) __builtin_trap();

  SpriteHeader whole;
  uint64_t needed = 0;
  const bool wholeRead = ReadS16C16Header(data, size, size, whole, needed);
  for (size_t start = std::min<size_t>(size, 1 + size / 5); start < size;) {
    SpriteHeader header;
    needed = 0;
    if (ReadS16C16Header(data, start, size, header, needed)) {
      if (!wholeRead || !SameHeader(header, whole)) __builtin_trap();
      break;
    }
    if (needed == 0) {
      if (wholeRead) __builtin_trap();  // only decoding can tell, from any part of the file
      break;
    }
    if (needed <= start || needed > size) __builtin_trap();  // always asks for more, never past the end
    start = static_cast<size_t>(needed);
  }
  return 0;
}
