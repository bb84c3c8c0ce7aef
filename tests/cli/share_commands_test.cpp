// SPDX-License-Identifier: GPL-3.0-or-later
// tessaloom-cli's transform command and export --gif / --sheet, run as child
// processes; their files are read back by the image library's GIF decoder,
// its PNG reader and a plain JSON parse.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/gifdecod.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/frame_transform.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "formats/sprite_file.h"
#include "test_env.h"
#include "tool_runner.h"

namespace {

using clitest::RunTool;
using clitest::ToolRun;

// Two frames of different sizes with transparent borders, so that a trim and
// a trim to common bounds give different results.
FrameList TwoFrames() {
  // The per-pixel SetAlpha below needs an image that already has an alpha channel, so PatternImage
  // has to supply one.
  wxImage first = fixtures::PatternImage(4, 3, 1);
  wxImage second = fixtures::PatternImage(5, 5, 2);
  // Clears the whole top row of the 4x3 frame. The second frame loses its left and right columns
  // instead, so the two have their clear borders on different sides.
  for (int x = 0; x < 4; ++x) first.SetAlpha(x, 0, 0);
  for (int y = 0; y < 5; ++y) second.SetAlpha(0, y, 0), second.SetAlpha(4, y, 0);
  return {first, second};
}

// googletest builds a new fixture object for each test, so MakeTempDir runs again for every one
// and files are shared only within a test.
class ShareCliTest : public testing::Test {
 protected:
  std::string dir = testenv::MakeTempDir("cli_share");
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // Saves the two frames as walk.s32 and returns its path. A failed save is recorded with EXPECT,
  // since ASSERT cannot be used in a function that returns a value; the path comes back either way
  // and the test goes on.
  std::string WriteInput() const {
    SpriteSaveOptions options;
    EXPECT_TRUE(Succeeded(SaveSpriteFile(Path("walk.s32"), SpriteFormat::S32, TwoFrames(), options, {})));
    return Path("walk.s32");
  }
};

bool Exists(const std::string& path) { return wxFileName::FileExists(wxString::FromUTF8(path)); }

TEST_F(ShareCliTest, TransformGivesTheEditorsResultForEveryOperation) {
  const std::string input = WriteInput();
  // Pairs the command's options with the FrameTransform that should give the same frames. Keep
  // --trim --common last: the size check after the loop reads the file that case leaves behind.
  const struct {
    std::vector<std::string> options;
    FrameTransform transform;
  } cases[] = {
      {{"--flip-h"}, FrameTransform::FlipHorizontal},
      {{"--flip-v"}, FrameTransform::FlipVertical},
      {{"--rotate", "90"}, FrameTransform::RotateClockwise},
      {{"--rotate", "270"}, FrameTransform::RotateAnticlockwise},
      {{"--trim"}, FrameTransform::Trim},
      {{"--trim", "--common"}, FrameTransform::TrimCommon},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.front());
    // Every case writes the same out.s32, so from the second on the command also has to replace
    // its own earlier output.
    std::vector<std::string> args = {"transform", input, "-o", Path("out.s32")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const SpriteLoadResult out = LoadSpriteFile(Path("out.s32"), {});
    ASSERT_TRUE(out.ok) << out.Text();
    // The expected frames come from calling TransformFrameList directly on the unsaved frames.
    // This compares the command with that function, and does not check the function's own pixels.
    const FrameList expected = TransformFrameList(TwoFrames(), c.transform);
    // Stops here on a wrong count, because the loop below indexes both lists up to 1.
    ASSERT_EQ(out.frames.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(fixtures::SameImage(out.frames[i], expected[i])) << "frame " << i;
  }
  // The common trim leaves every frame one size.
  const SpriteLoadResult common = LoadSpriteFile(Path("out.s32"), {});
  EXPECT_EQ(common.frames[0].GetSize(), common.frames[1].GetSize());

  // --frames leaves the others alone.
  ASSERT_EQ(RunTool({"transform", input, "-o", Path("one.s32"), "--flip-v", "--frames", "1"}).exitCode, 0);
  const SpriteLoadResult one = LoadSpriteFile(Path("one.s32"), {});
  EXPECT_TRUE(fixtures::SameImage(one.frames[0], TwoFrames()[0]));
  // Mirror(false) flips top to bottom, as --flip-v does. Frames count from 0, so "--frames 1"
  // means the second.
  EXPECT_TRUE(fixtures::SameImage(one.frames[1], TwoFrames()[1].Mirror(false)));
}

// --reverse turns the frames round as Reverse Order does; with --frames only
// those swap places, end for end, and a single one stays where it is.
TEST_F(ShareCliTest, TransformReverseTurnsTheChosenFramesRound) {
  // The widths 2, 3 and 4 all differ, so a frame in the wrong place fails on size alone.
  const FrameList three = {fixtures::PatternImage(2, 2, 1), fixtures::PatternImage(3, 2, 2),
                           fixtures::PatternImage(4, 2, 3)};
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(SaveSpriteFile(Path("three.s32"), SpriteFormat::S32, three, options, {})));
  // With "0,1" the first two frames change places and frame 2 stays, giving 1, 0, 2. With "0,2"
  // the ends swap around frame 1, which gives the same order as reversing all three.
  const struct {
    std::vector<std::string> frames;
    std::vector<size_t> expected;  // which input frame each output frame is
  } cases[] = {
      {{}, {2, 1, 0}},
      {{"--frames", "0,1"}, {1, 0, 2}},
      {{"--frames", "0,2"}, {2, 1, 0}},
      {{"--frames", "1"}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames.empty() ? "all" : c.frames.back());
    std::vector<std::string> args = {"transform", Path("three.s32"), "--reverse", "-o", Path("out.s32")};
    args.insert(args.end(), c.frames.begin(), c.frames.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const SpriteLoadResult out = LoadSpriteFile(Path("out.s32"), {});
    ASSERT_TRUE(out.ok) << out.Text();
    ASSERT_EQ(out.frames.size(), 3u);
    // expected[i] is the input frame that should now stand at place i: for "0,1", output frame 0
    // is compared with three[1].
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(fixtures::SameImage(out.frames[i], three[c.expected[i]])) << "frame " << i;
  }
}

TEST_F(ShareCliTest, UsageErrorsWriteNothing) {
  const std::string input = WriteInput();
  // Each message is looked for anywhere in the error output, so other text may surround it.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"transform", input, "-o", Path("x.s32")}, "give exactly one of --flip-h, --flip-v, --rotate, --trim or --reverse"},
      {{"transform", input, "-o", Path("x.s32"), "--flip-h", "--trim"},
       "give exactly one of --flip-h, --flip-v, --rotate, --trim or --reverse"},
      {{"transform", input, "-o", Path("x.s32"), "--flip-h", "--reverse"},
       "give exactly one of --flip-h, --flip-v, --rotate, --trim or --reverse"},
      {{"transform", input, "-o", Path("x.s32"), "--common"}, "--common goes with --trim"},
      {{"transform", input, "-o", Path("x.s32"), "--rotate", "180"}, "--rotate takes 90 or 270, not '180'"},
      {{"export", input, Path("x"), "--gif", Path("x.gif")}, "--gif and --sheet take no OUTDIR"},
      {{"export", input}, "OUTDIR is missing"},
      {{"export", input, "--gif", Path("x.gif"), "--fps", "0"}, "--fps takes a whole number from 1 to 100, not '0'"},
      {{"export", input, "--sheet", Path("x.png"), "--columns", "x"},
       "--columns takes a whole number from 1 to 65535, not 'x'"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    // Exit code 2 marks a command line that is wrong in itself; the refusals over existing or
    // colliding files further down exit with 1.
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Checked once after the loop, since several cases name the same output and any one of them
  // could have created it.
  EXPECT_FALSE(Exists(Path("x.s32")));
  EXPECT_FALSE(Exists(Path("x.gif")));
  EXPECT_FALSE(Exists(Path("x.png")));
}

TEST_F(ShareCliTest, ExportGifReadsBackWithItsFramesAndRate) {
  const std::string input = WriteInput();
  const ToolRun run = RunTool({"export", input, "--gif", Path("walk.gif"), "--fps", "10"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(Path("walk.gif"));
  // The stream reads straight from the vector's memory without copying it, so bytes must outlive
  // the stream and stay unchanged while it is in use.
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxGIFDecoder decoder;
  ASSERT_EQ(decoder.LoadGIF(stream), wxGIF_OK);
  ASSERT_EQ(decoder.GetFrameCount(), 2u);
  // The animation is as wide and as high as its largest frame: 4x3 and 5x5 together need 5x5.
  EXPECT_EQ(decoder.GetAnimationSize(), wxSize(5, 5));
  // GetDelay answers in milliseconds, so 10 frames a second read back as 1000 / 10 = 100.
  EXPECT_EQ(decoder.GetDelay(0), 100);
  EXPECT_EQ(decoder.GetDelay(1), 100);

  // The default rate is the engine's, 20 fps: 5 hundredths.
  ASSERT_EQ(RunTool({"export", input, "--gif", Path("one.gif"), "--frames", "1"}).exitCode, 0);
  const std::vector<uint8_t> one = fixtures::ReadFileBytes(Path("one.gif"));
  wxMemoryInputStream oneStream(one.data(), one.size());
  wxGIFDecoder oneDecoder;
  ASSERT_EQ(oneDecoder.LoadGIF(oneStream), wxGIF_OK);
  EXPECT_EQ(oneDecoder.GetFrameCount(), 1u);
  // In milliseconds, those 5 hundredths are 50.
  EXPECT_EQ(oneDecoder.GetDelay(0), 50);
}

TEST_F(ShareCliTest, ExportSheetWritesThePngAndItsJson) {
  const std::string input = WriteInput();
  const ToolRun run = RunTool({"export", input, "--sheet", Path("sheet.png"), "--columns", "1", "--name", "walk"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  wxImage sheet;
  ASSERT_TRUE(sheet.LoadFile(wxString::FromUTF8(Path("sheet.png")), wxBITMAP_TYPE_PNG));
  // With one column the two frames stack in cells of 5x5, the smaller frame included, which makes
  // the sheet 5 wide and 2 * 5 = 10 high.
  EXPECT_EQ(sheet.GetSize(), wxSize(5, 10));
  // The command line names only the PNG; the JSON takes the same path with its extension changed.
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(Path("sheet.json"));
  const nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end());
  ASSERT_EQ(root["frames"].size(), 2u);
  // The entry's name is the --name value, a space and the frame's number counted from 0.
  EXPECT_EQ(root["frames"][1]["filename"], "walk 1");
  // The whole object is compared, so an extra or missing key fails too. The second frame starts at
  // y 5, below the first cell, and keeps its full width of 5 although its side columns are clear.
  EXPECT_EQ(root["frames"][1]["frame"], nlohmann::json({{"x", 0}, {"y", 5}, {"w", 5}, {"h", 5}}));
  // No --fps is given, so the default of 20 frames a second applies: 1000 / 20 = 50 milliseconds.
  EXPECT_EQ(root["frames"][0]["duration"], 50);
  EXPECT_EQ(root["meta"]["image"], "sheet.png");
  const wxImage second = sheet.GetSubImage(wxRect(0, 5, 5, 5));
  EXPECT_TRUE(fixtures::SameImage(second, TwoFrames()[1]));
}

// Outputs that would collide are refused before anything is written: the
// sheet and its JSON on one path, the GIF on the sheet, a sprite or a picture
// of another type replaced (unless --force).
TEST_F(ShareCliTest, OutputsThatWouldCollideAreRefusedBeforeAnythingIsWritten) {
  const std::string input = WriteInput();
  // The second file is a JPEG under a .gif name, and the refusal expected below calls it a JPEG
  // picture, so for pictures the content decides and not the extension.
  const std::string sprite = Path("other.c16"), jpeg = Path("photo.gif");
  ASSERT_TRUE(fixtures::WriteFileBytes(sprite, {1, 2, 3}));
  ASSERT_TRUE(wxImage(4, 4).SaveFile(wxString::FromUTF8(jpeg), wxBITMAP_TYPE_JPEG));
  // Both files are read before any run, so the comparison after the loop shows whether a refused
  // export touched them.
  const std::vector<uint8_t> spriteBytes = fixtures::ReadFileBytes(sprite), jpegBytes = fixtures::ReadFileBytes(jpeg);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A sheet's JSON counts as an output as well: --sheet both.png also writes both.json, so a GIF
  // of that name collides with it. For the same reason a sheet called sheet.json would land on its
  // own frame list.
  const Case cases[] = {
      {{"--sheet", Path("sheet.json")},
       Path("sheet.json") + ": The sheet and its frame list would both be written here. Name the sheet with .png.\n"},
      {{"--gif", Path("both.png"), "--sheet", Path("both.png")},
       Path("both.png") + ": --gif and --sheet would both write this file.\n"},
      {{"--gif", Path("both.json"), "--sheet", Path("both.png")},
       Path("both.json") + ": --gif and --sheet would both write this file.\n"},
      {{"--gif", sprite}, sprite + ": This holds a C16 file; exporting would replace it. Give --force to replace it.\n"},
      {{"--sheet", jpeg},
       jpeg + ": This holds a JPEG picture; exporting would replace it. Give --force to replace it.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", input};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1) << c.args[1];
    // The whole error output must match, so a second message or a stray warning fails the case.
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(fixtures::ReadFileBytes(sprite), spriteBytes);
  EXPECT_EQ(fixtures::ReadFileBytes(jpeg), jpegBytes);
  // None of these existed beforehand, so finding one would mean that a refused run had already
  // written part of its output.
  for (const char* name : {"sheet.json", "both.png", "both.json"}) EXPECT_FALSE(wxFileExists(Path(name))) << name;
  // Asked for, the GIF replaces the sprite.
  const ToolRun forced = RunTool({"export", input, "--gif", sprite, "--force"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  // A GIF file begins with the letters GIF, while the sprite's first byte was 1, so this one byte
  // tells which of them is there.
  EXPECT_EQ(fixtures::ReadFileBytes(sprite)[0], 'G');
}

// Through a symbolic link the sheet replaces the link's target, and its JSON
// goes beside that target, where the next reader looks for it.
TEST_F(ShareCliTest, TheSheetsJsonGoesBesideTheRealSheet) {
  const std::string input = WriteInput();
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(Path("art"))));
  // A relative link target is resolved from the folder that holds the link, so this points to
  // art/sheet.png inside dir. That file does not exist yet, and the export has to create it
  // through the link.
  ASSERT_EQ(symlink("art/sheet.png", Path("link.png").c_str()), 0);
  const ToolRun run = RunTool({"export", input, "--sheet", Path("link.png")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(wxFileExists(Path("art/sheet.json")));
  EXPECT_FALSE(wxFileExists(Path("link.json")));
}

}  // namespace
