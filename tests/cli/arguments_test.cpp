// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool's own argument rules, without starting a process.
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "cli/cli_arguments.h"
#include "cli/cli_console.h"
#include "fixtures.h"
#include "test_env.h"

namespace {

using cli::OutputTarget;

// Parses text for a file of count frames and returns the indices. Every call also checks that an
// error message is set exactly when parsing fails, so the tests using it cover that rule too. A
// caller that expects failure passes ok to learn the result.
std::vector<size_t> Frames(const wxString& text, size_t count, bool* ok = nullptr) {
  std::vector<size_t> frames;
  wxString error;
  bool parsed = cli::ParseFrameList(text, count, frames, error);
  if (ok) *ok = parsed;
  EXPECT_EQ(parsed, error.empty()) << error;
  return frames;
}

TEST(FrameList, ListsAndRangesBecomeAscendingIndicesWithoutRepeats) {
  struct Case {
    const char* text;
    std::vector<size_t> frames;
  } cases[] = {
      {"0", {0}}, {"0,3-5", {0, 3, 4, 5}}, {"5,1-2,2", {1, 2, 5}}, {" 4 , 0 - 1 ", {0, 1, 4}}, {"7-7", {7}},
  };
  // With 8 frames the valid indices are 0 to 7. "5,1-2,2" must give 1, 2, 5: sorted, with the
  // repeated 2 dropped.
  for (const Case& c : cases) EXPECT_EQ(Frames(c.text, 8), c.frames) << c.text;
}

TEST(FrameList, RefusesMalformedTextAndFramesOutsideTheFile) {
  // Against 8 frames, "8" and "0-8" miss by one. The last two texts test number limits: the first
  // is too large for 64 bits, and the second ends at the largest 64-bit value, where adding one
  // would wrap to zero.
  for (const char* text : {"", ",", "1,", "a", "-1", "3-", "-", "1-2-3", "5-3", "1.5", "+2", "8", "0-8",
                           "99999999999999999999", "0-18446744073709551615"}) {
    bool ok = true;
    Frames(text, 8, &ok);
    EXPECT_FALSE(ok) << text;
  }
  std::vector<size_t> frames;
  wxString error;
  // A file without frames has its own message, since a range such as "0 to 1" cannot be given for
  // it.
  EXPECT_FALSE(cli::ParseFrameList("0", 0, frames, error));
  EXPECT_EQ(error, "frame 0 is out of range; the file has no frames");
  EXPECT_FALSE(cli::ParseFrameList("2", 2, frames, error));
  EXPECT_EQ(error, "frame 2 is out of range; the file has 2 frames, 0 to 1");
}

// The format comes from the extension, in either case, or from the format name. A name that is
// given must agree with a sprite extension; with any other ending its extension is appended, not
// swapped, so "walk.png" with "c16" becomes "walk.png.c16".
TEST(OutputTarget, FollowsTheSaveAsRuleAndRefusesContradictions) {
  struct Case {
    const char* output;
    const char* format;
    bool ok;
    const char* path;
    SpriteFormat result;
  } cases[] = {
      {"walk.c16", "", true, "walk.c16", SpriteFormat::C16},
      {"dir.v2/Walk.BLK32", "", true, "dir.v2/Walk.BLK32", SpriteFormat::BLK32},
      {"walk.c16", "C16", true, "walk.c16", SpriteFormat::C16},
      {"walk", "s16", true, "walk.s16", SpriteFormat::S16},
      {"walk.png", "c16", true, "walk.png.c16", SpriteFormat::C16},
      {"walk.png", "", false, "", SpriteFormat::None},
      {"walk", "", false, "", SpriteFormat::None},
      {"walk.c16", "s32", false, "", SpriteFormat::None},
      {"walk.c16", "png", false, "", SpriteFormat::None},
  };
  for (const Case& c : cases) {
    OutputTarget target;
    wxString error;
    EXPECT_EQ(cli::ResolveOutputTarget(c.output, c.format, target, error), c.ok) << c.output << " " << c.format;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.format, c.result);
    // The flag must be set exactly when the path differs from what was typed: true for "walk"
    // becoming "walk.s16", false for "walk.c16".
    EXPECT_EQ(target.extensionAdded, target.path != c.output);
  }
}

TEST(PixelFormatName, AcceptsBothLayouts) {
  // Starts at the other layout, so the first check passes only if the parser really stores its
  // result.
  PixelFormat16 value = PixelFormat16::RGB565;
  EXPECT_TRUE(cli::ParsePixelFormatName("555", value));
  EXPECT_EQ(value, PixelFormat16::RGB555);
  EXPECT_TRUE(cli::ParsePixelFormatName("RGB565", value));
  EXPECT_EQ(value, PixelFormat16::RGB565);
  EXPECT_FALSE(cli::ParsePixelFormatName("565x", value));
  EXPECT_FALSE(cli::ParsePixelFormatName("", value));
}

TEST(OptionValues, TakesSeveralValuesAndLeavesTheRest) {
  std::vector<wxString> args{"in.c16", "--values", "1", "2", "3", "-o", "out.c16"};
  std::vector<wxString> values;
  bool found = false;
  wxString error;
  // The option and its three values are removed from args, which shrinks from seven entries to
  // three in unchanged order.
  ASSERT_TRUE(cli::TakeOptionValues(args, "--values", 3, values, found, error));
  EXPECT_TRUE(found);
  EXPECT_EQ(values, (std::vector<wxString>{"1", "2", "3"}));
  EXPECT_EQ(args, (std::vector<wxString>{"in.c16", "-o", "out.c16"}));

  // Only two values follow where three are required, which is an error and not a shorter result.
  std::vector<wxString> shortList{"--values", "1", "2"};
  EXPECT_FALSE(cli::TakeOptionValues(shortList, "--values", 3, values, found, error));
  std::vector<wxString> twice{"--values", "1", "--values", "2"};
  EXPECT_FALSE(cli::TakeOptionValues(twice, "--values", 1, values, found, error));
  // After "--" everything is an ordinary argument, so the call succeeds with found false and
  // leaves all three entries in place.
  std::vector<wxString> afterSeparator{"--", "--values", "1"};
  EXPECT_TRUE(cli::TakeOptionValues(afterSeparator, "--values", 1, values, found, error));
  EXPECT_FALSE(found);
  EXPECT_EQ(afterSeparator.size(), 3u);
}

TEST(SameFile, SeesOneFileUnderTwoSpellings) {
  std::string dir = testenv::MakeTempDir("same");
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/a.png", {1, 2, 3}));
  ASSERT_EQ(symlink((dir + "/a.png").c_str(), (dir + "/link.png").c_str()), 0);
  // The test creates no "sub" directory, so the path has to be simplified as text before the
  // comparison.
  EXPECT_TRUE(cli::SameFile(dir + "/a.png", dir + "/./sub/../a.png"));
  EXPECT_TRUE(cli::SameFile(dir + "/a.png", dir + "/link.png"));
  EXPECT_FALSE(cli::SameFile(dir + "/a.png", dir + "/b.png"));
  // Neither spelling exists on disk yet; an output still to be written must be recognised as well.
  EXPECT_TRUE(cli::SameFile(dir + "/new.png", dir + "/sub/../new.png"));
}

TEST(Json, QuotesEveryCharacterThatNeedsIt) {
  EXPECT_EQ(cli::JsonQuote("plain.c16"), "\"plain.c16\"");
  EXPECT_EQ(cli::JsonQuote("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
  EXPECT_EQ(cli::JsonQuote(wxString::FromUTF8("norn \xc3\xa9.c16")), wxString::FromUTF8("\"norn \xc3\xa9.c16\""));
}

// Collects what would go to the error stream and discards normal output. The err callback holds
// this object's address, so the object must stay where it was constructed and outlive any progress
// that uses its console.
struct CapturedConsole {
  wxString err;
  cli::CliConsole console;
  explicit CapturedConsole(bool terminal) {
    console.out = [](const wxString&) {};
    console.err = [this](const wxString& text) { err += text; };
    console.terminal = terminal;
    console.columns = 100;
  }
};

TEST(TerminalProgress, DrawsOneLineWithTheMessageAndClearsIt) {
  CapturedConsole captured(true);
  {
    // A delay of 0 draws at the first report. The inner block matters: the line is cleared when
    // progress is destroyed, which the check after the block looks for.
    cli::TerminalProgress progress(captured.console, 0);
    ProgressCallback callback = progress.Callback("File 1 of 2: walk.c16");
    ASSERT_TRUE(callback);
    EXPECT_TRUE(callback(1, 4, "Decoding frames"));
    EXPECT_EQ(captured.err.Find('\n'), wxNOT_FOUND);
    // The bar has 24 cells, so 1 of 4 fills 6 of them.
    EXPECT_TRUE(captured.err.StartsWith("\r[######------------------]  25% File 1 of 2: walk.c16 - Decoding frames"));
    EXPECT_EQ(captured.err.length(), 100u);  // one column short of the width, so the cursor never wraps
  }
  EXPECT_TRUE(captured.err.EndsWith("\r" + wxString(' ', 99) + "\r"));
}

TEST(TerminalProgress, ShowsNothingAwayFromATerminalOrForShortWork) {
  CapturedConsole piped(false);
  {
    cli::TerminalProgress progress(piped.console, 0);
    // Away from a terminal the callback is empty, so callers must test it before calling. Report
    // still returns true, so the work goes on.
    EXPECT_FALSE(progress.Callback());
    EXPECT_TRUE(progress.Report(0, 0, "Loading image"));
  }
  EXPECT_TRUE(piped.err.empty());

  CapturedConsole quick(true);
  {
    // With a delay of 60000 the work ends long before anything is drawn, so there is nothing to
    // clear either.
    cli::TerminalProgress progress(quick.console, 60000);
    EXPECT_TRUE(progress.Report(0, 10, "Encoding frames"));
  }
  EXPECT_TRUE(quick.err.empty());
}

TEST(TerminalProgress, IndeterminateWorkSweepsAndNeverCancels) {
  CapturedConsole captured(true);
  cli::TerminalProgress progress(captured.console, 0);
  // A total of 0 means that the amount of work is unknown: a moving marker replaces the
  // percentage, and nothing is divided by the total.
  EXPECT_TRUE(progress.Report(0, 0, "Loading image"));
  EXPECT_NE(captured.err.Find("<=>"), wxNOT_FOUND);
  EXPECT_NE(captured.err.Find("Loading image"), wxNOT_FOUND);

  CapturedConsole over(true);
  cli::TerminalProgress full(over.console, 0);
  EXPECT_TRUE(full.Report(12, 10, "Encoding frames"));  // past the total: a full bar, never more
  EXPECT_TRUE(over.err.StartsWith("\r[" + wxString('#', 24) + "] 100% Encoding frames"));
}

}  // namespace
