// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/sprite_document.h"
#include "fixtures.h"
#include "formats/pixels16.h"
#include "tint/tint.h"

namespace {

// Frame "A" is a 2 x 2 picture whose red channel is 'A', and so on, so a frame
// list reads back as a string.
wxImage Letter(char name, int height = 2) { return fixtures::SolidImage(2, height, name, 60, 90, 255); }

FrameList Letters(const std::string& names) {
  FrameList frames;
  for (char c : names) frames.push_back(Letter(c));
  return frames;
}

std::string Names(const SpriteDocument& doc) {
  std::string s;
  for (const wxImage& f : doc.Frames()) s += f.IsOk() ? static_cast<char>(f.GetRed(0, 0)) : '?';
  return s;
}

// True when every frame shares its pixel storage with the one in `before`.
bool SameStorage(const FrameList& a, const FrameList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].IsSameAs(b[i]) || a[i].GetData() != b[i].GetData()) return false;
  }
  return true;
}

class EditsTest : public testing::Test {
 protected:
  // A B C D E, unmodified as if freshly loaded; the insert that built them is
  // the one step of history below the edits under test.
  void SetUp() override {
    doc.Reset();
    ASSERT_EQ(doc.InsertFrames(Letters("ABCDE"), 0), EditResult::Changed);
    doc.SetModified(false);
    base = doc.Frames();
  }

  // Checks that an accepted edit left exactly one more undo step and that one
  // Undo brings back the very images of the base state.
  void ExpectOneStepBackToBase() {
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(SameStorage(doc.Frames(), base));
    ASSERT_TRUE(doc.Undo());  // the fixture's own insert
    EXPECT_FALSE(doc.CanUndo());
  }

  SpriteDocument doc;
  FrameList base;
};

TEST_F(EditsTest, DeleteFrames) {
  const std::pair<std::vector<size_t>, std::string> cases[] = {
      {{0, 2}, "BDE"}, {{2, 0}, "BDE"},  {{4, 9}, "ABCD"},      {{9}, "ABCDE"},
      {{}, "ABCDE"},   {{2, 2}, "ABDE"}, {{0, 1, 2, 3, 4}, ""},
  };
  for (const auto& [indices, want] : cases) {
    SCOPED_TRACE(want);
    SetUp();
    ASSERT_EQ(doc.DeleteFrames(indices), EditResult::Changed);
    EXPECT_EQ(Names(doc), want);
    // Even a delete that removed nothing is one step.
    ExpectOneStepBackToBase();
  }
  SpriteDocument empty;
  EXPECT_EQ(empty.DeleteFrames({0}), EditResult::Unchanged);
  EXPECT_FALSE(empty.CanUndo());
  EXPECT_FALSE(empty.IsModified());
}

TEST_F(EditsTest, DuplicateFrames) {
  const std::pair<std::vector<size_t>, std::string> cases[] = {
      {{1, 3}, "ABCDBDE"}, {{3, 1}, "ABCDBDE"}, {{4}, "ABCDEE"}, {{0, 1}, "ABABCDE"}, {{1, 1}, "ABBCDE"},
  };
  for (const auto& [indices, want] : cases) {
    SCOPED_TRACE(want);
    SetUp();
    ASSERT_EQ(doc.DuplicateFrames(indices), EditResult::Changed);
    EXPECT_EQ(Names(doc), want);
    ExpectOneStepBackToBase();
  }
  // No valid place for the copies, or nothing to copy: refused outright.
  for (const std::vector<size_t>& indices : std::vector<std::vector<size_t>>{{5}, {1, 7}, {}}) {
    SetUp();
    EXPECT_EQ(doc.DuplicateFrames(indices), EditResult::Unchanged);
    EXPECT_EQ(Names(doc), "ABCDE");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanRedo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.CanUndo());
  }
}

TEST_F(EditsTest, InsertFramesPositions) {
  const std::pair<int, std::string> cases[] = {
      {7, "ABCDEXY"}, {5, "ABCDEXY"}, {-1, "ABCDEXY"}, {0, "XYABCDE"}, {1, "AXYBCDE"},
  };
  for (const auto& [position, want] : cases) {
    SCOPED_TRACE(position);
    SetUp();
    const FrameList inserted = Letters("XY");
    ASSERT_EQ(doc.InsertFrames(inserted, position), EditResult::Changed);
    EXPECT_EQ(Names(doc), want);
    // Inserted as they are: the very images passed in.
    EXPECT_TRUE(doc.Frames()[want.find('X')].IsSameAs(inserted[0]));
    ExpectOneStepBackToBase();
  }
  EXPECT_EQ(doc.InsertFrames({}, 0), EditResult::Unchanged);
}

TEST_F(EditsTest, ReplaceFrameGivesAlphaWithoutTouchingTheCallersImage) {
  wxImage plain(3, 3, false);
  plain.SetRGB(wxRect(0, 0, 3, 3), 'Z', 0, 0);
  ASSERT_EQ(doc.ReplaceFrame(2, plain), EditResult::Changed);
  EXPECT_EQ(Names(doc), "ABZDE");
  EXPECT_TRUE(doc.Frames()[2].HasAlpha());
  EXPECT_FALSE(plain.HasAlpha());
  EXPECT_NE(doc.Frames()[2].GetData(), plain.GetData());
  ExpectOneStepBackToBase();

  SetUp();
  EXPECT_EQ(doc.ReplaceFrame(5, plain), EditResult::Unchanged);
  EXPECT_EQ(Names(doc), "ABCDE");
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(EditsTest, ReorderFramesTakesOnlyAPermutation) {
  ASSERT_EQ(doc.ReorderFrames({4, 0, 1, 2, 3}), EditResult::Changed);
  EXPECT_EQ(Names(doc), "EABCD");
  ExpectOneStepBackToBase();
  for (const std::vector<size_t>& order :
       std::vector<std::vector<size_t>>{{0, 1, 2, 3}, {0, 1, 2, 3, 4, 0}, {0, 0, 1, 2, 3}, {0, 1, 2, 3, 5}}) {
    SetUp();
    EXPECT_EQ(doc.ReorderFrames(order), EditResult::Unchanged);
    EXPECT_EQ(Names(doc), "ABCDE");
    EXPECT_FALSE(doc.IsModified());
  }
}

TEST_F(EditsTest, ReplaceFrameWithFrames) {
  ASSERT_EQ(doc.ReplaceFrameWithFrames(4, Letters("XYZ")), EditResult::Changed);
  EXPECT_EQ(Names(doc), "ABCDXYZ");
  ExpectOneStepBackToBase();
  SetUp();
  ASSERT_EQ(doc.ReplaceFrameWithFrames(0, Letters("X")), EditResult::Changed);
  EXPECT_EQ(Names(doc), "XBCDE");
  SetUp();
  EXPECT_EQ(doc.ReplaceFrameWithFrames(5, Letters("X")), EditResult::Unchanged);
  EXPECT_EQ(doc.ReplaceFrameWithFrames(1, {}), EditResult::Unchanged);
  EXPECT_EQ(Names(doc), "ABCDE");
  EXPECT_FALSE(doc.IsModified());
}

TEST(UndoHistory, KeepsTheLatestHundredSteps) {
  SpriteDocument doc;
  std::string want;
  for (int i = 0; i < 101; ++i) {
    const char c = static_cast<char>('!' + i);
    ASSERT_EQ(doc.InsertFrames({Letter(c)}, -1), EditResult::Changed);
    want += c;
  }
  EXPECT_EQ(Names(doc), want);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(doc.Undo()) << i;
  // The first edit's snapshot (the empty list) was forgotten.
  EXPECT_EQ(Names(doc), want.substr(0, 1));
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.Undo());
  EXPECT_EQ(Names(doc), want.substr(0, 1));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(doc.Redo()) << i;
  EXPECT_EQ(Names(doc), want);
  EXPECT_FALSE(doc.Redo());
}

TEST_F(EditsTest, UndoRedoAndANewEditClearsRedo) {
  ASSERT_EQ(doc.DeleteFrames({0}), EditResult::Changed);
  const FrameList afterDelete = doc.Frames();
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(SameStorage(doc.Frames(), base));
  EXPECT_TRUE(doc.CanRedo());
  ASSERT_TRUE(doc.Redo());
  EXPECT_TRUE(SameStorage(doc.Frames(), afterDelete));
  ASSERT_TRUE(doc.Undo());
  ASSERT_EQ(doc.DuplicateFrames({0}), EditResult::Changed);
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_FALSE(doc.Redo());
  EXPECT_EQ(Names(doc), "AABCDE");
}

TEST_F(EditsTest, UndoAndRedoMarkModifiedButKeepFileState) {
  doc.SetPath("/somewhere/walk.c16");
  doc.SetFormat(SpriteFormat::C16);
  doc.SetPixelFormat(PixelFormat16::RGB555);
  ASSERT_EQ(doc.DeleteFrames({1}), EditResult::Changed);
  doc.SetModified(false);  // as a save would
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.IsModified());
  doc.SetModified(false);
  ASSERT_TRUE(doc.Redo());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.Path(), "/somewhere/walk.c16");
  EXPECT_EQ(doc.Format(), SpriteFormat::C16);
  EXPECT_EQ(doc.PixelFormat(), PixelFormat16::RGB555);
}

TEST_F(EditsTest, TheSavedStateIsFoundAgainByUndoAndRedoUntilAnEditDropsIt) {
  // Saved at A B C D E (the fixture): away and back in both directions.
  ASSERT_EQ(doc.DeleteFrames({1}), EditResult::Changed);
  ASSERT_EQ(doc.DeleteFrames({0}), EditResult::Changed);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.IsModified());
  ASSERT_TRUE(doc.Undo());  // before the fixture's insert: not the file either
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.Redo());
  EXPECT_FALSE(doc.IsModified());

  // Saved after the first delete, then undone past it: an edit now throws
  // the saved state away with the redo history, so nothing matches the file.
  ASSERT_TRUE(doc.Redo());
  doc.MarkSaved("/sprites/walk.c16", SpriteFormat::C16);
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Redo());
  EXPECT_FALSE(doc.IsModified());
  ASSERT_TRUE(doc.Undo());
  ASSERT_EQ(doc.ReorderFrames({4, 3, 2, 1, 0}), EditResult::Changed);
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.Redo());
  EXPECT_TRUE(doc.IsModified());

  // A saved state that falls off the front of the history is never matched.
  doc.SetModified(false);
  for (size_t i = 0; i <= SpriteDocument::MaxUndoSteps; ++i) ASSERT_EQ(doc.DuplicateFrames({0}), EditResult::Changed);
  while (doc.Undo()) EXPECT_TRUE(doc.IsModified());
}

TEST_F(EditsTest, EveryStepIsNamedForTheEditMenu) {
  EXPECT_EQ(doc.UndoName(), "Insert Frames");
  EXPECT_EQ(doc.RedoName(), "");
  ASSERT_EQ(doc.ReplaceFrame(0, Letter('Z', 3)), EditResult::Changed);
  EXPECT_EQ(doc.UndoName(), "Replace Frame Image");
  doc.NameLastStep("Paste");
  ASSERT_EQ(doc.TransformFrames({0}, FrameTransform::RotateClockwise), EditResult::Changed);
  EXPECT_EQ(doc.UndoName(), L"Rotate 90\u00B0 Clockwise");
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.RedoName(), L"Rotate 90\u00B0 Clockwise");
  EXPECT_EQ(doc.UndoName(), "Paste");
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.RedoName(), "Paste");
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(doc.UndoName(), "Paste");
  EXPECT_EQ(doc.RedoName(), L"Rotate 90\u00B0 Clockwise");
  ASSERT_EQ(doc.DeleteFrames({0}), EditResult::Changed);
  EXPECT_EQ(doc.UndoName(), "Delete Frames");
  EXPECT_EQ(doc.RedoName(), "");

  // What a save wrote, as one named step after which nothing is unsaved.
  doc.TakeSavedFrames(Letters("XY"), "Colours as Saved");
  EXPECT_EQ(Names(doc), "XY");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.UndoName(), "Colours as Saved");
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(Names(doc), "BCDE");
  EXPECT_TRUE(doc.IsModified());
}

TEST(UndoHistory, SnapshotsShareThePixelsOfAnUnchangedSprite) {
  SpriteDocument doc;
  FrameList frames;
  for (int i = 0; i < 500; ++i) frames.push_back(fixtures::SolidImage(4, 4, 1, 2, 3));
  ASSERT_EQ(doc.InsertFrames(frames, 0), EditResult::Changed);
  std::vector<size_t> reversed(500);
  for (size_t i = 0; i < 500; ++i) reversed[i] = 499 - i;
  for (int i = 0; i < 150; ++i) ASSERT_EQ(doc.ReorderFrames(reversed), EditResult::Changed);
  while (doc.CanUndo()) doc.Undo();
  // After 150 moves and 100 undos every frame is still one of the originals.
  for (size_t i = 0; i < 500; ++i) {
    EXPECT_TRUE(doc.Frames()[i].IsSameAs(frames[i]) || doc.Frames()[i].IsSameAs(frames[499 - i]));
  }
}

// Frames 40 rows high: TintImage reports rows 0 and 32 and then 40 of 40.
class ApplyTintTest : public testing::Test {
 protected:
  void SetUp() override {
    FrameList frames;
    for (char c : std::string("ABCDEF")) frames.push_back(Letter(c, 40));
    doc.InsertFrames(frames, 0);
    before = doc.Frames();
    for (const wxImage& f : before) pixelsBefore.push_back(f.Copy());
  }

  // The original images must never change, whatever happened to the document.
  void ExpectOriginalPixelsIntact() {
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(fixtures::SameImage(before[i], pixelsBefore[i])) << i;
  }

  struct Call {
    int done, total;
    wxString message;
  };

  SpriteDocument doc;
  FrameList before, pixelsBefore;
  const tint::TintValues red{200, 128, 128, 128, 128};
};

TEST_F(ApplyTintTest, RecoloursEachFrameOnceWithProgressMessages) {
  std::vector<Call> calls;
  ASSERT_EQ(doc.ApplyTint({5, 2, 2}, red, [&](int done, int total, const wxString& message) {
    calls.push_back({done, total, message});
    return true;
  }), EditResult::Changed);
  const std::vector<std::pair<int, const char*>> want = {
      {0, "Tinting frame 2 (1 of 2)"},    {800, "Tinting frame 2 (1 of 2)"},  {1000, "Tinting frame 2 (1 of 2)"},
      {1000, "Tinting frame 5 (2 of 2)"}, {1800, "Tinting frame 5 (2 of 2)"}, {2000, "Tinting frame 5 (2 of 2)"},
  };
  ASSERT_EQ(calls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(calls[i].done, want[i].first) << i;
    EXPECT_EQ(calls[i].total, 2000) << i;
    EXPECT_EQ(calls[i].message, want[i].second) << i;
  }
  for (size_t i = 0; i < 6; ++i) {
    if (i == 2 || i == 5) {
      EXPECT_TRUE(fixtures::SameImage(doc.Frames()[i], tint::TintImage(before[i], red, {}))) << i;
    } else {
      EXPECT_TRUE(doc.Frames()[i].IsSameAs(before[i])) << i;
    }
  }
  ExpectOriginalPixelsIntact();
  // One step for all frames, and it restores the very images.
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(SameStorage(doc.Frames(), before));
  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(ApplyTintTest, NothingToDoMakesNoStep) {
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Redo());
  doc.SetModified(false);
  int calls = 0;
  const ProgressCallback count = [&](int, int, const wxString&) { return ++calls > 0; };
  EXPECT_EQ(doc.ApplyTint({0, 1}, tint::kNeutralTint, count), EditResult::Unchanged);
  EXPECT_EQ(doc.ApplyTint({6, 99}, red, count), EditResult::Unchanged);
  EXPECT_EQ(doc.ApplyTint({}, red, count), EditResult::Unchanged);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(SameStorage(doc.Frames(), before));
  EXPECT_FALSE(doc.IsModified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.CanUndo());  // only the fixture's insert was there
}

TEST_F(ApplyTintTest, CancelLeavesTheDocumentExactlyAsItWas) {
  ASSERT_EQ(doc.DeleteFrames({}), EditResult::Changed);  // something to redo after the undo
  ASSERT_TRUE(doc.Undo());
  doc.SetModified(false);
  // Cancel on the first call, in the middle of the second frame, and on the
  // very last call.
  for (int cancelAt : {1, 5, 6}) {
    SCOPED_TRACE(cancelAt);
    int calls = 0;
    EXPECT_EQ(doc.ApplyTint({0, 3}, red, [&](int, int, const wxString&) { return ++calls < cancelAt; }), EditResult::Unchanged);
    EXPECT_EQ(calls, cancelAt);
    EXPECT_TRUE(SameStorage(doc.Frames(), before));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.CanRedo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Undo());
    doc.SetModified(false);
  }
  ExpectOriginalPixelsIntact();
}

TEST_F(ApplyTintTest, WithoutProgressAndOnAFrameWithoutAlpha) {
  wxImage plain(2, 2, false);
  plain.SetRGB(wxRect(0, 0, 2, 2), 10, 20, 30);
  ASSERT_EQ(doc.InsertFrames({plain}, -1), EditResult::Changed);  // inserted as it is, without alpha
  ASSERT_FALSE(doc.Frames()[6].HasAlpha());
  ASSERT_EQ(doc.ApplyTint({6}, red, {}), EditResult::Changed);
  EXPECT_TRUE(doc.Frames()[6].HasAlpha());
  EXPECT_EQ(doc.Frames()[6].GetRed(0, 0), tint::TintColour(10, 20, 30, red).r);
  EXPECT_FALSE(plain.HasAlpha());
  EXPECT_EQ(plain.GetRed(0, 0), 10);
}

TEST(ApplyTint, SkipsInvalidFrames) {
  SpriteDocument doc;
  ASSERT_EQ(doc.InsertFrames({wxImage(), Letter('A')}, 0), EditResult::Changed);
  ASSERT_EQ(doc.ApplyTint({0, 1}, {200, 128, 128, 128, 128}, {}), EditResult::Changed);
  EXPECT_FALSE(doc.Frames()[0].IsOk());
  EXPECT_NE(doc.Frames()[1].GetRed(0, 0), 'A');
}

}  // namespace

namespace {

// A frame whose colours are exact 16-bit colours of the layout, as frames read
// from S16, C16 and BLK files are, with one transparent pixel.
wxImage WordFrame(PixelFormat16 layout) {
  wxImage frame(5, 40, false);
  frame.InitAlpha();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 5; ++x) {
      const Rgba8 c = UnpackPixel16(static_cast<uint16_t>(0x1234 + 977 * (y * 5 + x)) | 1, layout);
      frame.SetRGB(x, y, c.r, c.g, c.b);
      frame.SetAlpha(x, y, c.a);
    }
  }
  frame.SetAlpha(0, 0, 0);
  return frame;
}

TEST(ApplyTint, SixteenBitDocumentsAreTintedWordByWordAsTheGameDoes) {
  const tint::TintValues values{160, 128, 100, 128, 128};
  for (SpriteFormat format : {SpriteFormat::S16, SpriteFormat::C16, SpriteFormat::BLK}) {
    for (PixelFormat16 layout : {PixelFormat16::RGB565, PixelFormat16::RGB555}) {
      SCOPED_TRACE(testing::Message() << int(format) << " " << int(layout));
      SpriteDocument doc;
      doc.SetFormat(format);
      doc.SetPixelFormat(layout);
      const wxImage frame = WordFrame(layout);
      ASSERT_EQ(doc.InsertFrames({frame}, 0), EditResult::Changed);
      int calls = 0;
      ASSERT_EQ(doc.ApplyTint({0}, values, [&](int, int, const wxString&) { return ++calls > 0; }), EditResult::Changed);
      EXPECT_EQ(calls, 3);  // rows 0 and 32, then the end, as on 8-bit colours
      const wxImage& got = doc.Frames()[0];
      const auto wordLayout = layout == PixelFormat16::RGB565 ? tint::WordLayout::RGB565 : tint::WordLayout::RGB555;
      for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 5; ++x) {
          const uint16_t word =
              PackPixel16(frame.GetRed(x, y), frame.GetGreen(x, y), frame.GetBlue(x, y), frame.GetAlpha(x, y), layout);
          const Rgba8 want = UnpackPixel16(tint::TintWord(word, values, wordLayout), layout);
          ASSERT_EQ(got.GetRed(x, y), want.r) << x << "," << y;
          ASSERT_EQ(got.GetGreen(x, y), want.g) << x << "," << y;
          ASSERT_EQ(got.GetBlue(x, y), want.b) << x << "," << y;
          ASSERT_EQ(got.GetAlpha(x, y), want.a) << x << "," << y;
        }
      }
    }
  }
  // Pictures, S32 and BLK32 keep the 8-bit transform.
  for (SpriteFormat format : {SpriteFormat::S32, SpriteFormat::BLK32, SpriteFormat::BMP}) {
    SpriteDocument doc;
    doc.SetFormat(format);
    const wxImage frame = WordFrame(PixelFormat16::RGB565);
    ASSERT_EQ(doc.InsertFrames({frame}, 0), EditResult::Changed);
    ASSERT_EQ(doc.ApplyTint({0}, values, {}), EditResult::Changed);
    EXPECT_TRUE(fixtures::SameImage(doc.Frames()[0], tint::TintImage(frame, values, {}))) << int(format);
  }
}

}  // namespace
