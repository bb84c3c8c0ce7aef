// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/s16_c16.h"

#include <gtest/gtest.h>

#include <random>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/s32.h"

namespace {

using cases::Bytes;
using cases::Str;

// Checks how S16 and C16 sprites are written and read, by round trip and against exact bytes. Read
// hands a byte vector to ReadS16C16, which picks the format from the header flags, so one call
// serves S16, C16 and S32 data. Input comes from the writers or, for odd and damaged files, from
// hand-built Bytes chains. A C16 token holds a run length shifted left by one; the low bit marks a
// coloured run, whose pixel words follow, and the token 0 ends a line.
SpriteLoadResult Read(const std::vector<uint8_t>& bytes, const ProgressCallback& progress = {}) {
  return ReadS16C16(bytes.data(), bytes.size(), progress);
}

// Pairs a writer with the format its files must read back as. Both writers need the same signature
// for the table below to compile.
struct Writer {
  const char* name;
  Failure (*write)(const FrameList&, PixelFormat16, std::vector<uint8_t>&, const ProgressCallback&);
  SpriteFormat format;
};
const Writer kWriters[] = {{"S16", WriteS16, SpriteFormat::S16}, {"C16", WriteC16, SpriteFormat::C16}};

// Sixteen bits cannot hold every 8-bit colour, so the frames read back are compared with their
// Quantized form for the same layout, not with the originals.
TEST(S16C16, RoundTripEveryFrameInBothLayouts) {
  const auto named = cases::SampleFrames();
  const FrameList frames = cases::Frames(named);
  for (const Writer& w : kWriters)
    for (PixelFormat16 pf : {PixelFormat16::RGB565, PixelFormat16::RGB555}) {
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(Succeeded(w.write(frames, pf, bytes, {})));
      SpriteLoadResult r = Read(bytes);
      ASSERT_TRUE(r.ok) << w.name << ": " << Str(r.Text());
      EXPECT_EQ(r.format, w.format);
      EXPECT_EQ(r.pixelFormat, pf);
      ASSERT_EQ(r.frames.size(), frames.size());
      for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(r.frames[i].HasAlpha());
        EXPECT_TRUE(fixtures::SameImage(r.frames[i], cases::Quantized(frames[i], pf)))
            << w.name << " " << named[i].name;
      }
    }
}

// Two 8-byte records follow the 6-byte header, so pixels start at 6 + 16 = 22. The first frame has
// two pixels of 2 bytes, which puts the second at 26. Fully transparent pixels are stored as the
// word 0.
TEST(S16C16, WrittenLayoutS16) {
  FrameList frames = {fixtures::SolidImage(2, 1, 255, 0, 0), fixtures::SolidImage(1, 3, 0, 0, 0, 0)};
  std::vector<uint8_t> b;
  ASSERT_TRUE(Succeeded(WriteS16(frames, PixelFormat16::RGB565, b, {})));
  std::vector<uint8_t> expect = Bytes()
                                    .u32(1)
                                    .u16(2)
                                    .u32(22)
                                    .u16(2)
                                    .u16(1)
                                    .u32(26)
                                    .u16(1)
                                    .u16(3)
                                    .u16(0xF800)
                                    .u16(0xF800)
                                    .u16(0)
                                    .u16(0)
                                    .u16(0)
                                    .data;
  EXPECT_EQ(b, expect);
  // The vector still holds the first file, so these checks also need the writer to replace its
  // contents, not append. RGB555 clears flag bit 0 and stores red as 0x7C00.
  ASSERT_TRUE(Succeeded(WriteS16(frames, PixelFormat16::RGB555, b, {})));
  EXPECT_EQ(cases::U32At(b, 0), 0u);
  EXPECT_EQ(cases::U16At(b, 22), 0x7C00);
}

TEST(S16C16, WrittenLayoutC16) {
  // Packed words 0, 0x1234, 0 on one line: tokens 2; 3, 0x1234; 2; 0; then the frame's 0.
  wxImage frame = fixtures::SolidImage(3, 1, 0, 0, 0, 0);
  // Starting from the packed word gives an 8-bit colour that must pack to 0x1234 again, so the
  // expected bytes can name the word directly.
  Rgba8 c = UnpackPixel16(0x1234, PixelFormat16::RGB565);
  cases::SetPixel(frame, 1, 0, c.r, c.g, c.b, 255);
  wxImage two = fixtures::SolidImage(1, 2, 255, 255, 255);
  std::vector<uint8_t> b;
  // Frame 0 takes six words from offset 26, so frame 1 starts at 26 + 12 = 38. Its first line
  // takes three words (3, 0xFFFF, 0), which puts its second line at 44. The last 0 ends the frame,
  // after the 0 that ends the line.
  ASSERT_TRUE(Succeeded(WriteC16({frame, two}, PixelFormat16::RGB565, b, {})));
  // Header 6 + record 8 (height 1) + record 12 (height 2) = 26.
  std::vector<uint8_t> expect = Bytes()
                                    .u32(3)
                                    .u16(2)
                                    .u32(26)
                                    .u16(3)
                                    .u16(1)
                                    .u32(38)
                                    .u16(1)
                                    .u16(2)
                                    .u32(44)
                                    .u16(2)
                                    .u16(3)
                                    .u16(0x1234)
                                    .u16(2)
                                    .u16(0)
                                    .u16(0)
                                    .u16(3)
                                    .u16(0xFFFF)
                                    .u16(0)
                                    .u16(3)
                                    .u16(0xFFFF)
                                    .u16(0)
                                    .u16(0)
                                    .data;
  EXPECT_EQ(b, expect);
  ASSERT_TRUE(Succeeded(WriteC16({frame}, PixelFormat16::RGB555, b, {})));
  EXPECT_EQ(cases::U32At(b, 0), 2u);
}

// One bit of the 16-bit token gives the kind of run, which leaves 15 for the length, at most
// 32767. A line of 40000 equal pixels therefore needs runs of 32767 and 7233.
TEST(S16C16, LongRunsSplitAt32767) {
  std::vector<uint8_t> b;
  ASSERT_TRUE(Succeeded(WriteC16({fixtures::SolidImage(40000, 1, 9, 9, 9, 0)}, PixelFormat16::RGB565, b, {})));
  ASSERT_EQ(b.size(), 14u + 8u);
  // Transparent runs store no pixels, so two tokens cover the line: 32767 << 1 = 0xFFFE and 7233
  // << 1 = 0x3882. The zeros end the line and the frame.
  EXPECT_EQ(cases::U16At(b, 14), 0xFFFE);
  EXPECT_EQ(cases::U16At(b, 16), 0x3882);
  EXPECT_EQ(cases::U16At(b, 18), 0);
  EXPECT_EQ(cases::U16At(b, 20), 0);

  ASSERT_TRUE(Succeeded(WriteC16({fixtures::SolidImage(40000, 1, 255, 255, 255)}, PixelFormat16::RGB565, b, {})));
  EXPECT_EQ(cases::U16At(b, 14), 0xFFFF);
  // The second token follows the first one's 2 bytes and its 32767 pixel words.
  EXPECT_EQ(cases::U16At(b, 14 + 2 + 2 * 32767), (7233 << 1) | 1);
  SpriteLoadResult r = Read(b);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], fixtures::SolidImage(40000, 1, 255, 255, 255)));
}

TEST(S16C16, ReaderAcceptsWhatWritersDoNotProduce) {
  // Frame 4 x 2, RGB565. Line 0: a coloured run of 10 clipped at the edge, no
  // terminator. Line 1: only the token 0. Frame 1 shares frame 0's lines.
  Bytes b;
  b.u32(3 | 8 | 0x100).u16(2);  // bits above 2 are ignored
  b.u32(34).u16(4).u16(2).u32(56);
  b.u32(34).u16(4).u16(2).u32(56);
  b.u32(0xDEADBEEF);  // unused bytes
  // 21 is (10 << 1) | 1, a coloured run of 10. Its first four words are red and fill the line; the
  // six past the edge are blue, so blue in the result would mean clipped pixels were stored.
  b.u16(21);
  for (int i = 0; i < 10; ++i) b.u16(i < 4 ? 0xF800 : 0x001F);
  b.u16(0);
  EXPECT_EQ(b.size(), 58u);
  SpriteLoadResult r = Read(b.data);
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.format, SpriteFormat::C16);
  ASSERT_EQ(r.frames.size(), 2u);
  wxImage expect = fixtures::SolidImage(4, 2, 0, 0, 0, 0);
  for (int x = 0; x < 4; ++x) cases::SetPixel(expect, x, 0, 255, 0, 0, 255);
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], expect));
  EXPECT_TRUE(fixtures::SameImage(r.frames[1], expect));
}

// Random C16 lines of every shape the reader takes (runs cut at the right
// edge, lines ended early, token-less line ends, empty runs), each frame's data
// ending the file, against a pixel-at-a-time reading. Runs are written in whole
// steps of 16 where there is room, so this catches pixels left stale or written
// past the frame or read past the file (under the address sanitizer).
TEST(S16C16, DecodedLinesMatchAPixelAtATimeReading) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const int width = 1 + static_cast<int>(rng() % 40), height = 1 + static_cast<int>(rng() % 5);
    const PixelFormat16 format = rng() % 2 ? PixelFormat16::RGB565 : PixelFormat16::RGB555;
    std::vector<uint16_t> words;  // line data
    std::vector<uint32_t> starts;
    wxImage expect = fixtures::SolidImage(width, height, 0, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
      starts.push_back(static_cast<uint32_t>(words.size() * 2));
      int x = 0, emptyRuns = 0;
      while (x < width) {
        if (rng() % 8 == 0) break;  // the token 0 ends the line early
        int run = static_cast<int>(rng() % (rng() % 4 == 0 ? 40 : 18));
        // Keeps a line within the reader's limit of one empty run per pixel of width. With width
        // 3, a fourth zero length becomes a run of 1.
        if (run == 0 && ++emptyRuns > width) run = 1;
        // An empty transparent run would be the token 0 and end the line, so a zero length goes on
        // to the coloured branch and is stored as the token 1.
        if (rng() % 2 == 0 && run > 0) {
          words.push_back(static_cast<uint16_t>(run << 1));
          x += run;
          continue;
        }
        words.push_back(static_cast<uint16_t>((run << 1) | 1));
        for (int k = 0; k < run; ++k, ++x) {
          const uint16_t w = static_cast<uint16_t>(rng() % 7 == 0 ? 0 : rng());
          words.push_back(w);
          if (x >= width) continue;
          const Rgba8 c = UnpackPixel16(w, format);
          cases::SetPixel(expect, x, y, c.r, c.g, c.b, c.a);
        }
      }
      // A line that stopped short needs the 0, or the reader would go on into the words after it.
      // A full line gets one only by chance, since the reader must stop at the width without it.
      if (x < width || rng() % 2) words.push_back(0);
    }
    Bytes b;
    // Header, record with its first line offset, then 4 bytes for each further line: three lines
    // give 6 + 8 + 8 = 22.
    const uint32_t base = 6 + 8 + 4 * (height - 1);
    b.u32(format == PixelFormat16::RGB565 ? 3 : 2).u16(1).u32(base + starts[0]).u16(width).u16(height);
    for (int y = 1; y < height; ++y) b.u32(base + starts[y]);
    for (uint16_t w : words) b.u16(w);
    SpriteLoadResult r = Read(b.data);
    ASSERT_TRUE(r.ok) << Str(r.Text()) << " round " << round;
    ASSERT_TRUE(fixtures::SameImage(r.frames[0], expect)) << "round " << round << ", " << width << " x " << height;
  }
}

// Bit 0 selects RGB565 and bit 1 selects C16; a file with no frames is valid. An S32 file given to
// the same reader is decoded too, reported as S32, and its progress reaches the caller.
TEST(S16C16, FlagsChooseTheFormat) {
  SpriteLoadResult r = Read(Bytes().u32(0).u16(0).data);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.format, SpriteFormat::S16);
  EXPECT_EQ(r.pixelFormat, PixelFormat16::RGB555);
  EXPECT_TRUE(r.frames.empty());
  r = Read(Bytes().u32(3).u16(0).data);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.format, SpriteFormat::C16);
  EXPECT_EQ(r.pixelFormat, PixelFormat16::RGB565);

  std::vector<uint8_t> s32;
  ASSERT_TRUE(Succeeded(WriteS32({fixtures::PatternImage(5, 4)}, s32, {})));
  cases::ProgressLog log;
  r = Read(s32, log.Callback());
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.format, SpriteFormat::S32);
  EXPECT_EQ(r.pixelFormat, PixelFormat16::RGB565);
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], fixtures::PatternImage(5, 4)));
  EXPECT_TRUE(log.Counted(1, "Decoding frames"));
}

// Several cases run out of bytes at a chosen point. A 2 x 2 S16 frame needs 8 bytes and gets 6; a
// C16 record of height 3 needs two further line offsets and gets one; token 5 announces two
// coloured pixels and one word follows.
TEST(S16C16, ReadErrors) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  } table[] = {
      {"5 bytes", Bytes().u32(1).u8(0).data, "File is too small to contain a sprite header."},
      {"S16 record cut short", Bytes().u32(1).u16(1).u32(14).u16(1).data,
       "The file ends before all frame headers can be read."},
      {"C16 line offsets cut short", Bytes().u32(3).u16(1).u32(14).u16(1).u16(3).u32(20).data,
       "The file ends before all frame headers can be read."},
      {"zero width", Bytes().u32(1).u16(1).u32(14).u16(0).u16(3).data, "Frame 0 has invalid size 0x3."},
      {"S16 pixels past the end", Bytes().u32(1).u16(1).u32(14).u16(2).u16(2).u16(1).u16(1).u16(1).data,
       "Frame 0 pixel data runs past the end of the file."},
      {"S16 record points past the end", Bytes().u32(1).u16(1).u32(1000).u16(1).u16(1).u16(5).data,
       "Frame 0 pixel data runs past the end of the file."},
      {"second frame bad", Bytes().u32(1).u16(2).u32(22).u16(1).u16(1).u32(22).u16(7).u16(0).u16(5).data,
       "Frame 1 has invalid size 7x0."},
      {"C16 token past the end", Bytes().u32(3).u16(1).u32(14).u16(2).u16(1).u8(0).data,
       "Frame 0 line 0 is malformed."},
      {"C16 pixel past the end", Bytes().u32(3).u16(1).u32(14).u16(2).u16(1).u16(5).u16(0xFFFF).data,
       "Frame 0 line 0 is malformed."},
      {"C16 second line past the end", Bytes().u32(2).u16(1).u32(18).u16(1).u16(2).u32(900).u16(0).data,
       "Frame 0 line 1 is malformed."},
  };
  for (const Case& c : table) {
    SpriteLoadResult r = Read(c.bytes);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(Str(r.Text()), c.error) << c.name;
  }
}

// Lines that share data let a tiny file claim an enormous frame; the size is
// refused before anything is allocated.
TEST(S16C16, SharedLinesCannotClaimGigapixels) {
  Bytes b;
  b.u32(3).u16(1);
  // The first line offset is part of the 8 bytes, and 65534 more follow. They all point at the
  // single token 0 after the record, so 262152 bytes claim 65535 x 65535 = 4294836225 pixels.
  const uint32_t data = 6 + 8 + 4 * 65534;
  b.u32(data).u16(65535).u16(65535);
  for (int y = 1; y < 65535; ++y) b.u32(data);
  b.u16(0);
  SpriteLoadResult r = Read(b.data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Str(r.Text()),
            "Frame 0 is 65535 x 65535 pixels, more than the 268435456 pixels this program can hold in one picture.");
}

// Empty coloured runs cost nothing to store; a line may not hold more of them
// than it has pixels, so shared lines cannot make decoding hang.
TEST(S16C16, EmptyRunsAreBounded) {
  // The frame is 2 pixels wide, so two empty runs (token 1) are still allowed. Then 3, 0xFFFF
  // gives one pixel and 0 ends the line.
  Bytes ok;
  ok.u32(3).u16(1).u32(14).u16(2).u16(1).u16(1).u16(1).u16(3).u16(0xFFFF).u16(0);
  SpriteLoadResult r = Read(ok.data);
  ASSERT_TRUE(r.ok) << Str(r.Text());
  Bytes bad;
  // A third empty run exceeds the width of 2, so the line is refused although its data is
  // complete.
  bad.u32(3).u16(1).u32(14).u16(2).u16(1).u16(1).u16(1).u16(1).u16(3).u16(0xFFFF).u16(0);
  r = Read(bad.data);
  EXPECT_EQ(Str(r.Text()), "Frame 0 line 0 is malformed.");
}

// Every frame is one step, written and read; cancelling, and the limits every
// format has, are checked over the registry (format_table_test.cpp).
TEST(S16C16, ProgressCountsEveryFrame) {
  // The sizes differ on purpose: progress must count 3 whatever the number of pixels. The two
  // writers use different labels, the reader the same one for both formats.
  FrameList frames = {fixtures::PatternImage(3, 3), fixtures::PatternImage(4, 2), fixtures::PatternImage(1, 1)};
  std::vector<uint8_t> s16, c16;
  cases::ProgressLog w1, w2;
  ASSERT_TRUE(Succeeded(WriteS16(frames, PixelFormat16::RGB565, s16, w1.Callback())));
  EXPECT_TRUE(w1.Counted(3, "Encoding frames"));
  ASSERT_TRUE(Succeeded(WriteC16(frames, PixelFormat16::RGB565, c16, w2.Callback())));
  EXPECT_TRUE(w2.Counted(3, "Compressing frames"));
  for (const auto* bytes : {&s16, &c16}) {
    cases::ProgressLog read;
    ASSERT_TRUE(Read(*bytes, read.Callback()).ok);
    EXPECT_TRUE(read.Counted(3, "Decoding frames"));
  }
}

}  // namespace
