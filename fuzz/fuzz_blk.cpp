// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through ReadBlk: a result, never a crash, hang or runaway allocation.
#include "formats/blk.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  SpriteLoadResult result = ReadBlk(data, size, fuzzsupport::Options());
  if (result.ok)
    for (const wxImage& frame : result.frames)
      if (!frame.IsOk() || !frame.HasAlpha()) __builtin_trap();
  return 0;
}
