// SPDX-License-Identifier: GPL-3.0-or-later
// Agents and COBs built here field by field: their pictures listed, opened and
// replaced, and what a replacement wrote checked by a parse of the layouts of
// this test's own, block by block.
#include "formats/container.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "failure_checks.h"
#include "fixtures.h"
#include "format_cases.h"
#include "formats/s16_c16.h"
#include "formats/spr.h"
#include "test_env.h"

namespace {

using cases::Bytes;
using cases::Str;

// Builds PRAY agents, C2 COBs and C1 COBs in memory and puts them through listing, opening and
// replacing of the pictures they hold. Agent, Cob2 and Cob1 produce the bytes; ListContainer
// yields entries, FindEntry picks one by name, and ReadContainerEntry or ReplaceContainerEntry
// works on it with the same bytes. ParsePray and ParseCob2 then split the results independently of
// the code under test, so untouched blocks can be compared exactly. Later tests go through files
// and "CONTAINER::NAME" paths, gzip packing and malformed input. The zlib and gzip helpers serve
// both building and checking.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& in) {
  // compressBound gives the worst-case size, so the buffer is large enough; compress then sets n
  // to the size really used, and the resize trims the rest.
  uLongf n = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(n);
  compress(out.data(), &n, in.data(), static_cast<uLong>(in.size()));
  out.resize(n);
  return out;
}

// The caller must give the exact unpacked size: a shorter or longer result fails the check on n or
// on the return code. EXPECT is used because ASSERT cannot return from a function with a value.
std::vector<uint8_t> Unzlib(const std::vector<uint8_t>& in, size_t size) {
  std::vector<uint8_t> out(size);
  uLongf n = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(out.data(), &n, in.data(), static_cast<uLong>(in.size())), Z_OK);
  EXPECT_EQ(n, size);
  return out;
}

// COB strings end in a zero byte, which is the default here. Four-letter block types and
// length-prefixed strings pass false.
std::vector<uint8_t> Text(const std::string& s, bool nul = true) {
  std::vector<uint8_t> v(s.begin(), s.end());
  if (nul) v.push_back(0);
  return v;
}

// The sprite bytes come from the project's own writers at RGB565. The same call builds the input
// containers and the expected contents after a replacement, so both sides share one encoding.
std::vector<uint8_t> SpriteFile(bool c16, const FrameList& frames) {
  std::vector<uint8_t> out;
  (c16 ? WriteC16 : WriteS16)(frames, PixelFormat16::RGB565, out, {});
  return out;
}

// A PRAY block as the game writes it; `stored` overrides the stored bytes.
void PrayBlock(Bytes& b, const std::string& type, const std::string& name, const std::vector<uint8_t>& data,
               bool compress) {
  const std::vector<uint8_t> stored = compress ? Zlib(data) : data;
  // The name field is 128 bytes, filled up with zeros. Names have to stay below that length, both
  // to fit the copy and to leave the zero at which ParsePray stops reading.
  std::vector<uint8_t> field(128, 0);
  std::copy(name.begin(), name.end(), field.begin());
  // The block header is 4 + 128 + 4 + 4 + 4 = 144 bytes: type, name, stored size, unpacked size,
  // flags. The two sizes are equal when the data is not compressed.
  b.raw(Text(type, false)).raw(field).u32(static_cast<uint32_t>(stored.size()));
  b.u32(static_cast<uint32_t>(data.size())).u32(compress ? 1 : 0).raw(stored);
}

// Both forms are kept because they answer different questions: raw shows that a block was left
// alone to the byte, while data compares contents without depending on how zlib packed them.
struct PrayBlockSeen {
  std::string type, name;
  uint32_t stored, unpacked, flags;
  std::vector<uint8_t> data;  // unpacked
  std::vector<uint8_t> raw;   // the whole block as stored
};

// Walks the blocks from offset 4, right after the magic, stepping over each by its 144-byte header
// plus its stored size. It expects a well-formed file and does not check sizes before slicing.
std::vector<PrayBlockSeen> ParsePray(const std::vector<uint8_t>& f) {
  std::vector<PrayBlockSeen> blocks;
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "PRAY");
  size_t at = 4;
  while (at + 144 <= f.size()) {
    PrayBlockSeen b;
    b.type.assign(f.begin() + at, f.begin() + at + 4);
    b.name = std::string(reinterpret_cast<const char*>(f.data() + at + 4));
    b.stored = cases::U32At(f, at + 132);
    b.unpacked = cases::U32At(f, at + 136);
    b.flags = cases::U32At(f, at + 140);
    std::vector<uint8_t> stored(f.begin() + at + 144, f.begin() + at + 144 + b.stored);
    // Bit 0 of the flags marks zlib data; otherwise the stored bytes are the contents.
    b.data = b.flags & 1 ? Unzlib(stored, b.unpacked) : stored;
    b.raw.assign(f.begin() + at, f.begin() + at + 144 + b.stored);
    blocks.push_back(b);
    at += 144 + b.stored;
  }
  // The loop ends when less than a header remains, so leftover bytes, or a size that does not
  // match its block, show up here.
  EXPECT_EQ(at, f.size());
  return blocks;
}

struct CobBlockSeen {
  std::string type;
  std::vector<uint8_t> data;
};

// A cob2 block has an 8-byte header, the type and then a size that does not count the header
// itself. A block with size 5 therefore moves the position on by 13.
std::vector<CobBlockSeen> ParseCob2(const std::vector<uint8_t>& f) {
  std::vector<CobBlockSeen> blocks;
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "cob2");
  size_t at = 4;
  while (at + 8 <= f.size()) {
    const uint32_t n = cases::U32At(f, at + 4);
    blocks.push_back({std::string(f.begin() + at, f.begin() + at + 4),
                      std::vector<uint8_t>(f.begin() + at + 8, f.begin() + at + 8 + n)});
    at += 8 + n;
  }
  EXPECT_EQ(at, f.size());
  return blocks;
}

// The two frames differ in size on purpose: a listing reports 7 x 5, the first frame, and not the
// 7 x 9 that would enclose both. The list is built on first use and then shared by reference.
const FrameList& Walk() {
  static const FrameList frames = {fixtures::PatternImage(7, 5, 1), fixtures::PatternImage(4, 9, 2)};
  return frames;
}
const FrameList& Photo() {
  static const FrameList frames = {fixtures::PatternImage(6, 6, 3)};
  return frames;
}

// Mixes compressed and plain blocks, and puts blocks without pictures, AGNT and ball.cos, between
// those with them. A listing has to skip the former, and the PHOT block holds an S16 under a name
// that does not say so.
std::vector<uint8_t> Agent() {
  Bytes b;
  b.raw(Text("PRAY", false));
  PrayBlock(b, "AGNT", "Ball", Bytes().u32(0).u32(0).data, true);
  PrayBlock(b, "FILE", "ball.c16", SpriteFile(true, Walk()), true);
  PrayBlock(b, "FILE", "ball.cos", Text("inst\nendm"), false);
  PrayBlock(b, "FILE", "bounce.s16", SpriteFile(false, Photo()), false);
  PrayBlock(b, "PHOT", "ball.photo", SpriteFile(false, Photo()), true);
  return b.data;
}

// The thumbnail: 3 x 2 words.
const uint16_t kThumb[6] = {0xF800, 0x07E0, 0x001F, 0, 0xFFFF, 0x0821};

// The thumbnail is the last thing in the block: two 16-bit dimensions and then the pixel words.
// The replacement test depends on that when it cuts the tail off.
std::vector<uint8_t> AgentBlock(uint32_t width, uint32_t height) {
  Bytes a;
  a.u16(5).u32(0).u32(0).u8(1).u8(2).u16(2000).u32(0).u32(0).u32(0);
  // These strings vary in length, so the thumbnail has no fixed offset; a reader has to walk every
  // string and counted list before it.
  a.raw(Text("Ball")).raw(Text("A ball")).raw(Text("inst")).raw(Text("rscr"));
  a.u16(1).raw(Text("scrp 2 8 3 1"));
  a.u16(1).u16(0).raw(Text("ball.s16"));
  a.u16(width).u16(height);
  for (uint32_t i = 0; i < width * height; ++i) a.u16(kThumb[i % 6]);
  return a.data;
}

std::vector<uint8_t> Cob2() {
  Bytes b;
  b.raw(Text("cob2", false));
  // Each block body is built first, because its size goes in front of it. The order agnt, file,
  // auth gives the indices 0, 1 and 2 that later tests use.
  const std::vector<uint8_t> agnt = AgentBlock(3, 2);
  b.raw(Text("agnt", false)).u32(static_cast<uint32_t>(agnt.size())).raw(agnt);
  const std::vector<uint8_t> sprite = SpriteFile(false, Walk());
  // The file body holds 10 fixed bytes ending in the sprite's size, then the zero-terminated name,
  // then the sprite itself.
  Bytes file;
  file.u16(0).u32(0).u32(static_cast<uint32_t>(sprite.size())).raw(Text("ball.s16")).raw(sprite);
  b.raw(Text("file", false)).u32(static_cast<uint32_t>(file.size())).raw(file.data);
  // This block holds no picture. It follows the replaced ones, so it shows whether later blocks
  // survive when an earlier one changes length.
  Bytes auth;
  auth.u8(1).u8(2).u16(2000).u8(1).u8(0).raw(Text("me")).raw(Text("")).raw(Text("")).raw(Text(""));
  b.raw(Text("auth", false)).u32(static_cast<uint32_t>(auth.size())).raw(auth.data);
  return b.data;
}

// 4 x 3 indices, stored bottom row first.
std::vector<uint8_t> Cob1() {
  Bytes b;
  b.u16(1).u16(10).u32(1).u32(2).u32(1999).u16(1).u16(1).u32(0);
  // C1 strings have a one-byte length in front instead of a zero at the end.
  b.u8(4).raw(Text("scrp", false));
  // A length byte of 255 means that the real length follows in 16 bits, here 300. A reader that
  // took 255 as the length would lose its place before the picture.
  b.u8(255).u16(300);
  for (int i = 0; i < 300; ++i) b.u8('x');
  // The width appears twice, as 32 bits before the height and as 16 bits after it.
  b.u32(4).u32(3).u16(4);
  // Rows run from y = 2 down to 0. The index is 40 + 4 * y + x, so the pixel at x 1, y 0 is 41 and
  // the one at x 3, y 2 is 51; the top left pixel is 0, which reads as transparent.
  for (int y = 2; y >= 0; --y)
    for (int x = 0; x < 4; ++x) b.u8(static_cast<uint8_t>(y == 0 && x == 0 ? 0 : 40 + 4 * y + x));
  // This tail is 1 + 4 + 1 + 3 = 9 bytes, the number the replacement test uses to check that it is
  // unchanged.
  b.u8(4).raw(Text("Nuts", false)).u8(3).raw(Text("Yum", false));
  return b.data;
}

// The size is that of the entry's first frame, also where later frames differ.
struct Expected {
  const char* name;
  SpriteFormat format;
  size_t frames;
  wxSize size;
};

TEST(Containers, ListThePicturesInside) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    ContainerKind kind;
    std::vector<Expected> entries;
  } table[] = {
      {"PRAY",
       Agent(),
       ContainerKind::Pray,
       {{"ball.c16", SpriteFormat::C16, 2, {7, 5}},
        {"bounce.s16", SpriteFormat::S16, 1, {6, 6}},
        {"ball.photo", SpriteFormat::S16, 1, {6, 6}}}},
      {"C2 COB",
       Cob2(),
       ContainerKind::Cob2,
       {{"thumbnail", SpriteFormat::S16, 1, {3, 2}}, {"ball.s16", SpriteFormat::S16, 2, {7, 5}}}},
      {"C1 COB", Cob1(), ContainerKind::Cob1, {{"picture", SpriteFormat::SPR, 1, {4, 3}}}},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    const ContainerListing listing = ListContainer(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(listing.ok) << Str(listing.Text());
    EXPECT_EQ(listing.kind, c.kind);
    // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(listing.entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const ContainerEntry& e = listing.entries[i];
      EXPECT_EQ(Str(e.name), c.entries[i].name);
      EXPECT_EQ(e.format, c.entries[i].format) << c.entries[i].name;
      EXPECT_EQ(e.frames, c.entries[i].frames) << c.entries[i].name;
      EXPECT_EQ(e.size, c.entries[i].size) << c.entries[i].name;
      // Lookup ignores case and returns a pointer into listing.entries, not a copy, so the listing
      // has to outlive the pointer.
      EXPECT_EQ(FindEntry(listing, wxString(c.entries[i].name).Upper()), &e);
    }
  }
}

TEST(Containers, EntriesOpenAsTheirOwnFiles) {
  const std::vector<uint8_t> agent = Agent(), cob2 = Cob2(), cob1 = Cob1();
  // The listing lives only within this call, so the entry is read before returning and just the
  // result leaves. A missing entry is reported here and gives an empty result.
  auto open = [](const std::vector<uint8_t>& bytes, const char* name) {
    const ContainerListing listing = ListContainer(bytes.data(), bytes.size());
    const ContainerEntry* e = FindEntry(listing, name);
    EXPECT_NE(e, nullptr) << name;
    return e ? ReadContainerEntry(bytes.data(), bytes.size(), *e, {}) : SpriteLoadResult();
  };
  const std::vector<uint8_t> c16 = SpriteFile(true, Walk());
  // One reference serves both entries: the agent stores these frames as C16 and the COB as S16,
  // and both must decode to the same pixels.
  const SpriteLoadResult direct = ReadS16C16(c16.data(), c16.size(), {});
  for (const SpriteLoadResult& r : {open(agent, "ball.c16"), open(cob2, "ball.s16")}) {
    ASSERT_TRUE(r.ok) << Str(r.Text());
    ASSERT_EQ(r.frames.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(fixtures::SameImage(r.frames[i], direct.frames[i])) << i;
  }
  SpriteLoadResult thumb = open(cob2, "thumbnail");
  ASSERT_TRUE(thumb.ok) << Str(thumb.Text());
  // The first two thumbnail words are 0xF800, full red, and 0x07E0, full green. With a width of 3,
  // the pixel at x 0, y 1 is word 3, whose value 0 means transparent.
  EXPECT_EQ(thumb.frames[0].GetRed(0, 0), 255);
  EXPECT_EQ(thumb.frames[0].GetGreen(1, 0), 255);
  EXPECT_EQ(thumb.frames[0].GetAlpha(0, 1), 0);  // word 0
  SpriteLoadResult pic = open(cob1, "picture");
  ASSERT_TRUE(pic.ok) << Str(pic.Text());
  // Proves that rows are flipped on reading: if they were taken in stored order, the top row would
  // start from index 48 and this pixel would be 49.
  const PaletteColour top = StandardSprPalette()[41];  // row 0, x 1: the last row stored
  EXPECT_EQ(pic.frames[0].GetRed(1, 0), top.r);
  EXPECT_EQ(pic.frames[0].GetBlue(1, 0), top.b);
  EXPECT_EQ(pic.frames[0].GetAlpha(0, 0), 0);
}

// Replacing one entry rewrites its block only; the layouts parsed here find
// every other block as it was, and the new picture in the replaced one.
TEST(Containers, ReplacingOneEntryKeepsEveryOtherByte) {
  // Three frames replace lists of two, one and two, so the replaced block changes length and every
  // block after it has to move.
  const FrameList next = {fixtures::PatternImage(5, 3, 9), fixtures::PatternImage(2, 2, 8),
                          fixtures::PatternImage(3, 3, 7)};
  // The lambda returns nothing, which lets ASSERT be used inside it. A failed ASSERT leaves only
  // the lambda, and the test goes on with whatever out holds.
  auto replace = [](const std::vector<uint8_t>& bytes, const char* name, const FrameList& frames,
                    std::vector<uint8_t>& out) {
    const ContainerListing listing = ListContainer(bytes.data(), bytes.size());
    const ContainerEntry* e = FindEntry(listing, name);
    ASSERT_NE(e, nullptr);
    SpriteSaveOptions options;
    ASSERT_TRUE(Succeeded(ReplaceContainerEntry(bytes.data(), bytes.size(), *e, frames, options, out, {})));
    const ContainerListing again = ListContainer(out.data(), out.size());
    ASSERT_TRUE(again.ok) << Str(again.Text());
    const ContainerEntry* f = FindEntry(again, name);
    ASSERT_NE(f, nullptr);
    // The entry keeps its own format, while the frame count follows the new list.
    EXPECT_EQ(f->format, e->format);
    EXPECT_EQ(f->frames, frames.size());
  };

  // PRAY: the packed C16 and the plain S16.
  const std::vector<uint8_t> agent = Agent();
  const std::vector<PrayBlockSeen> before = ParsePray(agent);
  for (const char* name : {"ball.c16", "bounce.s16", "ball.photo"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> out;
    replace(agent, name, next, out);
    const std::vector<PrayBlockSeen> after = ParsePray(out);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i].name != name) {
        EXPECT_EQ(after[i].raw, before[i].raw) << before[i].name;
        continue;
      }
      EXPECT_EQ(after[i].type, before[i].type);
      EXPECT_EQ(after[i].flags, before[i].flags);
      // The first 132 bytes are the type and the name. The two sizes behind them may change with
      // the picture, and the flags are compared on their own.
      EXPECT_EQ(std::vector<uint8_t>(after[i].raw.begin(), after[i].raw.begin() + 132),
                std::vector<uint8_t>(before[i].raw.begin(), before[i].raw.begin() + 132));
      const bool c16 = std::string(name) == "ball.c16";
      // Compared after unpacking, so the result does not depend on the compression level used for
      // the new block.
      EXPECT_EQ(after[i].data, SpriteFile(c16, next));
    }
  }

  // C2 COB: the file block and the thumbnail, which may take another size.
  const std::vector<uint8_t> cob2 = Cob2();
  const std::vector<CobBlockSeen> cobBefore = ParseCob2(cob2);
  std::vector<uint8_t> out;
  replace(cob2, "ball.s16", next, out);
  std::vector<CobBlockSeen> cobAfter = ParseCob2(out);
  ASSERT_EQ(cobAfter.size(), 3u);
  EXPECT_EQ(cobAfter[0].data, cobBefore[0].data);
  EXPECT_EQ(cobAfter[2].data, cobBefore[2].data);
  const std::vector<uint8_t> sprite = SpriteFile(false, next);
  Bytes file;
  // The whole block body is rebuilt with the new sprite size, which shows that the inner size
  // field was updated along with the block's own.
  file.u16(0).u32(0).u32(static_cast<uint32_t>(sprite.size())).raw(Text("ball.s16")).raw(sprite);
  EXPECT_EQ(cobAfter[1].data, file.data);

  const wxImage thumb = fixtures::SolidImage(4, 5, 255, 0, 0);
  replace(cob2, "thumbnail", {thumb}, out);
  cobAfter = ParseCob2(out);
  ASSERT_EQ(cobAfter.size(), 3u);
  EXPECT_EQ(cobAfter[1].data, cobBefore[1].data);
  EXPECT_EQ(cobAfter[2].data, cobBefore[2].data);
  std::vector<uint8_t> agnt = AgentBlock(3, 2);
  // Removes the old 3 x 2 thumbnail: 4 bytes of dimensions and 6 words of 2 bytes. What remains
  // must be unchanged in front of the new 4 x 5 picture, whose 20 pixels of pure red are 0xF800
  // each.
  agnt.resize(agnt.size() - 4 - 12);
  Bytes expected;
  expected.raw(agnt).u16(4).u16(5);
  for (int i = 0; i < 20; ++i) expected.u16(0xF800);
  EXPECT_EQ(cobAfter[0].data, expected.data);

  // C1 COB: the picture, bottom row first, then the name and description as they were.
  const std::vector<uint8_t> cob1 = Cob1();
  const ContainerListing l1 = ListContainer(cob1.data(), cob1.size());
  const PaletteColour c = StandardSprPalette()[77];
  // The expected index is looked up from the colour instead of being taken as 77, because an image
  // carries only the colour and not the index it came from.
  const uint8_t k = ExactPaletteIndex(StandardSprPalette(), c.r, c.g, c.b);
  wxImage pic = fixtures::SolidImage(2, 2, c.r, c.g, c.b);
  pic.SetAlpha(1, 1, 0);
  replace(cob1, "picture", {pic}, out);
  // dataStart is the offset of the width field. Everything before it, including the long script,
  // must be copied as it was.
  const size_t at = l1.entries[0].dataStart;
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + at), std::vector<uint8_t>(cob1.begin(), cob1.begin() + at));
  // The picture is 2 x 2 with its bottom right pixel transparent. Stored bottom row first, that
  // gives k, 0 for the lower row and k, k for the upper one.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + at, out.end() - 9),
            Bytes().u32(2).u32(2).u16(2).u8(k).u8(0).u8(k).u8(k).data);
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 9, out.end()), std::vector<uint8_t>(cob1.end() - 9, cob1.end()));

  // One frame only, where the layout holds one.
  SpriteSaveOptions options;
  // The list has three frames, but a C1 COB has room for a single picture, so the call is refused.
  EXPECT_EQ(ReplaceContainerEntry(cob1.data(), cob1.size(), l1.entries[0], next, options, out, {}).code,
            FileError::ContainerNeedsOneFrame);
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& in) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own. deflateBound has to come after this call because it depends on these settings.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // The output buffer has the worst-case size, so a single call with Z_FINISH must reach the end
  // of the stream.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& in) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  // Holds at most 1 MiB of unpacked data; anything larger would not reach Z_STREAM_END and would
  // fail the check below.
  std::vector<uint8_t> out(1 << 20);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// A C2 COB packed whole with gzip, as the injector takes it: listed and
// opened as the plain one, and packed again when a picture is saved into it.
TEST(Containers, APackedCobIsUnpackedAndPackedAgain) {
  const std::vector<uint8_t> plain = Cob2();
  const std::vector<uint8_t> packed = Gzip(plain);
  const ContainerListing listing = ListContainer(packed.data(), packed.size());
  ASSERT_TRUE(listing.ok) << Str(listing.Text());
  EXPECT_TRUE(listing.packed);
  // The listing carries the unpacked bytes along with the entries and marks itself as packed.
  EXPECT_EQ(listing.unpacked, plain);
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(Str(listing.entries[1].name), "ball.s16");

  const std::string dir = testenv::MakeTempDir("cobgz");
  const std::string path = dir + "/toy.cob.gz";
  ASSERT_TRUE(fixtures::WriteFileBytes(path, packed));
  const wxString entry = wxString::FromUTF8(path) + "::ball.s16";
  SpriteLoadResult r = LoadSpriteFile(entry, {});
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.frames.size(), 2u);
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(SaveSpriteFile(entry, SpriteFormat::S16, {fixtures::PatternImage(2, 3, 4)}, options, {})));
  // Gunzip accepts only a gzip stream, so this also shows that saving packed the file again.
  const std::vector<uint8_t> saved = Gunzip(fixtures::ReadFileBytes(path));
  const std::vector<CobBlockSeen> before = ParseCob2(plain), after = ParseCob2(saved);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].data, before[0].data);
  EXPECT_EQ(after[2].data, before[2].data);
  EXPECT_EQ(LoadSpriteHeader(entry).frameSizes, (std::vector<wxSize>{{2, 3}}));

  // A packed size above the budget is refused before anything is unpacked.
  std::vector<uint8_t> claims = packed;
  // Gzip ends with the unpacked size as 32 bits, low byte first. Setting the last byte to 0xFF
  // makes the claim at least 4278190080 bytes, while the compressed data stays as it was.
  claims[claims.size() - 1] = 0xFF;
  LoadOptions small;
  // A small pixel limit also lowers the budget for unpacking, so the false claim is above it.
  small.maxPixels = 1 << 16;
  EXPECT_EQ(ListContainer(claims.data(), claims.size(), small).failure.code, FileError::ContainerBlockTooLarge);
  std::remove(path.c_str());
  wxRmdir(wxString::FromUTF8(dir));
}

// The doors: "CONTAINER::NAME" opens and saves an entry, a container alone
// opens its first picture, and a missing entry says which.
TEST(Containers, PathsNameEntries) {
  const std::string dir = testenv::MakeTempDir("agents");
  const wxString path = wxString::FromUTF8(dir + "/toy.agents");
  const std::vector<uint8_t> agent = Agent();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read below.
  std::ofstream(dir + "/toy.agents", std::ios::binary).write(reinterpret_cast<const char*>(agent.data()),
                                                            static_cast<std::streamsize>(agent.size()));
  ContainerPath where;
  EXPECT_TRUE(SplitContainerPath(path + "::ball.c16", where));
  EXPECT_EQ(where.container, path);
  EXPECT_EQ(Str(where.entry), "ball.c16");
  // Here "::" is part of an ordinary file name: what stands before it, "a", has no container
  // extension, so the path is not split.
  EXPECT_FALSE(SplitContainerPath(wxString::FromUTF8(dir + "/a::b.c16"), where));
  EXPECT_TRUE(IsContainerPath("x.COB"));

  SpriteLoadResult first = LoadSpriteFile(path, {});
  ASSERT_TRUE(first.ok) << Str(first.Text());
  EXPECT_EQ(first.format, SpriteFormat::C16);
  EXPECT_EQ(first.frames.size(), 2u);
  SpriteHeader header = LoadSpriteHeader(path + "::bounce.s16");
  ASSERT_TRUE(header.ok) << Str(header.Text());
  EXPECT_EQ(header.frameSizes, (std::vector<wxSize>{{6, 6}}));

  const FrameList next = {fixtures::PatternImage(3, 4, 5)};
  SpriteSaveOptions options;
  // The requested S32 gives way to the entry's C16, and "Ball.c16" finds "ball.c16" because names
  // ignore case on saving too.
  ASSERT_TRUE(Succeeded(SaveSpriteFile(path + "::Ball.c16", SpriteFormat::S32, next, options, {})));
  SpriteLoadResult back = LoadSpriteFile(path + "::ball.c16", {});
  ASSERT_TRUE(back.ok) << Str(back.Text());
  EXPECT_EQ(back.format, SpriteFormat::C16);  // the entry's own format
  ASSERT_EQ(back.frames.size(), 1u);
  EXPECT_EQ(back.frames[0].GetSize(), wxSize(3, 4));

  SpriteLoadResult missing = LoadSpriteFile(path + "::nothing.c16", {});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(Str(missing.Text()), "The file holds no picture named \"nothing.c16\".");
  // Saving to an unknown name fails like loading does; it does not add a new entry.
  EXPECT_EQ(Str(SaveSpriteFile(path + "::nothing.c16", SpriteFormat::C16, next, options, {}).Text()),
            "The file holds no picture named \"nothing.c16\".");
  wxRemoveFile(path);
  wxRmdir(wxString::FromUTF8(dir));
}

// Hostile containers: each refused with its one message, nothing unpacked
// past what its header allows.
TEST(Containers, HostileContainersAreRefused) {
  const std::vector<uint8_t> c16 = SpriteFile(true, Walk());
  auto pray = [](std::function<void(Bytes&)> blocks) {
    Bytes b;
    b.raw(Text("PRAY", false));
    blocks(b);
    return b.data;
  };
  // Writes a block header with whatever sizes and flags the case needs, without checking them
  // against the data. PrayBlock cannot do this, as it derives both sizes from the real contents.
  auto header = [](Bytes& b, const std::string& type, const std::string& name, uint32_t stored, uint32_t unpacked,
                   uint32_t flags) {
    std::vector<uint8_t> field(128, 0);
    std::copy(name.begin(), name.end(), field.begin());
    b.raw(Text(type, false)).raw(field).u32(stored).u32(unpacked).u32(flags);
  };
  // 1 MiB of zeros packs into a small fraction of that size, while its header below admits to only
  // 100 bytes. Unpacking has to stop at the stated size and report the mismatch.
  const std::vector<uint8_t> bomb = Zlib(std::vector<uint8_t>(1 << 20, 0));
  // Each row breaks one rule, so the expected code shows which check caught it. For example,
  // "header cut" has 5 bytes where a PRAY header needs 144, and the C1 row claims 100 x 100 pixels
  // with none behind it.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    FileError code;
  } table[] = {
      {"block past the end", pray([&](Bytes& b) { header(b, "FILE", "a.c16", 1000, 1000, 0); }),
       FileError::ContainerBlockPastEnd},
      {"header cut", pray([&](Bytes& b) { b.raw(Text("FILE")); }), FileError::ContainerBlockCut},
      {"compressed size 0", pray([&](Bytes& b) { header(b, "FILE", "a.c16", 0, 100, 1); }),
       FileError::ContainerBlockDamaged},
      {"stated size 4 GB",
       pray([&](Bytes& b) {
         // The stored size is correct here and only the unpacked size is absurd, so the refusal
         // must come from that field and not from a block running past the end.
         header(b, "FILE", "a.c16", static_cast<uint32_t>(Zlib(c16).size()), 0xFFFFFFFFu, 1);
         b.raw(Zlib(c16));
       }),
       FileError::ContainerBlockTooLarge},
      {"bomb: 1 MB of zeros said to be 100 bytes",
       pray([&](Bytes& b) {
         header(b, "FILE", "a.c16", static_cast<uint32_t>(bomb.size()), 100, 1);
         b.raw(bomb);
       }),
       FileError::ContainerBlockSizeWrong},
      {"unpacks shorter than said",
       pray([&](Bytes& b) {
         // The stated size is 5 bytes more than the data gives; a short result counts as wrong
         // just as a long one does.
         header(b, "FILE", "a.c16", static_cast<uint32_t>(Zlib(c16).size()), static_cast<uint32_t>(c16.size() + 5), 1);
         b.raw(Zlib(c16));
       }),
       FileError::ContainerBlockSizeWrong},
      {"65535 blocks of nothing",
       pray([&](Bytes& b) {
         // These blocks are well formed, 144 bytes each and about 9.4 MB together. The walk must
         // get through all of them and then report that no picture was found.
         for (int i = 0; i < 65535; ++i) header(b, "DSAG", "", 0, 0, 0);
       }),
       FileError::ContainerNoPictures},
      {"COB block past the end", Bytes().raw(Text("cob2", false)).raw(Text("file", false)).u32(50).data,
       FileError::ContainerBlockPastEnd},
      {"COB thumbnail past its block",
       Bytes().raw(Text("cob2", false)).raw(Text("agnt", false)).u32(30).raw(std::vector<uint8_t>(30, 0)).data,
       FileError::ContainerFieldsCut},
      {"C1 picture past the end", Bytes().u16(1).u16(0).u32(0).u32(0).u32(0).u16(0).u16(0).u32(0).u32(100).u32(100).data,
       FileError::ContainerFieldsCut},
      {"not a container", Text("GIF89a"), FileError::ContainerUnknown},
  };
  for (const auto& c : table) {
    const ContainerListing listing = ListContainer(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(listing.ok) << c.name;
    EXPECT_EQ(listing.failure.code, c.code) << c.name << ": " << Str(listing.Text());
    EXPECT_FALSE(listing.Text().empty()) << c.name;
    // A refused container gives no entries at all, so a caller cannot pick up a partial list.
    EXPECT_TRUE(listing.entries.empty()) << c.name;
  }
}

}  // namespace
