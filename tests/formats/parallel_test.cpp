// SPDX-License-Identifier: GPL-3.0-or-later
// Readers and writers spread their frames and tiles over every core: on one
// thread and on all of them they give the same frames, the same bytes, the
// same first failure in frame order and the same progress calls.
#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <cstring>
#include <functional>
#include <memory>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/blk.h"
#include "formats/frame_image.h"
#include "formats/s16_c16.h"
#include "formats/s32.h"
#include "test_env.h"

using cases::Bytes;
using cases::ProgressLog;
using cases::Str;

namespace {

// Runs `body` once on one thread and once on every core.
template <typename Body>
void OnOneAndAllCores(Body body) {
  {
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    SCOPED_TRACE("one thread");
    body();
  }
  SCOPED_TRACE("all cores");
  body();
}

// Frame i of a long sprite: its own size and pixels, with transparent holes.
wxImage LongSpriteFrame(int i) {
  const int w = 8 + i % 9, h = 5 + i % 7;
  wxImage frame = fixtures::PatternImage(w, h, static_cast<unsigned>(i));
  for (int x = 0; x < w; x += 3) frame.SetAlpha(x, (i + x) % h, 0);
  return frame;
}

FrameList LongSprite(int count) {
  FrameList frames;
  for (int i = 0; i < count; ++i) frames.push_back(LongSpriteFrame(i));
  return frames;
}

// A tile's PNG as the one encoder makes it, in the game's RGBA layout.
std::vector<uint8_t> TilePng(const wxImage& tile) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodePng(tile, bytes, PngColour::kRgba));
  return bytes;
}

// The background writers' bytes, built tile by tile as the formats define
// them: cropped tiles packed to 16 bits or encoded as PNG one by one.
TEST(BackgroundWriting, GivesTheBytesOfCuttingTileByTile) {
  const wxImage frame = fixtures::PatternImage(300, 200, 9);  // 3 x 2 tiles, padded
  for (bool blk32 : {false, true}) {
    SCOPED_TRACE(blk32 ? "BLK32" : "BLK");
    Bytes want;
    want.u32(blk32 ? 4 : 1).u16(3).u16(2).u16(6);
    std::vector<std::vector<uint8_t>> tiles;
    for (int t = 0; t < 6; ++t) {
      wxImage tile = CropFrame(frame, (t / 2) * 128, (t % 2) * 128, 128, 128);
      if (blk32) {
        tiles.push_back(TilePng(tile));
      } else {
        std::vector<uint16_t> words = PackPixels16(tile, PixelFormat16::RGB565);
        std::vector<uint8_t> bytes(words.size() * 2);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        tiles.push_back(bytes);
      }
    }
    uint32_t offset = 10 + 8 * 6;
    for (const auto& tile : tiles) {
      want.u32(blk32 ? offset : offset - 4).u16(128).u16(128);
      offset += static_cast<uint32_t>(tile.size());
    }
    for (const auto& tile : tiles) want.raw(tile);
    OnOneAndAllCores([&] {
      std::vector<uint8_t> out;
      SpriteSaveOptions options;
      ASSERT_TRUE(Succeeded(WriteBlk(blk32, {frame}, PixelFormat16::RGB565, options, out, {})));
      EXPECT_EQ(out, want.data);
      EXPECT_TRUE(options.padded);
    });
  }
}

// 10,000 frames open, convert and save with the same results on one thread
// and on every core.
TEST(LongSprite, TenThousandFramesOpenConvertAndSave) {
  const FrameList frames = LongSprite(10000);
  const wxString folder = testenv::MakeTempDir("long");
  std::vector<uint8_t> reference[3];
  OnOneAndAllCores([&] {
    const struct {
      SpriteFormat format;
      const char* name;
    } targets[] = {{SpriteFormat::C16, "long.c16"}, {SpriteFormat::S16, "long.s16"}, {SpriteFormat::S32, "long.s32"}};
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(targets[k].name);
      const wxString path = wxFileName(folder, targets[k].name).GetFullPath();
      SpriteSaveOptions options;
      ASSERT_TRUE(Succeeded(SaveSpriteFile(path, targets[k].format, frames, options, {})));
      std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path.ToStdString());
      if (reference[k].empty())
        reference[k] = bytes;
      else
        EXPECT_TRUE(bytes == reference[k]) << "the bytes differ between one thread and every core";
      ProgressLog log;
      SpriteLoadResult loaded = LoadSpriteFile(path, log.Callback());
      ASSERT_TRUE(loaded.ok) << Str(loaded.Text());
      EXPECT_TRUE(log.Counted(10000, "Decoding frames"));
      ASSERT_EQ(loaded.frames.size(), frames.size());
      for (size_t i = 0; i < frames.size(); ++i) {
        const wxImage want =
            targets[k].format == SpriteFormat::S32 ? frames[i] : cases::Quantized(frames[i], PixelFormat16::RGB565);
        if (!fixtures::SameImage(loaded.frames[i], want)) {
          ADD_FAILURE() << "frame " << i << " differs";
          break;
        }
      }
      // And converted on: the C16 sprite saved again as S32 reads back equal.
      if (targets[k].format == SpriteFormat::C16) {
        const wxString s32 = wxFileName(folder, "converted.s32").GetFullPath();
        ASSERT_TRUE(Succeeded(SaveSpriteFile(s32, SpriteFormat::S32, loaded.frames, options, {})));
        SpriteLoadResult again = LoadSpriteFile(s32, {});
        ASSERT_TRUE(again.ok) << Str(again.Text());
        ASSERT_EQ(again.frames.size(), loaded.frames.size());
        for (size_t i = 0; i < again.frames.size(); i += 97)
          EXPECT_TRUE(fixtures::SameImage(again.frames[i], loaded.frames[i])) << "frame " << i;
      }
    }
  });
}

// A C16 sprite of 3000 frames with faults placed late, each read on one
// thread and on every core: the first fault in frame order wins, and the
// progress calls are exactly those up to it.
TEST(LongSprite, FirstFailureInFrameOrderWins) {
  const FrameList frames = LongSprite(3000);
  std::vector<uint8_t> file;
  wxString error;
  ASSERT_TRUE(Succeeded(WriteC16(frames, PixelFormat16::RGB565, file, {})));
  // Frame i's record: 6 + sum of the records before it.
  std::vector<size_t> recordAt(frames.size());
  for (size_t i = 0, at = 6; i < frames.size(); ++i) {
    recordAt[i] = at;
    at += 8 + 4 * (frames[i].GetHeight() - 1);
  }
  const auto malformLine2 = [&](std::vector<uint8_t>& bytes, size_t frame) {
    const size_t field = recordAt[frame] + 8 + 4;  // offset of line 2
    for (int b = 0; b < 4; ++b) bytes[field + b] = 0xFF;
  };
  const auto zeroWidth = [&](std::vector<uint8_t>& bytes, size_t frame) {
    bytes[recordAt[frame] + 4] = 0;
    bytes[recordAt[frame] + 5] = 0;
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int cancelAt;
    std::string error;
    int calls;
  };
  const int h2100 = frames[2100].GetHeight();
  const Case cases[] = {
      {"malformed line", [&](auto& b) { malformLine2(b, 2100); }, -1, "Frame 2100 line 2 is malformed.", 2101},
      {"malformed, then a bad size", [&](auto& b) { malformLine2(b, 1234), zeroWidth(b, 1500); }, -1,
       "Frame 1234 line 2 is malformed.", 1235},
      {"a bad size, then malformed", [&](auto& b) { zeroWidth(b, 1234), malformLine2(b, 1500); }, -1,
       "Frame 1234 has invalid size 0x" + std::to_string(frames[1234].GetHeight()) + ".", 1235},
      {"cancelled before a fault", [&](auto& b) { malformLine2(b, 2100); }, 1700, "Cancelled.", 1701},
      {"cancelled at the faulty frame", [&](auto& b) { malformLine2(b, 2100); }, 2100, "Cancelled.", 2101},
  };
  ASSERT_GT(h2100, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = file;
    c.damage(bytes);
    OnOneAndAllCores([&] {
      ProgressLog log;
      log.cancelAt = c.cancelAt;
      SpriteLoadResult r = ReadS16C16(bytes.data(), bytes.size(), log.Callback());
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(Str(r.Text()), c.error);
      ASSERT_EQ(static_cast<int>(log.calls.size()), c.calls);
      for (int i = 0; i < c.calls; ++i) ASSERT_EQ(log.calls[i].done, i);
      EXPECT_LE(static_cast<int>(r.frames.size()), c.calls);
    });
  }
}

// Writers stop at the first cancelled frame or tile with nothing built past
// it, on every core as on one.
TEST(LongSprite, WritersReportEveryItemInOrderAndStopWhenCancelled) {
  const FrameList frames = LongSprite(2000);
  const wxImage background = fixtures::PatternImage(1000, 600, 3);
  const struct {
    const char* name;
    std::function<Failure(std::vector<uint8_t>&, const ProgressCallback&)> write;
    int items;
    const char* message;
  } writers[] = {
      {"S16", [&](auto& out, auto& p) { return WriteS16(frames, PixelFormat16::RGB565, out, p); }, 2000,
       "Encoding frames"},
      {"C16", [&](auto& out, auto& p) { return WriteC16(frames, PixelFormat16::RGB565, out, p); }, 2000,
       "Compressing frames"},
      {"S32", [&](auto& out, auto& p) { return WriteS32(frames, out, p); }, 2000, "Encoding frames"},
      {"BLK",
       [&](auto& out, auto& p) {
         SpriteSaveOptions o;
         return WriteBlk(false, {background}, PixelFormat16::RGB565, o, out, p);
       },
       40, "Encoding tiles"},
      {"BLK32",
       [&](auto& out, auto& p) {
         SpriteSaveOptions o;
         return WriteBlk(true, {background}, PixelFormat16::RGB565, o, out, p);
       },
       40, "Encoding tiles"},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    OnOneAndAllCores([&] {
      ProgressLog all;
      std::vector<uint8_t> out;
      ASSERT_TRUE(Succeeded(w.write(out, all.Callback())));
      EXPECT_TRUE(all.Counted(w.items, w.message));
      ProgressLog cancelled;
      cancelled.cancelAt = w.items - 3;
      EXPECT_EQ(w.write(out, cancelled.Callback()).code, FileError::Cancelled);
      EXPECT_EQ(static_cast<int>(cancelled.calls.size()), w.items - 2);
    });
  }
}

}  // namespace
