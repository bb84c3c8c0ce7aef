// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of a large batch share one block of memory: each is a frame of
// its own to every user, and the block goes back to the system only once no
// frame of it is referenced.
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "failing_new.h"
#include "failure_checks.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/sprite_file.h"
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

// A small frame is an ordinary one; a single large frame is a block of its
// own, returned with its last copy.
TEST(SharedFrames, ASingleLargeFrameIsABlockOfItsOwn) {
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

// A long sprite saved in a new folder: 64 MiB of frames once decoded.
std::string LongSprite() {
  const std::string path = testenv::MakeTempDir("memory") + "/long.s16";
  const FrameList frames(64, wxImage(512, 512, true));
  SpriteSaveOptions options;
  EXPECT_TRUE(Succeeded(SaveSpriteFile(path, SpriteFormat::S16, frames, options, {})));
  return path;
}

#ifndef _WIN32
// Loads `path` with the address space capped a little above what the process
// holds, and exits 0 when the load failed for want of memory with its message.
[[noreturn]] void LoadWithCappedMemory(const std::string& path) {
  tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // Room for the 32 MiB file and some frames, not for all of them.
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{56} << 20);
  const rlimit limit{cap, cap};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  const SpriteLoadResult result = LoadSpriteFile(wxString::FromUTF8(path), {});
  std::fprintf(stderr, "%s\n", static_cast<const char*>(result.Text().utf8_str()));
  std::_Exit(!result.ok && result.failure.code == FileError::OutOfMemoryReading ? 0 : 1);
}

// When the system refuses memory part way through a long sprite, the load
// fails with its one message rather than crashing: in a process of its own
// whose address space is capped a little above what it holds.
TEST(SharedFrames, RunningOutOfMemoryPartWayThroughASpriteIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit a capped address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit a capped address space";
#endif
#endif
  const std::string path = LongSprite();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadWithCappedMemory(path), ::testing::ExitedWithCode(0),
              "There is not enough memory to open this file.");
}
#endif

// Windows holds a process to a memory limit through a job, but Wine does
// not; there (and on every system) memory refused part way through a long
// sprite is an allocation the test's own operator new refuses, at points
// all along the load: each is made up for (a block's frames are then made
// one by one) or fails the load with its one message.
TEST(SharedFrames, AnAllocationRefusedPartWayThroughASpriteIsReported) {
#ifdef TESSALOOM_SANITIZED_BUILD
  GTEST_SKIP() << "a sanitizer's operator new is its own";
#endif
  const wxString path = wxString::FromUTF8(LongSprite());
  tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);  // counted in one thread
  ASSERT_TRUE(LoadSpriteFile(path, {}).ok);  // what a first load sets up once
  ReleaseUnusedFrameMemory();
  failingnew::Arm(LONG_MAX);
  ASSERT_TRUE(LoadSpriteFile(path, {}).ok);
  const long allocations = failingnew::counted;
  failingnew::Disarm();
  ReleaseUnusedFrameMemory();
  ASSERT_GT(allocations, 64);
  size_t refused = 0;
  for (long at = 0; at < allocations; at += allocations / 24 + 1) {
    SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(allocations));
    failingnew::Arm(at);
    const SpriteLoadResult result = LoadSpriteFile(path, {});
    EXPECT_TRUE(failingnew::Disarm());
    if (result.ok) {
      ASSERT_EQ(result.frames.size(), 64u);
      for (const wxImage& frame : result.frames) EXPECT_TRUE(frame.IsOk() && frame.GetWidth() == 512);
    } else {
      ++refused;
      EXPECT_EQ(std::string(result.Text().utf8_str()), "There is not enough memory to open this file.");
    }
    ReleaseUnusedFrameMemory();
  }
  EXPECT_GT(refused, 0u);
}

}  // namespace
