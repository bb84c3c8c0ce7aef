// SPDX-License-Identifier: GPL-3.0-or-later
// A BMP sheet and its HED from one input: the first 12 bytes are the HED (when
// there are that many), the rest the picture.
#include "formats/bmp_sheet.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  const size_t hedSize = size >= 12 ? 12 : 0;
  const std::vector<uint8_t> hed(data, data + hedSize);
  // A HED may ask for 65535 cells; a few hundred cover the slicing and keep each run short.
  LoadOptions options = fuzzsupport::Options();
  options.maxFrames = 256;
  SpriteLoadResult result = DecodeBmpSheet(data + hedSize, size - hedSize, hed, options);
  if (result.ok)
    for (const wxImage& frame : result.frames)
      if (!frame.IsOk() || !frame.HasAlpha()) __builtin_trap();
  return 0;
}
