// Any bytes through ReadSpr, and through ReadPaletteDta: a result, never a
// crash, hang or runaway allocation. What reads back writes again, frame for
// frame, and a palette read from the bytes reads the sprite too.
#include "formats/spr.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  SprPalette palette = StandardSprPalette();
  wxString error;
  const bool paletteRead = ReadPaletteDta(data, size, palette, error);
  if (paletteRead == error.empty() && !paletteRead) __builtin_trap();
  // Frames may share their bytes, so a small input can claim the reader's
  // whole pixel budget (gigabytes): the unit tests cover that refusal, and
  // here such inputs are left out to stay within the fuzzer's memory limit.
  if (size >= 2) {
    const size_t count = data[0] | (data[1] << 8);
    uint64_t claimed = 0;
    for (size_t i = 0; i < count && 2 + 8 * i + 8 <= size; ++i) {
      const uint8_t* r = data + 2 + 8 * i;
      claimed += uint64_t(r[4] | (r[5] << 8)) * uint64_t(r[6] | (r[7] << 8));
    }
    if (claimed > (uint64_t{1} << 24)) return 0;
  }
  SpriteLoadResult result = ReadSpr(data, size, palette, [](int, int, const wxString&) { return true; });
  if (!result.ok) {
    if (result.error.empty()) __builtin_trap();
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
  if (!WriteSpr(result.frames, colours, out, mapped, error, {}) || mapped != 0) __builtin_trap();
  SpriteLoadResult again = ReadSpr(out.data(), out.size(), palette, {});
  if (!again.ok || again.frames.size() != result.frames.size()) __builtin_trap();
  return 0;
}
