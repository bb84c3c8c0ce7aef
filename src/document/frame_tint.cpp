// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/frame_tint.h"

#include <algorithm>

#include "formats/pixels16.h"
#include "formats/registry.h"

// Tints frames either as 16-bit words through a lookup table or on their 8-bit colours. The
// constructor decides once, setting layout and building the table together, and Apply chooses its
// path by layout, so one object serves many frames. On the word path Apply packs the whole frame,
// then looks up and unpacks it in blocks of rows.
FrameTint::FrameTint(const tint::TintValues& values, SpriteFormat format, PixelFormat16 pixelFormat) : values(values) {
  const FileFormat* entry = FindFormat(format);
  const bool sixteenBit = entry && entry->caps.pixels16;
  // The neutral set changes nothing either way, so it keeps the exact copy.
  if (!sixteenBit || values == tint::kNeutralTint) return;
  layout = pixelFormat;
  table = tint::TintWordTable(
      values, pixelFormat == PixelFormat16::RGB555 ? tint::WordLayout::RGB555 : tint::WordLayout::RGB565);
}

wxImage FrameTint::Apply(const wxImage& frame, const tint::TintRowProgress& progress) const {
  if (!layout || !frame.IsOk()) return tint::TintImage(frame, values, progress);
  const int width = frame.GetWidth(), height = frame.GetHeight();
  const size_t rowPixels = static_cast<size_t>(width);
  const std::vector<uint16_t> words = PackPixels16(frame, *layout);
  wxImage out(width, height, false);
  if (!out.IsOk()) return wxImage();
  out.SetAlpha();
  if (!out.GetAlpha()) return wxImage();  // no memory for the plane
  constexpr int kRowsPerReport = 32;
  // Holds one block at two bytes per pixel and is reused; 70 rows are handled as 32, 32 and 6.
  std::vector<uint8_t> bytes(rowPixels * kRowsPerReport * 2);
  for (int y = 0; y < height; y += kRowsPerReport) {
    if (progress && !progress(y, height)) return wxImage();
    const size_t first = static_cast<size_t>(y) * rowPixels;
    const size_t count = static_cast<size_t>(std::min(kRowsPerReport, height - y)) * rowPixels;
    for (size_t i = 0; i < count; ++i) {
      const uint16_t tinted = table[words[first + i]];
      // Splits the word low byte first: 0x1234 becomes 0x34, 0x12.
      bytes[2 * i] = static_cast<uint8_t>(tinted & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>(tinted >> 8);
    }
    UnpackPixels16(bytes.data(), count, *layout, out.GetData() + first * 3, out.GetAlpha() + first);
  }
  // This last report can still cancel, which discards the finished image.
  if (progress && !progress(height, height)) return wxImage();
  return out;
}
