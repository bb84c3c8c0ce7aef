// SPDX-License-Identifier: GPL-3.0-or-later
// Reading only the records: the same format, pixel format and frame sizes as
// loading, the same message for damaged records, and damaged pixels left for
// the decoding to find.
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/blk.h"
#include "formats/s16_c16.h"
#include "formats/s32.h"
#include "test_env.h"

using cases::Bytes;
using cases::Str;

namespace {

struct SavedFile {
  std::string name;
  SpriteFormat format;
  FrameList frames;
};

class HeaderTest : public ::testing::Test {
 protected:
  std::string folder = testenv::MakeTempDir("header");
  std::string Path(const std::string& name) const { return wxFileName(folder, name).GetFullPath().ToStdString(); }
  std::string Save(const SavedFile& f) {
    SpriteSaveOptions options;
    options.pixelFormat = PixelFormat16::RGB555;
    EXPECT_TRUE(Succeeded(SaveSpriteFile(Path(f.name), f.format, f.frames, options, {})));
    return Path(f.name);
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(fixtures::WriteFileBytes(Path(name), bytes));
    return Path(name);
  }
};

void ExpectSameAsLoading(const std::string& path) {
  SCOPED_TRACE(path);
  const SpriteLoadResult loaded = LoadSpriteFile(path, {});
  const SpriteHeader header = LoadSpriteHeader(path);
  EXPECT_EQ(header.ok, loaded.ok);
  EXPECT_EQ(Str(header.Text()), Str(loaded.Text()));
  if (!loaded.ok) return;
  EXPECT_EQ(header.format, loaded.format);
  EXPECT_EQ(header.pixelFormat, loaded.pixelFormat);
  ASSERT_EQ(header.frameSizes.size(), loaded.frames.size());
  for (size_t i = 0; i < loaded.frames.size(); ++i)
    EXPECT_EQ(header.frameSizes[i], loaded.frames[i].GetSize()) << "frame " << i;
}

// Each format's own files: format_table_test.cpp. Here a file whose name
// and flags disagree, and an ordinary picture.
TEST_F(HeaderTest, GivesWhatLoadingGivesForMisnamedFilesAndPictures) {
  const FrameList sprite = {fixtures::PatternImage(5, 3, 1), fixtures::PatternImage(9, 12, 2),
                            fixtures::PatternImage(1, 1, 3)};
  ExpectSameAsLoading(Save({"s32 named.s16", SpriteFormat::S32, sprite}));  // flags say S32
  wxImage png = fixtures::PatternImage(7, 4);
  ASSERT_TRUE(png.SaveFile(Path("picture.png"), wxBITMAP_TYPE_PNG));
  ExpectSameAsLoading(Path("picture.png"));
}

TEST_F(HeaderTest, DamagedRecordsGiveTheLoadersMessage) {
  const FrameList sprite = {fixtures::PatternImage(6, 4, 1), fixtures::PatternImage(20, 20, 2)};
  std::vector<uint8_t> c16, s16, s32, blk, blk32;
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(WriteC16(sprite, PixelFormat16::RGB565, c16, {})));
  ASSERT_TRUE(Succeeded(WriteS16(sprite, PixelFormat16::RGB565, s16, {})));
  ASSERT_TRUE(Succeeded(WriteS32(sprite, s32, {})));
  ASSERT_TRUE(Succeeded(WriteBlk(false, {fixtures::PatternImage(256, 128)}, PixelFormat16::RGB565, options, blk, {})));
  ASSERT_TRUE(Succeeded(WriteBlk(true, {fixtures::PatternImage(256, 128)}, PixelFormat16::RGB565, options, blk32, {})));
  const auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
  };
  const auto zeroWidthOfFrame1 = [](std::vector<uint8_t> b, size_t record) {
    b[record + 4] = b[record + 5] = 0;
    return b;
  };
  const struct {
    std::string name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short.c16", Bytes().u32(3).u8(1).data},
      {"records cut.c16", cut(c16, 20)},
      {"lines past the end.c16", cut(c16, c16.size() / 2)},
      {"zero width.c16", zeroWidthOfFrame1(c16, 6 + 8 + 4 * 3)},
      {"pixels past the end.s16", cut(s16, s16.size() - 1)},
      {"zero width.s16", zeroWidthOfFrame1(s16, 14)},
      {"range.s32", cut(s32, 6 + 16 + 1)},
      {"no flag.s32", Bytes().u32(0).u16(0).data},
      {"tile cut.blk", cut(blk, blk.size() - 2)},
      {"no tiles.blk", Bytes().u32(1).u16(0).u16(1).u16(1).data},
      {"tile range.blk32", cut(blk32, 10 + 16 + 3)},
      {"empty.c16", {}},
  };
  for (const auto& c : cases) ExpectSameAsLoading(Write(c.name, c.bytes));
  EXPECT_EQ(Str(LoadSpriteHeader(Path("missing.c16")).Text()), Str(LoadSpriteFile(Path("missing.c16"), {}).Text()));
}

// The records of a long C16 outrun the first part of the file read for them,
// the more so when later frames are taller (each line has a record entry):
// the reading goes on until they are all there, and damage past the first
// part is found as loading finds it.
TEST_F(HeaderTest, RecordsBeyondTheFirstMegabyteAreReadToo) {
  FrameList sprite;
  for (int i = 0; i < 6000; ++i) sprite.push_back(fixtures::PatternImage(1, i < 3000 ? 8 : 200, i));
  std::vector<uint8_t> c16;
  ASSERT_TRUE(Succeeded(WriteC16(sprite, PixelFormat16::RGB565, c16, {})));
  ASSERT_GT(c16.size(), size_t{3} << 20);
  size_t at = 6;
  for (int i = 0; i + 1 < 6000; ++i) at += 8 + 4 * (sprite[i].GetHeight() - 1);
  ASSERT_GT(at, size_t{1} << 20);
  std::vector<uint8_t> pastEnd = c16;  // the last frame's line 199 starts past the end
  for (int b = 0; b < 4; ++b) pastEnd[at + 8 + 4 * 198 + b] = 0xFF;
  std::vector<uint8_t> cut(c16.begin(), c16.begin() + static_cast<std::ptrdiff_t>(at + 100));
  for (const auto& [name, bytes] : {std::pair<std::string, std::vector<uint8_t>>{"long.c16", c16},
                                    {"line past the end.c16", pastEnd},
                                    {"records cut late.c16", cut}})
    ExpectSameAsLoading(Write(name, bytes));
  EXPECT_EQ(LoadSpriteHeader(Path("long.c16")).frameSizes.size(), 6000u);
}

TEST_F(HeaderTest, DamagedPixelsAreLeftForDecoding) {
  std::vector<uint8_t> c16, s32;
  const FrameList sprite = {fixtures::PatternImage(8, 8, 1)};
  ASSERT_TRUE(Succeeded(WriteC16(sprite, PixelFormat16::RGB565, c16, {})));
  ASSERT_TRUE(Succeeded(WriteS32(sprite, s32, {})));
  // Line 7 starts inside the file, but its run of 8 coloured pixels runs
  // past the end: damaged pixels, while every record is sound.
  const uint32_t line7 = static_cast<uint32_t>(c16.size() - 6);
  for (int b = 0; b < 4; ++b) c16[6 + 8 + 4 * 6 + b] = static_cast<uint8_t>(line7 >> (8 * b));
  c16[line7] = 0x11, c16[line7 + 1] = 0x00;
  s32[s32.size() - 20] ^= 0xFF;  // inside the PNG's data
  for (const auto& [name, bytes] :
       {std::pair<std::string, std::vector<uint8_t>>{"token.c16", c16}, {"png body.s32", s32}}) {
    const std::string path = Write(name, bytes);
    SCOPED_TRACE(name);
    const SpriteHeader header = LoadSpriteHeader(path);
    EXPECT_TRUE(header.ok) << Str(header.Text());
    ASSERT_EQ(header.frameSizes.size(), 1u);
    EXPECT_EQ(header.frameSizes[0], wxSize(8, 8));
    EXPECT_FALSE(LoadSpriteFile(path, {}).ok);
  }
}

}  // namespace
