// SPDX-License-Identifier: GPL-3.0-or-later
// An agent opened in the editor: the chooser lists its pictures, the one
// chosen is edited and saved back into its block, and the rest of the file
// is kept byte for byte.
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include "command_test_support.h"
#include "fixtures.h"
#include "formats/container.h"
#include "formats/s16_c16.h"
#include "ui/command_ids.h"
#include "ui/entry_chooser.h"
#include "ui/save_as_rules.h"

namespace {

using cmdtest::Join;

// Checks the rows the chooser lists and picks one, as Enter or a double
// click would (row 0 is what Enter opens at once).
class ChooseEntry : public wxExpectModalBase<EntryChooser, ChooseEntry> {
 public:
  ChooseEntry(int row, std::vector<std::string> rows) : row(row), rows(std::move(rows)) {}

 protected:
  int OnInvoked(EntryChooser* dialog) const override {
    EXPECT_EQ(dialog->Chosen(), 0) << "the first picture is chosen at first";
    wxListCtrl* list = nullptr;
    for (wxWindow* child : dialog->GetChildren())
      if (auto* l = dynamic_cast<wxListCtrl*>(child)) list = l;
    EXPECT_NE(list, nullptr);
    if (list) {
      std::vector<std::string> seen;
      for (int r = 0; r < list->GetItemCount(); ++r) {
        std::string line;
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
};

std::vector<uint8_t> SpriteFile(const FrameList& frames) {
  std::vector<uint8_t> out;
  wxString error;
  WriteC16(frames, PixelFormat16::RGB565, out, error, {});
  return out;
}

class AgentCommands : public cmdtest::MainFrameTest {};

TEST_F(AgentCommands, OpenChooseEditSaveBackAndReopen) {
  std::vector<uint8_t> agent = {'P', 'R', 'A', 'Y'};
  fixtures::AppendPrayBlock(agent, "DSAG", "Ball", {1, 2, 3, 4});
  const size_t firstBlock = agent.size();
  fixtures::AppendPrayBlock(agent, "FILE", "ball.c16", SpriteFile({fixtures::PatternImage(7, 5, 1), fixtures::PatternImage(4, 9, 2)}));
  const size_t afterBall = agent.size();
  fixtures::AppendPrayBlock(agent, "FILE", "bounce.c16", SpriteFile({fixtures::PatternImage(3, 3, 3)}));
  const wxString path = Join(dir, "toy.agents");
  ASSERT_TRUE(fixtures::WriteFileBytes(path.ToStdString(), agent));

  Answer({path});
  wxTEST_DIALOG(Send(wxID_OPEN), ChooseEntry(0, {"ball.c16 | C16 | 2 | 7 x 5", "bounce.c16 | C16 | 1 | 3 x 3"}));
  EXPECT_EQ(Doc().Path(), path + "::ball.c16");
  ASSERT_EQ(Doc().FrameCount(), 2u);
  EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("toy.agents \u203a ball.c16 - Tessaloom"));

  // Delete the second frame and save: back into its block, no dialog.
  SelectFrames({1});
  Send(wxID_DELETE);
  ASSERT_EQ(Doc().FrameCount(), 1u);
  Send(wxID_SAVE);
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_TRUE(requests.size() == 1) << "Save asked for a file";
  const std::vector<uint8_t> saved = fixtures::ReadFileBytes(path.ToStdString());
  ASSERT_GT(saved.size(), firstBlock);
  EXPECT_TRUE(std::equal(agent.begin(), agent.begin() + firstBlock, saved.begin()));
  const size_t tail = agent.size() - afterBall;
  EXPECT_TRUE(std::equal(agent.end() - tail, agent.end(), saved.end() - tail)) << "the block after is kept";
  const ContainerListing listing = ListContainer(saved.data(), saved.size());
  ASSERT_TRUE(listing.ok) << listing.error;
  EXPECT_EQ(listing.entries[0].frames, 1u);
  EXPECT_EQ(listing.entries[0].size, wxSize(7, 5));

  // Open Recent remembers the picture, and opens it without asking.
  EXPECT_EQ(frame->RecentMenu()->FindItemByPosition(0)->GetHelp(), path + "::ball.c16");
  Send(wxID_NEW);
  Send(ID_RECENT_FIRST);
  EXPECT_EQ(Doc().Path(), path + "::ball.c16");
  EXPECT_EQ(Doc().FrameCount(), 1u);

  // Save As writes a plain sprite file named after the picture.
  const wxString plain = Join(dir, "ball.c16");
  Answer({plain}, SaveAsFilterIndex(SpriteFormat::C16));
  Send(wxID_SAVEAS);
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

}  // namespace
