// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an ordinary picture through the dispatch: identified by its
// leading bytes and handed to the one decoder of its type.
#include "formats/picture_decode.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  SpriteLoadResult result = ReadPicture(data, size, false, fuzzsupport::Options());
  if (result.ok && (result.frames.size() != 1 || !result.frames[0].HasAlpha())) __builtin_trap();
  return 0;
}
