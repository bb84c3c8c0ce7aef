// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through ReadSpr, and through ReadPaletteDta: a result, never a
// crash, hang or runaway allocation. What reads back writes again, frame for
// frame, and a palette read from the bytes reads the sprite too.
#include "formats/spr.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  SprPalette palette = StandardSprPalette();
  // A failed read leaves the palette as it was; one that reads holds the bytes, scaled.
  if (ReadPaletteDta(data, size, palette)) {
    if (palette != StandardSprPalette()) __builtin_trap();
  } else {
    for (size_t i = 0; i < 256; ++i)
      if (!(palette[i] == PaletteColour{uint8_t(data[3 * i] * 4), uint8_t(data[3 * i + 1] * 4),
                                        uint8_t(data[3 * i + 2] * 4)}))
        __builtin_trap();
  }
  // Within the fuzzer's memory limit: larger claims are refused from the
  // records, as the unit tests check.
  LoadOptions options([](int, int, const wxString&) { return true; });
  options.maxPixels = uint64_t{1} << 24;
  SpriteLoadResult result = ReadSpr(data, size, palette, options);
  if (!result.ok) {
    if (!result.failure) __builtin_trap();
    return 0;
  }
  for (const wxImage& frame : result.frames)
    if (!frame.IsOk() || !frame.HasAlpha()) __builtin_trap();
  if (result.frames.empty()) return 0;
  SprColours colours;
  colours.palette = palette;
  colours.nearest = [](uint8_t, uint8_t, uint8_t) { return uint8_t{1}; };
  std::vector<uint8_t> out;
  size_t mapped = 0;
  if (WriteSpr(result.frames, colours, out, mapped, {}) || mapped != 0) __builtin_trap();
  SpriteLoadResult again = ReadSpr(out.data(), out.size(), palette, {});
  if (!again.ok || again.frames.size() != result.frames.size()) __builtin_trap();
  return 0;
}
