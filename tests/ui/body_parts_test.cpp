// SPDX-License-Identifier: GPL-3.0-or-later
// Body parts on the real main window: the attachment points drawn over the
// preview, dragged and nudged there with undo, saved with the sprite, a
// damaged attachment file reported, and the creature preview.
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <fstream>

#include "breed_fixture.h"
#include "command_test_support.h"
#include "document/creature.h"
#include "fixtures.h"
#include "ui/command_ids.h"
#include "ui/creature_preview.h"
#include "ui/preview_panel.h"

namespace {

using cmdtest::ExpectMessage;
using cmdtest::Join;

class BodyParts : public cmdtest::MainFrameTest {
 protected:
  void OpenBody() {
    body = breed::Write(dir);
    ASSERT_FALSE(body.empty());
    frame->OpenDocument(body);
    guitest::Pump();
    ASSERT_TRUE(Doc().HasPoints());
    ASSERT_EQ(frame->Preview()->CurrentFrame(), 0);
  }
  PreviewCanvas* Canvas() { return frame->Preview()->Canvas(); }
  AttachmentOverlay* Overlay() { return frame->PointsOverlay(); }
  void Mouse(wxEventType type, const wxPoint& where, bool leftHeld = false) {
    wxMouseEvent event(type);
    event.SetPosition(where);
    event.SetLeftDown(leftHeld || type == wxEVT_LEFT_DOWN);
    event.SetEventObject(Canvas());
    Canvas()->ProcessWindowEvent(event);
  }
  void Key(int code, bool shift = false) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    event.SetEventObject(Canvas());
    Canvas()->ProcessWindowEvent(event);
  }
  std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
  std::string body;
};

TEST_F(BodyParts, PointsAreShownAndDraggedPixelExactWithOneUndoStep) {
  OpenBody();
  EXPECT_TRUE(guitest::IsCommandEnabled(frame, ID_SHOW_POINTS));
  EXPECT_TRUE(Overlay()->Shown());
  EXPECT_TRUE(Overlay()->Active());
  ASSERT_GE(Canvas()->Scale(), 2.0);
  const AttPoint start = Doc().Points()[0][1];  // (6, 13), the left thigh's place
  const wxPoint from = Overlay()->PixelCentre(start);
  EXPECT_EQ(Overlay()->PointAt(from), 1);

  // Hovering names the point and where it is.
  Mouse(wxEVT_MOTION, from);
  EXPECT_EQ(Status(0), "Point 1 of frame 0: (6, 13)");

  // A drag through several pixels is one edit, on the pixel let go over.
  const AttPoint target{11, 3};
  Mouse(wxEVT_LEFT_DOWN, from);
  Mouse(wxEVT_MOTION, Overlay()->PixelCentre({8, 9}), true);
  EXPECT_EQ(Doc().Points()[0][1], start);  // nothing changes before the drop
  Mouse(wxEVT_MOTION, Overlay()->PixelCentre(target) + wxPoint(1, 1), true);
  Mouse(wxEVT_LEFT_UP, Overlay()->PixelCentre(target) + wxPoint(1, 1));
  EXPECT_EQ(Doc().Points()[0][1], target);
  EXPECT_EQ(Status(0), "Point 1 of frame 0: (11, 3)");
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(frame->GetTitle(), "b04a.c16 * - Tessaloom");
  // Dragged past the edge, a point stops at the frame's last pixel.
  Mouse(wxEVT_LEFT_DOWN, Overlay()->PixelCentre(target));
  Mouse(wxEVT_MOTION, Overlay()->PixelCentre({40, -9}), true);
  Mouse(wxEVT_LEFT_UP, Overlay()->PixelCentre({40, -9}));
  EXPECT_EQ(Doc().Points()[0][1], (AttPoint{23, 0}));

  Send(wxID_UNDO);
  EXPECT_EQ(Doc().Points()[0][1], target);
  Send(wxID_UNDO);
  EXPECT_EQ(Doc().Points()[0][1], start);
  EXPECT_FALSE(Doc().CanUndo());

  // A click elsewhere leaves the points alone; the arrow keys move the chosen one.
  Mouse(wxEVT_LEFT_DOWN, Overlay()->PixelCentre({3, 3}));
  Mouse(wxEVT_LEFT_UP, Overlay()->PixelCentre({3, 3}));
  EXPECT_EQ(Overlay()->SelectedPoint(), -1);
  EXPECT_FALSE(Doc().CanUndo());
  Mouse(wxEVT_LEFT_DOWN, from);
  Mouse(wxEVT_LEFT_UP, from);
  EXPECT_EQ(Overlay()->SelectedPoint(), 1);
  EXPECT_FALSE(Doc().CanUndo());
  Key(WXK_RIGHT);
  Key(WXK_UP, true);
  EXPECT_EQ(Doc().Points()[0][1], (AttPoint{7, 3}));

  // Saved: the attachment file beside it in the games' layout, the rest as they were.
  Send(wxID_SAVE);
  EXPECT_FALSE(Doc().IsModified());
  std::string expected = breed::AttText('b', 16);
  expected.replace(0, expected.find('\r'), "19 2 7 3 9 14 15 5 17 6 1 4 ");
  EXPECT_EQ(ReadText(dir + "/b04a.att"), expected);

  // Hidden, the points are not drawn and cannot be caught.
  Send(ID_SHOW_POINTS);
  EXPECT_FALSE(Overlay()->Shown());
  EXPECT_EQ(Overlay()->PointAt(Overlay()->PixelCentre({7, 3})), -1);
}

TEST_F(BodyParts, ADamagedAttachmentFileIsReportedAndTheSpriteOpens) {
  body = breed::Write(dir);
  std::ofstream(dir + "/a04a.att", std::ios::binary) << "7 12 10 8 \r\n";
  wxTEST_DIALOG(frame->OpenDocument(Join(dir, "a04a.c16")),
                ExpectMessage("Attachment Points",
                              "a04a.att has 1 line of points for 16 frames.\n\nThe sprite opened as it is. The "
                              "attachment file is written again only when its points are changed and saved.",
                              wxOK | wxICON_WARNING));
  EXPECT_EQ(Doc().FrameCount(), 16u);
  EXPECT_TRUE(Doc().HasPoints());
  // A sprite with no attachment file: nothing to show, nothing asked.
  frame->OpenDocument(WritePng("plain.png", fixtures::PatternImage(8, 8)));
  EXPECT_FALSE(Doc().HasPoints());
  EXPECT_FALSE(guitest::IsCommandEnabled(frame, ID_SHOW_POINTS));
  EXPECT_FALSE(guitest::IsCommandEnabled(frame, ID_CREATURE_PREVIEW));
}

TEST_F(BodyParts, CreaturePreviewJoinsThePartsAndFollowsThePoints) {
  OpenBody();
  ASSERT_TRUE(guitest::IsCommandEnabled(frame, ID_CREATURE_PREVIEW));
  Send(ID_CREATURE_PREVIEW);
  CreaturePreviewFrame* window = frame->CreaturePreview();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->OpenPart(), 'b');
  const CreatureParts parts = LoadCreatureParts(body);
  for (int f = 0; f < kCreatureFacings; ++f) {
    const auto facing = static_cast<CreatureFacing>(f);
    EXPECT_TRUE(fixtures::SameImage(window->Picture(facing).image, AssembleCreature(parts, facing).image)) << f;
  }
  EXPECT_NE(window->MissingLabel()->GetLabel().Find("Missing: m04a (tail root), d04a (left shin)"), wxNOT_FOUND);

  // Moving the neck point moves the head in the picture.
  ASSERT_TRUE(Overlay()->onMovePoint(0, 0, {10, 4}));
  CreatureParts moved = parts;
  moved.parts['b'].points = Doc().Points();
  EXPECT_TRUE(fixtures::SameImage(window->Picture(CreatureFacing::Right).image,
                                  AssembleCreature(moved, CreatureFacing::Right).image));
  EXPECT_FALSE(fixtures::SameImage(window->Picture(CreatureFacing::Right).image,
                                   AssembleCreature(parts, CreatureFacing::Right).image));
  // Undo follows too.
  Send(wxID_UNDO);
  EXPECT_TRUE(fixtures::SameImage(window->Picture(CreatureFacing::Right).image,
                                  AssembleCreature(parts, CreatureFacing::Right).image));
  // So does a point being dragged, before it is let go; an abandoned drag puts it back.
  Mouse(wxEVT_LEFT_DOWN, Overlay()->PixelCentre(Doc().Points()[0][0]));
  Mouse(wxEVT_MOTION, Overlay()->PixelCentre({10, 4}), true);
  EXPECT_TRUE(fixtures::SameImage(window->Picture(CreatureFacing::Right).image,
                                  AssembleCreature(moved, CreatureFacing::Right).image));
  wxMouseCaptureLostEvent lost(Canvas()->GetId());
  lost.SetEventObject(Canvas());
  Canvas()->ProcessWindowEvent(lost);
  EXPECT_TRUE(fixtures::SameImage(window->Picture(CreatureFacing::Right).image,
                                  AssembleCreature(parts, CreatureFacing::Right).image));
  EXPECT_EQ(Doc().Points()[0][0], (AttPoint{19, 2}));

  // Opening a file that is no body part closes it.
  frame->OpenDocument(WritePng("plain.png", fixtures::PatternImage(8, 8)));
  guitest::Pump();
  EXPECT_EQ(frame->CreaturePreview(), nullptr);
}

}  // namespace
