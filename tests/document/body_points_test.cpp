// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "breed_fixture.h"
#include "document/creature.h"
#include "document/sprite_document.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "test_env.h"

namespace {

// Checks how attachment points follow a sprite through opening, editing, undo and saving, and how
// they join separate parts into one creature. The document tests write small sprites with
// attachment text into a temporary directory, load them into a SpriteDocument, edit, and compare
// the points and the bytes on disk. Save stands for the editor's own saving, so a test can see
// when the attachment file is rewritten and when it is left alone. The creature test compares
// AssembleCreature with AssembleByHand, which works out the same picture separately.
AttLine Line(const std::vector<int>& numbers) {
  AttLine line;
  // Testing i + 1 rather than size() - 1 keeps an empty list from wrapping round to a huge count;
  // an unpaired last number is dropped.
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) line.push_back({numbers[i], numbers[i + 1]});
  return line;
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Binary mode keeps the line endings exactly as given. The temporary stream closes at the end of
// the statement, so the text is on disk before a test loads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Saves the document as the editor does: the sprite and, when needed, its points.
bool Save(SpriteDocument& doc, const wxString& path) {
  const SpriteFormat format = FormatFromExtension(path);
  SpriteSaveOptions options;
  // The document decides by comparing with its last saved state, so this has to be asked before
  // MarkSaved moves that state on.
  options.companions = doc.PointsToSave(path, format);
  // A result that tests true is a failure; the document then keeps its unsaved state, because
  // MarkSaved is not reached.
  if (SaveSpriteFile(path, format, doc.Frames(), options, {})) return false;
  doc.MarkSaved(path, format);
  return true;
}

// A leg part of four 10 x 10 frames with the given attachment text.
std::string WriteLeg(const std::string& dir, const std::string& att, const std::string& name = "d04a", int count = 4) {
  FrameList frames;
  for (int f = 0; f < count; ++f) frames.push_back(fixtures::PatternImage(10, 10, f + 1));
  SpriteSaveOptions options;
  EXPECT_TRUE(Succeeded(SaveSpriteFile(dir + "/" + name + ".c16", SpriteFormat::C16, frames, options, {})));
  // Empty text writes no attachment file, which is how a test gets a sprite without points. It
  // does not delete one left by an earlier call with the same directory and name.
  if (!att.empty()) WriteText(dir + "/" + name + ".att", att);
  return dir + "/" + name + ".c16";
}

TEST(BodyPoints, OpenReadsThePointsBesideTheSprite) {
  const std::string dir = testenv::MakeTempDir("breed");
  const std::string body = breed::Write(dir);
  SpriteDocument doc;
  ASSERT_TRUE(Succeeded(doc.Load(body, {})));
  ASSERT_TRUE(doc.HasPoints());
  EXPECT_TRUE(doc.PointsNotice().empty()) << doc.PointsNotice();
  ASSERT_EQ(doc.Points().size(), 16u);
  for (int f = 0; f < 16; ++f) EXPECT_EQ(doc.Points()[f], Line(breed::PointsOf('b', f)));

  // Nothing changed: saving leaves the attachment file alone, whatever its layout.
  const std::string odd = "19  2 6 13 9 14 15 5 17 6 1 4\n";
  // Sixteen copies of a line with a doubled space and no space at the end: if saving rewrote the
  // file in its usual layout, the byte comparison below would fail.
  std::string text;
  for (int f = 0; f < 16; ++f) text += odd;
  WriteText(dir + "/b04a.att", text);
  ASSERT_TRUE(Succeeded(doc.Load(body, {})));
  EXPECT_TRUE(doc.PointsToSave(body, SpriteFormat::C16).empty());
  ASSERT_TRUE(Save(doc, body));
  EXPECT_EQ(ReadText(dir + "/b04a.att"), text);

  // A sprite without one has none, and saving writes none.
  const std::string leg = WriteLeg(dir, "");
  ASSERT_TRUE(Succeeded(doc.Load(leg, {})));
  EXPECT_FALSE(doc.HasPoints());
  EXPECT_TRUE(doc.PointsToSave(leg, SpriteFormat::C16).empty());
}

TEST(BodyPoints, DamagedFilesAreReportedOnceAndTheSpriteStillOpens) {
  const std::string dir = testenv::MakeTempDir("damaged");
  struct Case {
    std::string att;
    std::string notice;
  };
  // Frames and points are numbered from 0 in the notices. The last text has three problems: frame
  // 2 has one point instead of two, there are three lines for four frames, and (2, 12) lies
  // outside frame 1. The notice describes the first and counts the other two.
  const std::vector<Case> cases = {
      {"1 1 2 2 \n1 1 2 2 \n1 one 2 2 \n1 1 2 2 \n", "In d04a.att, the line of frame 2 is not pairs of whole numbers."},
      {"1 1 2 2 \n1 1 2 2 \n1 1 2 2 \n", "d04a.att has 3 lines of points for 4 frames."},
      {"1 1 2 2 \n1 1 2 12 \n1 1 2 2 \n1 1 2 2 \n", "In d04a.att, point 1 of frame 1 (2, 12) lies outside the 10 x 10 frame."},
      {"1 1 2 2 \n1 1 2 12 \n1 1 \n", "In d04a.att, the line of frame 2 has 1 point where this part has 2. There are 2 more problems."},
  };
  for (const Case& c : cases) {
    const std::string leg = WriteLeg(dir, c.att);
    SpriteDocument doc;
    ASSERT_TRUE(Succeeded(doc.Load(leg, {}))) << c.att;
    EXPECT_EQ(doc.FrameCount(), 4u);
    EXPECT_EQ(doc.PointsNotice(), c.notice);
    // What could be read is kept, one line for every frame, and the file is not rewritten unasked.
    ASSERT_EQ(doc.Points().size(), 4u);
    EXPECT_EQ(doc.Points()[0], Line({1, 1, 2, 2}));
    ASSERT_TRUE(Save(doc, leg));
    EXPECT_EQ(ReadText(dir + "/d04a.att"), c.att);
  }
}

TEST(BodyPoints, MovedPointsSaveInTheGamesLayoutWithTheSprite) {
  const std::string dir = testenv::MakeTempDir("save");
  const std::string leg = WriteLeg(dir, "1 1 2 2 \r\n3 3 4 4 \r\n5 5 6 6 \r\n7 7 8 8 \r\n");
  SpriteDocument doc;
  ASSERT_TRUE(Succeeded(doc.Load(leg, {})));
  EXPECT_EQ(doc.MovePoint(1, 0, {3, 3}), EditResult::Unchanged);  // no change, no step
  EXPECT_FALSE(doc.CanUndo());
  ASSERT_EQ(doc.MovePoint(1, 0, {50, -4}), EditResult::Changed);  // clamped into the 10 x 10 frame
  EXPECT_EQ(doc.Points()[1][0], (AttPoint{9, 0}));
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(Save(doc, leg));
  EXPECT_EQ(ReadText(dir + "/d04a.att"), "1 1 2 2 \r\n9 0 4 4 \r\n5 5 6 6 \r\n7 7 8 8 \r\n");
  EXPECT_TRUE(doc.PointsToSave(leg, SpriteFormat::C16).empty());

  // Undo brings the point back, and the file then needs writing again.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Points()[1][0], (AttPoint{3, 3}));
  // The comparison is with the last save, which wrote 9 0, not with the text first loaded; going
  // back to 3 3 is therefore a difference.
  EXPECT_EQ(doc.PointsToSave(leg, SpriteFormat::C16).size(), 1u);

  // A background keeps no points beside it.
  EXPECT_TRUE(doc.PointsToSave(dir + "/d05a.blk", SpriteFormat::BLK).empty());
  // Save As puts the points beside the new sprite, named in its case.
  ASSERT_TRUE(Save(doc, dir + "/D05A.S16"));
  EXPECT_EQ(ReadText(dir + "/D05A.ATT"), "1 1 2 2 \r\n3 3 4 4 \r\n5 5 6 6 \r\n7 7 8 8 \r\n");
}

TEST(BodyPoints, SharedLinesMoveTogetherAndSaveAsTheFileHadThem) {
  // A head's sixteen lines serve each of its expressions: 32 frames here.
  const std::string dir = testenv::MakeTempDir("shared");
  std::string lines;
  for (int i = 0; i < 16; ++i) lines += std::to_string(i % 8) + " 1 2 2 \n";
  const std::string head = WriteLeg(dir, lines, "a04a", 32);
  SpriteDocument doc;
  ASSERT_TRUE(Succeeded(doc.Load(head, {})));
  EXPECT_TRUE(doc.PointsNotice().empty()) << doc.PointsNotice();
  ASSERT_EQ(doc.Points().size(), 32u);
  EXPECT_EQ(doc.Points()[19], Line({3, 1, 2, 2}));
  ASSERT_EQ(doc.MovePoint(19, 1, {5, 6}), EditResult::Changed);
  EXPECT_EQ(doc.Points()[3], Line({3, 1, 5, 6}));
  ASSERT_TRUE(Save(doc, head));
  EXPECT_EQ(ReadText(dir + "/a04a.att"), lines.replace(lines.find("3 1 2 2"), 7, "3 1 5 6"));
}

TEST(BodyPoints, FrameEditsCarryThePointsAndUndoBringsThemBack) {
  const std::string dir = testenv::MakeTempDir("edits");
  // Frames of 10 x 10; frame 0 made 10 x 6 below to see rotations.
  const std::string leg = WriteLeg(dir, "1 2 3 4 \n5 6 7 8 \n0 0 9 9 \n2 2 2 2 \n");
  SpriteDocument doc;
  ASSERT_TRUE(Succeeded(doc.Load(leg, {})));
  const PointTable original = doc.Points();

  ASSERT_EQ(doc.ReorderFrames({3, 2, 1, 0}), EditResult::Changed);
  EXPECT_EQ(doc.Points(), (PointTable{original[3], original[2], original[1], original[0]}));
  ASSERT_EQ(doc.DuplicateFrames({1}), EditResult::Changed);
  EXPECT_EQ(doc.Points()[2], original[2]);
  // Writing o for the original lines, the table goes from o3 o2 o1 o0 to o3 o2 o2 o1 o0 with the
  // duplicate, and deleting the first two leaves o2 o1 o0.
  ASSERT_EQ(doc.DeleteFrames({0, 1}), EditResult::Changed);
  EXPECT_EQ(doc.Points(), (PointTable{original[2], original[1], original[0]}));
  ASSERT_EQ(doc.ReplaceFrame(2, fixtures::PatternImage(10, 10, 9)), EditResult::Changed);
  EXPECT_EQ(doc.Points()[2], original[0]);
  // One undo for each of the four edits above: reorder, duplicate, delete and replace.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Points(), original);

  // Flips mirror the points with the pixels; rotations turn them.
  ASSERT_EQ(doc.TransformFrames({0}, FrameTransform::FlipHorizontal), EditResult::Changed);
  // In a frame 10 wide x becomes 9 - x, so (1, 2) and (3, 4) turn into (8, 2) and (6, 4).
  EXPECT_EQ(doc.Points()[0], Line({8, 2, 6, 4}));
  ASSERT_EQ(doc.TransformFrames({0}, FrameTransform::FlipVertical), EditResult::Changed);
  EXPECT_EQ(doc.Points()[0], Line({8, 7, 6, 5}));
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Undo());
  // With unequal sides, a rotation that mixed up width and height gives wrong points. Here h is 6,
  // so clockwise takes (1, 2) to (6 - 1 - 2, 1) = (3, 1).
  ASSERT_EQ(doc.ReplaceFrame(0, fixtures::PatternImage(10, 6, 3)), EditResult::Changed);
  ASSERT_EQ(doc.TransformFrames({0}, FrameTransform::RotateClockwise), EditResult::Changed);
  EXPECT_EQ(doc.Points()[0], Line({3, 1, 1, 3}));  // (x, y) -> (h - 1 - y, x)
  ASSERT_TRUE(doc.Undo());
  ASSERT_EQ(doc.TransformFrames({0}, FrameTransform::RotateAnticlockwise), EditResult::Changed);
  EXPECT_EQ(doc.Points()[0], Line({2, 8, 4, 6}));  // (x, y) -> (y, w - 1 - x)
  ASSERT_TRUE(doc.Undo());

  // A marked pixel under each point stays under it through every transform.
  wxImage marked = fixtures::SolidImage(10, 6, 0, 0, 0, 255);
  marked.SetRGB(1, 2, 255, 0, 0);
  marked.SetRGB(3, 4, 0, 255, 0);
  ASSERT_EQ(doc.ReplaceFrame(0, marked), EditResult::Changed);
  for (FrameTransform t : {FrameTransform::FlipHorizontal, FrameTransform::FlipVertical, FrameTransform::RotateClockwise,
                           FrameTransform::RotateAnticlockwise}) {
    // The transforms pile up without an undo between them, so each starts from the frame and
    // points the one before it left.
    ASSERT_EQ(doc.TransformFrames({0}, t), EditResult::Changed);
    const wxImage& frame = doc.Frames()[0];
    const AttLine& p = doc.Points()[0];
    EXPECT_EQ(frame.GetRed(p[0].x, p[0].y), 255) << static_cast<int>(t);
    EXPECT_EQ(frame.GetGreen(p[1].x, p[1].y), 255) << static_cast<int>(t);
  }
  // Trimming keeps them on their pixels too.
  wxImage sparse(10, 10, true);
  sparse.InitAlpha();
  std::fill(sparse.GetAlpha(), sparse.GetAlpha() + 100, 0);
  // The two visible pixels span x 4 to 6 and y 5 to 7, so trimming leaves 3 x 3 and takes (4, 5)
  // off each point: (6, 7) becomes (2, 2).
  sparse.SetAlpha(4, 5, 255);
  sparse.SetAlpha(6, 7, 255);
  ASSERT_EQ(doc.ReplaceFrame(1, sparse), EditResult::Changed);
  ASSERT_EQ(doc.MovePoint(1, 0, {6, 7}), EditResult::Changed);
  ASSERT_EQ(doc.TransformFrames({1}, FrameTransform::Trim), EditResult::Changed);
  EXPECT_EQ(doc.Frames()[1].GetSize(), wxSize(3, 3));
  EXPECT_EQ(doc.Points()[1][0], (AttPoint{2, 2}));
}

// The creature put together in the test itself from the joining rules: each
// part's first point on its parent's point, drawn back to front in the
// order the games use, frame 4 x facing of each part.
wxImage AssembleByHand(const std::string& dir, int facing, const std::string& order) {
  // A parent of 0 marks the root, which is placed at (0, 0); point is an index into the parent's
  // points.
  struct Rule {
    char letter, parent;
    int point;
  };
  // A parent has to come before the parts that hang from it, since its position is looked up when
  // they are placed.
  const std::vector<Rule> rules = {{'b', 0, 0}, {'a', 'b', 0}, {'c', 'b', 1}, {'f', 'b', 2}, {'i', 'b', 3}, {'k', 'b', 4}};
  std::map<char, wxImage> frames;
  std::map<char, wxPoint> at;
  const int f = 4 * facing;
  for (const Rule& rule : rules) {
    SpriteLoadResult part = LoadSpriteFile(dir + "/" + rule.letter + "04a.c16", {});
    frames[rule.letter] = part.frames[f];
    if (!rule.parent) {
      at[rule.letter] = wxPoint(0, 0);
      continue;
    }
    const std::vector<int> parent = breed::PointsOf(rule.parent, f), own = breed::PointsOf(rule.letter, f);
    // The lists are flat, so point n sits at 2n and 2n + 1. With the parent at (0, 0), a parent
    // point of (13, 9) and an own first point of (3, 2) would put the part at (10, 7).
    at[rule.letter] = at[rule.parent] + wxPoint(parent[2 * rule.point] - own[0], parent[2 * rule.point + 1] - own[1]);
  }
  wxRect bounds;
  for (auto& [letter, frame] : frames) bounds = bounds.IsEmpty() ? wxRect(at[letter], frame.GetSize()) : bounds.Union(wxRect(at[letter], frame.GetSize()));
  wxImage out(bounds.width, bounds.height, true);
  out.InitAlpha();
  std::fill(out.GetAlpha(), out.GetAlpha() + bounds.width * bounds.height, 0);
  for (char letter : order) {
    // The orders also name parts that were not loaded; without this check, frames[letter] would
    // insert an empty image for them.
    if (!frames.count(letter)) continue;
    const wxImage& frame = frames[letter];
    for (int y = 0; y < frame.GetHeight(); ++y)
      for (int x = 0; x < frame.GetWidth(); ++x) {
        // Transparent pixels are skipped so that parts drawn earlier still show through.
        if (frame.GetAlpha(x, y) == 0) continue;
        // Parts may lie left of or above the root, so subtracting the corner of bounds keeps the
        // coordinates from going negative.
        const int ox = at[letter].x - bounds.x + x, oy = at[letter].y - bounds.y + y;
        out.SetRGB(ox, oy, frame.GetRed(x, y), frame.GetGreen(x, y), frame.GetBlue(x, y));
        out.SetAlpha(ox, oy, 255);
      }
  }
  return out;
}

TEST(Creature, PartsJoinAsTheGameJoinsThemInEachFacing) {
  const std::string dir = testenv::MakeTempDir("creature");
  const std::string body = breed::Write(dir);
  EXPECT_TRUE(HasSiblingParts(body));
  EXPECT_FALSE(HasSiblingParts(WriteLeg(testenv::MakeTempDir("alone"), "")));
  CreatureParts parts = LoadCreatureParts(dir + "/a04a.c16");
  EXPECT_EQ(parts.parts.size(), 6u);
  // The drawing orders below also contain o, p and q, yet the list of missing parts must not name
  // them.
  EXPECT_EQ(parts.missing,
            (std::vector<wxString>{"m04a (tail root)", "d04a (left shin)", "g04a (right shin)", "j04a (left forearm)",
                                   "l04a (right forearm)", "e04a (left foot)", "h04a (right foot)", "n04a (tail tip)"}));
  const char* orders[] = {"mncdeijboaqpkfglh", "mnfghklbpaqocdeij", "mncijkfdglbehqopa", "cijaopqkfdglehbmn"};
  for (int facing = 0; facing < kCreatureFacings; ++facing) {
    CreaturePicture picture = AssembleCreature(parts, static_cast<CreatureFacing>(facing));
    EXPECT_TRUE(picture.unplaced.empty());
    EXPECT_EQ(picture.placed.size(), 6u);
    EXPECT_TRUE(fixtures::SameImage(picture.image, AssembleByHand(dir, facing, orders[facing]))) << facing;
  }
  // A moved point moves the part that hangs from it.
  CreaturePicture before = AssembleCreature(parts, CreatureFacing::Right);
  // Point 0 of the body is where part a hangs, and frame 0 is the one used for facing right.
  parts.parts['b'].points[0][0].x += 3;
  CreaturePicture after = AssembleCreature(parts, CreatureFacing::Right);
  auto headRect = [](const CreaturePicture& p) {
    for (const PlacedPart& part : p.placed)
      if (part.letter == 'a') return part.rect;
    return wxRect();
  };
  EXPECT_FALSE(fixtures::SameImage(before.image, after.image));
  EXPECT_NE(headRect(before), headRect(after));
  // Without the body nothing can hang anywhere: each part says so.
  parts.parts.erase('b');
  CreaturePicture headless = AssembleCreature(parts, CreatureFacing::Left);
  // Five of the six loaded parts remain, and each must be listed as unplaced.
  EXPECT_EQ(headless.unplaced.size(), 5u);
  EXPECT_FALSE(headless.image.IsOk());
  EXPECT_EQ(StandingFrame(16, CreatureFacing::Away), 12u);
  EXPECT_EQ(StandingFrame(192, CreatureFacing::Out), 8u);
  // Frame 12, the answer for 16 frames, does not exist among 10, so the last frame is expected.
  EXPECT_EQ(StandingFrame(10, CreatureFacing::Away), 9u);
  EXPECT_EQ(StandingFrame(4, CreatureFacing::Right), 4u);
}

}  // namespace
