// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/frame_transform.h"
#include "document/sprite_document.h"
#include "fixtures.h"

namespace {

// A picture drawn as rows of letters: each letter is an opaque pixel whose red
// channel is the letter (green and blue derived from it), '.' is transparent.
wxImage Draw(const std::vector<std::string>& rows) {
  const int height = static_cast<int>(rows.size());
  const int width = height ? static_cast<int>(rows[0].size()) : 0;
  wxImage image(width, height);
  image.InitAlpha();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const char c = rows[y][x];
      const bool clear = c == '.';
      image.SetRGB(x, y, clear ? 0 : c, clear ? 0 : c + 1, clear ? 0 : c + 2);
      image.SetAlpha(x, y, clear ? 0 : 255);
    }
  }
  return image;
}

std::vector<std::string> Read(const wxImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.GetHeight(); ++y) {
    std::string row;
    for (int x = 0; x < image.GetWidth(); ++x) {
      const unsigned char a = image.GetAlpha(x, y);
      if (a == 0) {
        row += '.';
      } else {
        EXPECT_EQ(image.GetGreen(x, y), image.GetRed(x, y) + 1);
        EXPECT_EQ(image.GetBlue(x, y), image.GetRed(x, y) + 2);
        row += static_cast<char>(image.GetRed(x, y));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

using Rows = std::vector<std::string>;

struct TransformCase {
  const char* name;
  FrameTransform transform;
  std::vector<Rows> input;
  std::vector<Rows> expected;
};

// The case's name alone: otherwise the test's listed name carries the case's
// bytes, pointers included, and differs from run to run.
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

// Asymmetric in both directions, with transparent edges of different widths
// on each side, so a wrong axis, a wrong direction or an off-by-one trim shows.
const Rows kFrame = {
    "....", ".AB.", ".C..", "....", "....",
};
const Rows kOther = {
    "...D",
    "....",
    "....",
};

const TransformCase kCases[] = {
    {"flip horizontal", FrameTransform::FlipHorizontal, {{"AB", "C."}}, {{"BA", ".C"}}},
    {"flip vertical", FrameTransform::FlipVertical, {{"AB", "C."}}, {{"C.", "AB"}}},
    {"rotate clockwise", FrameTransform::RotateClockwise, {{"ABX", "C.Y"}}, {{"CA", ".B", "YX"}}},
    {"rotate anticlockwise", FrameTransform::RotateAnticlockwise, {{"ABX", "C.Y"}}, {{"XY", "B.", "AC"}}},
    {"trim", FrameTransform::Trim, {kFrame, kOther}, {{"AB", "C."}, {"D"}}},
    {"trim keeps a frame without content", FrameTransform::Trim, {{"..", ".."}}, {{"..", ".."}}},
    // The union of A B C (x 1-2, y 1-2) and D (x 3, y 0) is x 1-3, y 0-2.
    {"trim to common bounds",
     FrameTransform::TrimCommon,
     {kFrame, kOther},
     {{"...", "AB.", "C.."}, {"..D", "...", "..."}}},
    // A frame smaller than the union grows with transparent pixels.
    {"trim to common bounds of frames of two sizes",
     FrameTransform::TrimCommon,
     {{"A.", ".."}, {"...", "...", ".B."}},
     {{"A.", "..", ".."}, {"..", "..", ".B"}}},
};

class FrameTransformTable : public testing::TestWithParam<TransformCase> {};

TEST_P(FrameTransformTable, GivesTheExpectedPixelsAndUndoRestoresThem) {
  const TransformCase& c = GetParam();
  FrameList input;
  for (const Rows& rows : c.input) input.push_back(Draw(rows));

  const FrameList direct = TransformFrameList(input, c.transform);
  ASSERT_EQ(direct.size(), c.expected.size());
  for (size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(Read(direct[i]), c.expected[i]) << "frame " << i;

  // Through the document, on every frame at once: one step, and Undo brings
  // back the exact pixels.
  SpriteDocument doc;
  FrameList withBystander = input;
  withBystander.push_back(Draw({"Z."}));
  ASSERT_EQ(doc.InsertFrames(withBystander, 0), EditResult::Changed);
  std::vector<size_t> indices;
  for (size_t i = 0; i < input.size(); ++i) indices.push_back(i);
  const bool changes = c.input != c.expected;
  ASSERT_EQ(doc.TransformFrames(indices, c.transform), changes ? EditResult::Changed : EditResult::Unchanged);
  for (size_t i = 0; i < input.size(); ++i) EXPECT_EQ(Read(doc.Frames()[i]), c.expected[i]) << "frame " << i;
  EXPECT_EQ(Read(doc.Frames().back()), Rows{"Z."}) << "an unselected frame changed";
  if (!changes) return;
  ASSERT_TRUE(doc.Undo());
  for (size_t i = 0; i < input.size(); ++i) EXPECT_TRUE(fixtures::SameImage(doc.Frames()[i], input[i]));
  ASSERT_TRUE(doc.Undo());  // the insert
  EXPECT_FALSE(doc.CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameTransformTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TransformCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST(FrameTransform, ContentBoundsFindsTheOpaqueBox) {
  EXPECT_EQ(ContentBounds(Draw(kFrame)), wxRect(1, 1, 2, 2));
  EXPECT_TRUE(ContentBounds(Draw({"...", "..."})).IsEmpty());
  EXPECT_TRUE(ContentBounds(wxImage()).IsEmpty());
  // Any alpha above 0 is content.
  wxImage faint = Draw({"...", "..."});
  faint.SetAlpha(2, 1, 1);
  EXPECT_EQ(ContentBounds(faint), wxRect(2, 1, 1, 1));
}

TEST(FrameTransform, DocumentEditTakesOnlyTheSelectedFrames) {
  SpriteDocument doc;
  ASSERT_EQ(doc.InsertFrames({Draw({"AB"}), Draw({"CD"}), Draw({"EF"})}, 0), EditResult::Changed);
  // Repeated and out-of-range indices are ignored; frame 1 is left alone.
  ASSERT_EQ(doc.TransformFrames({2, 0, 2, 9}, FrameTransform::FlipHorizontal), EditResult::Changed);
  EXPECT_EQ(Read(doc.Frames()[0]), Rows{"BA"});
  EXPECT_EQ(Read(doc.Frames()[1]), Rows{"CD"});
  EXPECT_EQ(Read(doc.Frames()[2]), Rows{"FE"});
  // Nothing to change: no undo step.
  doc.SetModified(false);
  EXPECT_EQ(doc.TransformFrames({}, FrameTransform::FlipVertical), EditResult::Unchanged);
  EXPECT_EQ(doc.TransformFrames({1}, FrameTransform::Trim), EditResult::Unchanged);
  EXPECT_FALSE(doc.IsModified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(Read(doc.Frames()[0]), Rows{"AB"});
  EXPECT_EQ(Read(doc.Frames()[2]), Rows{"EF"});
}

}  // namespace
