// The frames of a large batch share one block of memory: each is a frame of
// its own to every user, and the block goes back to the system only once no
// frame of it is referenced.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/frame_image.h"
#include "test_env.h"

namespace {

// 64 frames of 128 x 128: 4 MiB, one shared block.
std::vector<wxImage> LargeBatch() {
  const std::vector<FrameSize> sizes(64, FrameSize{128, 128});
  std::vector<wxImage> frames;
  EXPECT_EQ(AllocateFrames(sizes.data(), sizes.size(), frames), sizes.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    std::memset(frames[i].GetData(), static_cast<int>(i), 128 * 128 * 3);
    std::memset(frames[i].GetAlpha(), 255 - static_cast<int>(i), 128 * 128);
  }
  return frames;
}

TEST(SharedFrames, EachFrameIsItsOwnPictureAndAnEditCopiesIt) {
  std::vector<wxImage> frames = LargeBatch();
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_TRUE(frames[i].IsOk() && frames[i].HasAlpha());
    EXPECT_EQ(frames[i].GetSize(), wxSize(128, 128));
    EXPECT_EQ(frames[i].GetRed(127, 127), i) << "no frame overlaps the next";
    EXPECT_EQ(frames[i].GetAlpha(127, 127), 255 - i);
  }
  wxImage copy = frames[3];
  copy.SetRGB(0, 0, 200, 201, 202);  // through the image library: a copy of its own
  EXPECT_EQ(frames[3].GetRed(0, 0), 3);
  EXPECT_EQ(copy.GetRed(0, 0), 200);
  EXPECT_EQ(copy.GetRed(1, 0), 3);
  EXPECT_EQ(copy.GetAlpha(1, 0), 252);
}

// A decoder that writes past a frame must be caught by AddressSanitizer as
// it is past a frame of its own: the planes of a block are kept apart.
TEST(SharedFrames, AWritePastAFrameIsCaughtUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
  const bool asan = true;
#elif defined(__has_feature)
  const bool asan = __has_feature(address_sanitizer);
#else
  const bool asan = false;
#endif
  if (!asan) GTEST_SKIP() << "only an AddressSanitizer build can tell";
  std::vector<wxImage> frames = LargeBatch();
  volatile unsigned char* rgb = frames[0].GetData();
  volatile unsigned char* alpha = frames[0].GetAlpha();
  EXPECT_DEATH(rgb[128 * 128 * 3] = 1, "use-after-poison");
  EXPECT_DEATH(alpha[128 * 128] = 1, "use-after-poison");
}

TEST(SharedFrames, TheBlockIsReturnedOnceNoFrameOfItIsReferenced) {
  std::vector<wxImage> frames = LargeBatch();
  const unsigned char* first = frames.front().GetData();
  wxImage kept = frames.back();
  frames.clear();
  ReleaseUnusedFrameMemory();
  ASSERT_TRUE(testenv::Mapped(first)) << "one frame still holds the block";
  EXPECT_EQ(kept.GetRed(5, 5), 63);
  EXPECT_EQ(kept.GetAlpha(5, 5), 192);
  kept = wxImage();
  ReleaseUnusedFrameMemory();
  EXPECT_FALSE(testenv::Mapped(first));
}

TEST(SharedFrames, SmallBatchesAndSingleFramesAreOrdinaryFrames) {
  const FrameSize small{16, 16};
  std::vector<wxImage> frames;
  ASSERT_EQ(AllocateFrames(&small, 1, frames), 1u);
  wxImage big;
  ASSERT_TRUE(AllocateFrame(2048, 1024, big));  // 8 MiB: a block of its own
  std::memset(big.GetData(), 7, size_t{2048} * 1024 * 3);
  const unsigned char* pixels = big.GetData();
  wxImage copy = big;
  big = wxImage();
  ReleaseUnusedFrameMemory();
  EXPECT_EQ(copy.GetGreen(2047, 1023), 7);
  copy = wxImage();
  ReleaseUnusedFrameMemory();
  EXPECT_FALSE(testenv::Mapped(pixels));
}

}  // namespace
