// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sprite_file.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/limits.h"
#include "test_env.h"

namespace {

using cases::Bytes;
using cases::Str;

TEST(SpriteFile, FormatFromExtension) {
  struct Case {
    const char* path;
    SpriteFormat format;
  } table[] = {
      {"sprite.S16", SpriteFormat::S16}, {"sprite.s16", SpriteFormat::S16},    {"SPRITE.s16", SpriteFormat::S16},
      {"Walk.C16", SpriteFormat::C16},   {"a.s32", SpriteFormat::S32},         {"a.b.bmp", SpriteFormat::BMP},
      {"x.blk", SpriteFormat::BLK},      {"tiles.BLK32", SpriteFormat::BLK32}, {"photo.png", SpriteFormat::None},
      {"noext", SpriteFormat::None},     {"/a.s16/file", SpriteFormat::None},  {"end.", SpriteFormat::None},
      {"s16", SpriteFormat::S16}};
  for (const Case& c : table) EXPECT_EQ(FormatFromExtension(c.path), c.format) << c.path;
}

// Every writable format through the dispatch and back.
TEST(SpriteFile, RoundTripThroughFiles) {
  const std::string dir = testenv::MakeTempDir("dispatch");
  const FrameList frames = cases::Frames(cases::SampleFrames());
  struct Case {
    const char* name;
    SpriteFormat format;
  } table[] = {{"a.s16", SpriteFormat::S16}, {"a.c16", SpriteFormat::C16}, {"a.s32", SpriteFormat::S32},
               {"a.bmp", SpriteFormat::BMP}, {"a.blk", SpriteFormat::BLK}, {"a.blk32", SpriteFormat::BLK32}};
  for (const Case& c : table) {
    const bool background = c.format == SpriteFormat::BLK || c.format == SpriteFormat::BLK32;
    FrameList input = background ? FrameList{frames[2]} : frames;
    SpriteSaveOptions options;
    options.pixelFormat = PixelFormat16::RGB555;
    options.padded = true;  // left from an earlier save: only a writer that pads may report it
    wxString error;
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(Succeeded(SaveSpriteFile(path, c.format, input, options, {}))) << c.name << ": " << Str(error);
    // The sample frames differ in size, and frame 2 is not whole tiles.
    EXPECT_EQ(options.padded, background || c.format == SpriteFormat::BMP) << c.name;
    SpriteLoadResult r = LoadSpriteFile(path, {});
    ASSERT_TRUE(r.ok) << c.name << ": " << Str(r.Text());
    EXPECT_EQ(r.format, c.format) << c.name;
    EXPECT_EQ(r.frames.size(), input.size()) << c.name;
    if (c.format == SpriteFormat::S32) {
      for (size_t i = 0; i < input.size(); ++i) EXPECT_TRUE(fixtures::SameImage(r.frames[i], input[i])) << c.name;
    } else if (c.format == SpriteFormat::S16 || c.format == SpriteFormat::C16) {
      EXPECT_EQ(r.pixelFormat, PixelFormat16::RGB555);
      for (size_t i = 0; i < input.size(); ++i)
        EXPECT_TRUE(fixtures::SameImage(r.frames[i], cases::Quantized(input[i], PixelFormat16::RGB555))) << c.name;
    }
  }
}

TEST(SpriteFile, LoadErrorsAndOrdinaryImages) {
  const std::string dir = testenv::MakeTempDir("load");
  EXPECT_EQ(LoadSpriteFile(dir + "/missing.s16", {}).failure.code, FileError::CannotOpenForReading);
  EXPECT_EQ(Str(LoadSpriteFile(dir, {}).Text()), "This is a folder, not a file that can be opened.");
  for (const char* name : {"e.s16", "e.c16", "e.s32", "e.blk", "e.blk32", "e.png"}) {
    ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/" + name, {}));
    EXPECT_EQ(LoadSpriteFile(dir + "/" + name, {}).failure.code, FileError::FileEmpty) << name;
  }
  EXPECT_EQ(LoadSpriteFile(dir + "/missing.bmp", {}).failure.code, FileError::BmpUndecodable);

  // A PNG without alpha: one opaque frame with alpha, S32, RGB565.
  wxImage plain(3, 2, false);
  plain.SetRGB(wxRect(0, 0, 3, 2), 1, 2, 3);
  ASSERT_TRUE(plain.SaveFile(wxString(dir + "/p.png"), wxBITMAP_TYPE_PNG));
  cases::ProgressLog log;
  SpriteLoadResult r = LoadSpriteFile(dir + "/p.png", log.Callback());
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.format, SpriteFormat::S32);
  EXPECT_EQ(r.pixelFormat, PixelFormat16::RGB565);
  ASSERT_EQ(r.frames.size(), 1u);
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], fixtures::SolidImage(3, 2, 1, 2, 3)));
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].message, "Loading image");
  EXPECT_EQ(log.calls[0].total, 0);

  // The same PNG named .s16 goes to the S16 reader, never to the image library.
  ASSERT_TRUE(plain.SaveFile(wxString(dir + "/p.s16"), wxBITMAP_TYPE_PNG));
  r = LoadSpriteFile(dir + "/p.s16", {});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.Text().empty());
  EXPECT_NE(Str(r.Text()), "Could not read this image. The format may be unsupported or the file may be damaged.");
  // What the file is not comes first: a picture or text under a sprite's
  // name, but not a sprite merely cut short.
  EXPECT_EQ(Str(r.Text()).rfind("This file is not an S16 sprite. ", 0), 0u) << Str(r.Text());
  const std::string text = "hello, this is a text file\n";
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/notes.c16", std::vector<uint8_t>(text.begin(), text.end())));
  EXPECT_EQ(Str(LoadSpriteFile(dir + "/notes.c16", {}).Text()),
            "This file is not a C16 sprite. The file ends before all frame headers can be read.");
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/cut.c16", {2, 0, 0, 0, 9}));
  EXPECT_EQ(Str(LoadSpriteFile(dir + "/cut.c16", {}).Text()).find("This file is not"), std::string::npos);

  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/junk.dat", {1, 2, 3, 4, 5}));
  EXPECT_EQ(LoadSpriteFile(dir + "/junk.dat", {}).failure.code, FileError::PictureUnreadable);

  // A GIF whose header claims 65535 x 65535 is refused before decoding.
  Bytes gif;
  gif.u8('G').u8('I').u8('F').u8('8').u8('9').u8('a').u16(65535).u16(65535).u8(0).u8(0).u8(0).u8(0x3B);
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/big.gif", gif.data));
  EXPECT_EQ(
      Str(LoadSpriteFile(dir + "/big.gif", {}).Text()),
      "The picture is 65535 x 65535 pixels, more than the 268435456 pixels this program can hold in one picture.");

  // Pictures the image library mishandles: found by fuzzing, each once a crash.
  std::vector<std::vector<uint8_t>> damaged = {
      // PNM whose height is not a number (the library divided by zero).
      {'P', '6', '\n', '4', '"', '3', '\n', '2', '5', '5', '\n', 0, 0, 0, 40, 0, 20, 80, 0},
      {'P', '6', 0x9d, '\n', '4', ',', ' ', '3', '(', 'x', 4, 0, 0xb5, 0, '2', '(', 'd', '2'},
      {'#', 'c', '\n', 'P', '5', '\n', '2', ' ', '2', ' ',
       '6', '5', '5',  '3', '6', '\n', 1,   2,   3,   4},  // 65536 in 16 bits
  };
  damaged.push_back({'P', '6', '\n', '4', ' ', '3', '\v', '2', '6', ';', '5', '5', '3', '2', '\n', '('});
  damaged.push_back({'#', 0, 'P', '5', 0x0e, '1', 0xff, 0xff, 0xff, '\n', '3', '3', '3', '1', '\n', '3', '#', '3'});
  std::vector<uint8_t> pcx = {0x0A, 0x00, 0x05};  // run-length encoding 5 crashed the decoder
  pcx.resize(200, 0x18);
  damaged.push_back(pcx);
  for (const auto& bytes : damaged) {
    ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/bad.pnm", bytes));
    EXPECT_EQ(LoadSpriteFile(dir + "/bad.pnm", {}).failure.code, FileError::PictureUnreadable);
  }
  ASSERT_TRUE(fixtures::SolidImage(2, 1, 9, 9, 9).SaveFile(wxString(dir + "/good.pnm"), wxBITMAP_TYPE_PNM));
  r = LoadSpriteFile(dir + "/good.pnm", {});
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.frames[0].GetWidth(), 2);

  // Flags 3 in a file named .s16: a C16 document in RGB565.
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/c.s16", Bytes().u32(3).u16(0).data));
  r = LoadSpriteFile(dir + "/c.s16", {});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.format, SpriteFormat::C16);
}

TEST(SpriteFile, PixelBudget) {
  limits::PixelBudget budget;
  Failure failure;
  EXPECT_TRUE(budget.Take(16384, 16384, "Frame 0", failure));
  EXPECT_FALSE(budget.Take(16385, 16384, "Frame 1", failure));
  EXPECT_EQ(failure.code, FileError::PictureTooLarge);
  EXPECT_EQ(Str(failure.detail.what), "Frame 1");
  EXPECT_TRUE(budget.Take(16384, 16384, "Frame 1", failure));
  EXPECT_TRUE(budget.Take(16384, 16384, "Frame 2", failure));
  EXPECT_TRUE(budget.Take(16384, 16384, "Frame 3", failure));
  EXPECT_EQ(budget.Used(), limits::kMaxTotalPixels);
  EXPECT_FALSE(budget.Take(1, 1, "Frame 4", failure));
  EXPECT_EQ(failure.code, FileError::TotalTooLarge);
  EXPECT_EQ(failure.detail.n[0], limits::kMaxTotalPixels);
  EXPECT_FALSE(limits::CheckPictureSize(uint64_t{1} << 40, uint64_t{1} << 40, "X", failure));  // no overflow
}

class SafeSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testenv::MakeTempDir("save");
    target = dir + "/keep.s16";
    ASSERT_TRUE(fixtures::WriteFileBytes(target, original));
  }
  // The folder holds exactly the given names: no temporary file was left behind.
  ::testing::AssertionResult Holds(std::vector<std::string> names) {
    wxArrayString found;
    wxDir::GetAllFiles(dir, &found, "", wxDIR_FILES | wxDIR_HIDDEN);
    if (found.size() != names.size()) return ::testing::AssertionFailure() << found.size() << " files";
    for (const auto& n : names)
      if (!wxFileName::FileExists(dir + "/" + n)) return ::testing::AssertionFailure() << n << " missing";
    return ::testing::AssertionSuccess();
  }
  std::string dir, target;
  const std::vector<uint8_t> original = {'o', 'l', 'd', 1, 2, 3, 4, 5, 6, 7, 8};
};

// Cancelled saves of every format are checked over the registry
// (format_table_test.cpp); here, a format that cannot be written.
TEST_F(SafeSave, UnwritableFormatLeavesTargetUnchanged) {
  const FrameList frames = {fixtures::PatternImage(300, 140)};
  SpriteSaveOptions options;
  EXPECT_EQ(SaveSpriteFile(target, SpriteFormat::None, frames, options, {}).code, FileError::UnsupportedOutput);
  EXPECT_EQ(fixtures::ReadFileBytes(target), original);
  EXPECT_TRUE(Holds({"keep.s16"}));
}

// (Permission bits are POSIX; a Windows file's attributes: file_io_test.cpp.)
TEST_F(SafeSave, ReplacesWholeFileKeepingPermissions) {
#ifndef _WIN32
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
#endif
  wxString error;
  const std::vector<uint8_t> next(100000, 0x5A);
  ASSERT_TRUE(Succeeded(WriteWholeFile(target, next), error)) << Str(error);
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
  EXPECT_TRUE(Holds({"keep.s16"}));
  ASSERT_TRUE(Succeeded(WriteWholeFile(dir + "/new.c16", {1, 2}), error));
  EXPECT_TRUE(Holds({"keep.s16", "new.c16"}));
}

TEST_F(SafeSave, SymbolicLinkReplacesTheFileItPointsTo) {
#ifdef _WIN32
  if (!testenv::MakeSymbolicLink("keep.s16", dir + "/link.s16")) GTEST_SKIP() << TESSALOOM_NO_SYMBOLIC_LINKS_HERE;
#else
  ASSERT_TRUE(testenv::MakeSymbolicLink("keep.s16", dir + "/link.s16"));
#endif
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(dir + "/link.s16", {9, 9, 9}), error)) << Str(error);
  EXPECT_TRUE(testenv::IsSymbolicLink(dir + "/link.s16"));
  EXPECT_EQ(fixtures::ReadFileBytes(target), (std::vector<uint8_t>{9, 9, 9}));
}

TEST_F(SafeSave, UnopenableTargetsLeaveEverythingIntact) {
  wxString error;
  // The parent "folder" is a regular file: no folder can be written, even as root.
  EXPECT_FALSE(Succeeded(WriteWholeFile(target + "/inside.s16", {1}), error));
  EXPECT_EQ(Str(error), "Could not open the file for writing: " + cases::NotAFolderText() + ".");
  // A folder as the target, through every format: format_table_test.cpp.
  EXPECT_EQ(fixtures::ReadFileBytes(target), original);
  EXPECT_TRUE(Holds({"keep.s16"}));
}

#ifndef _WIN32
// A write cut short (here by a file size limit, which holds for root too) must
// not truncate the old file. Windows has no file size limit; there the fault
// hook cuts writes short (file_io_test.cpp).
TEST_F(SafeSave, ShortWriteLeavesOldFile) {
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  wxString error;
  bool ok = Succeeded(WriteWholeFile(target, std::vector<uint8_t>(100000, 1)), error);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Str(error), "Could not write the whole file: File too large.");
  EXPECT_EQ(fixtures::ReadFileBytes(target), original);
  EXPECT_TRUE(Holds({"keep.s16"}));
}
#endif

}  // namespace
