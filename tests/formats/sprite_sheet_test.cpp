// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite sheet PNG + JSON: the files read back by the image library and a
// plain JSON parse, and the way back refusing lists that do not fit.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "failure_checks.h"
#include "fixtures.h"
#include "formats/sprite_sheet.h"
#include "test_env.h"

namespace {

using nlohmann::json;

// Exact squares keep their root (4 gives 2, 9 gives 3), while anything just above goes up by one:
// the root of 10 is about 3.16, so 4 columns, and of 17 about 4.12, so 5.
TEST(SpriteSheet, DefaultColumnsAreTheSquareRootRoundedUp) {
  const std::pair<size_t, int> cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {17, 5}};
  for (auto [frames, columns] : cases) EXPECT_EQ(DefaultSheetColumns(frames), columns) << frames << " frames";
}

TEST(SpriteSheet, WritesTheGridAndTheJsonAndCutsBackToTheSameFrames) {
  const std::string dir = testenv::MakeTempDir("sheet");
  // No two frames share a size. A cell takes the greatest width and the greatest height, here 3 x
  // 4 from frame 0, so the smaller frames leave padding that the alpha checks can look at.
  const FrameList frames = {fixtures::PatternImage(3, 4, 1), fixtures::PatternImage(2, 2, 2),
                            fixtures::PatternImage(3, 1, 3), fixtures::PatternImage(1, 4, 4),
                            fixtures::PatternImage(2, 3, 5)};
  const wxString png = dir + "/walk.png";
  // Zero columns asks for the default count, 3 for these five frames. The call also writes
  // walk.json beside the picture, which is read back below.
  ASSERT_TRUE(Succeeded(SaveSheet(png, frames, 0, "walk", 50, ProgressCallback())));

  wxImage sheet;
  ASSERT_TRUE(sheet.LoadFile(png, wxBITMAP_TYPE_PNG));
  ASSERT_TRUE(sheet.HasAlpha());
  // 5 frames: 3 columns, 2 rows of 3 x 4 cells.
  EXPECT_EQ(sheet.GetSize(), wxSize(9, 8));
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(dir + "/walk.json");
  const json root = json::parse(bytes.begin(), bytes.end());
  ASSERT_EQ(root["frames"].size(), 5u);
  // Frame 1 is in column 1 of row 0, so x is 1 * 3. Its w and h are the frame's own 2 x 2, not the
  // cell's 3 x 4; without that the padding would be cut out as part of the frame.
  const json& second = root["frames"][1];
  EXPECT_EQ(second["filename"], "walk 1");
  EXPECT_EQ(second["frame"], json({{"x", 3}, {"y", 0}, {"w", 2}, {"h", 2}}));
  EXPECT_EQ(second["sourceSize"], json({{"w", 2}, {"h", 2}}));
  EXPECT_EQ(second["duration"], 50);
  // Frame 4 wraps to the second row: 4 % 3 = 1 gives x = 3, and 4 / 3 = 1 gives y = 4.
  EXPECT_EQ(root["frames"][4]["frame"], json({{"x", 3}, {"y", 4}, {"w", 2}, {"h", 3}}));
  EXPECT_EQ(root["meta"]["image"], "walk.png");
  EXPECT_EQ(root["meta"]["size"], json({{"w", 9}, {"h", 8}}));
  EXPECT_EQ(root["meta"]["format"], "RGBA8888");
  EXPECT_EQ(root["meta"]["frameTags"], json::array());

  // Padding is transparent: right of frame 1 in its cell, and the empty last cell.
  EXPECT_EQ(sheet.GetAlpha(5, 0), 0);
  EXPECT_EQ(sheet.GetAlpha(8, 7), 0);

  std::vector<wxRect> rects;
  // The picture's real size goes in with the text, because each rectangle is checked against it
  // before CutSheet uses it.
  ASSERT_TRUE(Succeeded(ParseSheetJson(std::string(bytes.begin(), bytes.end()), "walk.json", 9, 8, rects)));
  FrameList back;
  ASSERT_TRUE(Succeeded(CutSheet(sheet, rects, back)));
  ASSERT_EQ(back.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(fixtures::SameImage(back[i], frames[i])) << "frame " << i;
}

TEST(SpriteSheet, ReadsTheFormKeyedByName) {
  // The names are in reverse alphabetical order and the x values differ, so a reader that collects
  // the keys in a sorted map would return the rectangles swapped and fail.
  const std::string text =
      R"({"frames":{"b":{"frame":{"x":2,"y":0,"w":2,"h":2}},"a":{"frame":{"x":0,"y":0,"w":2,"h":2}}}})";
  std::vector<wxRect> rects;
  ASSERT_TRUE(Succeeded(ParseSheetJson(text, "s.json", 4, 2, rects)));
  // In the file's order, not sorted by name.
  EXPECT_EQ(rects, (std::vector<wxRect>{wxRect(2, 0, 2, 2), wxRect(0, 0, 2, 2)}));
}

TEST(SpriteSheet, RefusesListsThatDoNotFitThePicture) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"not json {", "s.json is not valid JSON."},
      {"[1, 2]", "s.json has no \"frames\" list."},
      {R"({"frames":[]})", "s.json has no \"frames\" list."},
      {R"({"frames":[{"frame":{"x":0,"y":0,"w":2}}]})",
       "Frame 0 in s.json has no \"frame\" with whole numbers x, y, w and h."},
      {R"({"frames":[{"frame":{"x":0,"y":0,"w":1,"h":1}},{"name":"x"}]})",
       "Frame 1 in s.json has no \"frame\" with whole numbers x, y, w and h."},
      {R"({"frames":[{"frame":{"x":-1,"y":0,"w":1,"h":1}}]})",
       "Frame 0 in s.json has no \"frame\" with whole numbers x, y, w and h."},
      {R"({"frames":[{"frame":{"x":0,"y":0,"w":0,"h":1}}]})",
       "Frame 0 in s.json has no \"frame\" with whole numbers x, y, w and h."},
      {R"({"frames":[{"frame":{"x":0.5,"y":0,"w":1,"h":1}}]})",
       "Frame 0 in s.json has no \"frame\" with whole numbers x, y, w and h."},
      {R"({"frames":[{"frame":{"x":3,"y":1,"w":2,"h":2}}]})",
       "Frame 0 in s.json (3, 1, 2 x 2) lies outside the 4 x 3 picture."},
      {R"({"frames":[{"frame":{"x":2147483647,"y":0,"w":2147483647,"h":1}}]})",
       "Frame 0 in s.json (2147483647, 0, 2147483647 x 1) lies outside the 4 x 3 picture."},
      {R"({"frames":[{"frame":{"x":0,"y":0,"w":2,"h":2},"rotated":true}]})",
       "Frame 0 in s.json is stored rotated, which Tessaloom does not read."},
  };
  // The picture is 4 x 3 for each case. A frame at x = 3 with width 2 ends at 5, past the edge.
  // With x and w both 2147483647 the sum does not fit in 32 bits, and a wrapped, negative sum
  // would seem to lie inside.
  for (const auto& c : cases) {
    std::vector<wxRect> rects;
    EXPECT_EQ(ParseSheetJson(c.text, "s.json", 4, 3, rects).Text(), c.error) << c.text;
    // One case has a good frame 0 before a bad frame 1, so this also shows that a refused list
    // hands back no partial result.
    EXPECT_TRUE(rects.empty());
  }
}

// The frame list of the most frames a sprite holds stays far under the bound,
// and is read; a deeply nested file of a few bytes is refused before parsing.
TEST(SpriteSheet, FrameListsAreBoundedInSizeAndDepthBeforeParsing) {
  // The layout is filled in by hand, so no 65535 images have to be made just to get their frame
  // list.
  SheetLayout layout;
  layout.columns = 256;
  layout.rows = 256;
  layout.cell = wxSize(64, 64);
  layout.size = wxSize(256 * 64, 256 * 64);
  // The index runs along the rows: the last one, 65534, is column 254 of row 255, at x = 16256 and
  // y = 16320. One cell of the 65536 stays empty.
  for (int i = 0; i < 65535; ++i) layout.rects.emplace_back((i % 256) * 64, (i / 256) * 64, 64, 64);
  const std::string json = SheetJson(layout, "a long sprite name", 50, "a long sprite name.png");
  EXPECT_LT(json.size(), size_t{20} << 20);
  std::vector<wxRect> rects;
  EXPECT_TRUE(Succeeded(ParseSheetJson(json, "s.json", layout.size.GetWidth(), layout.size.GetHeight(), rects)));
  EXPECT_EQ(rects.size(), 65535u);

  // Only 200000 bytes, so it is the depth that gets this refused, not the size.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(ParseSheetJson(deep, "s.json", 4, 3, rects).Text(),
            "s.json is too large or too deeply nested to be a frame list.");
  // The opposite case: nesting of one level, but 3000001 numbers in about 6 million bytes. The
  // final 1 without a comma keeps the text valid JSON, so it cannot be refused as malformed
  // instead.
  std::string many = "[";
  for (int i = 0; i < 3000000; ++i) many += "1,";
  many += "1]";
  EXPECT_EQ(ParseSheetJson(many, "s.json", 4, 3, rects).Text(),
            "s.json is too large or too deeply nested to be a frame list.");
  // Brackets inside names are text, however many.
  const std::string named = R"({"frames":[{"filename":")" + std::string(1000, '[') +
                            R"(","frame":{"x":0,"y":0,"w":1,"h":1}}]})";
  EXPECT_TRUE(Succeeded(ParseSheetJson(named, "s.json", 4, 3, rects)));
}

TEST(SpriteSheet, RefusesAnEmptyListAndCancels) {
  SheetLayout layout;
  EXPECT_EQ(LayOutSheet({}, 0, layout).code, FileError::NoFramesToExport);
  const std::string dir = testenv::MakeTempDir("sheet");
  // Returning false from the progress callback asks the save to stop; this one does so at its
  // first call.
  const ProgressCallback cancel = [](int, int, const wxString&) { return false; };
  EXPECT_EQ(SaveSheet(dir + "/x.png", {fixtures::PatternImage(2, 2, 1)}, 0, "x", 50, cancel).code,
            FileError::Cancelled);
  EXPECT_FALSE(wxFileExists(dir + "/x.png"));
  // More columns than frames: one row.
  ASSERT_TRUE(Succeeded(LayOutSheet({fixtures::PatternImage(2, 2, 1), fixtures::PatternImage(2, 2, 1)}, 9, layout)));
  // Nine columns were asked for, but the width is 2 frames * 2 pixels = 4, not 9 * 2 = 18: unused
  // columns add no empty cells.
  EXPECT_EQ(layout.size, wxSize(4, 2));
}

}  // namespace
