// Any bytes through ReadS16C16: a result, never a crash, hang or runaway allocation.
#include "formats/s16_c16.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  SpriteLoadResult result = ReadS16C16(data, size, fuzzsupport::Options());
  if (result.ok)
    for (const wxImage& frame : result.frames)
      if (!frame.IsOk() || !frame.HasAlpha()) __builtin_trap();
  return 0;
}
