// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/blk.h"

#include <gtest/gtest.h>

#include "failure_checks.h"
#include "format_cases.h"

namespace {

using cases::Bytes;
using cases::Str;

SpriteLoadResult Read(const std::vector<uint8_t>& bytes, const ProgressCallback& progress = {}) {
  return ReadBlk(bytes.data(), bytes.size(), progress);
}

Failure Write(bool blk32, const FrameList& frames, std::vector<uint8_t>& out, bool* padded = nullptr,
              PixelFormat16 pf = PixelFormat16::RGB565, const ProgressCallback& progress = {}) {
  SpriteSaveOptions options;
  options.padded = !padded;  // must be set either way
  Failure failure = WriteBlk(blk32, frames, pf, options, out, progress);
  if (padded) *padded = options.padded;
  return failure;
}

// The frame padded with transparency to whole tiles.
wxImage Padded(const wxImage& frame, int columns, int rows) {
  wxImage out = fixtures::SolidImage(columns * 128, rows * 128, 0, 0, 0, 0);
  out.Paste(frame, 0, 0);  // copies alpha too
  return out;
}

TEST(Blk, RoundTripBothVariants) {
  struct Case {
    int w, h, columns, rows;
    bool padded;
  } table[] = {{128, 128, 1, 1, false}, {129, 1, 2, 1, true}, {1, 1, 1, 1, true}, {300, 257, 3, 3, true}};
  for (const Case& c : table)
    for (bool blk32 : {false, true})
      for (PixelFormat16 pf : {PixelFormat16::RGB565, PixelFormat16::RGB555}) {
        wxImage frame = fixtures::PatternImage(c.w, c.h, 5);
        std::vector<uint8_t> bytes;
        bool padded;
        cases::ProgressLog write;
        ASSERT_TRUE(Succeeded(Write(blk32, {frame}, bytes, &padded, pf, write.Callback())));
        EXPECT_EQ(padded, c.padded);
        EXPECT_TRUE(write.Counted(c.columns * c.rows, "Encoding tiles"));
        EXPECT_EQ(cases::U16At(bytes, 4), c.columns);
        EXPECT_EQ(cases::U16At(bytes, 6), c.rows);
        EXPECT_EQ(cases::U16At(bytes, 8), c.columns * c.rows);
        cases::ProgressLog read;
        SpriteLoadResult r = Read(bytes, read.Callback());
        ASSERT_TRUE(r.ok) << Str(r.Text());
        EXPECT_TRUE(read.Counted(c.columns * c.rows, "Decoding tiles"));
        EXPECT_EQ(r.format, blk32 ? SpriteFormat::BLK32 : SpriteFormat::BLK);
        // BLK32 is written with flags 4, which says RGB555.
        EXPECT_EQ(r.pixelFormat, blk32 ? PixelFormat16::RGB555 : pf);
        ASSERT_EQ(r.frames.size(), 1u);
        wxImage expect = Padded(blk32 ? frame : cases::Quantized(frame, pf), c.columns, c.rows);
        EXPECT_TRUE(fixtures::SameImage(r.frames[0], expect)) << c.w << "x" << c.h << (blk32 ? " BLK32" : " BLK");
      }
}

TEST(Blk, TilesGoColumnByColumn) {
  // 640 x 480: 5 columns by 4 rows; tile 1 is the pixels from (0, 128).
  wxImage frame = fixtures::PatternImage(640, 480, 9);
  std::vector<uint8_t> bytes;
  bool padded;
  ASSERT_TRUE(Succeeded(Write(false, {frame}, bytes, &padded)));
  EXPECT_TRUE(padded);
  const size_t count = 20, data = 10 + 8 * count, tile = 128 * 128 * 2;
  ASSERT_EQ(bytes.size(), data + count * tile);
  EXPECT_EQ(cases::U32At(bytes, 0), 1u);
  for (size_t t = 0; t < count; ++t) {
    EXPECT_EQ(cases::U32At(bytes, 10 + 8 * t), data + tile * t - 4);  // the game's offset minus 4
    EXPECT_EQ(cases::U16At(bytes, 14 + 8 * t), 128);
    EXPECT_EQ(cases::U16At(bytes, 16 + 8 * t), 128);
  }
  auto word = [&](size_t t, int x, int y) { return cases::U16At(bytes, data + tile * t + 2 * (y * 128 + x)); };
  auto packed = [&](int x, int y) {
    return PackPixel16(frame.GetRed(x, y), frame.GetGreen(x, y), frame.GetBlue(x, y), frame.GetAlpha(x, y),
                       PixelFormat16::RGB565);
  };
  EXPECT_EQ(word(1, 0, 0), packed(0, 128));
  EXPECT_EQ(word(1, 5, 7), packed(5, 135));
  EXPECT_EQ(word(4, 3, 2), packed(131, 2));     // column 1, row 0
  EXPECT_EQ(word(19, 1, 1), packed(513, 385));  // last column, last row
  EXPECT_EQ(word(3, 0, 96), 0);                 // row 3 reaches y = 480: padding
  EXPECT_EQ(word(3, 0, 95), packed(0, 479));
}

TEST(Blk, ReaderIgnoresBlkOffsetsAndRefusesAWrongTileCount) {
  // 2 columns x 2 rows of 1 x 1 tiles, records pointing anywhere: the tiles
  // follow one another, column by column.
  auto grid = [](int tiles) {
    Bytes b;
    b.u32(1).u16(2).u16(2).u16(tiles);
    for (int t = 0; t < tiles; ++t) b.u32(0xFFFFFF00u + t).u16(1).u16(1);
    const uint16_t words[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000};
    for (int t = 0; t < tiles; ++t) b.u16(words[t % 5]);
    return b.data;
  };
  SpriteLoadResult r = Read(grid(4));
  ASSERT_TRUE(r.ok) << Str(r.Text());
  wxImage expect = fixtures::SolidImage(2, 2, 0, 0, 0, 0);
  cases::SetPixel(expect, 0, 0, 255, 0, 0, 255);
  cases::SetPixel(expect, 0, 1, 0, 255, 0, 255);
  cases::SetPixel(expect, 1, 0, 0, 0, 255, 255);
  cases::SetPixel(expect, 1, 1, 255, 255, 255, 255);
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], expect));

  // Fewer or more tiles than the grid has cells: not a file the game wrote.
  for (int tiles : {3, 5}) {
    r = Read(grid(tiles));
    EXPECT_FALSE(r.ok) << tiles;
    EXPECT_EQ(r.failure.code, FileError::BlkTileCountMismatch) << tiles;
    EXPECT_EQ(Str(r.Text()), wxString::Format("The background's grid is 2 x 2 tiles, but the file holds another "
                                              "number of tiles (%d).",
                                              tiles))
        << tiles;
    EXPECT_TRUE(r.frames.empty());
    SpriteHeader header;
    const std::vector<uint8_t> bytes = grid(tiles);
    ReadBlkHeader(bytes.data(), bytes.size(), header);
    EXPECT_EQ(Str(header.Text()), Str(r.Text())) << tiles;
  }
}

TEST(Blk, RecordsHoldEachTilesOffsetMinusFour) {
  // 10 x 8 tiles: the first tile's data start at 10 + 8 * 80 = 650.
  for (PixelFormat16 pf : {PixelFormat16::RGB565, PixelFormat16::RGB555}) {
    SCOPED_TRACE(int(pf));
    std::vector<uint8_t> out;
    ASSERT_TRUE(Succeeded(Write(false, {fixtures::PatternImage(1280, 1024)}, out, nullptr, pf)));
    EXPECT_EQ(cases::U32At(out, 0), pf == PixelFormat16::RGB565 ? 1u : 0u);
    EXPECT_EQ(cases::U32At(out, 10), 646u);
    EXPECT_EQ(cases::U32At(out, 10 + 8 * 79), 650u + 79u * 32768u - 4u);
    EXPECT_EQ(out.size(), 650u + 80u * 32768u);
    SpriteLoadResult r = Read(out);
    ASSERT_TRUE(r.ok) << Str(r.Text());
    EXPECT_EQ(r.frames[0].GetSize(), wxSize(1280, 1024));
  }
  // BLK32 keeps true offsets: its reader needs them to find each PNG.
  std::vector<uint8_t> out;
  ASSERT_TRUE(Succeeded(Write(true, {fixtures::PatternImage(256, 128)}, out)));
  EXPECT_EQ(cases::U32At(out, 10), 10u + 8u * 2u);
}

TEST(Blk, AFileWithTrueOffsetsStillOpens) {
  // This program wrote the true offset 18 before; the game's files hold 14.
  const wxImage frame = fixtures::PatternImage(128, 128);
  std::vector<uint8_t> out;
  ASSERT_TRUE(Succeeded(Write(false, {frame}, out)));
  for (uint8_t offset : {18, 14, 0}) {
    out[10] = offset;
    SpriteLoadResult r = Read(out);
    ASSERT_TRUE(r.ok) << Str(r.Text());
    EXPECT_TRUE(fixtures::SameImage(r.frames[0], cases::Quantized(frame, PixelFormat16::RGB565))) << int(offset);
  }
}

TEST(Blk, ReadErrors) {
  // Tiles are read as PNG only: a GIF header claiming 65535 x 65535 is just not a PNG.
  const std::vector<uint8_t> gif = Bytes().raw({'G', 'I', 'F', '8', '9', 'a'}).u16(65535).u16(65535).u32(0).data;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  } table[] = {
      {"9 bytes", Bytes().u32(1).u16(1).u16(1).u8(1).data, "File is too small to contain a BLK header."},
      {"no columns", Bytes().u32(1).u16(0).u16(1).u16(1).data, "BLK background has no tiles."},
      {"no tiles", Bytes().u32(1).u16(1).u16(1).u16(0).data, "BLK background has no tiles."},
      {"records cut short", Bytes().u32(1).u16(1).u16(1).u16(1).u32(18).u16(1).data,
       "The file ends before all background tile headers can be read."},
      {"zero tile", Bytes().u32(1).u16(1).u16(1).u16(1).u32(18).u16(0).u16(4).data, "Tile 0 has invalid size 0x4."},
      {"truncated", Bytes().u32(1).u16(1).u16(1).u16(1).u32(18).u16(2).u16(1).u16(5).data,
       "Tile 0 pixel data is truncated."},
      {"BLK32 empty range", Bytes().u32(4).u16(1).u16(1).u16(1).u32(18).u16(1).u16(1).data,
       "Background tile 0 has an invalid PNG byte range."},
      {"BLK32 not a PNG", Bytes().u32(4).u16(1).u16(1).u16(1).u32(18).u16(1).u16(1).u32(7).data,
       "Could not read the PNG for background tile 0."},
      {"BLK32 GIF header", Bytes().u32(4).u16(1).u16(1).u16(1).u32(18).u16(1).u16(1).raw(gif).data,
       "Could not read the PNG for background tile 0."},
  };
  for (const Case& c : table) {
    SpriteLoadResult r = Read(c.bytes);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(Str(r.Text()), c.error) << c.name;
    EXPECT_TRUE(r.frames.empty()) << c.name;
  }
}

// 65535 columns of one 4097-wide tile would be a 2^28-pixel background: the
// grid needs 65535 tiles, so the file is refused before anything is made.
TEST(Blk, HugeBackgroundIsRefused) {
  Bytes b;
  b.u32(1).u16(65535).u16(1).u16(1).u32(18).u16(4097).u16(1);
  for (int i = 0; i < 4097; ++i) b.u16(0xFFFF);
  SpriteLoadResult r = Read(b.data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure.code, FileError::BlkTileCountMismatch) << Str(r.Text());
  EXPECT_TRUE(r.frames.empty());
}

// What only a background refuses; no frames, too many, cancelling and the
// rest every format has are checked over the registry (format_table_test.cpp).
TEST(Blk, WriteErrors) {
  std::vector<uint8_t> out;
  for (bool blk32 : {false, true}) {
    EXPECT_EQ(Write(blk32, {fixtures::SolidImage(2, 2, 1, 1, 1), fixtures::SolidImage(2, 2, 1, 1, 1)}, out).code,
              FileError::BackgroundNeedsOneFrame);
  }
  EXPECT_EQ(Write(false, {wxImage()}, out).code, FileError::BackgroundEmpty);
  // Sizes only: these checks come before any pixel is read, so the frames can
  // stand on a dummy buffer.
  unsigned char dummy[3] = {};
  wxImage huge(32768, 32768, dummy, true);
  EXPECT_EQ(Write(false, {huge}, out).code, FileError::BackgroundTooManyTiles);
  wxImage wide(16385, 16384, dummy, true);
  const Failure tooLarge = Write(true, {wide}, out);
  EXPECT_EQ(tooLarge.code, FileError::PictureTooLarge);
  EXPECT_EQ(Str(tooLarge.detail.what), "The background padded to whole tiles");
  EXPECT_EQ(tooLarge.detail.n[0], 16512u);
}

}  // namespace
