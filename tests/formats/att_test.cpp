// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/att.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_env.h"

namespace {

// Covers the text files of body points that go with sprites: reading, writing back, comparing with
// frames and finding the file on disk. A sprite's name gives a part letter, the letter gives the
// point counts allowed on a line, and ReadAtt takes those counts and returns the points together
// with a report of problems. CheckAttAgainstFrames adds to such a report, and AttReportText puts
// it into words. Read and Text only convert between strings and bytes, so that the cases can be
// written as literals.
AttReadResult Read(const std::string& text, const std::vector<size_t>& allowed) {
  return ReadAtt(reinterpret_cast<const uint8_t*>(text.data()), text.size(), allowed);
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Att, PartLettersAndPointCounts) {
  EXPECT_EQ(BodyPartLetter("/x/a04a.c16"), 'a');
  EXPECT_EQ(BodyPartLetter("B04A.C16"), 'b');
  EXPECT_EQ(BodyPartLetter("n52z.s16"), 'n');
  // The last character of the name may be a digit as well as a letter; a name one character
  // longer, such as a04ab, gives no part.
  EXPECT_EQ(BodyPartLetter("c000.spr"), 'c');
  EXPECT_EQ(BodyPartLetter("walk.c16"), 0);
  EXPECT_EQ(BodyPartLetter("z04a.c16"), 0);
  EXPECT_EQ(BodyPartLetter("a04ab.c16"), 0);
  // Part a allows two counts, so the file's own lines decide: the four numbers per line read below
  // give 2 points.
  EXPECT_EQ(AttPointCounts('a'), (std::vector<size_t>{2, 5}));
  EXPECT_EQ(AttPointCounts('b'), (std::vector<size_t>{6}));
  EXPECT_EQ(AttPointCounts('e'), (std::vector<size_t>{2}));
  EXPECT_TRUE(AttPointCounts(0).empty());
}

TEST(Att, ReadsTheGamesLayoutAndWritesItBackByteForByte) {
  // The space before each line break is part of the layout, and so are the break style and the
  // closing notes: the reader has to keep the last two for the output to match byte for byte.
  const std::vector<std::string> files = {
      "43 62 59 65 \r\n46 63 63 62 \r\n",       // as the games ship them
      "43 62 59 65 \n46 63 63 62 \n",           // the same, saved on Linux
      "43 62 59 65 \r\n46 63 63 62 \r\nnotes\r\n",  // with the notes some files end with
  };
  for (const std::string& file : files) {
    AttReadResult read = Read(file, AttPointCounts('a'));
    EXPECT_EQ(read.report.count, 0u) << file;
    ASSERT_EQ(read.att.lines.size(), 2u);
    EXPECT_EQ(read.att.pointsPerLine, 2u);
    EXPECT_EQ(read.att.lines[1][1], (AttPoint{63, 62}));
    EXPECT_EQ(Text(WriteAtt(read.att)), file);
  }
  // Tabs, runs of spaces, a missing last break and blank lines are read as the game reads them.
  AttReadResult loose = Read("\n1\t2  3 4\n\n5 6 7 8", {});
  EXPECT_EQ(loose.report.count, 0u);
  ASSERT_EQ(loose.att.lines.size(), 2u);
  EXPECT_EQ(loose.att.lines[1][0], (AttPoint{5, 6}));
  EXPECT_FALSE(loose.att.crlf);
  // Loose input comes back in the regular layout: single spaces, a space and a break after each
  // line, and no blank lines.
  EXPECT_EQ(Text(WriteAtt(loose.att)), "1 2 3 4 \n5 6 7 8 \n");
}

TEST(Att, EachKindOfDamageIsReportedAndTheLinesStillMatchFrames) {
  struct Case {
    std::string text;
    char part;
    AttProblem problem;
    // Counted from 0, like the frames.
    size_t line;
  };
  // The number of eleven digits is beyond a 32-bit int. In the last case the word stands between
  // lines of points, so it is damage, not closing notes.
  const std::vector<Case> cases = {
      {"1 2 3 4 \n1 x 3 4 \n", 'c', AttProblem::NotNumbers, 1},
      {"1 2 3 4 \n1 2 3 \n", 'c', AttProblem::NotNumbers, 1},
      {"1 2 3 4 \n99999999999 2 3 4 \n", 'c', AttProblem::NotNumbers, 1},
      {"1 2 3 4 \n1 2 3 4 5 6 \n", 'c', AttProblem::WrongPointCount, 1},
      {"1 2 \n", 'b', AttProblem::WrongPointCount, 0},
      {"1 2 3 4 \nword\n5 6 7 8 \n", 'c', AttProblem::NotNumbers, 1},
  };
  for (const Case& c : cases) {
    AttReadResult read = Read(c.text, AttPointCounts(c.part));
    ASSERT_GE(read.report.count, 1u) << c.text;
    EXPECT_EQ(read.report.first.problem, c.problem) << c.text;
    EXPECT_EQ(read.report.first.line, c.line) << c.text;
    // Damaged lines are brought to the common length too, so code that indexes points by line and
    // frame stays within bounds.
    for (const AttLine& line : read.att.lines) EXPECT_EQ(line.size(), read.att.pointsPerLine) << c.text;
  }
  // Unknown names take the first line's count.
  AttReadResult unknown = Read("1 2 3 4 5 6 \n1 2 \n", {});
  // Six numbers make 3 points, so the second line, with a single point, is the wrong one.
  EXPECT_EQ(unknown.att.pointsPerLine, 3u);
  EXPECT_EQ(unknown.report.first.problem, AttProblem::WrongPointCount);

  // One byte over the limit.
  std::string huge(kMaxAttBytes + 1, '1');
  EXPECT_EQ(Read(huge, {}).report.first.problem, AttProblem::TooLarge);
}

TEST(Att, LinesAgainstFrames) {
  AttReadResult read = Read("1 1 2 2 \n3 3 40 4 \n", AttPointCounts('d'));
  ASSERT_EQ(read.report.count, 0u);
  AttReport ok;
  CheckAttAgainstFrames(read.att, {{50, 50}, {50, 50}}, ok);
  EXPECT_EQ(ok.count, 0u);
  // The older games' ten poses, or the newer games' sixteen, serve every set of frames.
  std::string ten;
  // Ten lines for 120 frames repeat 12 times, so the differing counts are no problem.
  for (int i = 0; i < 10; ++i) ten += "1 1 2 2 \n";
  AttReadResult poses = Read(ten, AttPointCounts('a'));
  AttReport sets;
  CheckAttAgainstFrames(poses.att, std::vector<wxSize>(120, wxSize(8, 8)), sets);
  EXPECT_EQ(sets.count, 0u);
  EXPECT_TRUE(AttLinesRepeat(16, 192));
  // A single line doesn't count as a set of poses, and 40 is not a multiple of 16.
  EXPECT_FALSE(AttLinesRepeat(1, 16));
  EXPECT_FALSE(AttLinesRepeat(16, 40));

  AttReport lines;
  CheckAttAgainstFrames(read.att, {{50, 50}, {50, 50}, {50, 50}}, lines);
  EXPECT_EQ(lines.first.problem, AttProblem::LineCount);
  EXPECT_EQ(lines.first.count, 2u);
  EXPECT_EQ(lines.first.expected, 3u);
  EXPECT_EQ(AttReportText(lines, "d04a.att"), "d04a.att has 2 lines of points for 3 frames.");

  AttReport outside;
  // Columns of a 40-pixel frame run from 0 to 39, so x = 40 is just outside; the same point fitted
  // the 50-pixel frame above.
  CheckAttAgainstFrames(read.att, {{50, 50}, {40, 50}}, outside);
  EXPECT_EQ(outside.count, 1u);
  EXPECT_EQ(AttReportText(outside, "d04a.att"),
            "In d04a.att, point 1 of frame 1 (40, 4) lies outside the 40 x 50 frame.");
  // Add raises the count but keeps the first problem, so the text names that one and counts the
  // other two.
  outside.Add(outside.first);
  outside.Add(outside.first);
  EXPECT_EQ(AttReportText(outside, "d04a.att"),
            "In d04a.att, point 1 of frame 1 (40, 4) lies outside the 40 x 50 frame. There are 2 more problems.");
}

TEST(Att, FindsTheFileBesideInAnyCase) {
  // Written as the system writes paths, as the names found come back.
  const std::string dir = testenv::Native(testenv::MakeTempDir("att")) + testenv::kSeparator;
  // The stream is a temporary, so the file is closed before the search begins.
  std::ofstream(dir + "A04A.ATT") << "1 2 3 4 \n";
#ifdef _WIN32
  // Names are case-blind here: the file answers to the name asked for.
  const std::string found = dir + "a04a.att";
#else
  const std::string found = dir + "A04A.ATT";
#endif
  EXPECT_EQ(FindAttBeside(dir + "a04a.c16"), found);
  EXPECT_EQ(AttPathFor(dir + "a04a.c16"), found);
  EXPECT_EQ(FindAttBeside(dir + "b04a.c16"), "");
  // With no file to find, the path is made from the sprite's own, and the extension follows the
  // case of the sprite's: .c16 gives .att, .C16 gives .ATT.
  EXPECT_EQ(AttPathFor(dir + "b04a.c16"), dir + "b04a.att");
  EXPECT_EQ(AttPathFor(dir + "B04A.C16"), dir + "B04A.ATT");
}

}  // namespace
