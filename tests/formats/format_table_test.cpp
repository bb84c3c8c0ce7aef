// SPDX-License-Identifier: GPL-3.0-or-later
// The checks every format of the registry answers the same way, run over the
// registry itself: no frames, 65,536 frames, a side of 65,536 pixels, cancel
// while saving and loading, a save that cannot be written, the header read
// without decoding, and the fuzzers' seeds. A new entry is taken up by each
// check on its own; the row below says what its writer refuses.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "format_cases.h"
#include "formats/registry.h"
#include "formats/spr.h"
#include "platform/files.h"
#include "test_env.h"

namespace {

using cases::Str;

// What a format's saving answers where formats differ. None: the format
// holds it, and the save succeeds.
struct Row {
  std::string id;
  FileError noFrames;
  FileError tooManyFrames;  // 65,536 frames of 1 x 1
  FileError longSide;       // one frame 65,536 pixels wide, another as high
  std::string seeds;        // the fuzzer whose seeds are whole files of the format ("": none)
};

const Row kRows[] = {
    {"s16", FileError::NoFramesToSave, FileError::S16TooManyFrames, FileError::StoredSideTooLarge, "fuzz_s16c16"},
    {"c16", FileError::NoFramesToSave, FileError::C16TooManyFrames, FileError::StoredSideTooLarge, "fuzz_s16c16"},
    {"s32", FileError::NoFramesToSave, FileError::S32TooManyFrames, FileError::StoredSideTooLarge, "fuzz_s32"},
    {"blk", FileError::BackgroundNeedsAFrame, FileError::BackgroundNeedsOneFrame, FileError::None, "fuzz_blk"},
    {"blk32", FileError::BackgroundNeedsAFrame, FileError::BackgroundNeedsOneFrame, FileError::None, "fuzz_blk"},
    {"spr", FileError::NoFramesToSave, FileError::SprTooManyFrames, FileError::StoredSideTooLarge, "fuzz_spr"},
    // Its seeds carry the HED in front (corpus_test.cpp reads them).
    {"bmp", FileError::NoFramesToSave, FileError::HedTooManyFrames, FileError::None, ""},
    {"png", FileError::None, FileError::None, FileError::None, "fuzz_image"},
    {"jpeg", FileError::None, FileError::None, FileError::None, "fuzz_image"},
    {"gif", FileError::NoFramesToExport, FileError::None, FileError::GifTooLarge, "fuzz_image"},
    {"tiff", FileError::None, FileError::None, FileError::None, "fuzz_image"},
    {"tga", FileError::None, FileError::None, FileError::None, "fuzz_tga"},
    {"bmp-picture", FileError::None, FileError::None, FileError::None, "fuzz_image"},
    // Containers are opened entry by entry (container_test.cpp, corpus_test.cpp).
    {"pray", FileError::None, FileError::None, FileError::None, ""},
    {"cob", FileError::None, FileError::None, FileError::None, ""},
};

const FileFormat& Entry(const std::string& id) {
  for (const FileFormat& f : FormatTable())
    if (f.id == id) return f;
  ADD_FAILURE() << id << " is not in the registry";
  return FormatTable().front();
}

const Row* FindRow(const FileFormat& format) {
  for (const Row& row : kRows)
    if (row.id == format.id) return &row;
  return nullptr;
}

const Row& RowOf(const FileFormat& format) {
  static const Row none{};
  const Row* row = FindRow(format);
  if (!row) ADD_FAILURE() << format.id << " has no row in kRows: say what its writer refuses";
  return row ? *row : none;
}

// The ids of the entries a check applies to, as the parameters of its cases.
template <typename Keep>
std::vector<std::string> Ids(Keep keep) {
  std::vector<std::string> ids;
  for (const FileFormat& f : FormatTable())
    if (keep(f)) ids.push_back(f.id);
  return ids;
}

// The formats the program saves through one door: the game formats
// (SaveSpriteFile) and the pictures that hold a whole animation (SaveAnimation).
bool Saved(const FileFormat& f) {
  return f.Writable() && (f.family == FormatFamily::Game || (f.family == FormatFamily::Picture && f.caps.frames));
}

// What a save or load reported.
struct Outcome {
  bool ok = false;
  Failure failure;
  wxString error;  // the failure's text
};

::testing::AssertionResult Failed(const Outcome& outcome, FileError code) {
  if (outcome.ok) return ::testing::AssertionFailure() << "succeeded, want code " << static_cast<int>(code);
  if (outcome.failure.code != code)
    return ::testing::AssertionFailure() << "failed with code " << static_cast<int>(outcome.failure.code) << " (\""
                                         << Str(outcome.error) << "\"), want " << static_cast<int>(code) << " (\""
                                         << Str(ErrorText(code)) << "\")";
  return ::testing::AssertionSuccess();
}

// The failure a failure wraps, down to the first one.
const Failure& FirstCause(const Failure& failure) {
  return failure.detail.cause ? FirstCause(*failure.detail.cause) : failure;
}

// Frames the format takes: a background is one picture.
FrameList Sample(const FileFormat& f) {
  if (f.caps.tiles) return {fixtures::PatternImage(200, 10)};
  return {fixtures::PatternImage(3, 3), fixtures::PatternImage(4, 2, 2), fixtures::PatternImage(1, 1, 3)};
}

// A case's name: the format's id, as a test name may spell it.
std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class FormatTableTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // SPR needs a nearest-colour choice for colours outside its palette; the
    // programs install the real one at start.
    auto colours = std::make_shared<SprColours>();
    colours->nearest = [](uint8_t, uint8_t, uint8_t) { return uint8_t{1}; };
    UseSprColours(colours);
  }

  const FileFormat& format = Entry(GetParam());
  const Row& row = RowOf(format);
  const std::string dir = testenv::MakeTempDir("table");

  std::string PathFor(const std::string& name) const { return dir + "/" + name + "." + format.PrimaryExtension(); }

  Outcome Save(const std::string& path, const FrameList& frames, const ProgressCallback& progress = {},
               SpriteSaveOptions options = {}) const {
    Outcome out;
    out.failure = format.family == FormatFamily::Game ? SaveSpriteFile(path, format.format, frames, options, progress)
                                                      : SaveAnimation(path, frames, 5, progress);
    out.ok = !out.failure;
    out.error = out.failure.Text();
    return out;
  }
  Outcome Save(const FrameList& frames, const ProgressCallback& progress = {}) const {
    return Save(PathFor("out"), frames, progress);
  }
  // The folder holds exactly these names: a failed save left nothing.
  ::testing::AssertionResult Holds(std::vector<std::string> names) const {
    std::vector<std::string> have;
    wxDir folder(dir);
    wxString name;
    for (bool more = folder.GetFirst(&name, "", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = folder.GetNext(&name))
      have.push_back(Str(name));
    std::sort(have.begin(), have.end());
    std::sort(names.begin(), names.end());
    if (have == names) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "the folder holds";
    for (const std::string& name : have) failure << " " << name;
    return failure;
  }
};

using SavedFormat = FormatTableTest;
using ReadFormat = FormatTableTest;

TEST_P(SavedFormat, NoFrames) {
  EXPECT_TRUE(Failed(Save({}), row.noFrames));
  EXPECT_TRUE(Holds({}));
}

// 16-bit frame counts stop at 65,535, which still saves; a background is
// one picture however many frames it is given.
TEST_P(SavedFormat, Frames65536) {
  FrameList many(65536, fixtures::SolidImage(1, 1, 1, 2, 3));
  const Outcome outcome = Save(many);
  if (row.tooManyFrames == FileError::None) {
    EXPECT_TRUE(outcome.ok) << Str(outcome.error);
    return;
  }
  EXPECT_TRUE(Failed(outcome, row.tooManyFrames));
  EXPECT_TRUE(Holds({}));
  if (format.caps.tiles) return;
  many.pop_back();
  const Outcome fits = Save(many);
  EXPECT_TRUE(fits.ok) << Str(fits.error);
}

// 16-bit size fields would wrap: refused with the frame's number, not
// truncated; 65,535 still fits.
TEST_P(SavedFormat, Side65536) {
  const FrameList wide = {fixtures::SolidImage(2, 2, 0, 0, 0), fixtures::SolidImage(65536, 1, 5, 5, 5)};
  const FrameList tall = {fixtures::SolidImage(1, 65536, 1, 2, 3)};
  const FrameList input = format.caps.tiles ? FrameList{wide[1]} : wide;
  if (row.longSide == FileError::None) {
    for (const FrameList& frames : {input, tall}) {
      const Outcome outcome = Save(frames);
      EXPECT_TRUE(outcome.ok) << Str(outcome.error);
    }
    return;
  }
  const Outcome wideSaved = Save(wide), tallSaved = Save(tall);
  EXPECT_TRUE(Failed(wideSaved, row.longSide));
  EXPECT_TRUE(Failed(tallSaved, row.longSide));
  if (row.longSide == FileError::StoredSideTooLarge) {
    // The frame named, with its size.
    EXPECT_EQ(wideSaved.failure.detail.n, Numbers(1, 65536, 1).n);
    EXPECT_EQ(tallSaved.failure.detail.n, Numbers(0, 1, 65536).n);
  }
  EXPECT_TRUE(Holds({}));
  const Outcome fits = Save({fixtures::SolidImage(2, 2, 0, 0, 0), fixtures::SolidImage(65535, 1, 5, 5, 5)});
  EXPECT_TRUE(fits.ok) << Str(fits.error);
}

// A save cancelled at any of its measured steps stops there, and the file it
// was to replace is as it was.
TEST_P(SavedFormat, CancelWhileSaving) {
  const std::string target = PathFor("keep");
  const std::vector<uint8_t> original = {'o', 'l', 'd', 1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(fixtures::WriteFileBytes(target, original));
  cases::ProgressLog all;
  const std::string other = PathFor("whole");
  ASSERT_TRUE(Save(other, Sample(format), all.Callback()).ok);
  size_t measured = 0;
  for (size_t at = 0; at < all.calls.size(); ++at) {
    if (all.calls[at].total == 0) continue;  // no measurable progress: not a place to stop
    ++measured;
    SCOPED_TRACE("cancelled at call " + std::to_string(at));
    cases::ProgressLog cancel;
    cancel.cancelAt = static_cast<int>(at);
    EXPECT_TRUE(Failed(Save(target, Sample(format), cancel.Callback()), FileError::Cancelled));
    EXPECT_EQ(cancel.calls.size(), at + 1);
    EXPECT_EQ(fixtures::ReadFileBytes(target), original);
  }
  EXPECT_GE(measured, 2u) << "the sample is saved in at least two steps";
  std::vector<std::string> left = {wxFileName(target).GetFullName().ToStdString(),
                                   wxFileName(other).GetFullName().ToStdString()};
  if (format.caps.hedSheet) left.push_back("whole.hed");
  EXPECT_TRUE(Holds(left));
}

// A load cancelled at any of its measured steps ends as cancelled, with no
// step after it.
TEST_P(SavedFormat, CancelWhileLoading) {
  const std::string path = PathFor("sample");
  ASSERT_TRUE(Save(path, Sample(format)).ok);
  cases::ProgressLog all;
  ASSERT_TRUE(LoadSpriteFile(path, all.Callback()).ok);
  size_t measured = 0;
  for (size_t at = 0; at < all.calls.size(); ++at) {
    if (all.calls[at].total == 0) continue;
    ++measured;
    SCOPED_TRACE("cancelled at call " + std::to_string(at));
    cases::ProgressLog cancel;
    cancel.cancelAt = static_cast<int>(at);
    const SpriteLoadResult r = LoadSpriteFile(path, cancel.Callback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure.code, FileError::Cancelled) << Str(r.Text());
    EXPECT_EQ(cancel.calls.size(), at + 1);
  }
  if (format.family == FormatFamily::Game) {
    EXPECT_GE(measured, 1u);
  }
}

// A target that cannot be opened for writing is reported as such, and what
// stands there is left alone.
TEST_P(SavedFormat, WriteFailure) {
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/plain", {1}));
  const Outcome inFile = Save(dir + "/plain/out." + format.PrimaryExtension(), Sample(format));
  EXPECT_FALSE(inFile.ok);
  EXPECT_EQ(FirstCause(inFile.failure).code, FileError::CannotOpenForWriting) << Str(inFile.error);
#ifdef _WIN32
  EXPECT_EQ(FirstCause(inFile.failure).detail.systemError, ERROR_PATH_NOT_FOUND) << Str(inFile.error);
#else
  EXPECT_EQ(FirstCause(inFile.failure).detail.systemError, ENOTDIR) << Str(inFile.error);
#endif
  const std::string folder = PathFor("folder");
  ASSERT_TRUE(wxFileName::Mkdir(folder));
  const Outcome onFolder = Save(folder, Sample(format));
  EXPECT_FALSE(onFolder.ok);
  EXPECT_EQ(FirstCause(onFolder.failure).code, FileError::CannotOpenForWriting) << Str(onFolder.error);
  EXPECT_EQ(FirstCause(onFolder.failure).detail.systemError, platform::ErrorNumber(platform::Error::IsFolder))
      << Str(onFolder.error);
  EXPECT_TRUE(wxFileName::DirExists(folder));
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/plain"), std::vector<uint8_t>{1});
  EXPECT_TRUE(Holds({"plain", wxFileName(folder).GetFullName().ToStdString()}));
}

// The header read without decoding gives the format, pixel format and frame
// sizes that loading gives (backgrounds wider and taller than whole tiles).
TEST_P(SavedFormat, HeaderGivesWhatLoadingGives) {
  SpriteSaveOptions options;
  options.pixelFormat = PixelFormat16::RGB555;
  const std::vector<FrameList> inputs =
      format.caps.tiles ? std::vector<FrameList>{{fixtures::PatternImage(300, 130)}, {fixtures::PatternImage(129, 260)}}
                        : std::vector<FrameList>{{fixtures::PatternImage(5, 3, 1), fixtures::PatternImage(9, 12, 2),
                                                  fixtures::PatternImage(1, 1, 3)}};
  for (const FrameList& frames : inputs) {
    const std::string path = PathFor("sample");
    const Outcome saved = Save(path, frames, {}, options);
    ASSERT_TRUE(saved.ok) << Str(saved.error);
    const SpriteLoadResult loaded = LoadSpriteFile(path, {});
    const SpriteHeader header = LoadSpriteHeader(path);
    ASSERT_TRUE(loaded.ok) << Str(loaded.Text());
    EXPECT_TRUE(header.ok) << Str(header.Text());
    EXPECT_EQ(header.format, loaded.format);
    EXPECT_EQ(header.pixelFormat, loaded.pixelFormat);
    ASSERT_EQ(header.frameSizes.size(), loaded.frames.size());
    for (size_t i = 0; i < loaded.frames.size(); ++i)
      EXPECT_EQ(header.frameSizes[i], loaded.frames[i].GetSize()) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, SavedFormat, ::testing::ValuesIn(Ids(Saved)), CaseName);

// Each format's reader on the seeds its fuzzer starts from: each is read, or
// refused with a message, never left half done.
TEST_P(ReadFormat, FuzzSeeds) {
  wxArrayString files;
  const wxString folder = wxString::FromUTF8(std::string(TESSALOOM_SOURCE_DIR) + "/fuzz/seeds/" + row.seeds);
  ASSERT_TRUE(wxDir::Exists(folder)) << row.seeds;
  wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
  EXPECT_FALSE(files.empty());
  for (const wxString& path : files) {
    SCOPED_TRACE(std::string(path.utf8_str()));
    const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(std::string(path.mb_str(wxConvFile)));
    const SpriteLoadResult r = format.read(bytes.data(), bytes.size(), {});
    EXPECT_EQ(r.ok, !r.failure) << Str(r.Text());
    for (const wxImage& frame : r.frames) EXPECT_TRUE(frame.IsOk() && frame.HasAlpha());
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, ReadFormat, ::testing::ValuesIn(Ids([](const FileFormat& f) {
                           return f.read && (!FindRow(f) || !FindRow(f)->seeds.empty());
                         })),
                         CaseName);

// Every entry has its row, and every row its entry.
TEST(FormatTable, EveryEntryHasARow) {
  for (const FileFormat& f : FormatTable()) EXPECT_EQ(RowOf(f).id, f.id);
  for (const Row& row : kRows) EXPECT_EQ(Entry(row.id).id, row.id);
}

}  // namespace
