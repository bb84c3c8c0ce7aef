// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/spr.h"

#include <algorithm>
#include <atomic>

#include "formats/byte_io.h"
#include "formats/errors.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/spr_indices.h"

namespace {

// 256 lines "R G B", generated at configure time from data/creatures1-palette.txt.
constexpr uint8_t kStandardPalette[768] = {
#include "formats/creatures1_palette.inc"
};

// Holds the one shared pointer behind SprColoursInUse and UseSprColours. Being a local static, it
// is built on first use, when the standard palette its default value copies can be built too. It
// is returned by reference so that both work on the same pointer; touch it only through the atomic
// calls, or a reader could race with a palette change.
std::shared_ptr<const SprColours>& CurrentColours() {
  static std::shared_ptr<const SprColours> current = std::make_shared<SprColours>();
  return current;
}

// The frame count alone; there is no flags word. Three frames therefore have their pixels start no
// earlier than 2 + 8 * 3 = 26.
constexpr size_t kHeader = 2;
constexpr size_t kRecord = 8;


// For each index, whether another, lower one has the same colour.
std::array<bool, 256> RepeatedColours(const SprPalette& palette) {
  std::array<bool, 256> repeated{};
  // Starts at 1 because index 0 means transparent, whatever its colour. If 5 and 9 hold the same
  // colour, the search gives 5 for both, so only 9 is marked.
  for (size_t k = 1; k < 256; ++k)
    repeated[k] = ExactPaletteIndex(palette, palette[k].r, palette[k].g, palette[k].b) != k;
  return repeated;
}

// Checks every wanted record in one pass and builds the images in a second, which can then use
// offsets and sizes without testing them again.
SpriteLoadResult ReadFrames(const uint8_t* data, size_t size, const SprPalette& palette, const LoadOptions& options) {
  SpriteLoadResult result;
  result.format = SpriteFormat::SPR;
  result.pixelFormat = PixelFormat16::RGB565;
  if (size < kHeader) {
    result.Fail(FileError::SprHeaderTooSmall);
    return result;
  }
  const unsigned count = byteio::U16(data);
  if (!byteio::InRange(kHeader, uint64_t{kRecord} * count, size)) {
    result.Fail(FileError::FrameHeadersCut);
    return result;
  }
  // Every frame wanted is checked, and the whole load measured, before any is
  // made: frames may share their bytes, so a small file can claim gigapixels.
  const unsigned wanted = static_cast<unsigned>(std::min<size_t>(count, options.maxFrames));
  for (unsigned i = 0; i < wanted; ++i) {
    const uint8_t* record = data + kHeader + kRecord * i;
    const uint32_t offset = byteio::U32(record);
    const unsigned width = byteio::U16(record + 4), height = byteio::U16(record + 6);
    if (width == 0 || height == 0) {
      result.Fail(FileError::FrameSizeInvalid, Numbers(i, width, height));
      return result;
    }
    // Measured against all the records in the file, not just the wanted ones, so a limited load
    // refuses the same offsets for a frame as a full one.
    if (offset < kHeader + uint64_t{kRecord} * count) {
      result.Fail(FileError::SprFrameInHeaders, Numbers(i));
      return result;
    }
    if (!byteio::InRange(offset, uint64_t{width} * height, size)) {
      result.Fail(FileError::FramePixelsPastEnd, Numbers(i));
      return result;
    }
    // Counted per frame even where frames share bytes, since each gets its own image in memory.
    result.neededPixels += uint64_t{width} * height;
  }
  if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;
  const std::array<bool, 256> repeated = RepeatedColours(palette);
  for (unsigned i = 0; i < wanted; ++i) {
    if (!ReportProgress(options.progress, i, count, "Decoding frames", result.failure)) return result;
    const uint8_t* record = data + kHeader + kRecord * i;
    const uint32_t offset = byteio::U32(record);
    const unsigned width = byteio::U16(record + 4), height = byteio::U16(record + 6);
    wxImage frame;
    if (!AllocateFrame(static_cast<int>(width), static_cast<int>(height), frame)) {
      result.Fail(FileError::OutOfMemoryReading);
      return result;
    }
    const uint8_t* index = data + offset;
    const size_t pixels = size_t{width} * height;
    SprIndicesToRgba(index, pixels, palette, frame.GetData(), frame.GetAlpha());
    // The RGB pixels cannot tell two indices of one colour apart, so a frame that uses a repeated
    // one carries its raw indices along as an image option. SprIndexer::Frame takes them back when
    // saving. Other frames need no copy: ExactPaletteIndex finds their indices again from the
    // colours.
    if (std::any_of(index, index + pixels, [&](uint8_t k) { return repeated[k]; }))
      frame.SetOption(kSprIndexOption, wxString::From8BitData(reinterpret_cast<const char*>(index), pixels));
    result.frames.push_back(std::move(frame));
  }
  result.ok = true;
  return result;
}

}  // namespace

const SprPalette& StandardSprPalette() {
  // Filled once by the lambda on the first call; later calls return the same palette.
  static const SprPalette palette = [] {
    SprPalette p;
    for (size_t i = 0; i < 256; ++i)
      p[i] = {kStandardPalette[3 * i], kStandardPalette[3 * i + 1], kStandardPalette[3 * i + 2]};
    return p;
  }();
  return palette;
}

Failure ReadPaletteDta(const uint8_t* data, size_t size, SprPalette& palette) {
  if (size != 768) return {FileError::PaletteWrongSize, Numbers(size)};
  // All 768 values are checked before the first is stored, which is what leaves `palette`
  // untouched on failure. The failure names the position and the value.
  for (size_t i = 0; i < 768; ++i)
    if (data[i] > 63) return {FileError::PaletteValueTooHigh, Numbers(i, data[i])};
  for (size_t i = 0; i < 256; ++i) {
    // The largest value, 63, becomes 252, so full white in the file is 252, 252, 252 here and not
    // 255.
    palette[i] = {static_cast<uint8_t>(data[3 * i] * 4), static_cast<uint8_t>(data[3 * i + 1] * 4),
                  static_cast<uint8_t>(data[3 * i + 2] * 4)};
  }
  return {};
}

// The caller gets its own reference, so the colours it holds stay alive and unchanged if
// UseSprColours puts others in place meanwhile.
std::shared_ptr<const SprColours> SprColoursInUse() { return std::atomic_load(&CurrentColours()); }

void UseSprColours(std::shared_ptr<const SprColours> colours) {
  // A null pointer is ignored and the earlier choice stays, so SprColoursInUse never returns null.
  if (colours) std::atomic_store(&CurrentColours(), std::move(colours));
}

uint8_t ExactPaletteIndex(const SprPalette& palette, uint8_t r, uint8_t g, uint8_t b) {
  // A colour found only at index 0 counts as not in the palette, because writing 0 would make the
  // pixel transparent. Among repeated colours the lowest index wins.
  for (size_t k = 1; k < 256; ++k) {
    if (palette[k] == PaletteColour{r, g, b}) return static_cast<uint8_t>(k);
  }
  return 0;
}

SpriteLoadResult ReadSpr(const uint8_t* data, size_t size, const SprPalette& palette, const LoadOptions& options) {
  return ReadFrames(data, size, palette, options);
}

// Writes all records first, which is possible because a frame's data size is simply width times
// height, then the indices in the same order. A failure after the records are written leaves a
// partial file in `out`, so use it only on success.
Failure WriteSpr(const FrameList& frames, const SprColours& colours, std::vector<uint8_t>& out, size_t& mappedColours,
                 const ProgressCallback& progress, bool dither) {
  mappedColours = 0;
  Failure failure;
  if (frames.empty()) return {FileError::NoFramesToSave, {}};
  if (frames.size() > 65535) return {FileError::SprTooManyFrames, {}};
  if (!limits::CheckStoredSides(frames, failure)) return failure;
  const size_t count = frames.size();
  // Summed in 64 bits and tested before anything is written, so the 32-bit running offset below
  // cannot wrap.
  uint64_t total = kHeader + kRecord * count;
  for (const wxImage& frame : frames) {
    if (!frame.IsOk() || frame.GetWidth() <= 0 || frame.GetHeight() <= 0) return {FileError::SprEmptyFrame, {}};
    total += uint64_t(frame.GetWidth()) * uint64_t(frame.GetHeight());
  }
  if (total > 0xFFFFFFFFu) return {FileError::FramesBeyondOffsets, {}};
  out.clear();
  out.reserve(static_cast<size_t>(total));
  byteio::AppendU16(out, static_cast<uint32_t>(count));
  // The first frame's data follows the last record. For frames of 10 x 4 and 6 x 6 the offsets are
  // 18 and 18 + 40 = 58, and the file ends at 94.
  uint32_t offset = static_cast<uint32_t>(kHeader + kRecord * count);
  for (const wxImage& frame : frames) {
    byteio::AppendU32(out, offset);
    byteio::AppendU16(out, static_cast<uint32_t>(frame.GetWidth()));
    byteio::AppendU16(out, static_cast<uint32_t>(frame.GetHeight()));
    offset += static_cast<uint32_t>(uint64_t(frame.GetWidth()) * uint64_t(frame.GetHeight()));
  }
  // One indexer for all the frames, so a colour gets the same match throughout the file and is
  // counted once however many frames use it.
  SprIndexer indexer(colours, dither);
  std::vector<uint8_t> indices;
  for (size_t i = 0; i < count; ++i) {
    if (!ReportProgress(progress, i, count, "Encoding frames", failure)) return failure;
    // Fails when a colour is not in the palette and `colours.nearest` is not set.
    if (!indexer.Frame(frames[i], indices)) return {FileError::SprNoMatching, {}};
    out.insert(out.end(), indices.begin(), indices.end());
  }
  mappedColours = indexer.MappedColours();
  return {};
}

FileFormat SprFormat() {
  FileFormat f = GameFormat("spr", SpriteFormat::SPR, "SPR - Creatures 1, 256-color palette", 6);
  f.mimeType = "image/x-creatures-spr";
  f.mimeComment = "Creatures 1 SPR sprite";
  // No flags word: the first record's offset pointing right past the records
  // is only a hint.
  f.recognise = [](const uint8_t* d, size_t n) {
    // The length test comes first so that the count and the offset can be read. With 3 frames, the
    // offset must be 26.
    return n >= 6 && byteio::U16(d) > 0 && byteio::U32(d + 2) == 2u + 8u * byteio::U16(d);
  };
  f.caps.frames = f.caps.palette8 = true;
  f.gameBackground = BackgroundLayout{58, 8};  // the first game's: 464 tiles
  f.read = [](const uint8_t* data, size_t size, const LoadOptions& options) {
    // The palette is looked up at each read, not when the entry is made, so a later choice takes
    // effect. The temporary pointer keeps it alive until the call returns.
    return ReadSpr(data, size, SprColoursInUse()->palette, options);
  };
  f.write = [](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
               const ProgressCallback& progress) {
    return WriteSpr(frames, *SprColoursInUse(), out, options.mappedColours, progress, options.dither);
  };
  return f;
}
