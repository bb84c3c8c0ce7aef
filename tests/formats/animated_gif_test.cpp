// SPDX-License-Identifier: GPL-3.0-or-later
// The animated GIF writer, read back by the image library's own GIF decoder.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <wx/gifdecod.h>
#include <wx/mstream.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "failure_checks.h"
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

// The frames as a viewer shows them, decoded with giflib and composited here
// by the GIF rules (each frame drawn over what the one before left, after
// its disposal), independently of the encoder: per pixel 0 when transparent,
// else 0x1RRGGBB. The first frame is shown again after the last, as a loop
// does.
std::vector<std::vector<uint32_t>> Composite(const std::vector<uint8_t>& bytes, int& width, int& height) {
  struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at;
  } source{&bytes, 0};
  const auto read = [](GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(length), s->bytes->size() - s->at));
    std::copy_n(s->bytes->data() + s->at, n, out);
    s->at += static_cast<size_t>(n);
    return n;
  };
  int code = 0;
  GifFileType* gif = DGifOpen(&source, read, &code);
  std::vector<std::vector<uint32_t>> shown;
  if (!gif) {
    ADD_FAILURE() << "giflib cannot open the GIF";
    return shown;
  }
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  width = gif->SWidth;
  height = gif->SHeight;
  std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      GraphicsControlBlock control{};
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, i, &control);
      const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      const GifImageDesc& d = image.ImageDesc;
      EXPECT_TRUE(map != nullptr);
      EXPECT_LE(d.Left + d.Width, width);
      EXPECT_LE(d.Top + d.Height, height);
      if (!map || d.Left + d.Width > width || d.Top + d.Height > height) break;
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
          const int v = image.RasterBits[y * d.Width + x];
          if (v == control.TransparentColor) continue;
          const GifColorType& c = map->Colors[v];
          canvas[static_cast<size_t>(d.Top + y) * width + d.Left + x] =
              (1u << 24) | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
        }
      if (pass == 0 || i == 0) shown.push_back(canvas);
      if (pass == 1) break;
      if (control.DisposalMode == DISPOSE_BACKGROUND)
        for (int y = 0; y < d.Height; ++y)
          std::fill_n(canvas.begin() + static_cast<size_t>(d.Top + y) * width + d.Left, d.Width, 0u);
      EXPECT_NE(control.DisposalMode, DISPOSE_PREVIOUS);
    }
  }
  DGifCloseFile(gif, &code);
  return shown;
}

// The frame as it should show on the canvas: at the top-left, pixels of
// alpha below 128 and the canvas beyond the frame transparent.
std::vector<uint32_t> Expected(const wxImage& frame, int width, int height) {
  std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < frame.GetHeight(); ++y)
    for (int x = 0; x < frame.GetWidth(); ++x) {
      if (frame.HasAlpha() && frame.GetAlpha(x, y) < 128) continue;
      canvas[static_cast<size_t>(y) * width + x] = (1u << 24) | (uint32_t{frame.GetRed(x, y)} << 16) |
                                                   (uint32_t{frame.GetGreen(x, y)} << 8) | frame.GetBlue(x, y);
    }
  return canvas;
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
  ASSERT_TRUE(Succeeded(EncodeAnimatedGif(frames, GifFrameDelay(20), bytes, ProgressCallback())));

  Decoded gif;
  Decode(bytes, gif);
  ASSERT_EQ(gif.decoder.GetFrameCount(), 3u);
  // One canvas the size of the largest frame, every frame placed at its top-left.
  EXPECT_EQ(gif.decoder.GetAnimationSize(), wxSize(5, 4));
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_EQ(gif.decoder.GetDelay(i), 50) << "frame " << i;  // 5 hundredths, in milliseconds
  int width = 0, height = 0;
  const std::vector<std::vector<uint32_t>> shown = Composite(bytes, width, height);
  ASSERT_EQ(shown.size(), 4u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(shown[i], Expected(frames[i % 3], 5, 4)) << "frame " << i;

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
  ASSERT_TRUE(Succeeded(EncodeAnimatedGif({many}, 10, bytes, ProgressCallback())));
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

// A walk: a figure moving over a transparent canvas, frames of several sizes,
// a frame that repeats the one before, one fully transparent, and a
// gradient that changes a band at a time. Every frame shows exactly as
// given, also when the animation loops back to the first.
TEST(AnimatedGif, OnlyChangesAreStoredAndEveryFrameShowsExactly) {
  const auto figure = [](int at, int size) {
    wxImage frame = fixtures::SolidImage(size, size, 0, 0, 0, 0);
    for (int y = 2; y < 12; ++y)
      for (int x = at; x < at + 6; ++x) {
        frame.SetRGB(x, y, static_cast<unsigned char>(40 * (x - at)), static_cast<unsigned char>(20 * y), 90);
        frame.SetAlpha(x, y, (x + y) % 5 == 0 ? 100 : 255);
      }
    return frame;
  };
  FrameList walk;
  for (int i = 0; i < 8; ++i) walk.push_back(figure(i * 2, 24));
  walk.push_back(walk.back());
  walk.push_back(fixtures::SolidImage(24, 24, 0, 0, 0, 0));
  walk.push_back(figure(3, 16));
  FrameList gradient;
  for (int i = 0; i < 30; ++i) {
    wxImage frame(64, 8);
    frame.InitAlpha();
    for (int x = 0; x < 64; ++x)
      frame.SetRGB(wxRect(x, 0, 1, 8), static_cast<unsigned char>(4 * x), static_cast<unsigned char>(x < i ? 200 : 0),
                   50);
    gradient.push_back(frame);
  }
  for (const FrameList* frames : {&walk, &gradient}) {
    SCOPED_TRACE(frames == &walk ? "walk" : "gradient");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Succeeded(EncodeAnimatedGif(*frames, 7, bytes, ProgressCallback())));
    int width = 0, height = 0;
    const std::vector<std::vector<uint32_t>> shown = Composite(bytes, width, height);
    ASSERT_EQ(shown.size(), frames->size() + 1);
    for (size_t i = 0; i <= frames->size(); ++i)
      EXPECT_EQ(shown[i], Expected((*frames)[i % frames->size()], width, height)) << "frame " << i;
    // Stored whole, every frame would take at least a byte per four pixels.
    EXPECT_LT(bytes.size(), frames->size() * width * height / 4);
  }
}

// The image data's codes at every width: frames of 1, 2, 3 and 200 colours
// (the fewest bits, 2, up to 8), two large and grainy enough to fill
// the code table and start it afresh many times. giflib, composited, and
// the image library's decoder read the frames as given.
TEST(AnimatedGif, CodesOfEveryWidthAndFullTablesReadBack) {
  const auto noise = [](int side, int colours, uint32_t seed) {
    wxImage frame(side, side);
    uint32_t state = seed;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        state = state * 1664525u + 1013904223u;
        const int c = static_cast<int>((state >> 16) % static_cast<uint32_t>(colours));
        frame.SetRGB(x, y, static_cast<unsigned char>(c), static_cast<unsigned char>(255 - c), 7);
      }
    return frame;
  };
  const FrameList cases[] = {
      {fixtures::SolidImage(9, 5, 3, 4, 5)},
      {noise(17, 2, 1), noise(17, 2, 2)},
      {noise(33, 3, 3)},
      {noise(160, 200, 4), noise(160, 200, 5)},
  };
  for (const FrameList& frames : cases) {
    SCOPED_TRACE(frames[0].GetWidth());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Succeeded(EncodeAnimatedGif(frames, 4, bytes, ProgressCallback())));
    int width = 0, height = 0;
    const std::vector<std::vector<uint32_t>> shown = Composite(bytes, width, height);
    ASSERT_EQ(shown.size(), frames.size() + 1);
    for (size_t i = 0; i <= frames.size(); ++i)
      EXPECT_EQ(shown[i], Expected(frames[i % frames.size()], width, height)) << "frame " << i;
    Decoded gif;
    Decode(bytes, gif);
    ASSERT_EQ(gif.frames.size(), frames.size());
    // The first frame is stored whole.
    const wxImage& back = gif.frames[0];
    const wxImage& given = frames[0];
    ASSERT_EQ(back.GetSize(), given.GetSize());
    EXPECT_TRUE(std::equal(given.GetData(), given.GetData() + 3 * given.GetWidth() * given.GetHeight(), back.GetData()));
  }
}

TEST(AnimatedGif, DelaysAndRefusals) {
  EXPECT_EQ(GifFrameDelay(20), 5);
  EXPECT_EQ(GifFrameDelay(2), 50);
  EXPECT_EQ(GifFrameDelay(15), 7);  // 6.67
  EXPECT_EQ(GifFrameDelay(40), 3);  // 2.5 rounds up
  EXPECT_EQ(GifFrameDelay(60), 2);

  // No frames, a side past 65,535 and cancelling at each step are checked
  // over the registry (format_table_test.cpp); here, that the words name the
  // largest frame, and that nothing is left half written.
  std::vector<uint8_t> bytes;
  EXPECT_EQ(EncodeAnimatedGif({fixtures::SolidImage(65536, 1, 0, 0, 0)}, 5, bytes, ProgressCallback()).Text(),
            "A GIF is at most 65535 pixels wide and high; the largest frame is 65536 x 1.");
  const ProgressCallback cancel = [](int, int, const wxString&) { return false; };
  EXPECT_EQ(EncodeAnimatedGif({FewColours()}, 5, bytes, cancel).code, FileError::Cancelled);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
