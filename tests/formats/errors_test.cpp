// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/errors.h"

#include <gtest/gtest.h>

#include <set>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/blk.h"
#include "formats/bmp_sheet.h"
#include "formats/s16_c16.h"
#include "formats/s32.h"
#include "formats/sprite_file.h"
#include "test_env.h"

namespace {

using cases::Bytes;
using cases::Str;

TEST(FileErrors, EveryCodeHasItsOwnText) {
  std::set<std::string> texts;
  for (int c = static_cast<int>(FileError::Cancelled); c <= static_cast<int>(FileError::FramesHaveNoPixels); ++c) {
    const std::string text = Str(ErrorText(static_cast<FileError>(c)));
    EXPECT_FALSE(text.empty()) << c;
    EXPECT_TRUE(texts.insert(text).second) << "two codes share \"" << text << "\"";
  }
  EXPECT_EQ(Str(ErrorText(FileError::None)), "");
  EXPECT_EQ(Str(ErrorText(FileError::FramePngRangeInvalid, Numbers(3, 40, 20))),
            "Frame 3 has an invalid PNG byte range (start 40, end 20).");
  EXPECT_EQ(Str(ErrorText(FileError::PictureTooLarge, {"Frame 7", {70000, 70000, 268435456}})),
            "Frame 7 is 70000 x 70000 pixels, more than the 268435456 pixels this program can hold in one picture.");
}

// A failed read says what failed as a code, with the detail, as well as the text.
TEST(FileErrors, ReadersReturnTheCodeAndTheDetail) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    SpriteLoadResult (*read)(const uint8_t*, size_t, const LoadOptions&);
    FileError code;
    uint64_t first;
  } table[] = {
      {"short sprite header", {1, 0}, ReadS16C16, FileError::SpriteHeaderTooSmall, 0},
      {"frame records cut", Bytes().u32(1).u16(2).u32(14).data, ReadS16C16, FileError::FrameHeadersCut, 0},
      {"S16 frame of width 0", Bytes().u32(1).u16(1).u32(14).u16(0).u16(3).data, ReadS16C16,
       FileError::FrameSizeInvalid, 0},
      {"S32 flag missing", Bytes().u32(0).u16(0).data, ReadS32, FileError::S32FlagMissing, 0},
      {"S32 range backwards", Bytes().u32(4).u16(2).u32(30).u16(1).u16(1).u32(20).u16(1).u16(1).u32(0).u32(0).data,
       ReadS32, FileError::FramePngRangeInvalid, 0},
      {"BLK without tiles", Bytes().u32(1).u16(0).u16(0).u16(0).data, ReadBlk, FileError::BlkNoTiles, 0},
      {"BLK tile cut", Bytes().u32(1).u16(1).u16(1).u16(1).u32(18).u16(128).u16(128).data, ReadBlk,
       FileError::TilePixelsTruncated, 0},
      {"BLK of 3 tiles on a 2 x 2 grid", Bytes().u32(1).u16(2).u16(2).u16(3).data, ReadBlk,
       FileError::BlkTileCountMismatch, 3},
  };
  for (const Case& c : table) {
    SpriteLoadResult r = c.read(c.bytes.data(), c.bytes.size(), {});
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.failure.code, c.code) << c.name << ": " << Str(r.Text());
    EXPECT_EQ(r.failure.detail.n[0], c.first) << c.name;
    EXPECT_EQ(Str(r.Text()), Str(r.failure.Text())) << c.name;
  }

  // A picture refused for its size names the frame and both sides.
  Bytes huge;
  huge.u32(4).u16(1).u32(14).u16(1).u16(1);
  huge.raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}).u32(0x0D000000).raw({'I', 'H', 'D', 'R'});
  huge.raw({0, 1, 0, 0, 0, 1, 0, 0, 8, 6, 0, 0, 0}).u32(0).raw({0, 0, 0, 0, 'I', 'E', 'N', 'D'}).u32(0);
  SpriteLoadResult r = ReadS32(huge.data.data(), huge.size(), {});
  EXPECT_EQ(r.failure.code, FileError::PictureTooLarge) << Str(r.Text());
  EXPECT_EQ(Str(r.failure.detail.what), "Frame 0");
  EXPECT_EQ(r.failure.detail.n[0], 65536u);
}

TEST(FileErrors, TheDoorReportsPictureAndCancelFailuresAsCodes) {
  const std::string dir = testenv::MakeTempDir("codes");
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/junk.png", {1, 2, 3}));
  EXPECT_EQ(LoadSpriteFile(dir + "/junk.png", {}).failure.code, FileError::PictureUnreadable);
  EXPECT_EQ(LoadSpriteFile(dir + "/missing.bmp", {}).failure.code, FileError::BmpUndecodable);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(Succeeded(
      WriteS16({fixtures::PatternImage(2, 2), fixtures::PatternImage(3, 1)}, PixelFormat16::RGB565, bytes, {})));
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/two.s16", bytes));
  cases::ProgressLog cancel;
  cancel.cancelAt = 1;
  SpriteLoadResult r = LoadSpriteFile(dir + "/two.s16", cancel.Callback());
  EXPECT_EQ(r.failure.code, FileError::Cancelled);
  EXPECT_EQ(r.failure.code, FileError::Cancelled);
}

}  // namespace
