// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/saved_pixels.h"

#include <new>
#include <vector>

#include "formats/frame_image.h"
#include "formats/pixels16.h"
#include "formats/spr_indices.h"

namespace {

// Counts the pixels of `saved` that differ visibly from `frame`.
uint64_t ChangedPixels(const wxImage& frame, const wxImage& saved) {
  const size_t pixels = size_t(frame.GetWidth()) * size_t(frame.GetHeight());
  const uint8_t* rgb = frame.GetData();
  const uint8_t* alpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
  const uint8_t* rgb2 = saved.GetData();
  const uint8_t* alpha2 = saved.GetAlpha();
  uint64_t changed = 0;
  for (size_t p = 0; p < pixels; ++p) {
    const uint8_t a = alpha ? alpha[p] : 255;
    if (a != alpha2[p]) {
      ++changed;
    } else if (a != 0 &&
               (rgb[3 * p] != rgb2[3 * p] || rgb[3 * p + 1] != rgb2[3 * p + 1] || rgb[3 * p + 2] != rgb2[3 * p + 2])) {
      ++changed;
    }
  }
  return changed;
}

// Each pixel through the 16-bit layout and back, as S16, C16, BLK and BMP
// files hold it.
bool Through16(const wxImage& frame, PixelFormat16 layout, wxImage& out) {
  if (!AllocateFrame(frame.GetWidth(), frame.GetHeight(), out)) return false;
  const size_t pixels = size_t(frame.GetWidth()) * size_t(frame.GetHeight());
  const std::vector<uint16_t> words = PackPixels16(frame, layout);
  std::vector<uint8_t> bytes(2 * pixels);  // as the file stores them: little-endian
  for (size_t p = 0; p < pixels; ++p) {
    bytes[2 * p] = static_cast<uint8_t>(words[p] & 0xFF);
    bytes[2 * p + 1] = static_cast<uint8_t>(words[p] >> 8);
  }
  UnpackPixels16(bytes.data(), pixels, layout, out.GetData(), out.GetAlpha());
  return true;
}

bool ThroughPalette(SprIndexer& indexer, const SprPalette& palette, const wxImage& frame, wxImage& out) {
  std::vector<uint8_t> indices;
  if (!indexer.Frame(frame, indices) || !AllocateFrame(frame.GetWidth(), frame.GetHeight(), out)) return false;
  SprIndicesToRgba(indices.data(), indices.size(), palette, out.GetData(), out.GetAlpha());
  return true;
}

}  // namespace

SavedPixels FramesAsSaved(SpriteFormat format, const FrameList& frames, const SpriteSaveOptions& options,
                          const SprColours& sprColours) {
  SavedPixels result;
  const bool sixteen = format == SpriteFormat::S16 || format == SpriteFormat::C16 || format == SpriteFormat::BLK ||
                       format == SpriteFormat::BMP;
  if (!sixteen && format != SpriteFormat::SPR) return result;  // the 32-bit formats keep every pixel
  if (format == SpriteFormat::BMP && options.padded) {
    result.inMemory = false;
    return result;
  }
  // A BMP sheet always holds RGB565, whatever the document's layout.
  const PixelFormat16 layout = format == SpriteFormat::BMP ? PixelFormat16::RGB565 : options.pixelFormat;
  SprIndexer indexer(sprColours, options.dither);
  FrameList saved;
  try {
    saved.reserve(frames.size());
    for (const wxImage& frame : frames) {
      wxImage out;
      if (frame.IsOk()) {
        const bool made =
            sixteen ? Through16(frame, layout, out) : ThroughPalette(indexer, sprColours.palette, frame, out);
        if (!made) {
          result.inMemory = false;
          return result;
        }
        result.changed += ChangedPixels(frame, out);
      }
      saved.push_back(std::move(out));
    }
  } catch (const std::bad_alloc&) {
    // Caught here: this runs after a save has succeeded, outside any door,
    // and the window then reads the file back instead.
    result.inMemory = false;
    return result;
  }
  if (result.changed > 0) result.frames = std::move(saved);
  return result;
}
