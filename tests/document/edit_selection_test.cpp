// SPDX-License-Identifier: GPL-3.0-or-later
// Which frames an edit leaves selected.
#include "document/edit_selection.h"

#include <gtest/gtest.h>

namespace {

using Indices = std::vector<size_t>;

TEST(EditSelection, AfterDeleteTheFrameNowAtTheFirstDeletedPlace) {
  struct Case {
    Indices deleted;
    size_t remaining;
    Indices indices;
    int current;
  } cases[] = {
      {{1, 3}, 3, {1}, 1},   // A B C D E without B and D: C
      {{3, 1}, 3, {1}, 1},   // in any order
      {{3, 4}, 3, {2}, 2},   // reached the end: the last frame
      {{0}, 4, {0}, 0},      // the first frame
      {{0, 1, 2}, 0, {}, -1},  // nothing left
      {{}, 5, {0}, 0},       // nothing deleted
  };
  for (const Case& c : cases) {
    const FrameSelection got = SelectionAfterDelete(c.deleted, c.remaining);
    EXPECT_EQ(got.indices, c.indices) << c.remaining;
    EXPECT_EQ(got.current, c.current) << c.remaining;
  }
}

TEST(EditSelection, AfterDuplicateTheCopiesAfterTheLastFrame) {
  EXPECT_EQ(SelectionAfterDuplicate({4}).indices, (Indices{5}));
  const FrameSelection two = SelectionAfterDuplicate({2, 0, 2});
  EXPECT_EQ(two.indices, (Indices{3, 4}));
  EXPECT_EQ(two.current, 3);
  EXPECT_EQ(SelectionAfterDuplicate({}).current, -1);
}

TEST(EditSelection, KeptWhereTheIndicesStillExist) {
  struct Case {
    Indices selection;
    int current;
    size_t count;
    Indices indices;
    int expectedCurrent;
  } cases[] = {
      {{1, 3}, 3, 5, {1, 3}, 3},  // nothing lost
      {{1, 4}, 4, 3, {1}, 2},     // 4 is gone; current moves to the last frame
      {{6, 7}, 6, 3, {2}, 2},     // none left: the last frame
      {{}, -1, 2, {1}, 1},        // nothing was selected
      {{0}, 0, 0, {}, -1},        // empty list
  };
  for (const Case& c : cases) {
    const FrameSelection got = SelectionKept(c.selection, c.current, c.count);
    EXPECT_EQ(got.indices, c.indices) << c.count;
    EXPECT_EQ(got.current, c.expectedCurrent) << c.count;
  }
  EXPECT_EQ(FirstFrameSelection(3).indices, (Indices{0}));
  EXPECT_EQ(FirstFrameSelection(0).current, -1);
}

TEST(EditSelection, AfterAReorderTheSameFramesAtTheirNewPlaces) {
  const Indices reversed{3, 2, 1, 0};
  const FrameSelection one = SelectionAfterReorder(reversed, {1}, 1);
  EXPECT_EQ(one.indices, (Indices{2}));
  EXPECT_EQ(one.current, 2);
  const FrameSelection two = SelectionAfterReorder({0, 3, 2, 1}, {1, 3}, 3);
  EXPECT_EQ(two.indices, (Indices{1, 3}));
  EXPECT_EQ(two.current, 1);
  const FrameSelection none = SelectionAfterReorder(reversed, {7}, -1);
  EXPECT_TRUE(none.indices.empty());
  EXPECT_EQ(none.current, -1);
}

}  // namespace
