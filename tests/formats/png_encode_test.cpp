// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG encoder: every picture it writes decodes, by the toolkit's own
// reader and by zlib's inflate with the filters undone here, to exactly the
// pixels it was given, with the colour type the picture needs; a large
// picture's bands join into one valid zlib stream.
#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "fixtures.h"
#include "format_cases.h"
#include "formats/frame_image.h"
#include "formats/png_encode.h"

namespace {

using F = PngSettings::Filter;
using D = PngSettings::Deflater;

wxImage DecodeWithToolkit(const std::vector<uint8_t>& png) {
  wxLogNull quiet;
  wxMemoryInputStream stream(png.data(), png.size());
  wxImage image;
  image.LoadFile(stream, wxBITMAP_TYPE_PNG);
  return image;
}

uint32_t U32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The chunks in order, each CRC checked; the IDAT data joined into `stream`.
std::vector<std::string> Chunks(const std::vector<uint8_t>& png, std::vector<uint8_t>& stream) {
  std::vector<std::string> names;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_GE(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), kSignature, 8), 0);
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = U32(&png[at]);
    if (at + 12 + length > png.size()) {
      ADD_FAILURE() << "chunk runs past the end";
      break;
    }
    names.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    EXPECT_EQ(U32(&png[at + 8 + length]), crc32(0, &png[at + 4], 4 + length)) << names.back();
    if (names.back() == "IDAT") stream.insert(stream.end(), &png[at + 8], &png[at + 8 + length]);
    at += 12 + length;
  }
  return names;
}

// zlib's own inflate of the whole stream, which checks its Adler-32.
bool Inflate(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int status = Z_OK;
  uint8_t chunk[65536];
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  }
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

// Undoes the row filters of `channels`-byte pixels; false on an unknown filter.
bool Unfilter(const std::vector<uint8_t>& filtered, int width, int height, int channels, std::vector<uint8_t>& rows) {
  const size_t n = static_cast<size_t>(width) * channels, bpp = static_cast<size_t>(channels);
  if (filtered.size() != (n + 1) * height) return false;
  rows.assign(n * height, 0);
  for (int r = 0; r < height; ++r) {
    const uint8_t* in = &filtered[(n + 1) * r];
    uint8_t* cur = &rows[n * r];
    const uint8_t* up = r > 0 ? &rows[n * (r - 1)] : nullptr;
    for (size_t i = 0; i < n; ++i) {
      const int a = i >= bpp ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
      int predicted = 0;
      switch (in[0]) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: return false;
      }
      cur[i] = static_cast<uint8_t>(in[1 + i] + predicted);
    }
  }
  return true;
}

// Checks `png` as a whole: chunks, colour type, and both decoders' pixels
// against `want`. Returns the number of IDAT chunks.
int ExpectPicture(const std::vector<uint8_t>& png, const wxImage& want, bool rgba) {
  std::vector<uint8_t> stream, filtered, rows;
  const std::vector<std::string> names = Chunks(png, stream);
  EXPECT_FALSE(names.empty());
  if (names.empty()) return 0;
  EXPECT_EQ(names.front(), "IHDR");
  EXPECT_EQ(names.back(), "IEND");
  EXPECT_EQ(U32(&png[16]), static_cast<uint32_t>(want.GetWidth()));
  EXPECT_EQ(U32(&png[20]), static_cast<uint32_t>(want.GetHeight()));
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], rgba ? 6 : 2);
  const int channels = rgba ? 4 : 3;
  EXPECT_TRUE(Inflate(stream, filtered));
  EXPECT_TRUE(Unfilter(filtered, want.GetWidth(), want.GetHeight(), channels, rows));
  if (rows.size() == size_t(want.GetWidth()) * want.GetHeight() * channels) {
    for (int i = 0, n = want.GetWidth() * want.GetHeight(); i < n; ++i) {
      const uint8_t* p = &rows[size_t(i) * channels];
      const uint8_t* rgb = want.GetData() + 3 * size_t(i);
      const uint8_t a = want.HasAlpha() ? want.GetAlpha()[i] : 255;
      if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2] || (rgba ? p[3] : 255) != a) {
        ADD_FAILURE() << "pixel " << i << " differs after inflating";
        break;
      }
    }
  }
  EXPECT_TRUE(fixtures::SameImage(DecodeWithToolkit(png), want));
  int idat = 0;
  for (const std::string& name : names) idat += name == "IDAT";
  return idat;
}

std::vector<uint8_t> Encode(const wxImage& frame, PngColour colour, const PngSettings& settings = {}) {
  PngSource s;
  s.rgb = frame.GetData();
  s.alpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
  s.frameWidth = s.width = frame.GetWidth();
  s.frameHeight = s.height = frame.GetHeight();
  std::vector<uint8_t> out;
  EXPECT_TRUE(EncodePngPicture(s, colour, out, settings));
  return out;
}

bool AllOpaque(const wxImage& image) {
  if (!image.HasAlpha()) return true;
  for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; ++i)
    if (image.GetAlpha()[i] != 255) return false;
  return true;
}

// Band size lowered for the life of the object, so that small pictures are
// cut into many bands.
struct SmallBands {
  explicit SmallBands(size_t bytes) { png_testing::SetBandBytes(bytes); }
  ~SmallBands() { png_testing::SetBandBytes(0); }
};

std::vector<cases::NamedFrame> Pictures() {
  std::vector<cases::NamedFrame> frames = cases::SampleFrames();
  frames.push_back({"opaque 64x64 pattern", fixtures::PatternImage(64, 64, 6)});
  wxImage opaque = fixtures::PatternImage(37, 23, 7);
  std::memset(opaque.GetAlpha(), 255, 37 * 23);
  frames.push_back({"opaque with alpha channel", opaque});
  wxImage plain(20, 10);
  plain.SetRGB(wxRect(0, 0, 20, 10), 30, 60, 90);
  plain.SetRGB(wxRect(3, 2, 4, 4), 200, 0, 9);
  frames.push_back({"no alpha channel", plain});
  frames.push_back({"transparent 40x30", fixtures::SolidImage(40, 30, 0, 0, 0, 0)});
  return frames;
}

TEST(PngEncoding, EveryPictureDecodesToItsPixelsWithTheColourTypeItNeeds) {
  for (const auto& f : Pictures()) {
    SCOPED_TRACE(f.name);
    // The game's streams keep RGBA; an exported picture is RGB when opaque.
    ExpectPicture(Encode(f.image, PngColour::kRgba), f.image, true);
    ExpectPicture(Encode(f.image, PngColour::kFitted), f.image, !AllOpaque(f.image));
    std::vector<uint8_t> viaFrame;
    ASSERT_TRUE(EncodePng(f.image, viaFrame));
    EXPECT_EQ(viaFrame, Encode(f.image, PngColour::kFitted));
  }
  wxImage masked = fixtures::SolidImage(6, 4, 255, 0, 255);
  masked.ClearAlpha();
  masked.SetRGB(wxRect(0, 0, 2, 4), 10, 20, 30);
  masked.SetMaskColour(255, 0, 255);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(masked, png));
  const wxImage back = DecodeWithToolkit(png);
  ASSERT_TRUE(back.IsOk() && back.HasAlpha());
  EXPECT_EQ(back.GetAlpha()[0], 255);
  EXPECT_EQ(back.GetAlpha()[5], 0);  // the mask colour is transparent
}

TEST(PngEncoding, ARectangleReachingOutsideTheFrameIsTransparentThere) {
  wxImage frame = fixtures::PatternImage(50, 40, 3);
  std::memset(frame.GetAlpha(), 255, 50 * 40);
  const struct { int x, y, w, h; } rects[] = {{-3, -2, 20, 10}, {40, 30, 16, 16}, {0, 0, 50, 40}, {60, 0, 5, 5}};
  for (const auto& r : rects) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
    PngSource s{frame.GetData(), frame.GetAlpha(), 50, 40, r.x, r.y, r.w, r.h};
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePngPicture(s, PngColour::kFitted, png));
    const bool inside = r.x >= 0 && r.y >= 0 && r.x + r.w <= 50 && r.y + r.h <= 40;
    ExpectPicture(png, CropFrame(frame, r.x, r.y, r.w, r.h), !inside);
  }
}

// A large picture is cut into bands deflated on every core; each band ends
// on a byte boundary and the Adler-32 is combined, so the joined stream
// inflates whole. Every filter, both colour types, one thread or all cores:
// the same bytes and the same pixels.
TEST(PngEncoding, BandsJoinIntoOneValidZlibStream) {
  SmallBands bands(997);
  wxImage opaque = fixtures::PatternImage(301, 97, 11);
  std::memset(opaque.GetAlpha(), 255, 301 * 97);
  wxImage holes = fixtures::PatternImage(301, 97, 12);
  for (const wxImage* picture : {&opaque, &holes}) {
    const bool rgba = picture == &holes;
    for (F filter : {F::kAuto, F::kAdaptive, F::kAdaptiveSubUp, F::kNone, F::kSub, F::kUp, F::kPaeth}) {
      SCOPED_TRACE(testing::Message() << (rgba ? "RGBA" : "RGB") << " filter " << static_cast<int>(filter));
      PngSettings settings;
      settings.filter = filter;
      settings.deflater = D::kAuto;
      const std::vector<uint8_t> png = Encode(*picture, PngColour::kFitted, settings);
      EXPECT_GT(ExpectPicture(png, *picture, rgba), 20);  // one IDAT chunk per band
      tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
      EXPECT_EQ(Encode(*picture, PngColour::kFitted, settings), png);
    }
  }
  // A band of one row, and a picture of one band.
  SmallBands rowBands(1);
  EXPECT_EQ(ExpectPicture(Encode(holes, PngColour::kRgba), holes, true), 97);
  PngSettings one;
  one.deflater = D::kZlibBands;
  png_testing::SetBandBytes(1 << 24);
  EXPECT_EQ(ExpectPicture(Encode(holes, PngColour::kRgba, one), holes, true), 1);
}

TEST(PngEncoding, EveryDeflaterAndLevelGivesThePixels) {
  const wxImage picture = fixtures::PatternImage(77, 33, 5);
  for (D deflater : {D::kSpng, D::kZlibBands, D::kLibdeflate})
    for (int level : {1, 4, 6, 9}) {
      SCOPED_TRACE(testing::Message() << "deflater " << static_cast<int>(deflater) << " level " << level);
      PngSettings settings;
      settings.deflater = deflater;
      settings.level = level;
      ExpectPicture(Encode(picture, PngColour::kRgba, settings), picture, true);
    }
}

}  // namespace
