// SPDX-License-Identifier: GPL-3.0-or-later
// The animated GIF writer, read back by the image library's own GIF decoder.
#include <gtest/gtest.h>
#include <wx/gifdecod.h>
#include <wx/mstream.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "formats/animated_gif.h"

namespace {

struct Decoded {
  wxGIFDecoder decoder;
  std::vector<wxImage> frames;
};

void Decode(const std::vector<uint8_t>& bytes, Decoded& out) {
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  ASSERT_EQ(out.decoder.LoadGIF(stream), wxGIF_OK);
  for (unsigned i = 0; i < out.decoder.GetFrameCount(); ++i) {
    wxImage image;
    ASSERT_TRUE(out.decoder.ConvertToImage(i, &image));
    out.frames.push_back(image);
  }
}

bool Transparent(const wxImage& image, int x, int y) {
  if (image.HasAlpha()) return image.GetAlpha(x, y) == 0;
  return image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() && image.GetGreen(x, y) == image.GetMaskGreen() &&
         image.GetBlue(x, y) == image.GetMaskBlue();
}

// A frame of four colours with a transparent column and a half-transparent
// pixel on each side of the threshold.
wxImage FewColours() {
  wxImage image = fixtures::SolidImage(3, 2, 200, 10, 30);
  image.SetRGB(1, 0, 0, 255, 7);
  image.SetRGB(0, 1, 1, 2, 3);
  image.SetRGB(1, 1, 250, 250, 250);
  image.SetAlpha(2, 0, 0);
  image.SetAlpha(2, 1, 0);
  image.SetAlpha(1, 1, 128);  // opaque: 128 and above
  image.SetAlpha(0, 1, 127);  // transparent
  return image;
}

TEST(AnimatedGif, FramesDelaysLoopColoursAndTransparencyReadBack) {
  const FrameList frames = {FewColours(), fixtures::SolidImage(5, 4, 9, 8, 7), fixtures::SolidImage(1, 1, 1, 1, 1)};
  std::vector<uint8_t> bytes;
  wxString error;
  ASSERT_TRUE(EncodeAnimatedGif(frames, GifFrameDelay(20), bytes, error, ProgressCallback())) << error;

  Decoded gif;
  Decode(bytes, gif);
  ASSERT_EQ(gif.decoder.GetFrameCount(), 3u);
  // One canvas the size of the largest frame, every frame placed at its top-left.
  EXPECT_EQ(gif.decoder.GetAnimationSize(), wxSize(5, 4));
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(gif.decoder.GetDelay(i), 50) << "frame " << i;  // 5 hundredths, in milliseconds
    EXPECT_EQ(gif.decoder.GetFramePosition(i), wxPoint(0, 0));
    EXPECT_EQ(gif.frames[i].GetSize(), wxSize(5, 4));
  }

  const wxImage& first = gif.frames[0];
  const wxImage source = FewColours();
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      if (source.GetAlpha(x, y) < 128) {
        EXPECT_TRUE(Transparent(first, x, y)) << x << "," << y;
        continue;
      }
      EXPECT_FALSE(Transparent(first, x, y)) << x << "," << y;
      EXPECT_EQ(first.GetRed(x, y), source.GetRed(x, y)) << x << "," << y;
      EXPECT_EQ(first.GetGreen(x, y), source.GetGreen(x, y)) << x << "," << y;
      EXPECT_EQ(first.GetBlue(x, y), source.GetBlue(x, y)) << x << "," << y;
    }
  }
  // The canvas beyond a smaller frame is transparent; a full-size opaque frame is not.
  EXPECT_TRUE(Transparent(first, 4, 3));
  EXPECT_TRUE(Transparent(gif.frames[2], 1, 0));
  EXPECT_FALSE(Transparent(gif.frames[1], 4, 3));
  EXPECT_EQ(gif.frames[1].GetRed(4, 3), 9);

  // The loop: the NETSCAPE2.0 application block with a loop count of 0 (forever).
  const std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find("NETSCAPE2.0");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.substr(at + 11, 5), std::string("\x03\x01\x00\x00\x00", 5));
}

TEST(AnimatedGif, AFrameWithManyColoursIsQuantisedCloseToIt) {
  wxImage many = fixtures::PatternImage(40, 40, 3);
  many.SetAlpha(0, 0, 0);
  std::set<long> distinct;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      distinct.insert(many.GetRed(x, y) * 65536L + many.GetGreen(x, y) * 256 + many.GetBlue(x, y));
  ASSERT_GT(distinct.size(), 255u) << "the fixture must need quantising";
  std::vector<uint8_t> bytes;
  wxString error;
  ASSERT_TRUE(EncodeAnimatedGif({many}, 10, bytes, error, ProgressCallback())) << error;
  Decoded gif;
  Decode(bytes, gif);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(gif.decoder.GetDelay(0), 100);
  const wxImage& back = gif.frames[0];
  EXPECT_TRUE(Transparent(back, 0, 0));
  long total = 0, counted = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (many.GetAlpha(x, y) < 128) continue;
      EXPECT_FALSE(Transparent(back, x, y));
      total += std::abs(back.GetRed(x, y) - many.GetRed(x, y)) + std::abs(back.GetGreen(x, y) - many.GetGreen(x, y)) +
               std::abs(back.GetBlue(x, y) - many.GetBlue(x, y));
      counted += 3;
    }
  }
  EXPECT_LT(total / counted, 24) << "mean error per channel";
}

TEST(AnimatedGif, DelaysAndRefusals) {
  EXPECT_EQ(GifFrameDelay(20), 5);
  EXPECT_EQ(GifFrameDelay(2), 50);
  EXPECT_EQ(GifFrameDelay(15), 7);  // 6.67
  EXPECT_EQ(GifFrameDelay(40), 3);  // 2.5 rounds up
  EXPECT_EQ(GifFrameDelay(60), 2);

  std::vector<uint8_t> bytes;
  wxString error;
  EXPECT_FALSE(EncodeAnimatedGif({}, 5, bytes, error, ProgressCallback()));
  EXPECT_EQ(error, "There are no frames to export.");
  EXPECT_FALSE(EncodeAnimatedGif({fixtures::SolidImage(65536, 1, 0, 0, 0)}, 5, bytes, error, ProgressCallback()));
  EXPECT_EQ(error, "A GIF is at most 65535 pixels wide and high; the largest frame is 65536 x 1.");
  const ProgressCallback cancel = [](int, int, const wxString&) { return false; };
  EXPECT_FALSE(EncodeAnimatedGif({FewColours()}, 5, bytes, error, cancel));
  EXPECT_EQ(error, "Cancelled.");
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
