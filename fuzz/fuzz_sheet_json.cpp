// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the JSON frame list beside a sheet picture: a list or one
// message, never a crash; every rectangle accepted lies inside the picture,
// and cutting by them gives frames of exactly their sizes.
#include "formats/sprite_sheet.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  constexpr int kWidth = 64, kHeight = 48;
  std::vector<wxRect> rects;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (ParseSheetJson(text, "sheet.json", kWidth, kHeight, rects)) {
    if (!rects.empty()) __builtin_trap();
    return 0;
  }
  if (rects.empty()) __builtin_trap();
  for (const wxRect& r : rects)
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.GetRight() >= kWidth || r.GetBottom() >= kHeight)
      __builtin_trap();
  // Cutting is bounded by the picture, so only short lists are cut.
  if (rects.size() > 64) return 0;
  static const wxImage picture = [] {
    wxImage image(kWidth, kHeight);
    image.InitAlpha();
    return image;
  }();
  FrameList frames;
  if (CutSheet(picture, rects, frames) || frames.size() != rects.size()) __builtin_trap();
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].GetSize() != rects[i].GetSize()) __builtin_trap();
  return 0;
}
