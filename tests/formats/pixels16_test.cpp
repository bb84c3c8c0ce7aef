// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/pixels16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/pixel_kernels.h"
#include "formats/s16_c16.h"

namespace {

// Checks the conversion between 8-bit RGBA and 16-bit words, first for single pixels against
// values worked out by hand, then for whole buffers. The single-pixel functions serve as the
// reference: the scalar packer, each available kernel and the plane and frame functions must agree
// with them in both pixel formats. Word 0 alone means transparent, so an opaque pixel must never
// pack to it, and many of the inputs are chosen around that rule. Guard values after the output
// and prefilled buffers expose writes past the end and pixels left unwritten.
constexpr PixelFormat16 k565 = PixelFormat16::RGB565;
constexpr PixelFormat16 k555 = PixelFormat16::RGB555;

void ExpectRgba(Rgba8 c, int r, int g, int b, int a) {
  EXPECT_EQ(c.r, r);
  EXPECT_EQ(c.g, g);
  EXPECT_EQ(c.b, b);
  EXPECT_EQ(c.a, a);
}

// Expansion repeats a channel's top bits in its low ones, so full scale reaches 255: 5-bit 25
// becomes 200 + 6 = 206 and 6-bit 25 becomes 100 + 1 = 101.
TEST(Pixels16, WorkedValues) {
  ExpectRgba(UnpackPixel16(0xFFFF, k565), 255, 255, 255, 255);
  ExpectRgba(UnpackPixel16(0xF800, k565), 255, 0, 0, 255);
  ExpectRgba(UnpackPixel16(0x0821, k565), 8, 4, 8, 255);
  ExpectRgba(UnpackPixel16(0x7FFF, k555), 255, 255, 255, 255);
  ExpectRgba(UnpackPixel16(0x0421, k555), 8, 8, 8, 255);
  ExpectRgba(UnpackPixel16(0x0000, k565), 0, 0, 0, 0);
  ExpectRgba(UnpackPixel16(0x0000, k555), 0, 0, 0, 0);
  // In 555 the top bit carries no colour, yet the word is not 0, so it is opaque black. In 565 the
  // same bit belongs to red: 16 expands to 128 + 4 = 132.
  ExpectRgba(UnpackPixel16(0x8000, k555), 0, 0, 0, 255);
  ExpectRgba(UnpackPixel16(0x8000, k565), 132, 0, 0, 255);
  // 200 >> 3 = 25, 100 >> 2 = 25 and 50 >> 3 = 6, giving 0xC800 + 0x0320 + 0x0006 = 0xCB26.
  EXPECT_EQ(PackPixel16(200, 100, 50, 255, k565), 0xCB26);
  ExpectRgba(UnpackPixel16(0xCB26, k565), 206, 101, 49, 255);
}

// Alpha below 128 packs to 0. An opaque colour whose channels all shift down to 0 becomes the
// darkest grey instead, 0x0821 or 0x0421, or it would turn transparent. (7, 3, 7) is such a colour
// in 565, while (7, 4, 7) keeps one step of green and stays 0x0020.
TEST(Pixels16, PackingRuleEdges) {
  struct Case {
    uint8_t r, g, b, a;
    PixelFormat16 format;
    uint16_t word;
  } cases[] = {
      {10, 200, 30, 127, k565, 0},  {10, 200, 30, 128, k565, PackPixel16(10, 200, 30, 255, k565)},
      {0, 0, 0, 255, k565, 0x0821}, {7, 3, 7, 255, k565, 0x0821},
      {7, 4, 7, 255, k565, 0x0020}, {7, 7, 7, 255, k555, 0x0421},
      {0, 0, 0, 128, k555, 0x0421}, {255, 255, 255, 0, k565, 0},
      {255, 255, 255, 0, k555, 0},  {255, 255, 255, 255, k555, 0x7FFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackPixel16(c.r, c.g, c.b, c.a, c.format), c.word)
        << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

TEST(Pixels16, EveryWordSurvivesExpandAndRepack) {
  // Word 0 is left out because it is transparent. The counter is 32 bits wide since a 16-bit one
  // would wrap at 0xFFFF and never end the loop.
  for (uint32_t w = 1; w <= 0xFFFF; ++w) {
    Rgba8 c = UnpackPixel16(static_cast<uint16_t>(w), k565);
    ASSERT_EQ(PackPixel16(c.r, c.g, c.b, c.a, k565), w);
    c = UnpackPixel16(static_cast<uint16_t>(w), k555);
    // Packing to 555 leaves the top bit clear, so 0x8001 comes back as 0x0001. 0x8000 has no
    // colour bits left and comes back as the darkest grey.
    uint16_t expect = (w & 0x7FFF) ? (w & 0x7FFF) : 0x0421;
    ASSERT_EQ(PackPixel16(c.r, c.g, c.b, c.a, k555), expect) << w;
  }
}

// Both versions of the kernels, by name: the AVX2 one where it is built and
// the processor has it.
std::vector<std::pair<std::string, const PixelKernels*>> AllKernels() {
  std::vector<std::pair<std::string, const PixelKernels*>> out = {{"portable", &PortablePixelKernels()}};
  if (const PixelKernels* avx2 = Avx2PixelKernels()) out.emplace_back("avx2", avx2);
  return out;
}

// Every path of every kernel (16 a step, 4 a step, one at a time) must give
// the scalar words, with and without alpha, for sizes that end in each tail.
TEST(Pixels16, EveryKernelMatchesScalarRule) {
  std::mt19937 rng(7);
  for (size_t count : {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 19, 20, 21, 31, 32, 33, 35, 36, 47, 48, 63, 903, 4099}) {
    std::vector<uint8_t> rgb(count * 3), alpha(count);
    // About a third of the channel values lie in 0 to 8, around the point where a channel shifts
    // down to 0.
    for (auto& v : rgb) v = static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 9 : rng());  // plenty of near-black
    // About a quarter of the alphas are 127 or 128, the two sides of the opacity threshold.
    for (auto& v : alpha) v = static_cast<uint8_t>(rng() % 4 == 0 ? 127 + rng() % 2 : rng());
    for (PixelFormat16 format : {k565, k555})
      for (const uint8_t* a : {static_cast<const uint8_t*>(alpha.data()), static_cast<const uint8_t*>(nullptr)}) {
        // Both buffers hold one spare word with the same guard value, so comparing the whole
        // vectors also fails when just one of the packers writes past count.
        std::vector<uint16_t> scalar(count + 1, 0xBEEF);
        PackPixels16Scalar(rgb.data(), a, count, format, scalar.data());
        // The scalar packer is checked first, since the kernels are then measured against it. A
        // null alpha pointer counts as 255 everywhere.
        for (size_t i = 0; i < count; ++i)
          ASSERT_EQ(scalar[i], PackPixel16(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], a ? a[i] : 255, format));
        for (const auto& [name, kernels] : AllKernels()) {
          std::vector<uint16_t> vector(count + 1, 0xBEEF);
          kernels->pack16(rgb.data(), a, count, format, vector.data());
          ASSERT_EQ(scalar, vector) << name << " count " << count << (a ? " with alpha" : " opaque");
        }
      }
  }
}

// All 65,536 words through every kernel, whole and from every start of a
// step with lengths ending in every tail: the same bytes as one word at a
// time, and nothing written past the end.
TEST(Pixels16, EveryKernelExpandsEveryWordAsOneWordAtATime) {
  std::vector<uint8_t> words(2 * 65536);
  for (uint32_t w = 0; w < 65536; ++w) {
    // Words are stored low byte first, at the index equal to their value, so a slice of this table
    // has its expected result at the same index in rgb and alpha.
    words[2 * w] = static_cast<uint8_t>(w);
    words[2 * w + 1] = static_cast<uint8_t>(w >> 8);
  }
  for (PixelFormat16 format : {k565, k555}) {
    std::vector<uint8_t> rgb(3 * 65536), alpha(65536);
    for (uint32_t w = 0; w < 65536; ++w) {
      const Rgba8 c = UnpackPixel16(static_cast<uint16_t>(w), format);
      rgb[3 * w] = c.r, rgb[3 * w + 1] = c.g, rgb[3 * w + 2] = c.b, alpha[w] = c.a;
    }
    for (const auto& [name, kernels] : AllKernels()) {
      SCOPED_TRACE(name);
      std::vector<uint8_t> gotRgb(3 * 65536 + 48, 0xA5), gotAlpha(65536 + 16, 0xA5);
      kernels->unpack16(words.data(), 65536, format, gotRgb.data(), gotAlpha.data());
      ASSERT_TRUE(std::equal(rgb.begin(), rgb.end(), gotRgb.begin()));
      ASSERT_TRUE(std::equal(alpha.begin(), alpha.end(), gotAlpha.begin()));
      for (size_t start : {0, 1, 7, 15, 16, 33})
        for (size_t count : {0, 1, 2, 5, 15, 16, 17, 31, 32, 33, 47, 255, 1001}) {
          std::fill(gotRgb.begin(), gotRgb.end(), 0xA5);
          std::fill(gotAlpha.begin(), gotAlpha.end(), 0xA5);
          // 977 is 61 * 16 + 1, so from has the same remainder modulo 16 as start. The largest
          // slice ends at 33 * 977 + 1001 = 33242, well inside the table.
          const size_t from = start * 977;  // spread over the words
          kernels->unpack16(words.data() + 2 * from, count, format, gotRgb.data(), gotAlpha.data());
          ASSERT_TRUE(std::equal(rgb.begin() + 3 * from, rgb.begin() + 3 * (from + count), gotRgb.begin()))
              << start << " " << count;
          ASSERT_TRUE(std::equal(alpha.begin() + from, alpha.begin() + from + count, gotAlpha.begin()));
          // Both planes were refilled with 0xA5 before the call, so the first byte after the
          // output must still hold it, also when count is 0.
          ASSERT_EQ(gotRgb[3 * count], 0xA5) << "wrote past the end: " << count;
          ASSERT_EQ(gotAlpha[count], 0xA5) << "wrote past the end: " << count;
        }
    }
  }
}

// The C16 line walk of every kernel decodes the same frames from one file:
// runs of every length up to past a step, odd widths, lines that end in runs
// and in transparency.
TEST(Pixels16, EveryKernelDecodesC16FramesAlike) {
  std::mt19937 rng(11);
  FrameList frames;
  for (int width : {1, 3, 16, 17, 31, 33, 47, 130}) {
    wxImage frame(width, 9, false);
    frame.InitAlpha();
    for (int i = 0; i < width * 9; ++i) {
      frame.GetData()[3 * i] = static_cast<uint8_t>(rng());
      frame.GetData()[3 * i + 1] = static_cast<uint8_t>(rng());
      frame.GetData()[3 * i + 2] = static_cast<uint8_t>(rng());
      // Runs of random length: the alpha changes on about one pixel in (i % 20 + 1).
      frame.GetAlpha()[i] = (i / (1 + rng() % 20)) % 2 ? 255 : 0;
    }
    frames.push_back(frame);
  }
  for (PixelFormat16 format : {k565, k555}) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(Succeeded(WriteC16(frames, format, file, {})));
    for (const auto& [name, kernels] : AllKernels()) {
      // The first record follows 6 bytes of header, and each kernel walks the records again from
      // there.
      uint64_t at = 6;
      for (const wxImage& frame : frames) {
        const uint64_t w = frame.GetWidth(), h = frame.GetHeight();
        // The prefill shows up any pixel the decoder skips; transparent ones must be written as
        // zeros too.
        std::vector<uint8_t> rgb(3 * w * h, 0x5A), alpha(w * h, 0x5A);
        // A record opens with the offset of its first line, low byte first. The last byte is
        // widened to unsigned before the shift, as 24 places could push it into the sign bit of an
        // int.
        const uint32_t first = file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (uint32_t{file[at + 3]} << 24);
        ASSERT_EQ(kernels->decodeC16Frame(file.data(), file.size(), at, first, format, {rgb.data(), alpha.data(), w, h}),
                  -1)
            << name;
        for (uint64_t i = 0; i < w * h; ++i) {
          // Packing and unpacking the source pixel gives what the file can keep: reduced colours,
          // and zeros for the random colour under a transparent pixel.
          const Rgba8 c = UnpackPixel16(PackPixel16(frame.GetData()[3 * i], frame.GetData()[3 * i + 1],
                                                    frame.GetData()[3 * i + 2], frame.GetAlpha()[i], format),
                                        format);
          ASSERT_EQ(alpha[i], c.a) << name << " pixel " << i;
          ASSERT_EQ(rgb[3 * i], c.r) << name << " pixel " << i;
          ASSERT_EQ(rgb[3 * i + 1], c.g);
          ASSERT_EQ(rgb[3 * i + 2], c.b);
        }
        // Step to the next record: 8 bytes for the first offset, width and height, then 4 for each
        // further line. With 9 lines that is 40 bytes, so the records start at 6, 46, 86 and so
        // on.
        at += 8 + 4 * (h - 1);
      }
    }
  }
}

TEST(Pixels16, PackFrameIsRowMajorAndOpaqueWithoutAlpha) {
  wxImage frame(3, 2, false);  // no alpha
  frame.SetRGB(wxRect(0, 0, 3, 2), 0, 0, 0);
  frame.SetRGB(2, 1, 255, 0, 0);
  std::vector<uint16_t> words = PackPixels16(frame, k565);
  // Pixel (2, 1) is word 1 * 3 + 2 = 5, the last one. The black pixels count as opaque without an
  // alpha plane, so they become 0x0821 and not 0.
  EXPECT_EQ(words, (std::vector<uint16_t>{0x0821, 0x0821, 0x0821, 0x0821, 0x0821, 0xF800}));
  EXPECT_TRUE(PackPixels16(wxImage(), k565).empty());
}

TEST(Pixels16, UnpackPlanes) {
  // Low byte first, these are the words 0x0000, 0xF800 and 0x0821: transparent, red and the
  // darkest grey.
  const uint8_t words[] = {0x00, 0x00, 0x00, 0xF8, 0x21, 0x08};
  uint8_t rgb[9], alpha[3];
  UnpackPixels16(words, 3, k565, rgb, alpha);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 9), (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 8, 4, 8}));
  EXPECT_EQ(std::vector<uint8_t>(alpha, alpha + 3), (std::vector<uint8_t>{0, 255, 255}));
}

}  // namespace

namespace {

TEST(Pixels16, UnpackPlanesMatchesOneWordAtATime) {
  for (PixelFormat16 format : {k565, k555})
    for (size_t count : {1, 15, 16, 17, 33, 300}) {
      std::vector<uint8_t> words(2 * count);
      for (size_t i = 0; i < count; ++i) {
        // Every fifth word is transparent and the others are never 0 at these counts. Adding
        // 0x8000 flips the top bit on multiples of 7: i = 7 gives 0x5381, then 0xD381.
        uint16_t w = static_cast<uint16_t>(i % 5 == 0 ? 0 : i * 40503u + (i % 7 == 0 ? 0x8000 : 0));
        words[2 * i] = static_cast<uint8_t>(w);
        words[2 * i + 1] = static_cast<uint8_t>(w >> 8);
      }
      std::vector<uint8_t> rgb(3 * count), alpha(count);
      UnpackPixels16(words.data(), count, format, rgb.data(), alpha.data());
      for (size_t i = 0; i < count; ++i) {
        Rgba8 c = UnpackPixel16(static_cast<uint16_t>(words[2 * i] | (words[2 * i + 1] << 8)), format);
        ASSERT_EQ(rgb[3 * i], c.r) << count << " " << i;
        ASSERT_EQ(rgb[3 * i + 1], c.g);
        ASSERT_EQ(rgb[3 * i + 2], c.b);
        ASSERT_EQ(alpha[i], c.a);
      }
    }
}

}  // namespace
