// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/frame_order.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "document/frame_scale.h"
#include "document/sprite_document.h"
#include "fixtures.h"

namespace {

using Order = std::vector<size_t>;

// The position counts places in the list as it was before the move, so the selection's own frames
// still count. With 6 frames, {1, 4} at 3: the others below 3 are 0 and 2, then comes the block 1,
// 4, then 3 and 5, which gives {0, 2, 1, 4, 3, 5} with the block starting at 2.
TEST(MoveBlock, MovesTheSelectionAsOneBlockBeforeTheFrameAtThePosition) {
  struct Case {
    const char* name;
    size_t count;
    std::vector<size_t> selected;
    size_t position;
    Order order;  // empty: nothing changes
    // Where the block starts in the new order; not compared for rows whose order is empty.
    size_t first;
  } table[] = {
      {"one frame to the front", 4, {2}, 0, {2, 0, 1, 3}, 0},
      {"one frame to the end", 4, {1}, 4, {0, 2, 3, 1}, 3},
      {"a gap closes up", 6, {1, 4}, 3, {0, 2, 1, 4, 3, 5}, 2},
      {"a position past the end puts it last", 3, {0}, 99, {1, 2, 0}, 2},
      {"dropped where it is", 4, {1, 2}, 1, {}, 1},
      {"just after itself is where it is", 4, {1, 2}, 3, {}, 1},
      {"all frames", 3, {0, 1, 2}, 0, {}, 0},
      {"indices past the end are ignored", 3, {2, 7}, 0, {2, 0, 1}, 0},
      {"nothing selected", 3, {}, 0, {}, 0},
      {"no frames", 0, {0}, 0, {}, 0},
  };
  for (const Case& c : table) {
    const BlockMove move = MoveBlock(c.count, c.selected, c.position);
    EXPECT_EQ(move.order, c.order) << c.name;
    // An empty order has no element to index, and one of those rows has no selected frame to take
    // the front of.
    if (!c.order.empty()) {
      EXPECT_EQ(move.first, c.first) << c.name;
      EXPECT_EQ(move.order[move.first], c.selected.front()) << c.name;
    }
  }
}

// The result is a position to hand to MoveBlock, not the block's new index. Down from {2, 3} is 5,
// because 4 is just after the block and would leave it where it is.
TEST(MoveBlock, StepPositionMovesOnePlaceAndStopsAtTheEnds) {
  EXPECT_EQ(StepPosition(5, {2, 3}, -1), 1u);
  EXPECT_EQ(StepPosition(5, {2, 3}, +1), 5u);
  EXPECT_EQ(StepPosition(5, {0, 1}, -1), 0u);
  EXPECT_EQ(StepPosition(5, {3, 4}, +1), 5u);
  // Up from the top and down from the bottom change nothing.
  EXPECT_TRUE(MoveBlock(5, {0, 1}, StepPosition(5, {0, 1}, -1)).order.empty());
  EXPECT_TRUE(MoveBlock(5, {3, 4}, StepPosition(5, {3, 4}, +1)).order.empty());
  // Position 1 leaves only frame 0 ahead of the block, so frame 1 lands behind it.
  EXPECT_EQ(MoveBlock(5, {2, 3}, StepPosition(5, {2, 3}, -1)).order, (Order{0, 2, 3, 1, 4}));
  EXPECT_EQ(MoveBlock(5, {1, 2}, StepPosition(5, {1, 2}, +1)).order, (Order{0, 3, 1, 2, 4}));
}

// The valid chosen places are taken in ascending order without repeats, and the first is paired
// with the last, moving inwards. For {1, 2, 5}, places 1 and 5 swap while 2, the middle one, keeps
// its frame.
TEST(ReversedOrder, TheChosenFramesSwapEndForEndAndTheOthersStay) {
  // {frame count, chosen, the order}, by name.
  const std::vector<std::pair<const char*, std::tuple<size_t, Order, Order>>> table = {
      {"all frames", {4, {0, 1, 2, 3}, {3, 2, 1, 0}}},
      {"an odd count keeps its middle", {5, {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}}},
      {"chosen apart, the others stay", {6, {1, 2, 5}, {0, 5, 2, 3, 4, 1}}},
      {"any order and repeats", {4, {3, 0, 3}, {3, 1, 2, 0}}},
      {"indices past the end are ignored", {3, {0, 2, 9}, {2, 1, 0}}},
      {"one frame is the identity", {3, {1}, {0, 1, 2}}},
      {"none is the identity", {2, {}, {0, 1}}},
      {"no frames", {0, {0}, {}}},
  };
  for (const auto& [name, c] : table) {
    const auto& [count, chosen, order] = c;
    // Unlike MoveBlock, no change is written out as the full identity order, not as an empty one.
    EXPECT_EQ(ReversedOrder(count, chosen), order) << name;
  }
}

// Reverse Order in the document: one step, named for the Edit menu, and
// Undo gives the old order back with the attachment points still on their frames.
TEST(ReversedOrder, IsOneNamedUndoStepInTheDocument) {
  SpriteDocument document;
  FrameList frames;
  // The red channel holds the frame's original index, so the order can be read back from the
  // pixels.
  for (unsigned char i = 0; i < 4; ++i) frames.push_back(fixtures::SolidImage(2, 2, i, 0, 0));
  ASSERT_EQ(document.InsertFrames(frames, 0), EditResult::Changed);
  ASSERT_EQ(document.ReorderFrames(ReversedOrder(4, {0, 1, 2, 3}), "Reverse Order"), EditResult::Changed);
  EXPECT_EQ(document.UndoName(), "Reverse Order");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(document.Frames()[i].GetRed(0, 0), 3 - i);
  // Reversing a single frame is the identity, which must add no step: the one Undo below has to
  // take back the real reversal.
  EXPECT_EQ(document.ReorderFrames(ReversedOrder(4, {2}), "Reverse Order"), EditResult::Unchanged);
  ASSERT_TRUE(document.Undo());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(document.Frames()[i].GetRed(0, 0), i);
}

TEST(ScaleFrame, ShrinkingWeighsColoursByAlpha) {
  // Half opaque red, half transparent black: the average stays pure red at
  // half coverage instead of darkening towards black.
  wxImage frame = fixtures::SolidImage(2, 1, 255, 0, 0);
  frame.SetRGB(1, 0, 0, 0, 0);
  frame.SetAlpha(1, 0, 0);
  wxImage out = ScaleFrame(frame, 1, 1);
  ASSERT_TRUE(out.IsOk() && out.HasAlpha());
  EXPECT_EQ(out.GetRed(0, 0), 255);
  EXPECT_EQ(out.GetGreen(0, 0), 0);
  // The mean of 255 and 0 is 127.5, rounded up to 128.
  EXPECT_EQ(out.GetAlpha(0, 0), 128);
  // Wholly transparent cells are transparent black.
  wxImage clear = fixtures::SolidImage(4, 4, 90, 90, 90, 0);
  // With every alpha 0 the colour weights sum to zero, so the grey 90 must not survive.
  out = ScaleFrame(clear, 2, 2);
  EXPECT_TRUE(fixtures::SameImage(out, fixtures::SolidImage(2, 2, 0, 0, 0, 0)));
}

TEST(ScaleFrame, EnlargingRepeatsPixelsAndBadInputGivesNothing) {
  wxImage small = fixtures::PatternImage(2, 3, 5);
  wxImage out = ScaleFrame(small, 4, 6);
  // The loop below reads up to pixel (3, 5), so a wrong size has to stop the test here.
  ASSERT_EQ(out.GetSize(), wxSize(4, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) {
      // At exactly twice the size, output columns 0 and 1 both come from source column 0, and 2
      // and 3 from column 1; rows work alike.
      EXPECT_EQ(out.GetRed(x, y), small.GetRed(x / 2, y / 2));
      EXPECT_EQ(out.GetAlpha(x, y), small.GetAlpha(x / 2, y / 2));
    }
  wxImage noAlpha(3, 3);
  EXPECT_TRUE(ScaleFrame(noAlpha, 6, 6).HasAlpha());
  EXPECT_FALSE(ScaleFrame(wxImage(), 4, 4).IsOk());
  EXPECT_FALSE(ScaleFrame(small, 0, 4).IsOk());
}

TEST(MarkSaved, TheDocumentIsThatFileWithNothingUnsaved) {
  SpriteDocument document;
  ASSERT_EQ(document.InsertFrames({fixtures::PatternImage(2, 2)}, 0), EditResult::Changed);
  // Makes sure that the cleared flag below is the work of MarkSaved.
  ASSERT_TRUE(document.IsModified());
  document.MarkSaved("/sprites/walk.c16", SpriteFormat::C16);
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(document.Path(), "/sprites/walk.c16");
  EXPECT_EQ(document.Format(), SpriteFormat::C16);
  EXPECT_EQ(document.DisplayName(), "walk.c16");
  // The history survives the save; undoing makes the document differ again.
  ASSERT_TRUE(document.CanUndo());
  // This returns to the empty list from before the insert, which is not what was saved. The path
  // stays, since undo brings back frames and not the file's identity.
  ASSERT_TRUE(document.Undo());
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(document.Path(), "/sprites/walk.c16");
}

}  // namespace
