// SPDX-License-Identifier: GPL-3.0-or-later
// Creatures 1 SPR in the editor: the palette chosen from the Options menu and
// remembered, saves that match colours, and the games' backgrounds opened as
// one picture and saved back as their tiles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/menu.h>

#include <fstream>

#include "command_test_support.h"
#include "document/spr_palette.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "formats/game_background.h"
#include "formats/saved_pixels.h"
#include "formats/spr.h"
#include "ui/command_ids.h"
#include "ui/preview_panel.h"
#include "ui/save_as_rules.h"

namespace {

using cmdtest::ExpectMessage;
using cmdtest::Join;

// These tests choose palettes, save, preview and open SPR files through the main window and
// compare the result with the palette code and with the file read back. The palette in use, seen
// through SprColoursInUse, is shared state that outlives a window, while its path is kept in the
// configuration under /Palette/SprFile and read when a window is made. Tests that change either
// must therefore mind what they leave behind.
class SprCommands : public cmdtest::MainFrameTest {
 protected:
  wxString WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
    const wxString path = Join(dir, name);
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before its path is returned.
    std::ofstream(path.ToStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // The default "(none)" tells a key that was never written from one stored as an empty string,
  // which is what choosing the standard palette leaves.
  wxString StoredPalette() { return wxConfigBase::Get()->Read("/Palette/SprFile", "(none)"); }
};

TEST_F(SprCommands, PaletteFromTheOptionsMenuIsUsedAndRemembered) {
  // 768 bytes are 256 colours of three values each, so byte 3 is the red of index 1. Values from 0
  // to 63 are multiplied by 4: 63 gives 252 and 10 gives 40.
  std::vector<uint8_t> dta(768, 10);
  dta[3] = 63;  // index 1: (252, 40, 40)
  const wxString good = WriteBytes("palette.dta", dta);
  Answer({good});
  Send(ID_SPR_PALETTE_FILE);
  EXPECT_EQ(SprColoursInUse()->palette[1], (PaletteColour{252, 40, 40}));
  EXPECT_EQ(StoredPalette(), good);
  EXPECT_EQ(Status(0), "SPR files now use the palette palette.dta.");
  // Check marks are refreshed by the update handlers, so these must run before IsChecked is asked.
  frame->GetMenuBar()->UpdateMenus();
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_SPR_PALETTE_STANDARD));

  // A malformed file is refused with its reason and changes nothing.
  dta[100] = 64;
  // 64 is the first value out of range and the other bytes are still valid, so the message has to
  // name byte 100.
  const wxString bad = WriteBytes("bad.dta", dta);
  Answer({bad});
  wxTEST_DIALOG(Send(ID_SPR_PALETTE_FILE),
                ExpectMessage("Could Not Use Palette", "A palette file holds values from 0 to 63; byte 100 is 64.", bad,
                              wxOK | wxICON_ERROR));
  EXPECT_EQ(SprColoursInUse()->palette[1], (PaletteColour{252, 40, 40}));
  EXPECT_EQ(StoredPalette(), good);

  // The next start puts the stored palette in use again.
  frame->Destroy();
  // Destroy only schedules the deletion of a top-level window; the event loop has to turn before
  // the old window is really gone.
  guitest::Pump();
  // Puts the standard palette back first, because the chosen one would otherwise still be in use.
  // The colour checked below can then only come from the stored path.
  ASSERT_TRUE(Succeeded(UseSprPalette("")));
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
  // Clears the stored path, so that a window made later does not look for pipe.dta.
  Send(ID_SPR_PALETTE_STANDARD);
}

TEST_F(SprCommands, SavingAsSprSaysHowManyColoursWereMatched) {
  const PaletteColour exact = StandardSprPalette()[50];
  // Four pixels start in an exact palette colour and two are then changed to others, so the status
  // must count 2 colours and 2 pixels.
  wxImage frameImage = fixtures::SolidImage(4, 1, exact.r, exact.g, exact.b);
  frameImage.SetRGB(1, 0, 1, 2, 3);
  frameImage.SetRGB(2, 0, 201, 3, 99);
  SetFrames({frameImage});
  // The name has no extension; the SPR filter supplies it and the format.
  Answer({Join(dir, "walk")}, SaveAsFilterIndex(SpriteFormat::SPR));
  Send(wxID_SAVEAS);
  EXPECT_EQ(Doc().Format(), SpriteFormat::SPR);
  EXPECT_EQ(Status(0),
            "2 colours were mapped to the nearest palette colour; 2 pixels now show as the file holds them.");
  EXPECT_EQ(Status(1), "Format: SPR");
  SpriteLoadResult back = LoadSpriteFile(Join(dir, "walk.spr"), {});
  ASSERT_TRUE(back.ok) << back.Text();
  EXPECT_EQ(back.frames[0].GetRed(0, 0), exact.r);
  // The window shows what the file holds, unmodified, and Undo gives the
  // colours back.
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], back.frames[0]));
  // The frames were replaced by the colours in the file after saving, yet the document must count
  // as saved, with that replacement as an undo step of its own.
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(frame->GetTitle(), "walk.spr - Tessaloom");
  EXPECT_TRUE(fixtures::SameImage(frame->Preview()->Canvas()->Image(), back.frames[0]));
  EXPECT_EQ(Doc().UndoName(), "Colours as Saved");
  Send(wxID_UNDO);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], frameImage));
  EXPECT_TRUE(Doc().IsModified());
  Send(wxID_REDO);
  // Saved again unchanged: every colour is in the palette now.
  Doc().ReplaceFrame(0, back.frames[0]);
  // With nothing left to match, the status shows just the file name instead of a count.
  Send(wxID_SAVE);
  EXPECT_EQ(Status(0), "walk.spr");
  frame->GetMenuBar()->UpdateMenus();
  EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_SPR_PALETTE_STANDARD));
}

TEST_F(SprCommands, PreviewAsSavedShowsTheFilesColoursAndSaveAsOffersDithering) {
  const wxImage blue = fixtures::SolidImage(8, 4, 100, 150, 200);
  SetFrames({blue});
  Doc().SetFormat(SpriteFormat::SPR);
  PreviewCanvas* canvas = frame->Preview()->Canvas();
  // Setting the check mark from code sends no menu event, so the lambda sends one itself, with the
  // new state in SetInt as a click would.
  auto setPreviewAsSaved = [this](bool on) {
    frame->GetMenuBar()->Check(ID_PREVIEW_AS_SAVED, on);
    wxCommandEvent event(wxEVT_MENU, ID_PREVIEW_AS_SAVED);
    event.SetInt(on);
    frame->GetEventHandler()->ProcessEvent(event);
  };
  setPreviewAsSaved(true);
  SpriteSaveOptions plain;
  const wxImage mapped = FramesAsSaved(SpriteFormat::SPR, {blue}, plain, *SprColoursInUse()).frames.at(0);
  EXPECT_TRUE(fixtures::SameImage(canvas->Image(), mapped));
  // Makes sure that mapping really changes this colour; otherwise the preview check above would
  // prove nothing.
  EXPECT_FALSE(fixtures::SameImage(mapped, blue));
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], blue)) << "only the preview changes";
  EXPECT_FALSE(Doc().IsModified());
  setPreviewAsSaved(false);
  EXPECT_TRUE(fixtures::SameImage(canvas->Image(), blue));

  // Dithering is the Save As dialog's check box, off until chosen.
  FileAnswer answer;
  // The answer is built by hand because it also has to tick the dialog's check box.
  answer.paths = {Join(dir, "blue.spr")};
  answer.checked = true;
  answers.push_back(answer);
  Send(wxID_SAVEAS);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].checkLabel, "&Dither colours (SPR)");
  EXPECT_FALSE(requests[0].checked);
  SpriteLoadResult back = LoadSpriteFile(Join(dir, "blue.spr"), {});
  ASSERT_TRUE(back.ok) << back.Text();
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], back.frames[0]));
  EXPECT_FALSE(fixtures::SameImage(back.frames[0], mapped)) << "dithered, not one colour";
  // The single colour fills all 8 x 4 = 32 pixels, and each of them changed.
  EXPECT_EQ(Status(0), "1 colour was mapped to the nearest palette colour; 32 pixels now show as the file holds them.");
  // The next Save As remembers the choice.
  AnswerCancel();
  Send(wxID_SAVEAS);
  EXPECT_TRUE(requests.back().checked);
}

TEST_F(SprCommands, ABackgroundOpensAsOnePictureWhenAskedAndSavesAsItsTiles) {
  const BackgroundLayout layout = *GameBackgroundLayout(SpriteFormat::SPR);
  FrameList tiles;
  for (size_t i = 0; i < layout.TileCount(); ++i) {
    // Uses palette indexes 1 to 200 in turn, so tile 199 has index 200 and tile 200 starts again
    // at 1. Colours from the palette survive the save exactly, and tiles next to each other use
    // different indexes.
    const PaletteColour c = StandardSprPalette()[1 + i % 200];
    tiles.push_back(fixtures::SolidImage(144, 150, c.r, c.g, c.b));
  }
  const wxString path = Join(dir, "room.spr");
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(SaveSpriteFile(path, SpriteFormat::SPR, tiles, options, {})));

  const wxString question = "This file looks like a background. Open it as one picture?";
  Answer({path});
  wxTEST_DIALOG(Send(wxID_OPEN), ExpectMessage("Open Background", question, wxYES_NO | wxICON_QUESTION, wxID_NO));
  EXPECT_EQ(Doc().FrameCount(), 464u);

  Answer({path});
  wxTEST_DIALOG(Send(wxID_OPEN), ExpectMessage("Open Background", question, wxYES_NO | wxICON_QUESTION, wxID_YES));
  ASSERT_EQ(Doc().FrameCount(), 1u);
  // 8352 / 144 is 58 columns and 1200 / 150 is 8 rows, which makes the 464 tiles.
  EXPECT_EQ(Doc().Frames()[0].GetSize(), wxSize(8352, 1200));
  EXPECT_EQ(Doc().Format(), SpriteFormat::SPR);
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_FALSE(Doc().CanUndo());
  // This rectangle is column 1, row 1. It holds tile 1 x 8 + 1 = 9, so the tiles run down each
  // column before the next one starts.
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0].GetSubImage(wxRect(144, 150, 144, 150)), tiles[9]));

  Send(wxID_SAVE);
  EXPECT_EQ(Status(0), "Saved the background as its 464 tiles of 144 x 150.");
  SpriteLoadResult back = LoadSpriteFile(path, {});
  ASSERT_TRUE(back.ok) << back.Text();
  ASSERT_EQ(back.frames.size(), 464u);
  // Steps of 37 compare 13 tiles, from 0 to 444, which samples the whole file without comparing
  // every picture.
  for (size_t i = 0; i < 464; i += 37) EXPECT_TRUE(fixtures::SameImage(back.frames[i], tiles[i])) << i;
}

}  // namespace
