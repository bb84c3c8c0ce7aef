// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's answers to the shell's completion (tessaloom-cli --complete),
// taken from its command table and each command's own parser.
#include <gtest/gtest.h>

#include "cli/cli_commands.h"
#include "cli/cli_complete.h"

namespace {

// exitCode starts at -1, so an answer that was never filled in cannot pass for the 0 the tests
// expect.
struct Answer {
  int exitCode = -1;
  wxString out, err;
};

// Calls RunCli in this process instead of starting the tool. The console's two callbacks append to
// answer by reference, so output sent in several pieces is joined in order. The last entry of
// words is the one being completed, and it may be empty.
Answer Complete(const std::vector<wxString>& words) {
  Answer answer;
  cli::CliConsole console;
  console.out = [&answer](const wxString& text) { answer.out += text; };
  console.err = [&answer](const wxString& text) { answer.err += text; };
  std::vector<wxString> args{"--complete"};
  args.insert(args.end(), words.begin(), words.end());
  answer.exitCode = cli::RunCli(args, console);
  return answer;
}

// Ends every line with a newline, the last one too, so the result can be compared with a whole
// answer: Lines({"words", "565"}) gives "words\n565\n".
wxString Lines(const std::vector<wxString>& lines) {
  wxString text;
  for (const wxString& line : lines) text += line + "\n";
  return text;
}

// The newlines on both sides make this match whole lines only: "blk" is not found in an answer
// that holds just "blk32". The one put before text lets its first line match as well.
bool HasLine(const wxString& text, const wxString& line) { return ("\n" + text).Contains("\n" + line + "\n"); }

TEST(Completion, AnswersEachPlaceOnTheCommandLine) {
  const wxString writable = Lines({"files", "s16", "c16", "s32", "bmp", "blk", "blk32", "spr"});
  struct Case {
    std::vector<wxString> words;
    wxString expected;
  };
  // The first line of an answer says what kind it is (words, files, folders or none), and any
  // candidates follow. The typed prefix narrows words: "--format=b" leaves bmp, blk and blk32. It
  // does not narrow the extensions after files, so "--output w" still expects the whole writable
  // list.
  const Case cases[] = {
      {{"con"}, Lines({"words", "convert"})},
      {{"fit"}, Lines({"words", "fit-tint"})},
      {{"-"}, Lines({"words", "--help", "--version"})},
      {{"--v"}, Lines({"words", "--version"})},
      {{"xyz"}, Lines({"words"})},
      {{"frobnicate", ""}, Lines({"none"})},
      // option values
      {{"convert", "-o", ""}, writable},
      {{"convert", "in.png", "--output", "w"}, writable},
      {{"convert", "--output="}, writable},
      {{"convert", "--format", ""}, Lines({"words", "s16", "c16", "s32", "bmp", "blk", "blk32", "spr"})},
      {{"tint", "in.c16", "--format=b"}, Lines({"words", "bmp", "blk", "blk32"})},
      {{"convert", "--pixel-format", "5"}, Lines({"words", "565", "555"})},
      {{"export", "--frames", ""}, Lines({"none"})},
      {{"fit-tint", "--hue", ""}, Lines({"none"})},
      {{"fit-tint", "--hue", "-30", "--json", "-"},
       Lines({"words", "--frame", "--saturation", "--lightness", "--palette", "--help"})},
      // positional arguments, counted past options and their values
      {{"export", "walk.c16", ""}, Lines({"folders"})},
      {{"export", "--name", "walk", "walk.c16", ""}, Lines({"folders"})},
      {{"export", "walk.c16", "frames", ""}, Lines({"none"})},
      {{"tint", "--values", "1", "2", ""}, Lines({"none"})},
      {{"tint", "in.c16", "--values", "1", "2", "3", "4", "5", ""}, Lines({"none"})},
      {{"tint", "-o", "out.c16", ""}, wxString()},  // INPUT, checked below
      // options not given yet; "--" ends them
      {{"convert", "-o", "out.c16", "--"}, Lines({"words", "--format", "--pixel-format", "--dither", "--palette", "--help"})},
      {{"convert", "--", "-"}, wxString()},
  };
  for (const Case& c : cases) {
    wxString shown;
    // The brackets keep an empty last word visible in a failure message, as [].
    for (const wxString& word : c.words) shown += "[" + word + "] ";
    Answer answer = Complete(c.words);
    EXPECT_EQ(answer.exitCode, 0) << shown;
    EXPECT_EQ(answer.err, "") << shown;
    // An empty expectation is a marker, not an expected empty answer: such a case is checked by
    // its heading and two sample extensions.
    if (c.expected.empty()) {
      // A file the command reads: sprites and ordinary pictures alike.
      EXPECT_TRUE(answer.out.StartsWith("files\n")) << shown << answer.out;
      EXPECT_TRUE(HasLine(answer.out, "c16") && HasLine(answer.out, "png")) << shown << answer.out;
    } else {
      EXPECT_EQ(answer.out, c.expected) << shown;
    }
  }
}

TEST(Completion, ListsEveryCommandAndEveryFormatTheToolReads) {
  Answer commands = Complete({""});
  for (const char* name : {"info", "convert", "export", "tint", "fit-tint"})
    EXPECT_TRUE(HasLine(commands.out, name)) << name << "\n" << commands.out;
  EXPECT_TRUE(commands.out.StartsWith("words\n"));

  // A file is already given here, so this also checks that info goes on offering input files after
  // its first.
  Answer inputs = Complete({"info", "a.s16", ""});
  for (const char* extension : {"s16", "c16", "s32", "bmp", "blk", "blk32", "png", "jpg", "gif", "tif", "tga"})
    EXPECT_TRUE(HasLine(inputs.out, extension)) << extension << "\n" << inputs.out;
  EXPECT_FALSE(HasLine(inputs.out, "hed")) << "a sheet is opened through its BMP";
  // The heading takes one newline and each extension one more, so the count less 1 is the number
  // of extensions offered.
  EXPECT_EQ(cli::ReadableExtensions().size(), inputs.out.Freq('\n') - 1u) << "no extension twice";
}

TEST(Completion, EveryOptionInACommandsHelpIsOffered) {
  // Both come from the command's parser; an option added to one and not the
  // other would mean the table stopped being the one description.
  for (const char* command : {"info", "convert", "export", "tint", "fit-tint"}) {
    Answer help;
    cli::CliConsole console;
    console.out = [&help](const wxString& text) { help.out += text; };
    console.err = [](const wxString&) {};
    ASSERT_EQ(cli::RunCli({command, "--help"}, console), 0);
    Answer offered = Complete({command, "--"});
    wxString words = help.out;
    // Each search resumes two characters on, past the dashes just found. The single hyphen inside
    // a name such as --pixel-format is not taken for a new option.
    for (size_t at = words.find("--"); at != wxString::npos; at = words.find("--", at + 2)) {
      // The name runs to the first character that is neither a letter, a digit nor a hyphen, so
      // "--output=" would yield "--output".
      size_t end = at + 2;
      while (end < words.length() && (wxIsalnum(words[end]) || words[end] == '-')) ++end;
      wxString option = words.substr(at, end - at);
      // A bare "--" is no option name and is passed over.
      if (option.length() > 2) {
        EXPECT_TRUE(HasLine(offered.out, option)) << command << " " << option;
      }
    }
  }
}

}  // namespace
