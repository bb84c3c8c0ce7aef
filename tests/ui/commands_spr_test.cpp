// SPDX-License-Identifier: GPL-3.0-or-later
// Creatures 1 SPR in the editor: the palette chosen from the Options menu and
// remembered, saves that match colours, and the games' backgrounds opened as
// one picture and saved back as their tiles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/menu.h>

#include <fstream>

#include "command_test_support.h"
#include "fixtures.h"
#include "document/spr_palette.h"
#include "formats/game_background.h"
#include "formats/spr.h"
#include "ui/command_ids.h"
#include "ui/save_as_rules.h"

namespace {

using cmdtest::ExpectMessage;
using cmdtest::Join;

class SprCommands : public cmdtest::MainFrameTest {
 protected:
  wxString WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
    const wxString path = Join(dir, name);
    std::ofstream(path.ToStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  wxString StoredPalette() { return wxConfigBase::Get()->Read("/Palette/SprFile", "(none)"); }
};

TEST_F(SprCommands, PaletteFromTheOptionsMenuIsUsedAndRemembered) {
  std::vector<uint8_t> dta(768, 10);
  dta[3] = 63;  // index 1: (252, 40, 40)
  const wxString good = WriteBytes("palette.dta", dta);
  Answer({good});
  Send(ID_SPR_PALETTE_FILE);
  EXPECT_EQ(SprColoursInUse()->palette[1], (PaletteColour{252, 40, 40}));
  EXPECT_EQ(StoredPalette(), good);
  EXPECT_EQ(Status(0), "SPR files now use the palette palette.dta.");
  frame->GetMenuBar()->UpdateMenus();
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_SPR_PALETTE_STANDARD));

  // A malformed file is refused with its reason and changes nothing.
  dta[100] = 64;
  const wxString bad = WriteBytes("bad.dta", dta);
  Answer({bad});
  wxTEST_DIALOG(Send(ID_SPR_PALETTE_FILE),
                ExpectMessage("Could Not Use Palette", "A palette file holds values from 0 to 63; byte 100 is 64.", bad,
                              wxOK | wxICON_ERROR));
  EXPECT_EQ(SprColoursInUse()->palette[1], (PaletteColour{252, 40, 40}));
  EXPECT_EQ(StoredPalette(), good);

  // The next start puts the stored palette in use again.
  frame->Destroy();
  guitest::Pump();
  wxString error;
  ASSERT_TRUE(UseSprPalette("", error));
  frame = MakeFrame();
  EXPECT_EQ(SprColoursInUse()->palette[1], (PaletteColour{252, 40, 40}));

  Send(ID_SPR_PALETTE_STANDARD);
  EXPECT_EQ(SprColoursInUse()->palette, StandardSprPalette());
  EXPECT_EQ(StoredPalette(), "");
  EXPECT_EQ(Status(0), "SPR files now use the game's standard palette.");

  // A stored file that has gone: the standard palette, and the status says so.
  wxConfigBase::Get()->Write("/Palette/SprFile", Join(dir, "gone.dta"));
  frame->Destroy();
  guitest::Pump();
  frame = MakeFrame();
  EXPECT_EQ(SprColoursInUse()->palette, StandardSprPalette());
  EXPECT_EQ(Status(0), "The SPR palette gone.dta could not be read; the standard palette is in use.");

  // A named pipe there is never waited on: the window comes up all the same.
  ASSERT_EQ(mkfifo(Join(dir, "pipe.dta").c_str(), 0600), 0);
  wxConfigBase::Get()->Write("/Palette/SprFile", Join(dir, "pipe.dta"));
  frame->Destroy();
  guitest::Pump();
  frame = MakeFrame();
  EXPECT_EQ(SprColoursInUse()->palette, StandardSprPalette());
  EXPECT_EQ(Status(0), "The SPR palette pipe.dta could not be read; the standard palette is in use.");
  Send(ID_SPR_PALETTE_STANDARD);
}

TEST_F(SprCommands, SavingAsSprSaysHowManyColoursWereMatched) {
  const PaletteColour exact = StandardSprPalette()[50];
  wxImage frameImage = fixtures::SolidImage(4, 1, exact.r, exact.g, exact.b);
  frameImage.SetRGB(1, 0, 1, 2, 3);
  frameImage.SetRGB(2, 0, 201, 3, 99);
  SetFrames({frameImage});
  Answer({Join(dir, "walk")}, SaveAsFilterIndex(SpriteFormat::SPR));
  Send(wxID_SAVEAS);
  EXPECT_EQ(Doc().Format(), SpriteFormat::SPR);
  EXPECT_EQ(Status(0), "2 colours were mapped to the nearest palette colour");
  EXPECT_EQ(Status(1), "Format: SPR");
  SpriteLoadResult back = LoadSpriteFile(Join(dir, "walk.spr"), {});
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.frames[0].GetRed(0, 0), exact.r);
  // Saved again unchanged: every colour is in the palette now.
  Doc().ReplaceFrame(0, back.frames[0]);
  Send(wxID_SAVE);
  EXPECT_EQ(Status(0), "walk.spr");
  frame->GetMenuBar()->UpdateMenus();
  EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_SPR_PALETTE_STANDARD));
}

TEST_F(SprCommands, ABackgroundOpensAsOnePictureWhenAskedAndSavesAsItsTiles) {
  const BackgroundLayout layout = *GameBackgroundLayout(SpriteFormat::SPR);
  FrameList tiles;
  for (size_t i = 0; i < layout.TileCount(); ++i) {
    const PaletteColour c = StandardSprPalette()[1 + i % 200];
    tiles.push_back(fixtures::SolidImage(144, 150, c.r, c.g, c.b));
  }
  const wxString path = Join(dir, "room.spr");
  SpriteSaveOptions options;
  wxString error;
  ASSERT_TRUE(SaveSpriteFile(path, SpriteFormat::SPR, tiles, options, error, {})) << error;

  const wxString question = "This file looks like a background. Open it as one picture?";
  Answer({path});
  wxTEST_DIALOG(Send(wxID_OPEN), ExpectMessage("Open Background", question, wxYES_NO | wxICON_QUESTION, wxID_NO));
  EXPECT_EQ(Doc().FrameCount(), 464u);

  Answer({path});
  wxTEST_DIALOG(Send(wxID_OPEN), ExpectMessage("Open Background", question, wxYES_NO | wxICON_QUESTION, wxID_YES));
  ASSERT_EQ(Doc().FrameCount(), 1u);
  EXPECT_EQ(Doc().Frames()[0].GetSize(), wxSize(8352, 1200));
  EXPECT_EQ(Doc().Format(), SpriteFormat::SPR);
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0].GetSubImage(wxRect(144, 150, 144, 150)), tiles[9]));

  Send(wxID_SAVE);
  EXPECT_EQ(Status(0), "Saved the background as its 464 tiles of 144 x 150.");
  SpriteLoadResult back = LoadSpriteFile(path, {});
  ASSERT_TRUE(back.ok) << back.error;
  ASSERT_EQ(back.frames.size(), 464u);
  for (size_t i = 0; i < 464; i += 37) EXPECT_TRUE(fixtures::SameImage(back.frames[i], tiles[i])) << i;
}

}  // namespace
