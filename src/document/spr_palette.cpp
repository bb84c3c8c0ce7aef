// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/spr_palette.h"

#include <array>
#include <vector>

#include "tint/oklab.h"

// Builds the nearest-colour matching for a palette and puts a chosen palette into use.
// MakeSprColours converts the entries to OKLab once and stores that table inside the nearest
// function, so a lookup converts just the colour asked for. UseSprPalette calls UseSprColours
// last, after any file has been read successfully.
std::shared_ptr<const SprColours> MakeSprColours(const SprPalette& palette) {
  auto colours = std::make_shared<SprColours>();
  colours->palette = palette;
  std::array<tint::Oklab, 256> lab;
  // Entry 0 is left unconverted because the search also starts at 1.
  for (size_t k = 1; k < 256; ++k) lab[k] = tint::SrgbToOklab(palette[k].r, palette[k].g, palette[k].b);
  colours->nearest = [lab](uint8_t r, uint8_t g, uint8_t b) {
    const tint::Oklab c = tint::SrgbToOklab(r, g, b);
    size_t best = 1;
    double bestDistance = -1;
    for (size_t k = 1; k < 256; ++k) {
      const double dL = c.L - lab[k].L, da = c.a - lab[k].a, db = c.b - lab[k].b;
      // Squared distances rank the same as true ones, so no root is needed.
      const double d = dL * dL + da * da + db * db;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    return static_cast<uint8_t>(best);
  };
  return colours;
}

Failure ReadPaletteFile(const wxString& path, SprPalette& palette) {
  ByteBuffer bytes;
  if (Failure failure = ReadWholeFile(path, bytes)) return failure;
  return ReadPaletteDta(bytes.data(), bytes.size(), palette);
}

Failure UseSprPalette(const wxString& path) {
  SprPalette palette = StandardSprPalette();
  if (!path.empty())
    if (Failure failure = ReadPaletteFile(path, palette)) return failure;
  UseSprColours(MakeSprColours(palette));
  return {};
}
