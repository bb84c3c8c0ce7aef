// SPDX-License-Identifier: GPL-3.0-or-later
// An agent opened in the editor: the chooser lists its pictures, the one
// chosen is edited and saved back into its block, and the rest of the file
// is kept byte for byte.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include "command_test_support.h"
#include "fixtures.h"
#include "formats/container.h"
#include "formats/s16_c16.h"
#include "ui/command_ids.h"
#include "ui/entry_chooser.h"
#include "ui/file_filters.h"
#include "ui/save_as_rules.h"

namespace {

using cmdtest::ExpectMessage;
using cmdtest::Join;

// Checks the rows the chooser lists and picks one, as Enter or a double
// click would (row 0 is what Enter opens at once).
class ChooseEntry : public wxExpectModalBase<EntryChooser, ChooseEntry> {
 public:
  // `title`, when given, is the chooser's title.
  ChooseEntry(int row, std::vector<std::string> rows, wxString title = wxString())
      : row(row), rows(std::move(rows)), title(std::move(title)) {}

 protected:
  // Called in place of showing the chooser. The checks are EXPECTs, so a wrong title or row is
  // reported and the dialog is still answered with wxID_OK. The initial choice has to be read
  // before Choose changes it.
  int OnInvoked(EntryChooser* dialog) const override {
    EXPECT_EQ(dialog->Chosen(), 0) << "the first picture is chosen at first";
    if (!title.empty()) {
      EXPECT_EQ(dialog->GetTitle(), title);
    }
    // The list is not exposed by the chooser, so it is found by type among its direct children. A
    // null result is reported and the row check skipped, so nothing dereferences it.
    wxListCtrl* list = nullptr;
    for (wxWindow* child : dialog->GetChildren())
      if (auto* l = dynamic_cast<wxListCtrl*>(child)) list = l;
    EXPECT_NE(list, nullptr);
    if (list) {
      std::vector<std::string> seen;
      for (int r = 0; r < list->GetItemCount(); ++r) {
        std::string line;
        // The four columns are joined with a bar between them, giving one string per row, such as
        // "ball.c16 | C16 | 2 | 7 x 5". A mismatch then prints as readable text.
        for (int c = 0; c < 4; ++c) line += (c ? " | " : "") + list->GetItemText(r, c).ToStdString();
        seen.push_back(line);
      }
      EXPECT_EQ(seen, rows);
    }
    dialog->Choose(row);
    return wxID_OK;
  }
  wxString GetDefaultDescription() const override { return "the picture chooser"; }

 private:
  int row;
  std::vector<std::string> rows;
  wxString title;
};

// The bytes of a C16 sprite in 565 pixels, built in memory so a test can put them into an agent's
// block or write them as a file of their own.
std::vector<uint8_t> SpriteFile(const FrameList& frames) {
  std::vector<uint8_t> out;
  WriteC16(frames, PixelFormat16::RGB565, out, {});
  return out;
}

class AgentCommands : public cmdtest::MainFrameTest {};

TEST_F(AgentCommands, OpenChooseEditSaveBackAndReopen) {
  std::vector<uint8_t> agent = {'P', 'R', 'A', 'Y'};
  fixtures::AppendPrayBlock(agent, "DSAG", "Ball", {1, 2, 3, 4});
  // Offsets taken while the agent is built mark where the edited block begins and, below, where it
  // ends. The bytes on either side can then be compared after a save.
  const size_t firstBlock = agent.size();
  fixtures::AppendPrayBlock(agent, "FILE", "ball.c16", SpriteFile({fixtures::PatternImage(7, 5, 1), fixtures::PatternImage(4, 9, 2)}));
  const size_t afterBall = agent.size();
  fixtures::AppendPrayBlock(agent, "FILE", "bounce.c16", SpriteFile({fixtures::PatternImage(3, 3, 3)}));
  const wxString path = Join(dir, "toy.agents");
  ASSERT_TRUE(fixtures::WriteFileBytes(path.ToStdString(), agent));

  Answer({path});
  // The size column shows the first frame: ball.c16 holds 7 x 5 and 4 x 9 and is listed as 7 x 5.
  // The DSAG block is no picture and gets no row.
  wxTEST_DIALOG(Send(wxID_OPEN), ChooseEntry(0, {"ball.c16 | C16 | 2 | 7 x 5", "bounce.c16 | C16 | 1 | 3 x 3"}));
  // A picture inside a container is named by the container's path, two colons and the entry's
  // name. The same form is expected from Open Recent and after Save As into an agent.
  EXPECT_EQ(Doc().Path(), path + "::ball.c16");
  ASSERT_EQ(Doc().FrameCount(), 2u);
  EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("toy.agents \u203a ball.c16 - Tessaloom"));

  // Delete the second frame and save: back into its block, no dialog.
  SelectFrames({1});
  Send(wxID_DELETE);
  ASSERT_EQ(Doc().FrameCount(), 1u);
  Send(wxID_SAVE);
  EXPECT_FALSE(Doc().IsModified());
  // The one request is the Open above, so Save went back into the block without a file dialog.
  EXPECT_TRUE(requests.size() == 1) << "Save asked for a file";
  const std::vector<uint8_t> saved = fixtures::ReadFileBytes(path.ToStdString());
  // An assertion, because the comparison below reads firstBlock bytes from the saved file and must
  // not run past its end.
  ASSERT_GT(saved.size(), firstBlock);
  EXPECT_TRUE(std::equal(agent.begin(), agent.begin() + firstBlock, saved.begin()));
  // The tail is the bounce.c16 block. Losing a frame changes the length of the ball.c16 block, so
  // what follows may start at another offset; it is therefore compared from the end of both files.
  const size_t tail = agent.size() - afterBall;
  EXPECT_TRUE(std::equal(agent.end() - tail, agent.end(), saved.end() - tail)) << "the block after is kept";
  const ContainerListing listing = ListContainer(saved.data(), saved.size());
  ASSERT_TRUE(listing.ok) << listing.Text();
  EXPECT_EQ(listing.entries[0].frames, 1u);
  EXPECT_EQ(listing.entries[0].size, wxSize(7, 5));

  // Open Recent remembers the picture, and opens it without asking.
  EXPECT_EQ(frame->RecentMenu()->FindItemByPosition(0)->GetHelp(), path + "::ball.c16");
  // The document has just been saved, so New expects no question. It also empties the editor, so
  // the single frame seen after Open Recent must have come from the file.
  Send(wxID_NEW);
  Send(ID_RECENT_FIRST);
  EXPECT_EQ(Doc().Path(), path + "::ball.c16");
  EXPECT_EQ(Doc().FrameCount(), 1u);

  // Save As writes a plain sprite file named after the picture.
  const wxString plain = Join(dir, "ball.c16");
  Answer({plain}, SaveAsFilterIndex(SpriteFormat::C16));
  Send(wxID_SAVEAS);
  // The proposed name is the entry's, without its extension, and not the agent's.
  EXPECT_EQ(requests.back().defaultName, "ball");
  EXPECT_EQ(Doc().Path(), plain);
  const std::vector<uint8_t> file = fixtures::ReadFileBytes(plain.ToStdString());
  SpriteLoadResult r = ReadS16C16(file.data(), file.size(), {});
  EXPECT_TRUE(r.ok && r.frames.size() == 1);
  EXPECT_EQ(fixtures::ReadFileBytes(path.ToStdString()), saved) << "the agent is left as it was";

  // The other picture, chosen from the list.
  Answer({path});
  wxTEST_DIALOG(Send(wxID_OPEN), ChooseEntry(1, {"ball.c16 | C16 | 1 | 7 x 5", "bounce.c16 | C16 | 1 | 3 x 3"}));
  EXPECT_EQ(Doc().Path(), path + "::bounce.c16");
}

// Starts from a plain sprite file and redirects it into the second picture of an agent. There is a
// block before and a block after the target, so damage on either side would show.
TEST_F(AgentCommands, SaveAsReplacesOnePictureOfAnotherAgent) {
  std::vector<uint8_t> agent = {'P', 'R', 'A', 'Y'};
  fixtures::AppendPrayBlock(agent, "DSAG", "Ball", {1, 2, 3, 4});
  fixtures::AppendPrayBlock(agent, "FILE", "ball.c16", SpriteFile({fixtures::PatternImage(7, 5, 1)}));
  // The replaced block lies between bounceBlock and afterBounce. The ball.cos block after it is a
  // FILE block too, but holds no sprite, so it must survive the save and stay out of the chooser's
  // rows.
  const size_t bounceBlock = agent.size();
  fixtures::AppendPrayBlock(agent, "FILE", "bounce.c16", SpriteFile({fixtures::PatternImage(3, 3, 3)}));
  const size_t afterBounce = agent.size();
  fixtures::AppendPrayBlock(agent, "FILE", "ball.cos", {'i', 'n', 's', 't'});
  const wxString path = Join(dir, "toy.agents");
  ASSERT_TRUE(fixtures::WriteFileBytes(path.ToStdString(), agent));
  const wxString walk = Join(dir, "walk.c16");
  ASSERT_TRUE(fixtures::WriteFileBytes(
      walk.ToStdString(), SpriteFile({fixtures::PatternImage(5, 4, 4), fixtures::PatternImage(5, 4, 5),
                                      fixtures::PatternImage(6, 2, 6)})));
  Answer({walk});
  Send(wxID_OPEN);
  ASSERT_EQ(Doc().FrameCount(), 3u);

  // Under the agents filter, the chosen agent's pictures are listed and the
  // one picked is replaced.
  Answer({path}, SaveAsAgentsFilterIndex());
  wxTEST_DIALOG(Send(wxID_SAVEAS), ChooseEntry(1, {"ball.c16 | C16 | 1 | 7 x 5", "bounce.c16 | C16 | 1 | 3 x 3"},
                                               "Save Picture into toy.agents"));
  EXPECT_EQ(requests.back().wildcard, SaveAsDialogWildcard());
  EXPECT_EQ(Doc().Path(), path + "::bounce.c16");
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("toy.agents \u203a bounce.c16 - Tessaloom"));
  EXPECT_EQ(frame->RecentMenu()->FindItemByPosition(0)->GetHelp(), path + "::bounce.c16");
  // Compares what lies before the replaced block from the front and what lies after it from the
  // back, so it holds whether the block grows, as in the first save, or shrinks, as in the second.
  // The size test comes first because both comparisons need that many bytes.
  const auto keptAround = [&](const std::vector<uint8_t>& saved) {
    const size_t tail = agent.size() - afterBounce;
    return saved.size() > bounceBlock + tail && std::equal(agent.begin(), agent.begin() + bounceBlock, saved.begin()) &&
           std::equal(agent.end() - tail, agent.end(), saved.end() - tail);
  };
  std::vector<uint8_t> saved = fixtures::ReadFileBytes(path.ToStdString());
  EXPECT_TRUE(keptAround(saved)) << "only the replaced block changes";
  ContainerListing listing = ListContainer(saved.data(), saved.size());
  ASSERT_TRUE(listing.ok) << listing.Text();
  ASSERT_EQ(listing.entries.size(), 2u);
  // The block now holds the three frames of walk.c16 and is listed by the first one, 5 x 4,
  // although the last is 6 x 2.
  EXPECT_EQ(listing.entries[1].frames, 3u);
  EXPECT_EQ(listing.entries[1].size, wxSize(5, 4));

  // Save now writes there, asking nothing.
  const size_t asked = requests.size();
  // Index 2 is the third frame, so two remain and the second save has something new to write.
  SelectFrames({2});
  Send(wxID_DELETE);
  Send(wxID_SAVE);
  EXPECT_EQ(requests.size(), asked);
  saved = fixtures::ReadFileBytes(path.ToStdString());
  EXPECT_TRUE(keptAround(saved));
  listing = ListContainer(saved.data(), saved.size());
  ASSERT_TRUE(listing.ok) << listing.Text();
  EXPECT_EQ(listing.entries[1].frames, 2u);
}

TEST_F(AgentCommands, SaveAsIntoAnEntryRefusesWhatItCannotHold) {
  // A C1 COB: its picture is one frame of 2 x 1 palette indices.
  std::vector<uint8_t> cob = {1, 0, 10, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xCF, 7, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,
                              4, 's', 'c', 'r', 'p', 1, 'x', 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 40, 41,
                              4, 'N', 'u', 't', 's', 3, 'Y', 'u', 'm'};
  const wxString path = Join(dir, "old.cob");
  ASSERT_TRUE(fixtures::WriteFileBytes(path.ToStdString(), cob));
  const wxString walk = Join(dir, "walk.c16");
  // Both frames are 2 x 1, the size of the COB's own picture, so it is their number and not their
  // size that is refused.
  ASSERT_TRUE(fixtures::WriteFileBytes(
      walk.ToStdString(), SpriteFile({fixtures::PatternImage(2, 1, 4), fixtures::PatternImage(2, 1, 5)})));
  Answer({walk});
  Send(wxID_OPEN);

  // Two frames do not go into the one picture: said, and nothing written.
  Answer({path}, SaveAsAgentsFilterIndex());
  // Two boxes in this order: the chooser first, then the refusal, whose extended text names the
  // container and the entry together.
  wxTEST_DIALOG(Send(wxID_SAVEAS), ChooseEntry(0, {"picture | SPR | 1 | 2 x 1"}),
                ExpectMessage("Save Failed",
                              "A thumbnail or COB picture holds exactly one frame. Keep only the frame you want to save.",
                              path + "::picture", wxOK | wxICON_ERROR));
  EXPECT_EQ(fixtures::ReadFileBytes(path.ToStdString()), cob);
  EXPECT_EQ(Doc().Path(), walk);

  // A name under the agents filter that is no agent that exists.
  const wxString missing = Join(dir, "new.agents");
  Answer({missing}, SaveAsAgentsFilterIndex());
  // The chooser is not expected here: the name is turned down before there is a file whose
  // pictures could be listed.
  wxTEST_DIALOG(Send(wxID_SAVEAS),
                ExpectMessage("Save As",
                              "new.agents is not an agent or COB that exists.\n\nSave As replaces a picture inside an "
                              "existing agent or COB; choose one, or save as a sprite file.",
                              wxOK | wxICON_INFORMATION));
  // Choosing a name that does not exist must not create the file either, and the document keeps
  // its earlier path.
  EXPECT_FALSE(wxFileName::Exists(missing));
  EXPECT_EQ(Doc().Path(), walk);
}

}  // namespace
