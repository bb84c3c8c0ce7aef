// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/sprite_document.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <string>

#include "failure_checks.h"
#include "fixtures.h"
#include "test_env.h"

namespace {

// Exercises a sprite document's whole state: frames, path, format, pixel format, modified flag and
// the undo and redo histories. The tests first bring a document into a state far from new, then
// load, fail to load or reset, and check what was replaced or kept. Pictures to load are written
// as PNG files into temporary folders. The last test also follows the address of one frame's
// pixels, to see when their memory goes back to the system.
std::string WritePng(const std::string& dir, const std::string& name, const wxImage& image) {
  const std::string path = dir + "/" + name;
  EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
  return path;
}

// Used both for a fresh document and after Reset, so the two can't drift apart. A field added to
// the document's state needs a check here, or Reset could miss it unnoticed.
void ExpectNewDocument(const SpriteDocument& doc) {
  EXPECT_EQ(doc.DisplayName(), "Untitled");
  EXPECT_TRUE(doc.Path().empty());
  EXPECT_EQ(doc.FrameCount(), 0u);
  EXPECT_EQ(doc.Format(), SpriteFormat::S32);
  EXPECT_EQ(doc.PixelFormat(), PixelFormat16::RGB565);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
}

TEST(SpriteDocument, NewAndResetGiveTheNewDocumentState) {
  SpriteDocument doc;
  ExpectNewDocument(doc);
  doc.InsertFrames({fixtures::SolidImage(2, 2, 1, 2, 3)}, 0);
  // Two inserts and one undo leave a step in each history, so Reset has both to clear.
  doc.InsertFrames({fixtures::SolidImage(2, 2, 1, 2, 3)}, 0);
  doc.Undo();
  doc.SetPath("/x/walk.c16");
  doc.SetFormat(SpriteFormat::C16);
  doc.SetPixelFormat(PixelFormat16::RGB555);
  doc.Reset();
  ExpectNewDocument(doc);
}

TEST(SpriteDocument, LoadingAPictureReplacesEverythingAndClearsTheHistories) {
  const std::string dir = testenv::MakeTempDir("load");
  // The false skips clearing the pixels, so SetRGB must fill the whole picture. It has no alpha
  // channel, yet the loaded frame is expected to have one.
  wxImage opaque(3, 2, false);
  opaque.SetRGB(wxRect(0, 0, 3, 2), 9, 8, 7);
  const std::string path = WritePng(dir, "walk.png", opaque);

  SpriteDocument doc;
  doc.InsertFrames({fixtures::SolidImage(2, 2, 1, 2, 3)}, 0);
  doc.InsertFrames({fixtures::SolidImage(2, 2, 1, 2, 3)}, 0);
  doc.Undo();
  doc.SetFormat(SpriteFormat::C16);
  doc.SetPixelFormat(PixelFormat16::RGB555);
  ASSERT_TRUE(doc.CanUndo() && doc.CanRedo());

  ASSERT_TRUE(Succeeded(doc.Load(path, {})));
  ASSERT_EQ(doc.FrameCount(), 1u);
  EXPECT_TRUE(doc.Frames()[0].HasAlpha());
  EXPECT_EQ(doc.Frames()[0].GetRed(1, 1), 9);
  EXPECT_EQ(doc.Path(), wxString(path));
  EXPECT_EQ(doc.DisplayName(), "walk.png");
  EXPECT_EQ(doc.Format(), SpriteFormat::S32);
  EXPECT_EQ(doc.PixelFormat(), PixelFormat16::RGB565);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
}

TEST(SpriteDocument, AFailedLoadLeavesEverythingAsItWas) {
  const std::string dir = testenv::MakeTempDir("fail");
  const std::string good = WritePng(dir, "good.png", fixtures::PatternImage(4, 4));
  const std::string broken = dir + "/broken.png";
  std::vector<uint8_t> bytes = fixtures::ReadFileBytes(good);
  // Half a PNG still starts with a valid signature, so the load fails in the middle of decoding,
  // while the missing file fails at opening.
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(fixtures::WriteFileBytes(broken, bytes));

  SpriteDocument doc;
  ASSERT_TRUE(Succeeded(doc.Load(good, {})));
  doc.SetPixelFormat(PixelFormat16::RGB555);
  // After these two inserts and the undo the document holds two frames, is modified and can go
  // both ways in its history, so a failed load has something to spoil in each.
  doc.InsertFrames({fixtures::SolidImage(2, 2, 1, 2, 3)}, -1);
  doc.InsertFrames({fixtures::SolidImage(2, 2, 4, 5, 6)}, -1);
  doc.Undo();
  const FrameList frames = doc.Frames();

  for (const std::string& path : {broken, dir + "/missing.png"}) {
    SCOPED_TRACE(path);
    // The result is true when the load failed, hence no Succeeded here.
    EXPECT_TRUE(doc.Load(path, {}));
    ASSERT_EQ(doc.FrameCount(), frames.size());
    // IsSameAs compares the shared pixel data by identity, not by value: the document must still
    // hold the very same images, not equal copies.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(doc.Frames()[i].IsSameAs(frames[i]));
    EXPECT_EQ(doc.Path(), wxString(good));
    EXPECT_EQ(doc.Format(), SpriteFormat::S32);
    EXPECT_EQ(doc.PixelFormat(), PixelFormat16::RGB555);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_TRUE(doc.CanRedo());
  }
}

TEST(SpriteDocument, ChangingThePixelFormatIsNotAnEdit) {
  SpriteDocument doc;
  // RGB555 differs from the default RGB565, so the call does change something.
  doc.SetPixelFormat(PixelFormat16::RGB555);
  EXPECT_EQ(doc.PixelFormat(), PixelFormat16::RGB555);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.CanUndo());
}

// A long sprite's frames share blocks of memory: an edit keeps them for Undo,
// and they go back to the system when the document no longer holds them.
TEST(SpriteDocument, TheMemoryOfALongSpriteIsReturnedWhenTheDocumentLetsItGo) {
#if !defined(__linux__) && !defined(_WIN32)
  GTEST_SKIP() << "frames share blocks of memory from the system on Linux and Windows only";
#endif
  const std::string dir = testenv::MakeTempDir("blocks");
  FrameList frames(200, fixtures::SolidImage(128, 128, 10, 20, 30));
  const std::string sprite = dir + "/long.s16", small = dir + "/small.png";
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(SaveSpriteFile(sprite, SpriteFormat::S16, frames, options, {})));
  WritePng(dir, "small.png", fixtures::SolidImage(2, 2, 1, 2, 3));
  frames.clear();

  SpriteDocument doc;
  ASSERT_TRUE(Succeeded(doc.Load(sprite, {})));
  // Kept only as an address to ask the system about; it must not be read through once the document
  // may have let go of it.
  const unsigned char* middle = doc.Frames()[150].GetData();  // a frame of a large batch
  // From here the deleted frame 150 is held by the undo history alone, so its memory must stay
  // mapped.
  ASSERT_EQ(doc.DeleteFrames({0, 150}), EditResult::Changed);
  ASSERT_EQ(doc.InsertFrames({fixtures::SolidImage(2, 2, 1, 2, 3)}, 0), EditResult::Changed);  // an edit trims the histories
  ASSERT_TRUE(testenv::Mapped(middle));
  // The first undo takes back the insert, the second the deletion, which puts the frame at index
  // 150 again.
  ASSERT_TRUE(doc.Undo() && doc.Undo());
  // 10 >> 3 is 1, which widens back to 8. The last pixel is read to show that the frame's far end
  // is intact as well.
  EXPECT_EQ(doc.Frames()[150].GetRed(127, 127), 8);  // 10 in five bits
  ASSERT_TRUE(Succeeded(doc.Load(small, {})));
  // The load replaced the frames and cleared the histories, so nothing holds the block any more.
  EXPECT_FALSE(testenv::Mapped(middle));

  ASSERT_TRUE(Succeeded(doc.Load(sprite, {})));
  middle = doc.Frames()[150].GetData();
  // The same release, this time through Reset and with no edits made.
  doc.Reset();
  EXPECT_FALSE(testenv::Mapped(middle));
}

}  // namespace
