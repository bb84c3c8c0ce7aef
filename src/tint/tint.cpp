// Placeholder until the transform lands.
#include "tint/tint.h"

namespace tint {

Rgb8 TintColour(uint8_t r, uint8_t g, uint8_t b, const TintValues&) { return {r, g, b}; }

wxImage TintImage(const wxImage& source, const TintValues&, const TintRowProgress&) { return source.Copy(); }

}  // namespace tint
