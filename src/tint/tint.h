// SPDX-License-Identifier: GPL-3.0-or-later
// The game's TINT recolouring, reproduced exactly in integer arithmetic.
#pragma once

#include <wx/image.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tint {

// red, green, blue, rotation, swap; each 0 to 255, 128 neutral.
using TintValues = std::array<int32_t, 5>;

inline constexpr TintValues kNeutralTint{128, 128, 128, 128, 128};

// The game's CAOS command for the values: "tint 128 128 128 128 128".
wxString CommandText(const TintValues& values);

struct Rgb8 {
  uint8_t r, g, b;
};

// (rowsDone, rowCount) -> keep going. May be empty.
using TintRowProgress = std::function<bool(int rowsDone, int rowCount)>;

Rgb8 TintColour(uint8_t r, uint8_t g, uint8_t b, const TintValues& values);

// The two layouts of the game's 16-bit words, numbered as the files number
// them: RGB565 = 0, RGB555 = 1.
enum class WordLayout : int32_t { RGB565 = 0, RGB555 = 1 };

// The game's TINT of one 16-bit word. The game does not tint 8-bit colours of
// 16-bit sprites: it expands each word by plain shifts (the low bits of a
// channel hold the next channel's high bits), applies the TintColour steps and
// masks the result back into the layout. Word 0 (transparent) stays 0, a
// result of 0 becomes 1 so a tinted pixel stays opaque, and the neutral set
// is the identity.
uint16_t TintWord(uint16_t word, const TintValues& values, WordLayout layout);

// Every word's TintWord, indexed by the word: the table the game builds once
// for each tint.
std::vector<uint16_t> TintWordTable(const TintValues& values, WordLayout layout);

// A recoloured deep copy of source; invalid when source is invalid or the
// progress callable cancelled.
wxImage TintImage(const wxImage& source, const TintValues& values, const TintRowProgress& progress);

}  // namespace tint
