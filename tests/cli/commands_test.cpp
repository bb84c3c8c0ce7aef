// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of tessaloom-cli run as a child process without a display,
// on small files made here: output, exit codes, messages, and what is (and is
// not) written.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>

#include "document/tint_preview.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "formats/file_io.h"
#include "formats/pixels16.h"
#include "formats/sprite_file.h"
#include "test_env.h"
#include "tint/colour_chart.h"
#include "tint/fit.h"
#include "tool_runner.h"

namespace {

using clitest::RunTool;
using clitest::ToolRun;
using fixtures::PatternImage;
using fixtures::ReadFileBytes;
using fixtures::SameImage;
using fixtures::SolidImage;

// Channels are int, not unsigned char, so a failure prints them as numbers and the tables below
// can be written as plain literals. It stays an aggregate: the tests build it with braces, as in
// Rgba{206, 101, 49, 255}, and a constructor added here would have to keep that form working.
struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Rgba. Without it a failed EXPECT_EQ would show the raw bytes of the struct instead of a colour
// such as (206, 101, 49, 255).
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// An image without an alpha channel counts as fully opaque, so a picture that came back with no
// alpha still compares equal to an expected alpha of 255. x and y must lie inside the picture.
Rgba PixelAt(const wxImage& image, int x, int y) {
  return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y), image.HasAlpha() ? image.GetAlpha(x, y) : 255};
}

// A row of pixels with the given colours.
wxImage Row(const std::vector<Rgba>& pixels) {
  // The false skips clearing the new pixels, which is fine only because the loop below sets each
  // of them. InitAlpha has to come before SetAlpha, since a new wxImage has no alpha channel to
  // write to.
  wxImage image(static_cast<int>(pixels.size()), 1, false);
  image.InitAlpha();
  for (size_t x = 0; x < pixels.size(); ++x) {
    // SetRGB takes unsigned char, so the int channels are narrowed here and must be from 0 to 255;
    // 256 would arrive as 0.
    image.SetRGB(static_cast<int>(x), 0, pixels[x].r, pixels[x].g, pixels[x].b);
    image.SetAlpha(static_cast<int>(x), 0, static_cast<unsigned char>(pixels[x].a));
  }
  return image;
}

// Converts to UTF-8 whatever the locale of the test process, so that wx texts can be compared byte
// for byte with what the tool printed.
std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

// Shared ground of the tests. GoogleTest makes a new fixture object for each test, so dir is asked
// for anew each time and the file names used by one test need not avoid those of another. The
// helpers write inputs and read results in the test process itself; only the step under test goes
// through the child process.
class CliTest : public testing::Test {
 protected:
  std::string dir = testenv::MakeTempDir("cli");

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // The type is given to SaveFile outright, so the name need not end in .png; a later test relies
  // on that to put a PNG under the name sheet.hed. The check is EXPECT_TRUE because ASSERT_TRUE
  // returns without a value and does not compile in a function that returns a string.
  std::string WritePng(const std::string& name, const wxImage& image) const {
    std::string path = Path(name);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
    return path;
  }

  // A sprite file written in-process through the same save as the tool.
  std::string WriteSprite(const std::string& name, SpriteFormat format, const FrameList& frames,
                          PixelFormat16 pixelFormat = PixelFormat16::RGB565) const {
    // The options start from their defaults and only the 16-bit layout is set, RGB565 unless the
    // caller says otherwise. Some formats write a second file beside this one: for BMP a .hed with
    // the same stem, which the test with the pipe as a layout file removes again.
    std::string path = Path(name);
    SpriteSaveOptions options;
    options.pixelFormat = pixelFormat;
    wxString error;
    EXPECT_TRUE(Succeeded(SaveSpriteFile(path, format, frames, options, {}))) << name << ": " << error;
    return path;
  }

  // Reads a result in-process, so that a mistake in how the tool prints or exports cannot hide a
  // mistake in what it saved. A failed load is not checked here: callers look at ok, or at the
  // frame count, before they use a frame.
  static SpriteLoadResult Load(const std::string& path) { return LoadSpriteFile(wxString::FromUTF8(path), {}); }

  // The reader's own message for a file. Tests build the expected standard error from it rather
  // than repeat the wording, so a reworded message needs no change there.
  static std::string LoaderText(const std::string& path) { return Text(Load(path).Text()); }
};

// True for files only. A folder of that name gives false, which is why checks that no folder was
// made use DirExists instead.
bool Exists(const std::string& path) { return wxFileName::FileExists(wxString::FromUTF8(path)); }

// ---------------------------------------------------------------- help and usage

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  // The first element is either a bare help option or a command followed by one. Only in the
  // second form, recognised below by more than one argument, must the usage text also name the
  // command: {"info", "--help"} has to contain "Usage: tessaloom-cli info".
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--help"},
                                                                             {"-h"},
                                                                             {"info", "--help"},
                                                                             {"convert", "-h"},
                                                                             {"export", "--help"},
                                                                             {"tint", "--help"},
                                                                             {"fit-tint", "--help"}}) {
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 0) << args[0];
    // Comparing the position with 0 makes this a test of how the output begins, so nothing may be
    // printed ahead of the usage line. The message shows only the first 80 characters to keep a
    // failure readable.
    EXPECT_EQ(run.out.find("Usage: tessaloom-cli"), 0u) << run.out.substr(0, 80);
    if (args.size() > 1) {
      EXPECT_NE(run.out.find("Usage: tessaloom-cli " + args[0]), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.err, "");
  }
  ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // rfind with a start of 0 can match at position 0 only, so this tests for a prefix without
  // searching the rest of the text. The same idiom is used for messages further down.
  EXPECT_EQ(version.out.rfind("tessaloom-cli ", 0), 0u);
  EXPECT_EQ(version.err, "");
}

// The version is written once, in CMakeLists.txt; every program and the
// software-centre metadata must say the same. Every program's --version also
// states the licence, and its --help the licence and where to report bugs.
TEST_F(CliTest, EveryProgramAndTheMetadataNameTheProjectsOneVersion) {
  // The version is read from the source tree at run time, so raising it in CMakeLists.txt needs no
  // edit here. The programs and the metadata do need to be rebuilt first, or the comparisons below
  // fail.
  std::ifstream project(std::string(TESSALOOM_SOURCE_DIR) + "/CMakeLists.txt");
  std::string text((std::istreambuf_iterator<char>(project)), std::istreambuf_iterator<char>());
  const std::string key = "project(Tessaloom VERSION ";
  ASSERT_NE(text.find(key), std::string::npos);
  const size_t start = text.find(key) + key.size();
  // The version ends at the first space or closing bracket after the key, so the line may carry
  // further arguments after it or end right there. With "VERSION X.Y.Z LANGUAGES" the result is
  // "X.Y.Z".
  const std::string version = text.substr(start, text.find_first_of(" )", start) - start);
  const std::string notice =
      "Copyright (C) 2026 Tessaloom maintainers\n"
      "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  const std::string helpEnd =
      "\nTessaloom is free software under the GNU GPL, version 3 or later (GPL-3.0-or-later).\n"
      "\nReport bugs at <https://tessaloom.orvalde.org/issues>.\n";
  // Runs a command through the shell with both display variables removed, which shows that even
  // the graphical program answers --version and --help without a display. Only standard output is
  // collected. pclose both waits for the program and gives its exit status, so the pipe must be
  // read to its end first.
  auto output = [](const std::string& command) {
    std::string out;
    FILE* pipe = popen(("env -u DISPLAY -u WAYLAND_DISPLAY " + command).c_str(), "r");
    if (!pipe) return std::string("(popen failed)");
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
  };
  for (const auto& [program, name] : {std::pair<std::string, std::string>{TESSALOOM_EXE, "tessaloom"},
                                      {TESSALOOM_CLI, "tessaloom-cli"},
                                      {TESSALOOM_THUMBNAILER, "tessaloom-thumbnailer"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(output("'" + program + "' --version"), name + " " + version + "\n" + notice);
    const std::string help = output("'" + program + "' --help");
    // Guards the subtraction on the line after the next. The sizes are unsigned, so help shorter
    // than the ending would wrap to a huge start position and substr would throw instead of giving
    // a readable failure.
    ASSERT_GE(help.size(), helpEnd.size());
    EXPECT_EQ(help.substr(help.size() - helpEnd.size()), helpEnd);
  }
  std::ifstream metainfo(std::string(TESSALOOM_BINARY_DIR) + "/data/tessaloom.metainfo.xml");
  std::string xml((std::istreambuf_iterator<char>(metainfo)), std::istreambuf_iterator<char>());
  const size_t release = xml.find("<release ");
  ASSERT_NE(release, std::string::npos);
  // The 19 is the 18 characters of <release version=" and the closing quote after the version.
  // Comparing that quote as well keeps a longer version that merely starts the same from passing.
  // find stops at the first release element, so the current version has to be listed first.
  EXPECT_EQ(xml.substr(release, 19 + version.size()), "<release version=\"" + version + "\"");
}

// What the argument parser would let pass or say badly, in the tool's words.
TEST_F(CliTest, UsageErrorsTheParserMissesAreNamed) {
  std::string in = WritePng("in.png", SolidImage(3, 2, 10, 20, 30));
  std::string a = Path("a.s32"), b = Path("b.s32"), folder = Path("folder.s32");
  // The folder's name carries an extension on purpose. In the case with Path("folder") and
  // --format s32 the name given has none, and the message still names folder.s32, so the check has
  // to come after the extension was added.
  ASSERT_TRUE(wxFileName::Mkdir(folder));
  // Each case pairs the arguments with the message that follows the program name. Options are
  // repeated in mixed spellings (--hue 1 with --hue=2, --output= with -o joined to its value),
  // since a repeat has to be noticed however it is written. A --hue directly before --saturation
  // has no value, just as one at the very end has none.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"fit-tint", "--saturation", "0", "--lightness", "0"}, "fit-tint: --hue is required"},
      {{"fit-tint", "--hue", "1", "--hue=2", "--saturation", "0", "--lightness", "0"},
       "fit-tint: --hue is given more than once"},
      {{"convert", in, "-o", a, "-o", b}, "convert: --output is given more than once"},
      {{"convert", in, "--output=" + a, "-o" + b}, "convert: --output is given more than once"},
      {{"convert", in, "-o", folder}, "convert: '" + folder + "' is a folder; -o names the file to write"},
      {{"convert", in, "-o", Path("folder"), "--format", "s32"},
       "convert: '" + folder + "' is a folder; -o names the file to write"},
      {{"tint", in, "-o", folder, "--values", "1", "2", "3", "4", "5"},
       "tint: '" + folder + "' is a folder; -o names the file to write"},
      {{"tint", in, "-o", a, "--values", " 12", "2", "3", "4", "5"}, "tint: ' 12' is not a TINT value from 0 to 255"},
      {{"fit-tint", in, "--hue", "--saturation", "0", "--lightness", "0"}, "fit-tint: --hue needs a value"},
      {{"fit-tint", in, "--saturation", "0", "--lightness", "0", "--hue"}, "fit-tint: --hue needs a value"},
      {{"convert", in, "-o", a, "--max-memory"}, "convert: --max-memory needs a value"},
  };
  for (const auto& [args, message] : cases) {
    ToolRun run = RunTool(args);
    // The message starts with the command, so the text up to the colon is reused for the help
    // hint: "fit-tint: --hue is required" gives "fit-tint", and the whole line ends in (see
    // 'tessaloom-cli fit-tint --help'). A case added above must keep that form.
    const std::string command = message.substr(0, message.find(':'));
    EXPECT_EQ(run.exitCode, 2) << message;
    EXPECT_EQ(run.err, "tessaloom-cli " + message + " (see 'tessaloom-cli " + command + " --help')\n");
  }
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  // A value that looks like an option is still a value.
  ToolRun negative = RunTool({"fit-tint", "--hue", "-5", "--saturation", "0", "--lightness", "0"});
  // The counterpart of the --hue directly before --saturation above: -5 also begins with a dash
  // but is a number, so it is taken as the value and the command succeeds.
  EXPECT_EQ(negative.exitCode, 0) << negative.err;
}

// Exit code 2 means that the call was wrong and 1 that a file or its handling failed; scripts can
// tell the two apart. The wording is left to the test before this one. Here only the shape counts:
// nothing on standard output, and a single line on standard error that begins with the program
// name and points to --help.
TEST_F(CliTest, UsageErrorsExitWithTwoAndOneLineAndWriteNothing) {
  std::string in = WritePng("in.png", SolidImage(3, 2, 10, 20, 30));
  std::string out = Path("out.c16"), folder = Path("frames");
  // in.png is a valid picture with one frame, so its only frame number is 0. The cases asking for
  // frame 1 or 2 therefore count as usage errors, although that shows only once the picture's
  // frames are known. The others fail by their arguments: an unknown command, a missing or
  // unsupported output, an extension that contradicts --format, four TINT values instead of five,
  // or a value out of range such as 256 or -4.
  const std::vector<std::string> cases[] = {
      {},
      {"frobnicate"},
      {"info"},
      {"info", "--bogus", in},
      {"convert", in},
      {"convert", "-o", out},
      {"convert", in, "-o", Path("out.png")},
      {"convert", in, "-o", out, "--format", "s32"},
      {"convert", in, "-o", out, "--format", "gif"},
      {"convert", in, "-o", out, "--pixel-format", "444"},
      {"export", in},
      {"export", in, folder, "--frames", "0-x"},
      {"export", in, folder, "--frames", "1"},
      {"export", in, folder, "--name", "sub/walk"},
      {"tint", in, "-o", out},
      {"tint", in, "-o", out, "--values", "1", "2", "3", "4"},
      {"tint", in, "-o", out, "--values", "1", "2", "3", "4", "256"},
      {"tint", in, "-o", out, "--values", "1", "2", "3", "-4", "5"},
      {"tint", in, "-o", out, "--values", "1", "2", "3", "4", "5", "--frames", "2"},
      {"fit-tint", "--hue", "10", "--saturation", "0"},
      {"fit-tint", "--hue", "181", "--saturation", "0", "--lightness", "0"},
      {"fit-tint", "--hue", "ten", "--saturation", "0", "--lightness", "0"},
      {"fit-tint", "--frame", "0", "--hue", "10", "--saturation", "0", "--lightness", "0"},
      {"fit-tint", in, "--frame", "1", "--hue", "10", "--saturation", "0", "--lightness", "0"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 2) << shown << "\n" << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err.rfind("tessaloom-cli", 0), 0u) << shown << run.err;
    // Counting line ends catches a message that was printed twice or followed by a full usage
    // text.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
  }
  // Checked once after the loop, because the cases share these output names: a file left by one of
  // them would still be there now.
  EXPECT_FALSE(Exists(out));
  EXPECT_FALSE(Exists(Path("out.png")));
  EXPECT_FALSE(wxFileName::DirExists(folder));
}

TEST_F(CliTest, NegativeNumbersAreOptionValues) {
  // Covers a negative value both as an argument of its own and joined on with an equals sign.
  ToolRun run = RunTool({"fit-tint", "--hue", "-30", "--saturation", "-20", "--lightness=-10"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("tint ", 0), 0u) << run.out;
}

// ---------------------------------------------------------------- info

TEST_F(CliTest, InfoPrintsOneJsonLinePerFile) {
  // The PNG has no 16-bit layout and must report null for pixelFormat, while the sprite has to
  // report the RGB555 it was saved with and not the default. The two sprite frames differ in size,
  // so swapped frames or swapped dimensions would show.
  std::string png = WritePng("pic.png", SolidImage(3, 2, 1, 2, 3));
  std::string c16 =
      WriteSprite("walk.c16", SpriteFormat::C16, {PatternImage(4, 5), PatternImage(6, 7, 2)}, PixelFormat16::RGB555);
  std::string blk = WriteSprite("room.blk", SpriteFormat::BLK, {PatternImage(128, 128)});
  ToolRun run = RunTool({"info", png, c16, blk});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The whole output is compared, so the order of the keys, the absence of spaces and the order of
  // the files, which is that of the arguments, are all fixed here. Scripts that read the output
  // may depend on them; adding a key means changing this text.
  EXPECT_EQ(run.out,
            "{\"file\":\"" + png +
                "\",\"format\":\"PNG\",\"pixelFormat\":null,\"frames\":[{\"width\":3,\"height\":2}]}\n"
                "{\"file\":\"" +
                c16 +
                "\",\"format\":\"C16\",\"pixelFormat\":\"RGB555\",\"frames\":[{\"width\":4,\"height\":5},{\"width\":6,"
                "\"height\":7}]}\n"
                "{\"file\":\"" +
                blk +
                "\",\"format\":\"BLK\",\"pixelFormat\":\"RGB565\",\"frames\":[{\"width\":128,\"height\":128}]}\n");
}

// An agent stands for the pictures inside; AGENT::NAME reads and writes one
// of them wherever a file is named, and a missing one names both.
TEST_F(CliTest, AgentEntriesAreFilesToEveryCommand) {
  std::string sprite = WriteSprite("ball.c16", SpriteFormat::C16, {PatternImage(4, 5), PatternImage(6, 7, 2)});
  std::ifstream in(sprite, std::ios::binary);
  std::vector<uint8_t> c16((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The agent is put together by hand: the four letters at its start, then a DSAG block with eight
  // zero bytes of data, then a FILE block holding the sprite. With another block in front, the
  // later rewrite of ball.c16 can be shown to leave its neighbour alone.
  std::vector<uint8_t> agent = {'P', 'R', 'A', 'Y'};
  fixtures::AppendPrayBlock(agent, "DSAG", "Ball", {0, 0, 0, 0, 0, 0, 0, 0});
  fixtures::AppendPrayBlock(agent, "FILE", "ball.c16", c16);
  const std::string path = Path("toy.agents");
  ASSERT_TRUE(fixtures::WriteFileBytes(path, agent));

  ToolRun run = RunTool({"info", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "{\"file\":\"" + path +
                         "::ball.c16\",\"format\":\"C16\",\"pixelFormat\":\"RGB565\",\"frames\":[{\"width\":4,"
                         "\"height\":5},{\"width\":6,\"height\":7}]}\n");

  run = RunTool({"export", path + "::ball.c16", Path("out")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(wxFileName::FileExists(Path("out/ball_1.png")) || wxFileName::DirExists(Path("out"))) << run.out;

  const std::string png = WritePng("new.png", SolidImage(3, 2, 200, 10, 10));
  // Writing to an entry replaces the picture inside the agent. The new one has a single frame of 3
  // x 2 where two frames were before, so the loaded result cannot be mistaken for the old content.
  // The format comes from the extension of the entry's name, here .c16.
  run = RunTool({"convert", png, "-o", path + "::ball.c16"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  SpriteLoadResult back = LoadSpriteFile(wxString::FromUTF8(path + "::ball.c16"), {});
  ASSERT_TRUE(back.ok) << back.Text();
  EXPECT_EQ(back.format, SpriteFormat::C16);
  ASSERT_EQ(back.frames.size(), 1u);
  EXPECT_EQ(back.frames[0].GetSize(), wxSize(3, 2));
  std::ifstream again(path, std::ios::binary);
  std::vector<uint8_t> after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  // std::equal reads 156 bytes (4 + 152) from the start of after and does not know where that
  // ends, so the length has to be established with an ASSERT first.
  ASSERT_GT(after.size(), 4u + 152u);
  EXPECT_TRUE(std::equal(agent.begin(), agent.begin() + 4 + 152, after.begin())) << "the other block is kept";

  // The same entry is input and output, so it has to be read completely before the agent is
  // written again.
  run = RunTool({"tint", path + "::ball.c16", "-o", path + "::ball.c16", "--values", "128", "128", "128", "0", "128"});
  EXPECT_EQ(run.exitCode, 0) << run.err;

  // A missing entry is an error of the file and not of the call, so the exit code is 1. convert is
  // tried as well, which shows that naming an entry as the output does not create it.
  run = RunTool({"export", path + "::none.c16", Path("out2")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, path + "::none.c16: The file holds no picture named \"none.c16\".\n");
  run = RunTool({"convert", png, "-o", path + "::none.c16"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no picture named \"none.c16\""), std::string::npos) << run.err;
}

// --max-memory sets what a file may need by its headers; over it, nothing is
// decoded and the message says how to raise it.
TEST_F(CliTest, MaxMemoryLimitsWhatAFileMayNeed) {
  // The need is 600 x 500 pixels of 4 bytes, or 1,200,000 bytes. Divided by 1,048,576 that is
  // 1.14, shown as 1.1 MB, so 1M refuses the picture and 2M lets it through.
  std::string png = WritePng("big.png", SolidImage(600, 500, 1, 2, 3));  // 1.1 MB of RGBA
  const std::string out = dir + "/big.s32";
  ToolRun refused = RunTool({"convert", "--max-memory", "1M", png, "-o", out});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, png +
                             ": Opening this file needs 1.1 MB of memory, more than the limit of 1.0 MB. --max-memory "
                             "raises the limit.\n");
  EXPECT_FALSE(wxFileName::FileExists(out));
  // The option stands last here and before the input above, and the size is written 2MiB instead
  // of 2M: neither its place nor the longer unit may matter.
  ToolRun raised = RunTool({"convert", png, "-o", out, "--max-memory", "2MiB"});
  EXPECT_EQ(raised.exitCode, 0) << raised.err;
  EXPECT_TRUE(wxFileName::FileExists(out));
  ToolRun joined = RunTool({"convert", "--max-memory=1M", png, "-o", dir + "/joined.s32"});
  // The message names the input and not the output, so the two runs can be compared directly
  // although they write to different files.
  EXPECT_EQ(joined.err, refused.err) << "a value joined on with = as for every other option";
  // tint reads into a document, within the same limit.
  const std::string tinted = dir + "/tinted.s32";
  ToolRun tintRefused = RunTool({"tint", "--max-memory", "1M", png, "-o", tinted, "--values", "128", "128", "128",
                                 "128", "128"});
  EXPECT_EQ(tintRefused.exitCode, 1);
  EXPECT_EQ(tintRefused.err, refused.err);
  ToolRun tintRaised = RunTool({"tint", "--max-memory", "2M", png, "-o", tinted, "--values", "128", "128", "128",
                                "128", "128"});
  EXPECT_EQ(tintRaised.exitCode, 0) << tintRaised.err;
  // info reads an ordinary picture's size from its header: no pixel is decoded, so no limit applies.
  ToolRun info = RunTool({"info", "--max-memory", "1K", png});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"frames\":[{\"width\":600,\"height\":500}]"), std::string::npos) << info.out;
  ToolRun wrong = RunTool({"convert", "--max-memory", "lots", png, "-o", out});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.err.find("--max-memory takes a size such as 8G or 512M, not 'lots'"), std::string::npos) << wrong.err;
}

TEST_F(CliTest, InfoEscapesNamesAndReadsUtf8NamesWithoutALocale) {
  std::string odd = WritePng("we\"ird\\na\tme.png", SolidImage(1, 1, 0, 0, 0));
  std::string accented = WritePng("norn \xc3\xa9t\xc3\xa9.png", SolidImage(2, 1, 0, 0, 0));
  ToolRun run = RunTool({"info", odd, accented}, {{"LC_ALL", ""}, {"LANG", ""}, {"LC_CTYPE", ""}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "{\"file\":\"" + dir +
                         "/we\\\"ird\\\\na\\tme.png\",\"format\":\"PNG\",\"pixelFormat\":null,\"frames\":[{"
                         "\"width\":1,\"height\":1}]}\n"
                         "{\"file\":\"" +
                         accented +
                         "\",\"format\":\"PNG\",\"pixelFormat\":null,\"frames\":[{\"width\":2,\"height\":1}]}\n");
}

// ---------------------------------------------------------------- damaged files

TEST_F(CliTest, DamagedInputsGiveTheReadersOwnMessageAndExitOne) {
  std::string good = WritePng("good.png", SolidImage(2, 2, 9, 9, 9));
  std::string empty = Path("empty.c16");
  ASSERT_TRUE(fixtures::WriteFileBytes(empty, {}));
  std::string c16 = WriteSprite("cut.c16", SpriteFormat::C16, {PatternImage(20, 20)});
  std::vector<uint8_t> bytes = ReadFileBytes(c16);
  // Keeping only the first half gives a file that begins like a proper sprite and then ends too
  // early, a different failure from the empty file, which has no header to read at all.
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(fixtures::WriteFileBytes(c16, bytes));
  std::string notPicture = Path("text.png");
  ASSERT_TRUE(fixtures::WriteFileBytes(notPicture, {'h', 'e', 'l', 'l', 'o'}));
  std::string missing = Path("missing.s16");

  for (const std::string& bad : {empty, c16, notPicture, missing}) {
    // The expected line is the path and the reader's own text. The ASSERT after it matters: if the
    // reader gave no text, the comparisons below would accept a tool that printed the path and no
    // reason.
    std::string expected = bad + ": " + LoaderText(bad) + "\n";
    ASSERT_NE(LoaderText(bad), "") << bad;
    // These are all the commands tried here that read a picture, each with otherwise correct
    // arguments, so that the only thing wrong is the file. A new command that reads files belongs
    // in this list.
    const std::vector<std::string> commands[] = {
        {"info", bad},
        {"convert", bad, "-o", Path("out.s32")},
        {"export", bad, Path("frames")},
        {"tint", bad, "-o", Path("out.s32"), "--values", "1", "2", "3", "4", "5"},
        {"fit-tint", bad, "--hue", "10", "--saturation", "0", "--lightness", "0"},
    };
    for (const auto& args : commands) {
      ToolRun run = RunTool(args);
      EXPECT_EQ(run.exitCode, 1) << args[0] << " " << bad;
      EXPECT_EQ(run.err, expected) << args[0];
      EXPECT_EQ(run.out, "") << args[0];
    }
  }
  EXPECT_FALSE(Exists(Path("out.s32")));
  EXPECT_FALSE(wxFileName::DirExists(Path("frames")));

  // info still reports the good files around a bad one.
  ToolRun run = RunTool({"info", good, empty, good});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
  EXPECT_EQ(run.err, empty + ": " + LoaderText(empty) + "\n");
}

// A named pipe nobody writes to, a device or a folder, wherever a file is read:
// one clear message, never a wait.
TEST_F(CliTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const std::string png = WritePng("walk.png", SolidImage(2, 2, 9, 9, 9));
  const std::string pipeText = ": This is a named pipe, not a file that can be opened.\n";
  // Opening a named pipe for reading normally blocks until someone opens it for writing, and
  // nobody does here. A tool that opened first and looked at the kind of file afterwards would
  // hang the test rather than fail it. The extensions vary so that the check is not tied to one
  // format.
  for (const char* name : {"pipe.c16", "pipe.png", "pipe.bmp", "pipe.dta"}) ASSERT_EQ(mkfifo(Path(name).c_str(), 0600), 0);
  const std::vector<std::string> commands[] = {
      {"info", Path("pipe.c16")},
      {"info", Path("pipe.png")},
      {"info", Path("pipe.bmp")},
      {"convert", Path("pipe.png"), "-o", Path("out.s32")},
      {"export", Path("pipe.bmp"), Path("frames")},
  };
  for (const auto& args : commands) {
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1) << args[0] << " " << args[1];
    // The expected path is taken from args[1], so each command in the list must have its input
    // directly after the command name.
    EXPECT_EQ(run.err, args[1] + pipeText);
  }
  ToolRun palette = RunTool({"convert", png, "-o", Path("out.spr"), "--palette", Path("pipe.dta")});
  EXPECT_EQ(palette.exitCode, 1);
  EXPECT_EQ(palette.err, Path("pipe.dta") + pipeText);
  // Reading /dev/zero never reaches an end, so it too has to be refused by its kind and not by its
  // content.
  ToolRun device = RunTool({"info", "/dev/zero"});
  EXPECT_EQ(device.err, "/dev/zero: This is a device, not a file that can be opened.\n");
  ToolRun folder = RunTool({"info", dir});
  EXPECT_EQ(folder.err, dir + ": This is a folder, not a file that can be opened.\n");
  EXPECT_FALSE(Exists(Path("out.s32")));
  EXPECT_FALSE(Exists(Path("out.spr")));

  // A layout file that is a pipe is no layout: the sheet is one frame.
  const std::string bmp = WriteSprite("sheet.bmp", SpriteFormat::BMP, {SolidImage(4, 4, 200, 9, 9), SolidImage(4, 4, 9, 200, 9)});
  // Saving the sheet wrote sheet.hed beside it. It has to be removed first because mkfifo fails
  // where a file already exists, and the check on unlink also confirms that the layout file was
  // really there.
  ASSERT_EQ(unlink(Path("sheet.hed").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("sheet.hed").c_str(), 0600), 0);
  ToolRun info = RunTool({"info", bmp});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  // Two frames of 4 x 4 side by side make a sheet of 8 x 4. Without a readable layout nothing says
  // where to cut it, so it is reported as one frame of that size.
  EXPECT_NE(info.out.find("\"frames\":[{\"width\":8,\"height\":4}]"), std::string::npos) << info.out;
}

// A chain of links that never ends at a file is refused as an output, and
// stays as it was.
TEST_F(CliTest, ASymbolicLinkLoopAsTheOutputIsRefused) {
  const std::string png = WritePng("walk.png", SolidImage(2, 2, 9, 9, 9));
  // The link targets are relative and so resolved inside dir: a.s32 leads to b.s32 and that back
  // to a.s32.
  ASSERT_EQ(symlink("b.s32", Path("a.s32").c_str()), 0);
  ASSERT_EQ(symlink("a.s32", Path("b.s32").c_str()), 0);
  ToolRun run = RunTool({"convert", png, "-o", Path("a.s32")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, Path("a.s32") + ": Could not open the file for writing: Too many levels of symbolic links.\n");
  char target[16] = {};
  // readlink adds no terminating zero. The buffer starts as zeros and one byte is held back, so
  // the comparison on the next line reads a proper string. The 5 is the length of "b.s32".
  EXPECT_EQ(readlink(Path("a.s32").c_str(), target, sizeof target - 1), 5);
  EXPECT_STREQ(target, "b.s32");
  // The same among the many files of an export.
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(Path("frames"))));
  // A link to itself is the shortest loop. It bears the name that export gives to frame 0 of
  // walk.png, so it is met at the first file written.
  ASSERT_EQ(symlink("walk_0000.png", Path("frames/walk_0000.png").c_str()), 0);
  ToolRun exported = RunTool({"export", png, Path("frames")});
  EXPECT_EQ(exported.exitCode, 1);
  EXPECT_NE(exported.err.find("Too many levels of symbolic links"), std::string::npos) << exported.err;
  struct stat st;
  // lstat looks at the link itself; stat would follow the loop and fail.
  ASSERT_EQ(lstat(Path("frames/walk_0000.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A save written in place (the file has a second name) killed before it wrote
// anything, then the file changed in place or not: the tool's next start says
// what it found, once.
TEST_F(CliTest, ASaveKilledPartWayIsSettledAndToldAtTheNextStart) {
  const std::string png = WritePng("walk.png", SolidImage(2, 2, 9, 9, 9));
  const std::string sprite = Path("walk.c16"), second = Path("second.c16");
  const std::string cache = testenv::MakeTempDir("clicache");
  // The child below and the tool runs use the same cache folder, since what the interrupted save
  // left there is how the next start learns of it. A folder of its own also keeps the real cache
  // of whoever runs the tests out of this.
  const std::map<std::string, std::string> env = {{"XDG_CACHE_HOME", cache}};
  for (bool changedSince : {false, true}) {
    SCOPED_TRACE(changedSince ? "changed since" : "as the kill left it");
    // In the second round the name is left over from the first, and link fails if it exists. In
    // the first round there is nothing to remove, so the result is not checked.
    unlink(second.c_str());
    const std::vector<uint8_t> old(5000, 'o'), next(7000, 'n');
    // The contents differ in length as well as in letters, so old bytes, new bytes and a mixture
    // of both can be told apart.
    ASSERT_TRUE(fixtures::WriteFileBytes(sprite, old));
    ASSERT_EQ(link(sprite.c_str(), second.c_str()), 0);
    const pid_t child = fork();
    if (child == 0) {
      setenv("XDG_CACHE_HOME", cache.c_str(), 1);
      // The hook runs inside the save and kills the process when the stage of writing in place is
      // reached. SIGKILL cannot be caught, so no clean-up code gets a chance to run, as in a real
      // kill. At any other stage it returns 0.
      fileio_testing::SetFaultHook([](fileio_testing::Stage stage) {
        if (stage == fileio_testing::Stage::kWriteInPlace) raise(SIGKILL);
        return 0;
      });
      wxString error;
      // _exit and not exit, because the child is a copy of the test program: exit would flush the
      // buffered output it shares with the parent and run the parent's exit handlers.
      _exit(Succeeded(WriteWholeFile(sprite, next), error) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Proves that the kill took place. Had the save taken another way and not reached that stage,
    // the child would have ended normally and the rest of the test would be checking nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    if (changedSince) {
      // Three bytes match neither the old content nor the new one, so the file can only be taken
      // for one that someone changed after the kill.
      ASSERT_TRUE(fixtures::WriteFileBytes(sprite, {1, 2, 3}));
    }
    ToolRun run = RunTool({"info", png}, env);
    EXPECT_EQ(run.exitCode, 0);
    wxDir backups(wxString::FromUTF8(cache + "/Tessaloom"));
    wxString kept;
    // IsOpened is asked first, as GetFirst must not be called on a folder that could not be
    // opened. GetFirst leaves the name of the first entry in kept, which the expected message
    // needs. This comes after the tool has run, because it is that start which keeps or removes
    // the backup.
    const bool anyKept = backups.IsOpened() && backups.GetFirst(&kept);
    if (changedSince) {
      ASSERT_TRUE(anyKept);
      EXPECT_EQ(run.err, "tessaloom-cli: The save of " + sprite +
                             " was interrupted, and the file has changed since; its content from before that save is "
                             "kept in " + cache + "/Tessaloom/" + Text(kept) + ".\n");
      EXPECT_EQ(ReadFileBytes(cache + "/Tessaloom/" + Text(kept)), old);
      EXPECT_EQ(ReadFileBytes(sprite), (std::vector<uint8_t>{1, 2, 3}));
    } else {
      EXPECT_FALSE(anyKept) << Text(kept);
      EXPECT_EQ(run.err, "tessaloom-cli: The save of " + sprite +
                             " was interrupted; the file has its content from before that save again.\n");
      // The content is read through the second name. Had the old bytes been put back by replacing
      // the file, this name would still show whatever the interrupted save had left in it.
      EXPECT_EQ(ReadFileBytes(second), old);
    }
    EXPECT_EQ(RunTool({"info", png}, env).err, "") << "said once";
  }
}

// ---------------------------------------------------------------- convert

TEST_F(CliTest, ConvertJoinsTheFramesOfAllInputsInOrder) {
  // The three pictures differ in size and in pattern, so frames that are swapped, dropped or
  // doubled show up in the comparisons below. The first input brings two frames, which must stay
  // together and ahead of the one from the PNG.
  wxImage a = PatternImage(3, 2, 1), b = PatternImage(4, 5, 2), c = PatternImage(6, 1, 3);
  std::string sprite = WriteSprite("ab.s32", SpriteFormat::S32, {a, b});
  std::string png = WritePng("c.png", c);
  ToolRun run = RunTool({"convert", sprite, png, "-o", Path("all.s32")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  SpriteLoadResult result = Load(Path("all.s32"));
  ASSERT_TRUE(result.ok) << result.Text();
  ASSERT_EQ(result.frames.size(), 3u);
  EXPECT_TRUE(SameImage(result.frames[0], a));
  EXPECT_TRUE(SameImage(result.frames[1], b));
  EXPECT_TRUE(SameImage(result.frames[2], c));
}

// Goes through the whole chain, PNG to 16-bit sprite to PNG, so the expected colours contain the
// rounding of the save and the widening of the load. The six pixels are the edge cases: an
// ordinary colour, pure black, a colour close to black, an alpha on either side of the limit, and
// white.
TEST_F(CliTest, ConvertThenExportGivesTheColoursOfThe16BitLayouts) {
  std::string png = WritePng("colours.png", Row({{200, 100, 50, 255},
                                                 {0, 0, 0, 255},
                                                 {7, 4, 7, 255},
                                                 {255, 255, 255, 127},
                                                 {10, 10, 10, 128},
                                                 {255, 255, 255, 255}}));
  // Take (200, 100, 50) in RGB565: 5 bits of red keep 25, which widens to 206, 6 bits of green
  // keep 25, which gives 101, and 5 bits of blue keep 6, which gives 49. In RGB555 green keeps 12
  // and gives 99. Opaque black comes back as the darkest grey because black stands for
  // transparent. (7, 4, 7) still has one step of green in 565 but falls to black in 555, and so
  // becomes (8, 8, 8) there. Alpha 127 becomes transparent, 128 opaque.
  struct Case {
    std::vector<std::string> extra;
    std::string output;
    std::vector<Rgba> expected;
  } cases[] = {
      {{},
       "c565.c16",
       {{206, 101, 49, 255}, {8, 4, 8, 255}, {0, 4, 0, 255}, {0, 0, 0, 0}, {8, 8, 8, 255}, {255, 255, 255, 255}}},
      {{"--pixel-format", "555"},
       "s555.s16",
       {{206, 99, 49, 255}, {8, 8, 8, 255}, {8, 8, 8, 255}, {0, 0, 0, 0}, {8, 8, 8, 255}, {255, 255, 255, 255}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"convert", png, "-o", Path(c.output)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ToolRun converted = RunTool(args);
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    std::string folder = Path("out-" + c.output);
    ToolRun exported = RunTool({"export", Path(c.output), folder});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The first four characters are the output's stem, c565 or s555, from which export names its
    // files. A case with a stem of another length would need this line changed.
    wxImage frame(wxString::FromUTF8(folder + "/" + c.output.substr(0, 4) + "_0000.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(frame.IsOk());
    ASSERT_EQ(frame.GetWidth(), 6);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(frame, x, 0), c.expected[x]) << c.output << " pixel " << x;
  }
}

TEST_F(CliTest, ConvertTakesThePixelFormatOfTheFirst16BitInput) {
  std::string png = WritePng("a.png", SolidImage(2, 2, 100, 100, 100));
  std::string s555 = WriteSprite("b.s16", SpriteFormat::S16, {SolidImage(2, 2, 50, 50, 50)}, PixelFormat16::RGB555);
  std::string c565 = WriteSprite("c.c16", SpriteFormat::C16, {SolidImage(2, 2, 5, 5, 5)}, PixelFormat16::RGB565);
  // The inputs are a PNG, which has no 16-bit layout, then RGB555, then RGB565. The PNG is passed
  // over and the next input decides. A lone PNG falls back to RGB565, and --pixel-format overrides
  // even an input that has a layout.
  ASSERT_EQ(RunTool({"convert", png, s555, c565, "-o", Path("mixed.c16")}).exitCode, 0);
  EXPECT_EQ(Load(Path("mixed.c16")).pixelFormat, PixelFormat16::RGB555);
  ASSERT_EQ(RunTool({"convert", png, "-o", Path("plain.c16")}).exitCode, 0);
  EXPECT_EQ(Load(Path("plain.c16")).pixelFormat, PixelFormat16::RGB565);
  ASSERT_EQ(RunTool({"convert", s555, "-o", Path("forced.c16"), "--pixel-format", "565"}).exitCode, 0);
  EXPECT_EQ(Load(Path("forced.c16")).pixelFormat, PixelFormat16::RGB565);
}

TEST_F(CliTest, ConvertFormatOptionAddsTheExtensionAsSaveAsDoes) {
  std::string png = WritePng("walk.png", SolidImage(2, 2, 100, 100, 100));
  // The format name is accepted in capitals. The changed output name is announced on standard
  // error, so standard output stays free for results, and the last check makes sure that no second
  // file appears under the name without the extension.
  ToolRun run = RunTool({"convert", png, "-o", Path("walk"), "--format", "C16"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "note: saving as " + Path("walk.c16") + "\n");
  EXPECT_EQ(Load(Path("walk.c16")).format, SpriteFormat::C16);
  EXPECT_FALSE(Exists(Path("walk")));
}

TEST_F(CliTest, ConvertPrintsThePaddingNoticesAsWarnings) {
  std::string a = WritePng("a.png", PatternImage(10, 20, 1));
  std::string b = WritePng("b.png", PatternImage(30, 5, 2));
  // The widest frame is 30 and the tallest 20, from different pictures, so both have to be padded
  // to 30 x 20. That is a warning and not an error: the exit code stays 0 and both frames are
  // saved.
  ToolRun sheet = RunTool({"convert", a, b, "-o", Path("sheet.bmp")});
  EXPECT_EQ(sheet.exitCode, 0) << sheet.err;
  EXPECT_EQ(sheet.err,
            "warning: BMP sheets use one size for all frames. Frames were padded to match the widest frame and the "
            "tallest frame.\n");
  EXPECT_EQ(Load(Path("sheet.bmp")).frames.size(), 2u);

  // 200 x 100 does not fill whole tiles of 128: the width needs two (256) and the height one
  // (128), so there is padding on both sides to report.
  std::string room = WritePng("room.png", PatternImage(200, 100, 3));
  ToolRun background = RunTool({"convert", room, "-o", Path("room.blk32")});
  EXPECT_EQ(background.exitCode, 0) << background.err;
  EXPECT_EQ(background.err,
            "warning: The saved background has transparent padding where needed to fill the last 128 x 128 pixel "
            "tiles.\n");
}

TEST_F(CliTest, AFailedConversionLeavesTheOutputUntouched) {
  std::string a = WritePng("a.png", PatternImage(4, 4, 1));
  std::string b = WritePng("b.png", PatternImage(4, 4, 2));
  std::string output = Path("keep.blk");
  const std::vector<uint8_t> before{'o', 'l', 'd'};
  // The old content is no valid background, so whatever the tool might write would differ from it.
  // Both failed runs aim at this file, the first failing while reading and the second while
  // writing.
  ASSERT_TRUE(fixtures::WriteFileBytes(output, before));

  // An input that cannot be read: nothing is saved at all.
  ToolRun unreadable = RunTool({"convert", a, Path("missing.png"), "-o", output});
  EXPECT_EQ(unreadable.exitCode, 1);
  EXPECT_EQ(unreadable.err, Path("missing.png") + ": " + LoaderText(Path("missing.png")) + "\n");
  EXPECT_EQ(ReadFileBytes(output), before);

  // The writer refuses (a background holds exactly one picture): its own text.
  SpriteSaveOptions options;
  // Makes the same refusal in-process to learn the writer's text, under another name so that
  // keep.blk is not involved. The ASSERT below pins the kind of error; without it, some unrelated
  // failure in both places could pass as the right one.
  const Failure writer = SaveSpriteFile(Path("scratch.blk"), SpriteFormat::BLK,
                                        {PatternImage(4, 4, 1), PatternImage(4, 4, 2)}, options, {});
  ASSERT_EQ(writer.code, FileError::BackgroundNeedsOneFrame);
  ToolRun refused = RunTool({"convert", a, b, "-o", output});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, output + ": " + Text(writer.Text()) + "\n");
  EXPECT_EQ(ReadFileBytes(output), before);

  // A folder that does not exist.
  ToolRun nowhere = RunTool({"convert", a, "-o", Path("no/such/dir/x.s32")});
  EXPECT_EQ(nowhere.exitCode, 1);
  // Only the beginning is compared, so the reason that follows the path may be worded freely.
  EXPECT_EQ(nowhere.err.rfind(Path("no/such/dir/x.s32") + ": ", 0), 0u) << nowhere.err;
}

TEST_F(CliTest, AnInputIsReplacedOnlyWhenItIsNamedAsTheOutput) {
  // Named as the output: replaced, as asked, with its own frames first.
  wxImage first = PatternImage(3, 3, 1), added = PatternImage(2, 2, 2);
  std::string sprite = WriteSprite("walk.s32", SpriteFormat::S32, {first});
  std::string png = WritePng("more.png", added);
  // The output is also the first input, so its frames must be in memory before the file is
  // replaced. The result holds the old frame first and the added one after it.
  ToolRun run = RunTool({"convert", sprite, png, "-o", sprite});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  SpriteLoadResult result = Load(sprite);
  ASSERT_EQ(result.frames.size(), 2u);
  EXPECT_TRUE(SameImage(result.frames[0], first));
  EXPECT_TRUE(SameImage(result.frames[1], added));

  // A sheet's .hed companion would replace an input that happens to bear
  // that name: refused before anything is written.
  std::string hedInput = WritePng("sheet.hed", PatternImage(4, 4, 3));
  std::vector<uint8_t> hedBytes = ReadFileBytes(hedInput);
  ToolRun companion = RunTool({"convert", hedInput, "-o", Path("sheet.bmp")});
  EXPECT_EQ(companion.exitCode, 1);
  EXPECT_EQ(companion.err.rfind(hedInput + ": ", 0), 0u) << companion.err;
  EXPECT_EQ(ReadFileBytes(hedInput), hedBytes);
  EXPECT_FALSE(Exists(Path("sheet.bmp")));
}

// ---------------------------------------------------------------- export

TEST_F(CliTest, ExportWritesTheChosenFramesUnderExportAllNames) {
  FrameList frames{PatternImage(3, 2, 1), PatternImage(4, 4, 2), PatternImage(5, 1, 3), PatternImage(2, 6, 4)};
  std::string sprite = WriteSprite("walk.s32", SpriteFormat::S32, frames);
  std::string folder = Path("new/nested");
  // The ranges are given out of order. The files are numbered by the frame's place in the sprite
  // and not by its place in the list, so "3,0-1" gives walk_0000, walk_0001 and walk_0003 and
  // leaves a gap at 2. Neither new nor nested exists yet, so both folders have to be made.
  ToolRun some = RunTool({"export", sprite, folder, "--frames", "3,0-1"});
  ASSERT_EQ(some.exitCode, 0) << some.err;
  EXPECT_EQ(some.out, "");
  EXPECT_EQ(some.err, "");
  for (size_t k : {0u, 1u, 3u}) {
    wxImage image(wxString::Format("%s/walk_%04zu.png", folder, k), wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(SameImage(image, frames[k])) << k;
  }
  EXPECT_FALSE(Exists(folder + "/walk_0002.png"));

  // --name replaces the stem taken from the input, and without --frames all four frames are
  // written.
  ToolRun named = RunTool({"export", sprite, folder, "--name", "norn"});
  ASSERT_EQ(named.exitCode, 0) << named.err;
  for (size_t k = 0; k < frames.size(); ++k)
    EXPECT_TRUE(Exists(Text(wxString::Format("%s/norn_%04zu.png", folder, k))));
}

TEST_F(CliTest, ExportNeverReplacesItsInputAndReportsAnUnusableFolder) {
  // The input's name is exactly what export would give to frame 0 with --name walk in the same
  // folder, so carrying on would overwrite the picture being read.
  std::string input = WritePng("walk_0000.png", PatternImage(3, 3, 1));
  std::vector<uint8_t> before = ReadFileBytes(input);
  ToolRun run = RunTool({"export", input, dir, "--name", "walk"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind(input + ": ", 0), 0u) << run.err;
  EXPECT_EQ(ReadFileBytes(input), before);

  std::string file = Path("plain-file");
  ASSERT_TRUE(fixtures::WriteFileBytes(file, {1}));
  ToolRun blocked = RunTool({"export", input, file});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_EQ(blocked.err, file + ": Could not create the folder.\n");
}

// The real thing: a small file system that fills up during the export.
TEST_F(CliTest, ExportOntoAFullDiskStopsWithTheSystemsReason) {
  const std::string disk = Path("disk");
  ASSERT_TRUE(wxFileName::Mkdir(disk));
  // The user is checked first, so mount is not even tried without root. GTEST_SKIP returns from
  // the test, so nothing below runs on an ordinary folder, where the disk would not fill up.
  if (geteuid() != 0 || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root and the right to mount";
  // Noise, so that the PNGs cannot be small.
  FrameList frames;
  // A fixed seed gives the same noise on each run. A 64 x 64 frame has 12,288 bytes of colour that
  // barely compress, so twelve need about 147,000 bytes where 65,536 are available: some files fit
  // and some do not. The high bits are used because the low bits of such a generator repeat
  // quickly and would compress.
  uint32_t state = 1;
  for (int i = 0; i < 12; ++i) {
    wxImage frame(64, 64);
    frame.InitAlpha();
    for (int p = 0; p < 64 * 64 * 3; ++p)
      frame.GetData()[p] = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 16);
    frames.push_back(frame);
  }
  std::string sprite = WriteSprite("noise.s32", SpriteFormat::S32, frames);
  ToolRun run = RunTool({"export", sprite, disk});
  // Every file there is a whole picture; the one that did not fit is not there at all.
  wxArrayString written;
  // Hidden files are listed too, so that a temporary left behind would be found and have to pass
  // as a whole picture. All of this must come before umount, after which the files are gone, and
  // uses EXPECT so that a failure cannot leave the file system mounted.
  wxDir::GetAllFiles(disk, &written, "", wxDIR_FILES | wxDIR_HIDDEN);
  EXPECT_GT(written.size(), 0u);
  EXPECT_LT(written.size(), frames.size());
  for (const wxString& file : written) EXPECT_TRUE(wxImage(file, wxBITMAP_TYPE_PNG).IsOk()) << file;
  umount(disk.c_str());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(": Could not write the whole file: No space left on device.\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" frames were exported before this one\n"), std::string::npos) << run.err;
}

TEST_F(CliTest, ExportStopsAtTheFirstFileItCannotWriteAndSaysHowManyAreWritten) {
  FrameList frames{PatternImage(3, 2, 1), PatternImage(4, 4, 2), PatternImage(5, 1, 3), PatternImage(2, 6, 4)};
  std::string sprite = WriteSprite("walk.s32", SpriteFormat::S32, frames);
  std::string folder = Path("out");
  // A folder already bears the name of the third file, so that one cannot be opened while those
  // before it can. The full mode also makes the parent folder out.
  ASSERT_TRUE(wxFileName::Mkdir(folder + "/walk_0002.png", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  ToolRun run = RunTool({"export", sprite, folder});
  EXPECT_EQ(run.exitCode, 1);
  // Frames 0 and 1 were written before the failure, hence 2 of 4. They are kept, and frame 3 is
  // not tried although it would have worked.
  EXPECT_EQ(run.err, folder +
                         "/walk_0002.png: Could not open the file for writing: Is a directory.\n"
                         "note: 2 of 4 frames were exported before this one\n");
  EXPECT_TRUE(Exists(folder + "/walk_0001.png"));
  EXPECT_FALSE(Exists(folder + "/walk_0003.png"));
  // Nothing partly written is left, not even a hidden temporary.
  wxArrayString files;
  wxDir::GetAllFiles(folder, &files, "", wxDIR_FILES | wxDIR_HIDDEN);
  // The order in which a folder lists its files is not defined, so they are sorted before being
  // compared by position.
  files.Sort();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], folder + "/walk_0000.png");
  EXPECT_TRUE(SameImage(wxImage(files[1], wxBITMAP_TYPE_PNG), frames[1]));
}

// ---------------------------------------------------------------- tint

TEST_F(CliTest, TintRecoloursVisiblePixelsOfTheChosenFramesAsTheGameDoes) {
  // The three pixels share a frame so that alpha decides alone: fully visible, invisible, and
  // barely visible with alpha 1. Only alpha 0 exempts a pixel; alpha 1 is tinted and keeps its
  // alpha.
  wxImage row = Row({{200, 100, 50, 255}, {200, 100, 50, 0}, {255, 255, 255, 1}});
  wxImage other = SolidImage(2, 2, 200, 100, 50);
  std::string sprite = WriteSprite("norn.s32", SpriteFormat::S32, {row, other});

  // The values are red, green, blue, rotation and swap, with 128 as the neutral value of each.
  // Even so, green at 128 turns 100 into 99, so the expected colours cannot be worked out by
  // adding an offset to the channel.
  ToolRun all = RunTool({"tint", sprite, "-o", Path("all.s32"), "--values", "160", "128", "100", "128", "128"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  SpriteLoadResult result = Load(Path("all.s32"));
  ASSERT_EQ(result.frames.size(), 2u);
  EXPECT_EQ(PixelAt(result.frames[0], 0, 0), (Rgba{228, 99, 20, 255}));
  EXPECT_EQ(PixelAt(result.frames[0], 1, 0), (Rgba{200, 100, 50, 0}));  // invisible: bytes kept
  EXPECT_EQ(PixelAt(result.frames[0], 2, 0), (Rgba{251, 253, 223, 1}));
  EXPECT_EQ(PixelAt(result.frames[1], 1, 1), (Rgba{228, 99, 20, 255}));

  // Only frame 1, written over the input as asked.
  ToolRun one = RunTool({"tint", sprite, "-o", sprite, "--values", "128", "128", "128", "128", "255", "--frames", "1"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  result = Load(sprite);
  ASSERT_EQ(result.frames.size(), 2u);
  EXPECT_TRUE(SameImage(result.frames[0], row));
  EXPECT_EQ(PixelAt(result.frames[1], 0, 0), (Rgba{48, 99, 196, 255}));
}

// Saving to 16 bits must give exactly what tinting the 16-bit word gives. Tinting the widened
// colour and rounding it again afterwards could land one step away, which the eye misses but this
// comparison does not.
TEST_F(CliTest, TintToA16BitFileGivesTheGamesWordForEveryPixel) {
  // Every 37th word of the layout, as a picture of exact 16-bit colours.
  const tint::TintValues values{200, 90, 140, 100, 170};
  for (PixelFormat16 layout : {PixelFormat16::RGB565, PixelFormat16::RGB555}) {
    SCOPED_TRACE(int(layout));
    wxImage frame(64, 28, false);
    frame.InitAlpha();
    std::vector<uint16_t> words;
    for (int i = 0; i < 64 * 28; ++i) {
      // i * 37 runs past 16 bits near the end and wraps in the cast: i = 1771 gives 65527, and i =
      // 1772 gives 65564, which becomes 28. The last 20 of the 1792 pixels therefore start a
      // second, shifted pass through the words.
      const Rgba8 c = UnpackPixel16(static_cast<uint16_t>(i * 37), layout);
      frame.SetRGB(i % 64, i / 64, c.r, c.g, c.b);
      frame.SetAlpha(i % 64, i / 64, c.a);
      // The word is packed again from the colour instead of being kept as i * 37, because RGB555
      // uses only 15 of the 16 bits. words[i] is thus what this colour is really stored as.
      words.push_back(PackPixel16(c.r, c.g, c.b, c.a, layout));
    }
    const std::string name = layout == PixelFormat16::RGB565 ? "in565" : "in555";
    // A 16-bit input and a 32-bit input saved as 16-bit: both on the words.
    for (const std::string& input : {WriteSprite(name + ".s16", SpriteFormat::S16, {frame}, layout),
                                     WriteSprite(name + ".s32", SpriteFormat::S32, {frame})}) {
      // Both inputs write to this one name, so the second run replaces the first result. The
      // result is loaded within the same round for that reason.
      const std::string out = Path(name + "-out.c16");
      ToolRun run =
          RunTool({"tint", input, "-o", out, "--pixel-format", layout == PixelFormat16::RGB565 ? "565" : "555",
                   "--values", "200", "90", "140", "100", "170"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      SpriteLoadResult result = Load(out);
      ASSERT_EQ(result.frames.size(), 1u);
      const auto wordLayout = layout == PixelFormat16::RGB565 ? tint::WordLayout::RGB565 : tint::WordLayout::RGB555;
      for (int i = 0; i < 64 * 28; ++i) {
        // The expected colour is the tinted word unpacked in the same layout the file is read
        // with. The ASSERT below stops at the first difference instead of reporting up to 1792 of
        // them.
        const Rgba8 want = UnpackPixel16(tint::TintWord(words[i], values, wordLayout), layout);
        ASSERT_EQ(PixelAt(result.frames[0], i % 64, i / 64), (Rgba{want.r, want.g, want.b, want.a}))
            << input << " " << i;
      }
    }
  }
}

// ---------------------------------------------------------------- SPR

TEST_F(CliTest, SprConvertsWithTheStandardOrAUserPaletteAndSaysWhatItMatched) {
  // The first pixel is an exact palette colour, the next two are not, and the last is transparent.
  // Only visible colours without an exact match are counted, hence the 2 in the message.
  const std::string png =
      WritePng("walk.png", Row({{252, 252, 252, 255}, {1, 2, 3, 255}, {9, 9, 250, 255}, {5, 5, 5, 0}}));
  ToolRun run = RunTool({"convert", png, "-o", Path("walk.spr")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "2 colours were mapped to the nearest palette colour\n");
  ToolRun info = RunTool({"info", Path("walk.spr")});
  EXPECT_EQ(info.out, "{\"file\":\"" + Path("walk.spr") +
                          "\",\"format\":\"SPR\",\"pixelFormat\":null,\"frames\":[{\"width\":4,\"height\":1}]}\n");
  std::vector<uint8_t> bytes = ReadFileBytes(Path("walk.spr"));
  // The pixels are the last four bytes, one palette index each for a frame of 4 x 1, so the first
  // lies at byte 10 and the transparent one at byte 13.
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(bytes[10], 1);  // white is index 1 in the game's palette
  EXPECT_EQ(bytes[13], 0);  // transparent

  // A user palette: index 1 is (4, 8, 12), every other entry black.
  std::vector<uint8_t> dta(768, 0);
  // Entry 1 takes bytes 3 to 5, three per entry. The file stores 1, 2, 3 and the colour is four
  // times that, (4, 8, 12), which is what the exported pixel must show.
  dta[3] = 1, dta[4] = 2, dta[5] = 3;
  // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
  // before the tool starts. The short file further down is written in the same way.
  std::ofstream(Path("palette.dta"), std::ios::binary).write(reinterpret_cast<const char*>(dta.data()), dta.size());
  ToolRun exported = RunTool({"export", Path("walk.spr"), Path("out"), "--palette", Path("palette.dta")});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  wxImage first(wxString::FromUTF8(Path("out/walk_0000.png")));
  EXPECT_EQ(PixelAt(first, 0, 0), (Rgba{4, 8, 12, 255}));

  // One byte short of 768. The file must be refused as a whole, before the output is written,
  // rather than padded or used in part.
  std::ofstream(Path("bad.dta"), std::ios::binary).write(reinterpret_cast<const char*>(dta.data()), 767);
  ToolRun bad = RunTool({"convert", png, "-o", Path("other.spr"), "--palette", Path("bad.dta")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, Path("bad.dta") +
                         ": A palette file holds exactly 768 bytes (256 colors of red, green and blue); this one has "
                         "767.\n");
  EXPECT_FALSE(Exists(Path("other.spr")));
}

TEST_F(CliTest, DitherSpreadsAColourThePaletteLacksOverSeveralOfItsEntries) {
  // (100, 150, 200) is not in the game's palette: plainly every pixel gets
  // the one nearest entry, dithered its neighbours make up the difference.
  const std::string png = WritePng("blue.png", SolidImage(8, 4, 100, 150, 200));
  // Counts the different palette indices in a saved file. The first 10 bytes are skipped because
  // they come before the pixels of the only frame and would add values of their own.
  auto distinct = [this](const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFileBytes(Path(name));
    return std::set<uint8_t>(bytes.begin() + 10, bytes.end()).size();
  };
  ASSERT_EQ(RunTool({"convert", png, "-o", Path("plain.spr")}).exitCode, 0);
  EXPECT_EQ(distinct("plain.spr"), 1u);
  ToolRun dithered = RunTool({"convert", png, "--dither", "-o", Path("dithered.spr")});
  ASSERT_EQ(dithered.exitCode, 0) << dithered.err;
  EXPECT_GE(distinct("dithered.spr"), 2u);
  // transform writes its output as well, so --dither has to reach the save there too.
  ToolRun transformed = RunTool({"transform", png, "--flip-h", "--dither", "-o", Path("flipped.spr")});
  ASSERT_EQ(transformed.exitCode, 0) << transformed.err;
  EXPECT_GE(distinct("flipped.spr"), 2u);
}

TEST_F(CliTest, BackgroundsAreNamedByInfoAndExportedAsOnePicture) {
  FrameList tiles;
  // 464 tiles of 144 x 150 make 58 columns of 8 rows, or 8352 x 1200. White of 252 is an exact
  // palette colour, so saving loses nothing and the comparison of whole files further down can
  // hold. Tile 9 is made transparent to give the picture one spot by which the order of the tiles
  // can be seen.
  for (int i = 0; i < 464; ++i) tiles.push_back(SolidImage(144, 150, 252, 252, 252));
  tiles[9] = SolidImage(144, 150, 0, 0, 0, 0);
  const std::string room = WriteSprite("room.spr", SpriteFormat::SPR, tiles);
  ToolRun info = RunTool({"info", room});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"format\":\"SPR\",\"background\":\"background 8352 x 1200 (464 tiles)\","),
            std::string::npos)
      << info.out;
  ToolRun exported = RunTool({"export", "--background", room, Path("bg")});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  // The picture is one file named after the input alone, without the _0000 that frames get.
  wxImage picture(wxString::FromUTF8(Path("bg/room.png")));
  ASSERT_EQ(picture.GetSize(), wxSize(8352, 1200));
  // Its zlib stream, deflated in bands on every core, reads whole in PIL too.
  const std::string script = std::string(TESSALOOM_SOURCE_DIR) + "/tests/scripts/png_rgba.py";
  // Debian's own Python, which python3-pil installs into.
  const std::string command =
      "/usr/bin/python3 '" + script + "' '" + Path("bg/room.png") + "' '" + Path("room.rgba") + "'";
  FILE* pil = popen(command.c_str(), "r");
  ASSERT_NE(pil, nullptr);
  char said[256] = {};
  const size_t got = fread(said, 1, sizeof said - 1, pil);
  // The output is read to its end before pclose, which waits for the script and returns its
  // status. Only after that is room.rgba complete and ready to be read.
  ASSERT_EQ(pclose(pil), 0) << std::string(said, got);
  EXPECT_EQ(std::string(said, got), "PNG RGBA 8352 1200\n");
  const std::vector<uint8_t> rgba = ReadFileBytes(Path("room.rgba"));
  ASSERT_EQ(rgba.size(), size_t{8352} * 1200 * 4);
  for (size_t i = 0; i < size_t{8352} * 1200; ++i) {
    const uint8_t* p = &rgba[4 * i];
    const uint8_t* rgb = picture.GetData() + 3 * i;
    if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2] || p[3] != picture.GetAlpha()[i]) {
      ADD_FAILURE() << "PIL and the toolkit differ at pixel " << i;
      // One difference is enough. Without the break, a shift by one pixel could report up to ten
      // million failures.
      break;
    }
  }
  // Tiles run down each column first: 9 divided by 8 rows is column 1, row 1, which covers x from
  // 144 to 287 and y from 150 to 299. The four points are its first and last pixel and their
  // diagonal neighbours just outside, so an offset of one pixel or tiles laid out by rows would be
  // caught.
  EXPECT_EQ(PixelAt(picture, 143, 149).a, 255);
  EXPECT_EQ(PixelAt(picture, 144, 150).a, 0);  // tile 9: column 1, row 1
  EXPECT_EQ(PixelAt(picture, 287, 299).a, 0);
  EXPECT_EQ(PixelAt(picture, 288, 300).a, 255);

  // Saved back as SPR, the one picture becomes the tiles again.
  ToolRun back = RunTool({"convert", Path("bg/room.png"), "-o", Path("again.spr")});
  ASSERT_EQ(back.exitCode, 0) << back.err;
  // Byte for byte equality covers the cutting into tiles, their order, the palette indices and the
  // transparent tile all at once.
  EXPECT_EQ(ReadFileBytes(Path("again.spr")), ReadFileBytes(room));

  // The frame has the size of a tile but is the only one, so the count has to be checked as well
  // as the size.
  const std::string sprite = WriteSprite("walk.s16", SpriteFormat::S16, {SolidImage(144, 150, 1, 2, 3)});
  ToolRun notBackground = RunTool({"export", "--background", sprite, Path("bg")});
  EXPECT_EQ(notBackground.exitCode, 1);
  EXPECT_EQ(notBackground.err,
            sprite + ": This file is not a background: an SPR of 464 or an S16 of 928 frames of 144 x 150.\n");
}

// ---------------------------------------------------------------- fit-tint

std::string ExpectedFit(const wxImage& picture, const tint::HslAdjust& adjust) {
  // Follows the steps the command must take: reduce the picture as for the preview, collect its
  // colours, search, then score the winner on the same samples. If the reduction were left out
  // here, a large picture would give other samples and possibly other values.
  std::vector<tint::ColourSample> samples = tint::CollectColourSamples(TintPreviewPicture(picture));
  tint::FitResult fit = tint::FindClosestTint(samples, adjust, nullptr);
  const tint::TintValues& v = fit.values;
  return Text(wxString::Format("tint %d %d %d %d %d\nscore %.1f\n", v[0], v[1], v[2], v[3], v[4],
                               tint::ColourDifferenceScore(samples, adjust, v)));
}

TEST_F(CliTest, FitTintFindsWhatTheSearchFindsOnTheChartOrAFrame) {
  // The same three numbers as in the options below, in the order hue, saturation, lightness; the
  // two must be changed together.
  tint::HslAdjust adjust{-30, 20, -10};
  ToolRun chart = RunTool({"fit-tint", "--hue", "-30", "--saturation", "20", "--lightness", "-10"});
  ASSERT_EQ(chart.exitCode, 0) << chart.err;
  EXPECT_EQ(chart.out, ExpectedFit(tint::MakeColourChart(), adjust));
  EXPECT_EQ(chart.err, "");

  // Frame 1 of a sprite, larger than the preview limit, so it is reduced first
  // exactly as the dialog reduces it.
  wxImage big = PatternImage(900, 300, 7);
  // Frame 0 is a tiny plain picture with quite different colours, so ignoring --frame would give
  // another result.
  std::string sprite = WriteSprite("big.s32", SpriteFormat::S32, {SolidImage(2, 2, 1, 2, 3), big});
  ToolRun frame =
      RunTool({"fit-tint", sprite, "--frame", "1", "--hue", "-30", "--saturation", "20", "--lightness", "-10"});
  ASSERT_EQ(frame.exitCode, 0) << frame.err;
  EXPECT_EQ(frame.out, ExpectedFit(big, adjust));
}

TEST_F(CliTest, FitTintJsonAndAPictureWithoutVisiblePixels) {
  // With no adjustment the best tint is the neutral one, 128 throughout, with a difference of
  // exactly 0.0. The expected text is therefore known without running the search.
  ToolRun json = RunTool({"fit-tint", "--hue", "0", "--saturation", "0", "--lightness", "0", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"command\":\"tint 128 128 128 128 128\",\"red\":128,\"green\":128,\"blue\":128,\"rotation\":128,"
            "\"swap\":128,\"score\":0.0}\n");

  // Every pixel has alpha 0, so there are no colours to fit. Although a hue of 40 is asked for,
  // the answer is the neutral tint with a warning, and the exit code stays 0.
  std::string clear = WritePng("clear.png", SolidImage(4, 4, 90, 90, 90, 0));
  ToolRun none = RunTool({"fit-tint", clear, "--hue", "40", "--saturation", "0", "--lightness", "0"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "tint 128 128 128 128 128\nscore 0.0\n");
  EXPECT_EQ(none.err, "warning: No visible pixels in this frame. Choose another frame or the color chart.\n");
}

// ---------------------------------------------------------------- terminal

TEST_F(CliTest, ProgressAppearsOnlyOnATerminalAndIsClearedAfterwards) {
  std::string big = WritePng("big.png", PatternImage(1024, 1024, 5));
  // Decoding every picture takes long enough for the bar to show (info reads
  // only their headers).
  std::vector<std::string> args{"convert", "-o", Path("all.s32")};
  for (int i = 0; i < 40; ++i) args.push_back(big);

  ToolRun piped = RunTool(args);
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.err, "");

  ToolRun terminal = clitest::RunToolOnTerminal(args);
  EXPECT_EQ(terminal.exitCode, 0);
  EXPECT_EQ(terminal.out, piped.out);
  EXPECT_NE(terminal.err.find(" of 40: big.png - Loading image"), std::string::npos) << terminal.err;
  // The bar redraws itself with carriage returns. A line feed would leave pieces of it standing on
  // the terminal.
  EXPECT_EQ(terminal.err.find('\n'), std::string::npos);
  // The output ends in a carriage return, at size - 1. Searching from size - 2 skips that one and
  // finds the return that began the last redraw. If only spaces lie between the two, the first
  // other character after it is the final return, which is what the last check compares.
  size_t lastLine = terminal.err.rfind('\r', terminal.err.size() - 2);
  ASSERT_NE(lastLine, std::string::npos);
  EXPECT_EQ(terminal.err.find_first_not_of(' ', lastLine + 1), terminal.err.size() - 1);  // blank, then \r
}

}  // namespace
