// SPDX-License-Identifier: GPL-3.0-or-later
// Every edit met by a failed allocation at each point on its way: it reports
// OutOfMemory and leaves the frames, the histories and the saved state as
// they were, or it succeeds whole with one undo step.
#include <gtest/gtest.h>

#include <functional>

#include "document/frame_order.h"
#include "document/sprite_document.h"
#include "failing_new.h"
#include "fixtures.h"
#include "test_env.h"

namespace {

// What an edit is given, made before allocations start failing: the edits
// take their lists by value, so a call copies them before the edit begins.
struct Args {
  std::vector<size_t> indices;
  FrameList frames;
  wxString name;
};

struct Case {
  const char* name;
  std::vector<size_t> indices;
  std::function<EditResult(SpriteDocument&, Args&)> edit;
};

TEST(EditOutOfMemory, AFailedAllocationLeavesTheDocumentAndItsHistoriesAsTheyWere) {
#ifdef TESSALOOM_SANITIZED_BUILD
  GTEST_SKIP() << "the sanitizers' operator new is not replaced";
#endif
  const FrameList letters = {fixtures::SolidImage(3, 2, 1, 0, 0), fixtures::SolidImage(3, 2, 2, 0, 0),
                             fixtures::SolidImage(3, 2, 3, 0, 0), fixtures::PatternImage(4, 4)};
  const wxImage plain(2, 2);  // no alpha: the replacement gets some
  const tint::TintValues red{200, 128, 90, 128, 128};
  const Case cases[] = {
      {"insert", {}, [](SpriteDocument& d, Args& a) { return d.InsertFrames(a.frames, 1); }},
      {"replace", {}, [&](SpriteDocument& d, Args&) { return d.ReplaceFrame(2, plain); }},
      {"delete", {0, 2}, [](SpriteDocument& d, Args& a) { return d.DeleteFrames(std::move(a.indices)); }},
      {"duplicate", {1, 3}, [](SpriteDocument& d, Args& a) { return d.DuplicateFrames(std::move(a.indices)); }},
      {"reverse", ReversedOrder(4, {0, 1, 2, 3}),
       [](SpriteDocument& d, Args& a) { return d.ReorderFrames(a.indices, a.name); }},
      {"slice", {}, [](SpriteDocument& d, Args& a) { return d.ReplaceFrameWithFrames(0, a.frames); }},
      {"tint", {0, 3}, [&](SpriteDocument& d, Args& a) { return d.ApplyTint(std::move(a.indices), red, {}); }},
      {"flip", {3},
       [](SpriteDocument& d, Args& a) { return d.TransformFrames(std::move(a.indices), FrameTransform::FlipHorizontal); }},
      {"saved frames", {}, [](SpriteDocument& d, Args& a) { return d.TakeSavedFrames(std::move(a.frames), a.name); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteDocument doc;
    ASSERT_EQ(doc.InsertFrames(letters, 0), EditResult::Changed);
    ASSERT_EQ(doc.DeleteFrames({1}), EditResult::Changed);
    ASSERT_TRUE(doc.Undo());  // a redo step, which a real edit clears
    const FrameList before = doc.Frames();
    const bool modified = doc.IsModified();
    bool succeeded = false;
    for (long failAt = 0; failAt < 10000 && !succeeded; ++failAt) {
      Args args{c.indices, letters, "Reverse Order"};
      failingnew::Arm(failAt);
      const EditResult result = c.edit(doc, args);
      const bool failed = failingnew::Disarm();
      if (!failed) {
        succeeded = true;
        EXPECT_EQ(result, EditResult::Changed);
        EXPECT_GT(failAt, 0) << "the edit allocated nothing";
        EXPECT_FALSE(doc.CanRedo());
        ASSERT_TRUE(doc.Undo());
        break;
      }
      ASSERT_EQ(result, EditResult::OutOfMemory) << "failing allocation " << failAt;
      // Nothing moved: the same frames (the very same pixels), the same steps.
      ASSERT_EQ(doc.FrameCount(), before.size()) << "failing allocation " << failAt;
      for (size_t i = 0; i < before.size(); ++i) ASSERT_TRUE(doc.Frames()[i].IsSameAs(before[i]));
      ASSERT_EQ(doc.UndoName(), "Insert Frames") << "failing allocation " << failAt;
      ASSERT_EQ(doc.RedoName(), "Delete Frames") << "failing allocation " << failAt;
      ASSERT_EQ(doc.IsModified(), modified) << "failing allocation " << failAt;
    }
    EXPECT_TRUE(succeeded);
    // After the successful edit's undo: back where the failures left it.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(doc.Frames()[i].IsSameAs(before[i]));
    EXPECT_EQ(doc.UndoName(), "Insert Frames");
  }
}

}  // namespace
