// SPDX-License-Identifier: GPL-3.0-or-later
// One TINT as the game applies it to a document's frames. The game tints a
// file of 16-bit pixels (a format whose entry has caps.pixels16) word by word
// through its table, so such frames are packed to the document's layout,
// tinted as words and expanded back; every other document is tinted on its
// 8-bit colours.
#pragma once

#include <wx/image.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/sprite_file.h"
#include "tint/tint.h"

class FrameTint {
 public:
  FrameTint(const tint::TintValues& values, SpriteFormat format, PixelFormat16 pixelFormat);

  const tint::TintValues& Values() const { return values; }
  // True when frames are tinted as 16-bit words.
  bool OnWords() const { return layout.has_value(); }

  // A recoloured copy, as tint::TintImage promises (invalid when the frame is
  // invalid or progress cancelled), with rows reported every 32.
  wxImage Apply(const wxImage& frame, const tint::TintRowProgress& progress) const;

 private:
  tint::TintValues values;
  std::optional<PixelFormat16> layout;
  std::vector<uint16_t> table;  // built once, for every frame
};
