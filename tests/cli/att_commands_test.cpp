// SPDX-License-Identifier: GPL-3.0-or-later
// tessaloom-cli and attachment files: info --att prints them, convert and
// transform carry them along with the frames.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "breed_fixture.h"
#include "fixtures.h"
#include "test_env.h"
#include "tool_runner.h"

namespace {

using clitest::RunTool;

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(CliAtt, InfoPrintsThePoints) {
  const std::string dir = testenv::MakeTempDir("cliatt");
  const std::string body = breed::Write(dir);
  clitest::ToolRun run = RunTool({"info", "--att", body});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"att\":\"b04a.att\",\"points\":[[[19,2],[6,13],[9,14],[15,5],[17,6],[1,4]],[[20,2],"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("\"points\":"), run.out.rfind("\"points\":"));
  // Without --att nothing changes; a sprite without a file says null.
  EXPECT_EQ(RunTool({"info", body}).out.find("points"), std::string::npos);
  std::remove((dir + "/a04a.att").c_str());
  EXPECT_NE(RunTool({"info", "--att", dir + "/a04a.c16"}).out.find("\"att\":null,\"points\":null"), std::string::npos);
  // A damaged file is a warning; the sprite's information still prints.
  std::ofstream(dir + "/c04a.att", std::ios::binary) << "1 x 3 4 \n";
  run = RunTool({"info", "--att", dir + "/c04a.c16"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("warning: In c04a.att, the line of frame 0 is not pairs of whole numbers."), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("\"frames\":"), std::string::npos);
}

TEST(CliAtt, ConvertAndTransformCarryThePoints) {
  const std::string dir = testenv::MakeTempDir("clicarry");
  const std::string body = breed::Write(dir);
  const std::string text = breed::AttText('b', 16);

  ASSERT_EQ(RunTool({"convert", body, "-o", dir + "/b05a.s16"}).exitCode, 0);
  EXPECT_EQ(ReadText(dir + "/b05a.att"), text);

  // Beside the same file: left as it is, whatever its layout.
  const std::string loose = "19  2 6 13 9 14 15 5 17 6 1 4\n";
  std::string looseText;
  for (int f = 0; f < 16; ++f) looseText += loose;
  std::ofstream(dir + "/b04a.att", std::ios::binary) << looseText;
  ASSERT_EQ(RunTool({"convert", body, "-o", dir + "/b04a.s16"}).exitCode, 0);
  EXPECT_EQ(ReadText(dir + "/b04a.att"), looseText);

  // Flipped frames take their points along, mirrored.
  std::ofstream(dir + "/c04a.att", std::ios::binary) << breed::AttText('c', 16);
  ASSERT_EQ(RunTool({"transform", "--flip-h", "--frames", "0", dir + "/c04a.c16", "-o", dir + "/c09a.c16"}).exitCode, 0);
  const std::string flipped = ReadText(dir + "/c09a.att");
  EXPECT_EQ(flipped.substr(0, flipped.find('\n') + 1), "3 0 2 9 \r\n");  // 6 wide: x -> 5 - x
  EXPECT_EQ(flipped.substr(flipped.find('\n') + 1), breed::AttText('c', 16).substr(breed::AttText('c', 16).find('\n') + 1));

  // A BMP sheet keeps them beside it too, so converting it back finds them.
  ASSERT_EQ(RunTool({"convert", dir + "/b05a.s16", "-o", dir + "/sheet.bmp"}).exitCode, 0);
  EXPECT_EQ(ReadText(dir + "/sheet.att"), text);
}

}  // namespace
