// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/s32.h"

#include <gtest/gtest.h>
#include <wx/base64.h>

#include "formats/blk.h"

#include "failure_checks.h"
#include "format_cases.h"

namespace {

using cases::Bytes;
using cases::Str;

// Checks S32 sprites, whose frames are stored as PNG streams behind a 6-byte header and one 8-byte
// record per frame. Files made by WriteS32 must come back unchanged through Read, while hand-built
// ones put a real, edited or shortened PNG behind a chosen header. A frame's data runs from its
// own offset to the next record's offset, or to the end of the file for the last frame. The
// closing test also sends a damaged tile through ReadBlk.
SpriteLoadResult Read(const std::vector<uint8_t>& bytes, const ProgressCallback& progress = {}) {
  return ReadS32(bytes.data(), bytes.size(), progress);
}

// Writes a file with one frame and drops its first 14 bytes, the header (6) and the single record
// (8), which leaves the bare PNG. EXPECT is used because ASSERT cannot appear in a function that
// returns a value.
std::vector<uint8_t> Png(const wxImage& image) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(Succeeded(WriteS32({image}, out, {})));
  return std::vector<uint8_t>(out.begin() + 14, out.end());
}

// Unlike the 16-bit formats, the frames must match the originals themselves. Records start at 6
// and hold a 4-byte offset, then width and height, so frame i has its width at 10 + 8i and its
// height at 12 + 8i.
TEST(S32, RoundTripKeepsEveryByte) {
  const FrameList frames = cases::Frames(cases::SampleFrames());
  std::vector<uint8_t> bytes;
  cases::ProgressLog write;
  ASSERT_TRUE(Succeeded(WriteS32(frames, bytes, write.Callback())));
  EXPECT_TRUE(write.Counted(static_cast<int>(frames.size()), "Encoding frames"));
  EXPECT_EQ(cases::U32At(bytes, 0), 4u);
  EXPECT_EQ(cases::U16At(bytes, 4), frames.size());
  // Records: offsets end to end from just after the table, sizes from the frames.
  uint32_t offset = 6 + 8 * static_cast<uint32_t>(frames.size());
  EXPECT_EQ(cases::U32At(bytes, 6), offset);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(cases::U16At(bytes, 10 + 8 * i), frames[i].GetWidth());
    EXPECT_EQ(cases::U16At(bytes, 12 + 8 * i), frames[i].GetHeight());
  }
  cases::ProgressLog read;
  SpriteLoadResult r = Read(bytes, read.Callback());
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_TRUE(read.Counted(static_cast<int>(frames.size()), "Decoding frames"));
  EXPECT_EQ(r.format, SpriteFormat::S32);
  // The header flags are just 4, without the RGB565 bit, yet the reader still reports RGB565 for
  // S32.
  EXPECT_EQ(r.pixelFormat, PixelFormat16::RGB565);
  ASSERT_EQ(r.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(fixtures::SameImage(r.frames[i], frames[i])) << i;
}

TEST(S32, FrameWithoutAlphaIsWrittenOpaque) {
  // The false leaves the new image's pixels unset, so SetRGB must cover the whole 3 x 2 area.
  wxImage plain(3, 2, false);
  plain.SetRGB(wxRect(0, 0, 3, 2), 10, 20, 30);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(Succeeded(WriteS32({plain}, bytes, {})));
  SpriteLoadResult r = Read(bytes);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.frames[0].HasAlpha());
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], fixtures::SolidImage(3, 2, 10, 20, 30, 255)));
  EXPECT_FALSE(plain.HasAlpha());  // the caller's frame is untouched
}

TEST(S32, RecordSizeIsNotUsed) {
  std::vector<uint8_t> png = Png(fixtures::PatternImage(6, 5));
  // The record claims 999 x 1, but the frame takes its 6 x 5 size from the PNG. The extra flag
  // bits 1 and 0x80 must not matter either.
  SpriteLoadResult r = Read(Bytes().u32(4 | 1 | 0x80).u16(1).u32(14).u16(999).u16(1).raw(png).data);
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.frames[0].GetWidth(), 6);
  EXPECT_EQ(r.frames[0].GetHeight(), 5);
}

TEST(S32, ReadErrors) {
  std::vector<uint8_t> png = Png(fixtures::PatternImage(2, 2));
  // File size for two records: 6 + 2 x 8 = 22 bytes, then the PNG. A last frame starting here has
  // an empty range, as has frame 0 when both offsets are 22; offsets 30 then 22 give a range that
  // ends before it starts.
  const uint32_t end = 22 + static_cast<uint32_t>(png.size());
  // Frames are read as PNG only: a BMP header claiming 70000 x 70000 is just not a PNG.
  const std::vector<uint8_t> bmp = Bytes().u8('B').u8('M').u32(70).u32(0).u32(54).u32(40).u32(70000).u32(70000).data;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  } table[] = {
      {"5 bytes", Bytes().u32(4).u8(0).data, "File is too small to contain an S32 header."},
      {"no S32 flag", Bytes().u32(3).u16(0).data, "The file header is missing the S32 format flag."},
      {"records cut short", Bytes().u32(4).u16(2).u32(22).u16(2).u16(2).u32(22).data,
       "The file ends before all frame headers can be read."},
      {"shared offset", Bytes().u32(4).u16(2).u32(22).u16(2).u16(2).u32(22).u16(2).u16(2).raw(png).data,
       "Frame 0 has an invalid PNG byte range (start 22, end 22)."},
      {"last offset at the end", Bytes().u32(4).u16(2).u32(22).u16(2).u16(2).u32(end).u16(2).u16(2).raw(png).data,
       "Frame 1 has an invalid PNG byte range (start " + std::to_string(end) + ", end " + std::to_string(end) + ")."},
      {"reversed", Bytes().u32(4).u16(2).u32(30).u16(2).u16(2).u32(22).u16(2).u16(2).raw(png).data,
       "Frame 0 has an invalid PNG byte range (start 30, end 22)."},
      {"not a PNG", Bytes().u32(4).u16(1).u32(14).u16(2).u16(2).u32(0x12345678).u32(9).data,
       "Could not read the PNG for frame 0."},
      {"BMP header", Bytes().u32(4).u16(1).u32(14).u16(2).u16(2).raw(bmp).data, "Could not read the PNG for frame 0."},
      {"PNG cut short",
       Bytes().u32(4).u16(1).u32(14).u16(2).u16(2).raw(std::vector<uint8_t>(png.begin(), png.begin() + 40)).data,
       "Could not read the PNG for frame 0."},
  };
  for (const Case& c : table) {
    SpriteLoadResult r = Read(c.bytes);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(Str(r.Text()), c.error) << c.name;
    // The format is set on failed reads as well.
    EXPECT_EQ(r.format, SpriteFormat::S32) << c.name;
  }
  SpriteLoadResult r = Read(Bytes().u32(4).u16(0).data);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.frames.empty());
}

// A PNG header claiming a gigapixel picture is refused before decoding.
TEST(S32, HugePngHeaderIsRefusedBeforeDecoding) {
  // Each edited field becomes 00 01 00 00, or 65536. The product is 2^32, which would wrap to 0 in
  // 32 bits, so the size check has to count in a wider type.
  std::vector<uint8_t> png = Png(fixtures::PatternImage(2, 2));
  // IHDR width and height, big-endian, at 16 and 20 (the CRC no longer matches,
  // which does not matter: the size is refused first).
  for (int i = 0; i < 8; ++i) png[16 + i] = i % 4 == 1 ? 0x01 : 0x00;  // 65536 x 65536
  SpriteLoadResult r = Read(Bytes().u32(4).u16(1).u32(14).u16(2).u16(2).raw(png).data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Str(r.Text()),
            "Frame 0 is 65536 x 65536 pixels, more than the 268435456 pixels this program can hold in one picture.");
}

}  // namespace

namespace {

// Found by fuzzing: a BLK32 tile whose PNG stream was cut short inside its
// image data made the library's PNG reader loop on stale bytes.
TEST(S32, TruncatedPngStreamsFailWithoutDecoding) {
  std::vector<uint8_t> png = Png(fixtures::PatternImage(9, 9));
  // The cuts leave only the 8-byte signature, stop inside the header chunk, take the last byte of
  // the chunk before the 12-byte IEND, and take the last byte of IEND itself. A stream is thus
  // refused even when just its end marker is incomplete. The braces give the list a single type,
  // size_t.
  for (size_t cut : {size_t{8}, size_t{30}, png.size() - 13, png.size() - 1}) {
    std::vector<uint8_t> part(png.begin(), png.begin() + cut);
    SpriteLoadResult r = Read(Bytes().u32(4).u16(1).u32(14).u16(9).u16(9).raw(part).data);
    EXPECT_EQ(Str(r.Text()), "Could not read the PNG for frame 0.") << cut;
  }
  const char* fuzzed =
      "BAAAAAEAAQABABIAAACAAIAAiVBORw0KGgoAAAANSUhEUgAAAIAAAACACAYAAADDPmHLAAAABHNCSVQICAgIfAhkiEAAAHBJREFUeJztzkERgDAQ"
      "ALFlBgknom+UoBxLRQYPEgWpajX7bu34nbNrdk01R8/XHQAAAAEABIAAAgHXBAAAAAEAAAAAAAAAAAAAAAAAAAAAOgAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAEAQQAAAAEAAQAkABIEAAD//wP/AAAAAAAAAAAAAA==";
  wxMemoryBuffer decoded = wxBase64Decode(fuzzed);
  std::vector<uint8_t> blk(static_cast<uint8_t*>(decoded.GetData()),
                           static_cast<uint8_t*>(decoded.GetData()) + decoded.GetDataLen());
  // This goes through the BLK reader, so the message names a background tile instead of a frame.
  SpriteLoadResult r = ReadBlk(blk.data(), blk.size(), {});
  EXPECT_EQ(Str(r.Text()), "Could not read the PNG for background tile 0.");
}

}  // namespace
