// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/blk.h"

#include <algorithm>

#include "formats/batches.h"
#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"
#include "formats/pixels16.h"
#include "formats/png_encode.h"
#include "parallel/parallel.h"

namespace {

constexpr size_t kHeader = 10;

struct TileSize {
  unsigned width, height;
};

// Tiles decoded between progress reports: about 32 MiB of pixels.
constexpr uint64_t kBatchPixels = uint64_t{1} << 23;

// Reports tiles [from, to) of `count`; false when the caller cancelled.
bool ReportTiles(const ProgressCallback& progress, unsigned from, unsigned to, unsigned count, Failure& failure) {
  for (unsigned t = from; t < to; ++t)
    if (!ReportProgress(progress, t, count, "Decoding tiles", failure)) return false;
  return true;
}

// BLK32: each tile a PNG stream. Every tile's header is read and the whole
// load measured first; then the tiles are decoded in tile order and pasted.
SpriteLoadResult ReadPngTiles(const uint8_t* data, size_t size, unsigned columns, unsigned rows, unsigned count,
                              const LoadOptions& options, SpriteLoadResult& result) {
  std::vector<PictureInfo> pngs(count);
  for (unsigned t = 0; t < count; ++t) {
    const uint8_t* record = data + kHeader + 8 * t;
    const unsigned width = byteio::U16(record + 4), height = byteio::U16(record + 6);
    if (width == 0 || height == 0) {
      result.Fail(FileError::TileSizeInvalid, Numbers(t, width, height));
      return result;
    }
    const uint32_t start = byteio::U32(record);
    const uint32_t end = t + 1 < count ? byteio::U32(record + 8) : static_cast<uint32_t>(size);
    if (end <= start || end > size) {
      result.Fail(FileError::TilePngRangeInvalid, Numbers(t));
      return result;
    }
    pngs[t] = ProbePicture(data + start, end - start);
    if (pngs[t].type != PictureType::PNG || pngs[t].state != PictureInfo::State::Sized) {
      result.Fail(FileError::TilePngUnreadable, Numbers(t));
      return result;
    }
    if (!limits::CheckPictureSize(pngs[t].width, pngs[t].height, wxString::Format("Background tile %u", t),
                                  result.failure))
      return result;
    result.neededPixels += pngs[t].width * pngs[t].height;
  }
  const uint64_t w0 = pngs[0].width, h0 = pngs[0].height;
  const uint64_t bgWidth = uint64_t{columns} * w0, bgHeight = uint64_t{rows} * h0;
  if (!limits::CheckPictureSize(bgWidth, bgHeight, "The background", result.failure)) return result;
  result.neededPixels += bgWidth * bgHeight;
  if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;

  limits::PixelBudget budget(options.maxPixels);
  std::vector<wxImage> tiles(count);
  for (unsigned t = 0; t < count; ++t) {
    if (!ReportProgress(options.progress, t, count, "Decoding tiles", result.failure)) return result;
    const uint8_t* record = data + kHeader + 8 * t;
    const uint32_t start = byteio::U32(record);
    const uint32_t end = t + 1 < count ? byteio::U32(record + 8) : static_cast<uint32_t>(size);
    if (!DecodePicture(data + start, end - start, pngs[t], wxString::Format("Background tile %u", t), budget, tiles[t],
                       result.failure)) {
      if (!result.failure) result.Fail(FileError::TilePngUnreadable, Numbers(t));
      return result;
    }
  }
  wxImage background;
  if (!budget.Take(bgWidth, bgHeight, "The background", result.failure)) return result;
  if (!CreateBlankFrame(static_cast<int>(bgWidth), static_cast<int>(bgHeight), background)) {
    result.Fail(FileError::OutOfMemoryReading);
    return result;
  }
  for (unsigned t = 0; t < count; ++t) {
    const wxImage& tile = tiles[t];
    CopyPixels(tile, 0, 0, background, int64_t{t / rows} * int64_t(w0), int64_t{t % rows} * int64_t(h0),
               tile.GetWidth(), tile.GetHeight());
  }
  result.frames.push_back(background);
  result.ok = true;
  return result;
}

// The header's fields, read and checked.
struct BlkFields {
  unsigned columns = 0, rows = 0, count = 0;
  bool blk32 = false;
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;
};

// False with the failure when the header or the tile records are not whole;
// `known` tells whether the format fields were read.
bool ReadFields(const uint8_t* data, size_t size, BlkFields& f, bool& known, Failure& failure) {
  known = false;
  if (size < kHeader) {
    failure = {FileError::BlkHeaderTooSmall, {}};
    return false;
  }
  const uint32_t flags = byteio::U32(data);
  f.columns = byteio::U16(data + 4), f.rows = byteio::U16(data + 6), f.count = byteio::U16(data + 8);
  if (f.columns == 0 || f.rows == 0 || f.count == 0) {
    failure = {FileError::BlkNoTiles, {}};
    return false;
  }
  known = true;
  f.blk32 = (flags & 4) != 0;
  f.pixelFormat = (flags & 1) ? PixelFormat16::RGB565 : PixelFormat16::RGB555;
  // The game lays the tiles out column by column over the whole grid; a file
  // with more or fewer tiles than the grid has cells is not one it wrote.
  if (f.count != uint64_t{f.columns} * f.rows) {
    failure = {FileError::BlkTileCountMismatch, Numbers(f.count, f.columns, f.rows)};
    return false;
  }
  if (!byteio::InRange(kHeader, 8ull * f.count, size)) {
    failure = {FileError::TileHeadersCut, {}};
    return false;
  }
  return true;
}

// The checks made on 16-bit tiles before they are decoded, in tile order:
// each tile's size and place in the file. Returns the first tile that fails
// (`failure` says why), or the count.
unsigned CheckTiles(const uint8_t* data, size_t size, unsigned count, limits::PixelBudget& budget,
                    std::vector<TileSize>& sizes, std::vector<uint64_t>& starts, Failure& failure) {
  sizes.resize(count);
  starts.resize(count);
  uint64_t pos = kHeader + 8ull * count;  // BLK tiles follow one another from here
  for (unsigned t = 0; t < count; ++t) {
    const uint8_t* record = data + kHeader + 8 * t;
    const unsigned width = byteio::U16(record + 4), height = byteio::U16(record + 6);
    const uint64_t bytes = 2ull * width * height;
    if (width == 0 || height == 0) {
      failure = {FileError::TileSizeInvalid, Numbers(t, width, height)};
      return t;
    }
    if (!byteio::InRange(pos, bytes, size)) {
      failure = {FileError::TilePixelsTruncated, Numbers(t)};
      return t;
    }
    if (!budget.Take(width, height, wxEmptyString, failure)) {
      budget.Take(width, height, wxString::Format("Background tile %u", t), failure);  // named only when it fails
      return t;
    }
    sizes[t] = {width, height};
    starts[t] = pos;
    pos += bytes;
  }
  return count;
}

// The background the 16-bit tiles make: the grid measured in tile 0's size
// (tiles of other sizes are pasted as they are), and where each tile lies in
// the file.
struct TileGrid {
  unsigned columns = 0, rows = 0, count = 0;
  uint64_t tileWidth = 0, tileHeight = 0;  // tile 0's
  uint64_t width = 0, height = 0;          // the background's
  bool uniform = true;                     // every tile is tile 0's size
  std::vector<TileSize> sizes;
  std::vector<uint64_t> starts;

  // Every pixel is written when the tiles fill the grid; else the cells
  // without a tile stay transparent.
  bool Filled() const { return uniform && count >= uint64_t{columns} * rows; }
};

void MeasureGrid(TileGrid& grid) {
  grid.tileWidth = grid.sizes[0].width, grid.tileHeight = grid.sizes[0].height;
  grid.width = uint64_t{grid.columns} * grid.tileWidth, grid.height = uint64_t{grid.rows} * grid.tileHeight;
  for (const TileSize& tile : grid.sizes)
    grid.uniform = grid.uniform && tile.width == grid.tileWidth && tile.height == grid.tileHeight;
}

// Tile t's pixels into its place in the background, clipped to the grid.
void DecodeTile(const uint8_t* data, const TileGrid& grid, unsigned t, PixelFormat16 pixelFormat, wxImage& background) {
  const uint64_t x0 = uint64_t{t / grid.rows} * grid.tileWidth, y0 = uint64_t{t % grid.rows} * grid.tileHeight;
  if (x0 >= grid.width || y0 >= grid.height) return;  // beyond the grid
  const uint64_t w = grid.sizes[t].width, visibleW = std::min(w, grid.width - x0);
  const uint64_t visibleH = std::min<uint64_t>(grid.sizes[t].height, grid.height - y0);
  uint8_t* const rgb = background.GetData();
  uint8_t* const alpha = background.GetAlpha();
  for (uint64_t y = 0; y < visibleH; ++y) {
    const uint64_t at = (y0 + y) * grid.width + x0;
    UnpackPixels16(data + grid.starts[t] + 2 * y * w, visibleW, pixelFormat, rgb + 3 * at, alpha + at);
  }
}

// Decodes every tile a batch at a time, each batch reported once its pixels
// are in place; false when the caller cancelled.
bool DecodeTiles(const uint8_t* data, const TileGrid& grid, PixelFormat16 pixelFormat, const ProgressCallback& progress,
                 wxImage& background, Failure& failure) {
  // Tiles are stored column by column. A full grid is decoded row by row of
  // tiles instead: the background's new memory is then written a band at a
  // time, while the pages just provided are still in the cache (down a
  // column every page of the background is touched at once). Tiles of other
  // sizes may overlap; they are pasted in tile order.
  const unsigned columns = grid.columns, rows = grid.rows, count = grid.count;
  const bool byRows = grid.uniform && count == uint64_t{columns} * rows;
  const auto decodeInOrder = [&](unsigned i) {
    DecodeTile(data, grid, byRows ? (i % columns) * rows + i / columns : i, pixelFormat, background);
  };
  const unsigned batch =
      std::max<unsigned>(1, static_cast<unsigned>(kBatchPixels / (grid.tileWidth * grid.tileHeight)));
  for (unsigned first = 0; first < count; first += batch) {
    const unsigned end = std::min(count, first + batch);
    if (grid.uniform)
      parallel::ForEach(first, end, decodeInOrder);
    else
      for (unsigned t = first; t < end; ++t) DecodeTile(data, grid, t, pixelFormat, background);
    if (!ReportTiles(progress, first, end, count, failure)) return false;
  }
  return true;
}

// BLK: 16-bit tiles, checked first in tile order and then decoded straight
// into their place in the background on every core. Nothing can fail once
// the checks pass, so the progress calls and failures are those of decoding
// the tiles one by one: each tile is reported after its pixels are in place,
// and a failed check is reported after the tiles before it.
SpriteLoadResult Read16BitTiles(const uint8_t* data, size_t size, const BlkFields& f, const LoadOptions& options,
                                SpriteLoadResult& result) {
  const ProgressCallback& progress = options.progress;
  TileGrid grid;
  grid.columns = f.columns, grid.rows = f.rows, grid.count = f.count;
  limits::PixelBudget budget;
  Failure checkError;
  const unsigned failed = CheckTiles(data, size, grid.count, budget, grid.sizes, grid.starts, checkError);
  if (failed < grid.count) {
    if (ReportTiles(progress, 0, failed + 1, grid.count, result.failure)) result.failure = checkError;
    return result;
  }
  MeasureGrid(grid);
  // Only the background is made: the whole load, checked before any tile is decoded.
  result.neededPixels = grid.width * grid.height;
  if (!budget.Take(grid.width, grid.height, "The background", checkError) ||
      !limits::CheckLoadSize(result.neededPixels, options.maxPixels, checkError)) {
    if (ReportTiles(progress, 0, grid.count, grid.count, result.failure)) result.failure = checkError;
    return result;
  }
  wxImage background;
  const int width = static_cast<int>(grid.width), height = static_cast<int>(grid.height);
  if (!(grid.Filled() ? AllocateFrame : CreateBlankFrame)(width, height, background)) {
    if (ReportTiles(progress, 0, grid.count, grid.count, result.failure)) result.Fail(FileError::OutOfMemoryReading);
    return result;
  }
  if (!DecodeTiles(data, grid, result.pixelFormat, progress, background, result.failure)) return result;
  result.frames.push_back(background);
  result.ok = true;
  return result;
}

SpriteLoadResult ReadTiles(const uint8_t* data, size_t size, const LoadOptions& options) {
  SpriteLoadResult result;
  BlkFields f;
  bool known = false;
  const bool whole = ReadFields(data, size, f, known, result.failure);
  if (known) {
    result.format = f.blk32 ? SpriteFormat::BLK32 : SpriteFormat::BLK;
    result.pixelFormat = f.pixelFormat;
  }
  if (!whole) return result;
  if (f.blk32) return ReadPngTiles(data, size, f.columns, f.rows, f.count, options, result);
  return Read16BitTiles(data, size, f, options, result);
}

}  // namespace

SpriteLoadResult ReadBlk(const uint8_t* data, size_t size, const LoadOptions& options) {
  return ReadTiles(data, size, options);
}

bool ReadBlkHeader(const uint8_t* data, size_t size, SpriteHeader& header) {
  BlkFields f;
  bool known = false;
  Failure failure;
  const bool whole = ReadFields(data, size, f, known, header.failure);
  if (known) {
    header.format = f.blk32 ? SpriteFormat::BLK32 : SpriteFormat::BLK;
    header.pixelFormat = f.pixelFormat;
  }
  if (!whole) return true;
  limits::PixelBudget budget;
  uint64_t w0 = 0, h0 = 0;
  uint64_t needed = 0;
  if (f.blk32) {
    // The checks reading makes before decoding: each tile's range and its
    // PNG's header, whose size is the tile's.
    for (unsigned t = 0; t < f.count; ++t) {
      const uint8_t* record = data + kHeader + 8 * t;
      const unsigned width = byteio::U16(record + 4), height = byteio::U16(record + 6);
      if (width == 0 || height == 0) {
        header.failure = {FileError::TileSizeInvalid, Numbers(t, width, height)};
        return true;
      }
      const uint32_t start = byteio::U32(record);
      const uint32_t end = t + 1 < f.count ? byteio::U32(record + 8) : static_cast<uint32_t>(size);
      if (end <= start || end > size) {
        header.failure = {FileError::TilePngRangeInvalid, Numbers(t)};
        return true;
      }
      uint64_t w = 0, h = 0;
      if (!ProbePngSize(data + start, end - start, "Background tile %u", t, w, h, failure)) {
        header.failure = failure ? failure : Failure{FileError::TilePngUnreadable, Numbers(t)};
        return true;
      }
      needed += w * h;
      if (t == 0) w0 = w, h0 = h;
    }
  } else {
    std::vector<TileSize> sizes;
    std::vector<uint64_t> starts;
    if (CheckTiles(data, size, f.count, budget, sizes, starts, header.failure) < f.count) return true;
    w0 = sizes[0].width, h0 = sizes[0].height;
  }
  const uint64_t width = uint64_t{f.columns} * w0, height = uint64_t{f.rows} * h0;
  const bool fits = f.blk32 ? limits::CheckPictureSize(width, height, "The background", failure) &&
                                  limits::CheckLoadSize(needed + width * height, limits::kMaxTotalPixels, failure)
                            : budget.Take(width, height, "The background", failure) &&
                                  limits::CheckLoadSize(width * height, limits::kMaxTotalPixels, failure);
  if (!fits) {
    header.failure = failure;
    return true;
  }
  header.frameSizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
  header.ok = true;
  return true;
}

namespace {

// The tiles a background is written as: 128 x 128 each, column by column,
// tile t in column t / rows and row t % rows; the part of a tile outside the
// frame is transparent.
struct TileLayout {
  unsigned columns = 0, rows = 0;
  uint64_t count = 0;
  int x(size_t t) const { return static_cast<int>(t / rows) * kBlkTileSide; }
  int y(size_t t) const { return static_cast<int>(t % rows) * kBlkTileSide; }
};

constexpr size_t kTileBytes = 2 * kBlkTileSide * kBlkTileSide;

// The checks made before anything is written, and the tiles the frame needs.
Failure LayOutTiles(const FrameList& frames, TileLayout& layout) {
  if (frames.empty()) return {FileError::BackgroundNeedsAFrame, {}};
  if (frames.size() > 1) return {FileError::BackgroundNeedsOneFrame, {}};
  const wxImage& frame = frames[0];
  const int w = frame.IsOk() ? frame.GetWidth() : 0, h = frame.IsOk() ? frame.GetHeight() : 0;
  if (w <= 0 || h <= 0) return {FileError::BackgroundEmpty, {}};
  layout.columns = (static_cast<unsigned>(w) + kBlkTileSide - 1) / kBlkTileSide;
  layout.rows = (static_cast<unsigned>(h) + kBlkTileSide - 1) / kBlkTileSide;
  layout.count = uint64_t{layout.columns} * layout.rows;
  if (layout.count >= 65536) return {FileError::BackgroundTooManyTiles, {}};
  // What is written must open again: the padded background is one picture.
  Failure tooLarge;
  limits::CheckPictureSize(uint64_t{layout.columns} * kBlkTileSide, uint64_t{layout.rows} * kBlkTileSide,
                           "The background padded to whole tiles", tooLarge);
  return tooLarge;
}

// The header and a record per tile, whose offsets are patched later.
void AppendRecords(bool blk32, PixelFormat16 format, const TileLayout& layout, std::vector<uint8_t>& out) {
  out.clear();
  byteio::AppendU32(out, blk32 ? 4 : (format == PixelFormat16::RGB565 ? 1 : 0));
  byteio::AppendU16(out, layout.columns);
  byteio::AppendU16(out, layout.rows);
  byteio::AppendU16(out, static_cast<uint32_t>(layout.count));
  for (size_t t = 0; t < layout.count; ++t) {
    byteio::AppendU32(out, 0);
    byteio::AppendU16(out, kBlkTileSide);
    byteio::AppendU16(out, kBlkTileSide);
  }
}

// Tile t of the frame as 16-bit words, row by row.
void PackTile(const wxImage& frame, const TileLayout& layout, size_t t, PixelFormat16 format, uint16_t* words) {
  const int w = frame.GetWidth(), h = frame.GetHeight();
  const uint8_t* rgb = frame.GetData();
  const uint8_t* alpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
  const int x0 = layout.x(t), y0 = layout.y(t), visible = std::min(kBlkTileSide, w - x0);
  for (int y = 0; y < kBlkTileSide; ++y, words += kBlkTileSide) {
    int packed = 0;
    if (y0 + y < h) {
      const size_t first = static_cast<size_t>(y0 + y) * static_cast<size_t>(w) + static_cast<size_t>(x0);
      PackPixels16(rgb + 3 * first, alpha ? alpha + first : nullptr, static_cast<size_t>(visible), format, words);
      packed = visible;
    }
    std::fill(words + packed, words + kBlkTileSide, uint16_t{0});  // padding is transparent
  }
}

uint64_t TilePixels(size_t) { return uint64_t{kBlkTileSide} * kBlkTileSide; }

// BLK: every tile's place is known, so the tiles are packed straight into
// it, on every core.
Failure WriteWordTiles(const wxImage& frame, const TileLayout& layout, PixelFormat16 format, std::vector<uint8_t>& out,
                       const ProgressCallback& progress) {
  const size_t dataStart = out.size();
  out.resize(dataStart + kTileBytes * layout.count);
  const auto pack = [&](size_t t) {
    PackTile(frame, layout, t, format, reinterpret_cast<uint16_t*>(out.data() + dataStart + kTileBytes * t));
    return true;
  };
  if (Failure failed = batches::RunInOrder(
          layout.count, TilePixels, pack, [](size_t) { return Failure(); }, batches::KeepAsIs, progress,
          "Encoding tiles"))
    return failed;
  // The game's files hold each tile's offset minus 4, and the tools that
  // seek by the record add the 4 back; our reader ignores it.
  for (size_t t = 0; t < layout.count; ++t)
    byteio::PatchU32(out, kHeader + 8 * t, static_cast<uint32_t>(dataStart + kTileBytes * t - 4));
  return {};
}

// BLK32: each tile a PNG, made on every core and appended in tile order as
// soon as it is reported, then released.
Failure WritePngTiles(const wxImage& frame, const TileLayout& layout, std::vector<uint8_t>& out,
                      const ProgressCallback& progress) {
  std::vector<std::vector<uint8_t>> pngs(layout.count);
  const auto encode = [&](size_t t) {
    PngSource tile;
    tile.rgb = frame.GetData();
    tile.alpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
    tile.frameWidth = frame.GetWidth();
    tile.frameHeight = frame.GetHeight();
    tile.x = layout.x(t);
    tile.y = layout.y(t);
    tile.width = tile.height = kBlkTileSide;
    return EncodePngPicture(tile, PngColour::kRgba, pngs[t]);
  };
  const auto failure = [](size_t t) { return Failure{FileError::TilePngUnwritable, Numbers(t)}; };
  const auto append = [&](size_t t) {
    if (out.size() > 0xFFFFFFFFu) return Failure{FileError::TilesBeyondOffsets, {}};
    byteio::PatchU32(out, kHeader + 8 * t, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), pngs[t].begin(), pngs[t].end());
    std::vector<uint8_t>().swap(pngs[t]);
    return Failure();
  };
  return batches::RunInOrder(layout.count, TilePixels, encode, failure, append, progress, "Encoding tiles");
}

}  // namespace

Failure WriteBlk(bool blk32, const FrameList& frames, PixelFormat16 format, SpriteSaveOptions& options,
                 std::vector<uint8_t>& out, const ProgressCallback& progress) {
  TileLayout layout;
  if (Failure failure = LayOutTiles(frames, layout)) return failure;
  const wxImage& frame = frames[0];
  options.padded = frame.GetWidth() % kBlkTileSide != 0 || frame.GetHeight() % kBlkTileSide != 0;
  AppendRecords(blk32, format, layout, out);
  return blk32 ? WritePngTiles(frame, layout, out, progress) : WriteWordTiles(frame, layout, format, out, progress);
}

namespace {

// The first tile record (offset 14) is 128 x 128.
bool FirstTileIsWhole(const uint8_t* data, size_t size) {
  return size >= 18 && byteio::U32(data + 14) == (uint32_t{kBlkTileSide} << 16 | kBlkTileSide);
}

FileFormat Background(bool blk32, std::string id, SpriteFormat format, std::string label, int offerOrder) {
  FileFormat f = GameFormat(id, format, std::move(label), offerOrder);
  f.mimeType = "image/x-creatures-" + id;
  f.mimeComment = "Creatures " + f.displayName + " background";
  f.magicPriority = 60;
  f.caps.tiles = true;
  f.read = ReadBlk;
  f.readHeader = WholeFileHeader(ReadBlkHeader);
  f.write = [blk32](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                    const ProgressCallback& progress) {
    return WriteBlk(blk32, frames, options.pixelFormat, options, out, progress);
  };
  return f;
}

}  // namespace

FileFormat BlkFormat() {
  FileFormat f = Background(false, "blk", SpriteFormat::BLK, "BLK background - 16-bit", 5);
  f.recognise = [](const uint8_t* d, size_t n) { return FlagsAre(d, n, 0, ~1u) && FirstTileIsWhole(d, n); };
  f.mimeMagic =
      "<!-- flags 0 or 1 (RGB555 or RGB565), first tile 128 x 128 -->\n"
      "<match type=\"little32\" offset=\"0\" value=\"0\" mask=\"0xfffffffe\">\n"
      "  <match type=\"little32\" offset=\"14\" value=\"0x00800080\"/>\n"
      "</match>";
  f.caps.pixels16 = true;
  return f;
}

FileFormat Blk32Format() {
  FileFormat f = Background(true, "blk32", SpriteFormat::BLK32, "BLK32 background - 32-bit RGBA, lossless", 4);
  // As high as BLK, above S32, whose test a BLK32 file also passes.
  f.recognise = [](const uint8_t* d, size_t n) { return FlagsAre(d, n, 4) && FirstTileIsWhole(d, n); };
  f.mimeMagic =
      "<!-- flags 4, first tile 128 x 128; above S32, whose magic it also matches -->\n"
      "<match type=\"little32\" offset=\"0\" value=\"4\">\n"
      "  <match type=\"little32\" offset=\"14\" value=\"0x00800080\"/>\n"
      "</match>";
  return f;
}
