// The game's TINT recolouring, reproduced exactly in integer arithmetic.
#pragma once

#include <wx/image.h>

#include <array>
#include <cstdint>
#include <functional>

namespace tint {

// red, green, blue, rotation, swap; each 0 to 255, 128 neutral.
using TintValues = std::array<int32_t, 5>;

inline constexpr TintValues kNeutralTint{128, 128, 128, 128, 128};

struct Rgb8 {
  uint8_t r, g, b;
};

// (rowsDone, rowCount) -> keep going. May be empty.
using TintRowProgress = std::function<bool(int rowsDone, int rowCount)>;

Rgb8 TintColour(uint8_t r, uint8_t g, uint8_t b, const TintValues& values);

// A recoloured deep copy of source; invalid when source is invalid or the
// progress callable cancelled.
wxImage TintImage(const wxImage& source, const TintValues& values, const TintRowProgress& progress);

}  // namespace tint
