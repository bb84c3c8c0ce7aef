// SPDX-License-Identifier: GPL-3.0-or-later
// New, Open, Save, Save As, recent files and the discard question, on the real
// main window with scripted file choices.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>

#include <unistd.h>

#include <cstdio>
#include <map>

#include "command_test_support.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "formats/file_io.h"
#include "ui/command_ids.h"
#include "ui/file_failure.h"
#include "ui/recent_file_labels.h"
#include "ui/save_as_rules.h"

namespace {

using cmdtest::ExpectMessage;
using cmdtest::Join;
using cmdtest::SaveQuestion;

// A known sprite extension is kept whatever the filter, and compared without regard to case:
// walk.s16 stays S16 under filter 5, which stands for BLK. With no extension or another one, the
// filter's is appended and not substituted, so walk.png under filter 1 becomes walk.png.c16. Index
// -1, no filter, counts as filter 0, S32.
TEST(SaveAsRules, TypedExtensionDecidesElseTheFilterAddsItsOwn) {
  struct Case {
    const char* typed;
    int filter;
    const char* path;
    SpriteFormat format;
  } cases[] = {
      {"/d/walk", 1, "/d/walk.c16", SpriteFormat::C16},
      {"/d/walk.png", 1, "/d/walk.png.c16", SpriteFormat::C16},
      {"/d/walk.s16", 5, "/d/walk.s16", SpriteFormat::S16},
      {"/d/walk", 5, "/d/walk.blk", SpriteFormat::BLK},
      {"/d/WALK.BLK32", 0, "/d/WALK.BLK32", SpriteFormat::BLK32},
      {"/d/walk", 3, "/d/walk.bmp", SpriteFormat::BMP},
      {"/d/walk", 4, "/d/walk.blk32", SpriteFormat::BLK32},
      {"/d/walk", 2, "/d/walk.s16", SpriteFormat::S16},
      {"/d/walk", 0, "/d/walk.s32", SpriteFormat::S32},
      {"/d/walk", -1, "/d/walk.s32", SpriteFormat::S32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SaveAsTarget target = ResolveSaveAsTarget(c.typed, c.filter);
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.format, c.format);
  }
}

// The filter numbers here must agree with those in the test above, since one function offers the
// index and the other interprets it. A document with no format yet is offered S32.
TEST(SaveAsRules, FilterOfferedFirstAndWhenSaveKeepsThePath) {
  EXPECT_EQ(SaveAsFilterIndex(SpriteFormat::S16), 2);
  EXPECT_EQ(SaveAsFilterIndex(SpriteFormat::C16), 1);
  EXPECT_EQ(SaveAsFilterIndex(SpriteFormat::S32), 0);
  EXPECT_EQ(SaveAsFilterIndex(SpriteFormat::BMP), 3);
  EXPECT_EQ(SaveAsFilterIndex(SpriteFormat::BLK), 5);
  EXPECT_EQ(SaveAsFilterIndex(SpriteFormat::BLK32), 4);
  EXPECT_EQ(SaveAsFilterIndex(SpriteFormat::None), 0);

  // Save may write in place when the path's extension is that of the document's format, in either
  // case. A picture opened from PNG has the format S32 but a .png path, so it fails this and Save
  // asks for a name.
  EXPECT_TRUE(SaveKeepsPath("/d/walk.c16", SpriteFormat::C16));
  EXPECT_TRUE(SaveKeepsPath("/d/walk.S32", SpriteFormat::S32));
  EXPECT_FALSE(SaveKeepsPath("/d/picture.png", SpriteFormat::S32));
  EXPECT_FALSE(SaveKeepsPath("/d/walk.c16", SpriteFormat::S16));
}

// A folder is added when two names are exactly equal, so Walk.c16 does not clash with walk.c16.
// The clashing file in the root has no folder name to show and stays bare, which still tells it
// from its twin. Ampersands are doubled because a menu would take a single one as a mnemonic mark.
TEST(RecentFileLabelsTest, ClashingNamesGetTheirFolderAndAmpersandsAreDoubled) {
  std::vector<wxString> paths = {"/a/walk.c16",        "/b/walk.c16", "/c/Walk.c16",
                                 "/d/Tom & Jerry.s16", "/walk.c16x",  "/e/walk.c16x"};
  std::vector<wxString> expected = {"walk.c16 - a",     "walk.c16 - b", "Walk.c16",
                                    "Tom && Jerry.s16", "walk.c16x",    "walk.c16x - e"};
  EXPECT_EQ(RecentFileLabels(paths), expected);
}

class DocumentCommands : public cmdtest::MainFrameTest {
 protected:
  // Index 0 is the file used last.
  wxString RecentFile(size_t i) { return frame->FileHistory().GetHistoryFile(i); }
};

TEST_F(DocumentCommands, SaveOfANewDocumentGoesToSaveAsAndTheFilterDecides) {
  SetFrames({fixtures::PatternImage(8, 6), fixtures::PatternImage(8, 6, 2)});
  // Answers are queued before the command is sent, because the chooser takes them from the queue
  // while the command runs.
  AnswerCancel();
  Send(wxID_SAVE);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Save As");
  EXPECT_EQ(requests[0].defaultName, "sprite");
  EXPECT_EQ(requests[0].defaultDir, "");
  EXPECT_EQ(requests[0].filterIndex, 0);
  EXPECT_EQ(requests[0].wildcard, SaveAsDialogWildcard());
  EXPECT_EQ(requests[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  EXPECT_TRUE(Doc().Path().empty());

  Answer({Join(dir, "walk")}, 1);
  Send(wxID_SAVE);
  const wxString saved = Join(dir, "walk.c16");
  EXPECT_EQ(Doc().Path(), saved);
  EXPECT_EQ(Doc().Format(), SpriteFormat::C16);
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(frame->GetTitle(), "walk.c16 - Tessaloom");
  EXPECT_EQ(Status(1), "Format: C16");
  EXPECT_EQ(RecentFile(0), saved);
  // Read back from disk, so the format and the frame count are those of the file and not of the
  // document in memory.
  SpriteLoadResult back = LoadSpriteFile(saved, ProgressCallback());
  ASSERT_TRUE(back.ok) << back.Text();
  EXPECT_EQ(back.format, SpriteFormat::C16);
  EXPECT_EQ(back.frames.size(), 2u);

  // Save As now proposes the file's own folder and name under its filter;
  // a typed extension decides over the filter.
  Answer({Join(dir, "walk.s16")}, 5);
  Send(wxID_SAVEAS);
  EXPECT_EQ(requests[2].defaultDir, wxString(dir));
  EXPECT_EQ(requests[2].defaultName, "walk");
  // The index looked at is the one the command offered, 1 for the current C16, and not the 5 given
  // in the answer. The request is number 2 because the cancelled one and the first save came
  // before it.
  EXPECT_EQ(requests[2].filterIndex, 1);
  EXPECT_EQ(Doc().Path(), Join(dir, "walk.s16"));
  EXPECT_EQ(LoadSpriteFile(Join(dir, "walk.s16"), ProgressCallback()).format, SpriteFormat::S16);

  // Save writes where the document came from, without asking.
  Send(wxID_SAVE);
  EXPECT_EQ(requests.size(), 3u);
}

TEST_F(DocumentCommands, AnAddedExtensionDoesNotReplaceAFileUnasked) {
  // 200 x 100 does not fill whole 128 x 128 tiles: it takes 256 x 128, which is why the padding
  // notice is expected once the save goes through.
  SetFrames({fixtures::PatternImage(200, 100)});
  const wxString existing = Join(dir, "bg.blk");
  fixtures::WriteFileBytes(existing.ToStdString(), {1, 2, 3});
  // The name chosen has no extension, and bg.blk arises only when the filter adds one. A file
  // dialog's own overwrite prompt concerns the name typed, so the command has to ask about the
  // final name itself.
  Answer({Join(dir, "bg")}, 5);
  wxTEST_DIALOG(Send(wxID_SAVEAS), ExpectMessage("Save As", "bg.blk already exists.\n\nDo you want to replace it?",
                                                 wxYES_NO | wxICON_QUESTION, wxID_NO));
  // Three bytes that no save would leave there show that No wrote nothing.
  EXPECT_EQ(fixtures::ReadFileBytes(existing.ToStdString()), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(Doc().Path().empty());

  Answer({Join(dir, "bg")}, 5);
  wxTEST_DIALOG(Send(wxID_SAVEAS),
                ExpectMessage("Save As", "bg.blk already exists.\n\nDo you want to replace it?",
                              wxYES_NO | wxICON_QUESTION, wxID_YES),
                ExpectMessage("Background Padded",
                              "The saved background has transparent padding where needed to fill the last 128 x 128 "
                              "pixel tiles.",
                              wxOK | wxICON_INFORMATION));
  EXPECT_EQ(Doc().Path(), existing);
  EXPECT_EQ(Doc().Format(), SpriteFormat::BLK);
}

TEST_F(DocumentCommands, FailedSaveKeepsPathFormatAndModified) {
  FrameList two = {fixtures::PatternImage(8, 8), fixtures::PatternImage(8, 8, 3)};
  SetFrames(two);
  Answer({Join(dir, "walk.s32")});
  Send(wxID_SAVEAS);
  ASSERT_EQ(Doc().Path(), Join(dir, "walk.s32"));
  // Marked again after the successful save, so that a failed save which wrongly cleared the mark
  // would be noticed.
  Doc().SetModified(true);

  // The writer's own words, whatever they are, under the command's title.
  SpriteSaveOptions options;
  // The expected words come from calling the writer directly on the same frames. It is given
  // another file name, so the comparison also needs the message itself to be free of the path,
  // which the box shows separately.
  const wxString writerError = SaveSpriteFile(Join(dir, "probe.blk"), SpriteFormat::BLK, two, options, {}).Text();
  ASSERT_FALSE(writerError.empty());
  Answer({Join(dir, "bg.blk")});
  // The folder is writable, so the path alone is the extended message.
  wxTEST_DIALOG(Send(wxID_SAVEAS), ExpectMessage("Save Failed", writerError, Join(dir, "bg.blk"), wxOK | wxICON_ERROR));
  EXPECT_EQ(Doc().Path(), Join(dir, "walk.s32"));
  EXPECT_EQ(Doc().Format(), SpriteFormat::S32);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_FALSE(wxFileName::Exists(Join(dir, "bg.blk")));
}

// What start-up found of saves a kill cut short: one box for all, none for none.
TEST_F(DocumentCommands, InterruptedSavesAreToldInOneBox) {
  ShowInterruptedSaves(frame, {});  // no box expected
  // The two records take different wordings: one says the file has its earlier content again, the
  // other that the file was changed since and where that content is kept. Both go into a single
  // box as paragraphs, in the order given.
  InterruptedSave restored, kept;
  restored.target = "/d/walk.c16";
  restored.restored = true;
  kept.target = "/d/bg.blk";
  kept.keptAt = "/c/bg.blk.Xy12ab";
  wxTEST_DIALOG(ShowInterruptedSaves(frame, {restored, kept}),
                ExpectMessage("Interrupted Save",
                              "The save of /d/walk.c16 was interrupted; the file has its content from before that save "
                              "again.\n\nThe save of /d/bg.blk was interrupted, and the file has changed since; its "
                              "content from before that save is kept in /c/bg.blk.Xy12ab.",
                              wxOK | wxICON_WARNING));
}

TEST_F(DocumentCommands, FramesOfDifferentSizesAsBmpAreReportedPadded) {
  // The widest frame is 12 and the tallest 8, from different frames, so the common size is 12 x 8
  // and both frames need padding.
  SetFrames({fixtures::PatternImage(8, 8), fixtures::PatternImage(12, 5)});
  Answer({Join(dir, "sheet.bmp")});
  wxTEST_DIALOG(Send(wxID_SAVEAS), ExpectMessage("Frames Padded",
                                                 "BMP sheets use one size for all frames. Frames were padded to match "
                                                 "the widest frame and the tallest frame.",
                                                 wxOK | wxICON_INFORMATION));
  EXPECT_EQ(Doc().Format(), SpriteFormat::BMP);
}

TEST_F(DocumentCommands, SaveAsWithoutFramesSaysSo) {
  // The check for frames comes before the chooser, so no answer is queued; a request would be
  // reported as unexpected.
  wxTEST_DIALOG(Send(wxID_SAVEAS),
                ExpectMessage("Nothing to Save", "There are no frames to save.", wxOK | wxICON_INFORMATION));
  EXPECT_TRUE(requests.empty());
}

TEST_F(DocumentCommands, SaveOfAPictureOpenedFromPngAsksForANewName) {
  const wxString png = WritePng("picture.png", fixtures::PatternImage(10, 7));
  // Kept to compare at the end: Save must leave the PNG byte for byte, since the document's
  // format, S32, no longer matches the file's extension.
  const std::vector<uint8_t> before = fixtures::ReadFileBytes(png.ToStdString());
  Answer({png});
  Send(wxID_OPEN);
  ASSERT_EQ(Doc().Path(), png);
  ASSERT_EQ(Doc().Format(), SpriteFormat::S32);

  // A cancelled request is enough, because the test is about what Save proposes: the picture's
  // name without .png, under filter 0 for S32.
  AnswerCancel();
  Send(wxID_SAVE);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].title, "Save As");
  EXPECT_EQ(requests[1].defaultName, "picture");
  EXPECT_EQ(requests[1].filterIndex, 0);
  EXPECT_EQ(fixtures::ReadFileBytes(png.ToStdString()), before) << "the picture must stay a PNG";
}

TEST_F(DocumentCommands, OpenAsksWithFiveFiltersAndRecordsTheAbsolutePath) {
  WritePng("picture.png", fixtures::PatternImage(10, 7));
  // The folder has to exist, because the system walks through sub when it resolves the relative
  // path below.
  ASSERT_TRUE(wxFileName::Mkdir(Join(dir, "sub")));
  wxString previous = wxGetCwd();
  wxSetWorkingDirectory(wxString(dir));
  Answer({"./sub/../picture.png"});
  Send(wxID_OPEN);
  // Put back before the next assertion, since a failed one returns at once and would leave later
  // tests running in this folder.
  wxSetWorkingDirectory(previous);

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Open File");
  EXPECT_EQ(requests[0].style, wxFD_OPEN) << "the program's own open says why a file cannot be read";
  // A wildcard is a list of description and pattern pairs parted by bars, so ten pieces are five
  // filters.
  EXPECT_EQ(wxSplit(requests[0].wildcard, '|').size(), 10u);
  EXPECT_TRUE(requests[0].wildcard.StartsWith("All supported files|"));
  EXPECT_EQ(Doc().FrameCount(), 1u);
  EXPECT_EQ(frame->GetTitle(), "picture.png - Tessaloom");
  EXPECT_EQ(Status(2), "1 frame  |  frame 0: 10 x 7");
  // The chooser answered with ./sub/../picture.png; the recent list must hold the full path, which
  // stays right when the working folder changes.
  EXPECT_EQ(RecentFile(0), Join(dir, "picture.png"));

  // The next Open starts in that folder; a name the program cannot read is
  // reported as the command-line tool reports it, path and reason.
  const wxString missing = Join(dir, "gone.c16");
  Answer({missing});
  wxTEST_DIALOG(Send(wxID_OPEN), ExpectMessage("Could Not Open", LoadSpriteFile(missing, ProgressCallback()).Text(),
                                               missing + "\nNo such file or directory", wxOK | wxICON_ERROR));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].defaultDir, wxString(dir));
}

TEST_F(DocumentCommands, AFileThatCannotBeReadLeavesTheDocumentAsItWas) {
  const wxString png = WritePng("picture.png", fixtures::PatternImage(4, 4));
  frame->OpenDocument(png);
  const wxString broken = Join(dir, "broken.c16");
  fixtures::WriteFileBytes(broken.ToStdString(), {0x01, 0x00, 0x00});
  const wxString readerError = LoadSpriteFile(broken, ProgressCallback()).Text();
  ASSERT_FALSE(readerError.empty());
  wxTEST_DIALOG(frame->OpenDocument(broken), ExpectMessage("Could Not Open", readerError, broken, wxOK | wxICON_ERROR));
  EXPECT_EQ(Doc().Path(), png);
  EXPECT_EQ(Doc().FrameCount(), 1u);
  // Still the one entry from the first open: a file that could not be read is not added to the
  // recent files.
  EXPECT_EQ(frame->FileHistory().GetCount(), 1u);
}

// A file that needs more than a quarter of the machine's memory is opened
// only when the user says so; No leaves the document as it was.
TEST_F(DocumentCommands, AFileNeedingAQuarterOfTheMachinesMemoryAsksBeforeOpening) {
  const wxString small = WritePng("small.png", fixtures::PatternImage(4, 4));
  frame->OpenDocument(small);
  const wxString big = WritePng("big.png", fixtures::PatternImage(1100, 1000));  // 4.2 MB of RGBA
  // 1100 x 1000 pixels at 4 bytes are 4,400,000 bytes, just over the quarter, 4,194,304. The
  // question rounds that to 4.2 MB. The 4 x 4 picture was opened before the limit was lowered.
  limits::SetMachineMemoryForTesting(uint64_t{16} << 20);                        // a quarter is 4 MB
  const wxString question = "Opening this file needs 4.2 MB of memory. Open it anyway?";
  // No is the default button, so pressing Enter without reading does not start the large load.
  const long style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION;
  wxTEST_DIALOG(frame->OpenDocument(big), ExpectMessage("Large File", question, style, wxID_NO));
  EXPECT_EQ(Doc().Path(), small);
  EXPECT_EQ(Doc().FrameCount(), 1u);
  wxTEST_DIALOG(frame->OpenDocument(big), ExpectMessage("Large File", question, style, wxID_YES));
  EXPECT_EQ(Doc().Path(), big);
  EXPECT_EQ(Doc().Frames()[0].GetWidth(), 1100);
  // Zero brings back the machine's real memory size, which the last open depends on and which
  // later tests need as well.
  limits::SetMachineMemoryForTesting(0);
  frame->OpenDocument(small);  // the real machine: no question
  EXPECT_EQ(Doc().Path(), small);
}

TEST_F(DocumentCommands, FailuresTheSystemRefusesGiveThePathAndTheSystemsReason) {
  // The folder gone is never created, so the same path serves for a read and for a write that the
  // system refuses.
  const wxString missing = wxString(dir) + "/gone/walk.c16";
  const wxString openError = LoadSpriteFile(missing, ProgressCallback()).Text();
  wxTEST_DIALOG(
      frame->OpenDocument(missing),
      ExpectMessage("Could Not Open", openError, missing + "\nNo such file or directory", wxOK | wxICON_ERROR));
  // A folder given as a file reaches the reader and is refused with a different system reason, so
  // the second line of the extended text cannot be a fixed phrase.
  const wxString folder = wxString(dir);
  wxTEST_DIALOG(frame->OpenDocument(folder),
                ExpectMessage("Could Not Open", LoadSpriteFile(folder, ProgressCallback()).Text(),
                              folder + "\nIs a directory", wxOK | wxICON_ERROR));

  SetFrames({fixtures::PatternImage(8, 8)});
  SpriteSaveOptions options;
  // Called directly on the same path and frames for the text to expect. For an open the system's
  // reason is added beneath the path; here the writer's text already holds it, and repeating it
  // would say it twice.
  const wxString writeError = SaveSpriteFile(missing, SpriteFormat::C16, Doc().Frames(), options, {}).Text();
  ASSERT_FALSE(writeError.empty());
  Answer({missing});
  // The writer's text names the reason already: the path alone beneath it.
  ASSERT_NE(writeError.Find("No such file or directory"), wxNOT_FOUND);
  wxTEST_DIALOG(Send(wxID_SAVEAS), ExpectMessage("Save Failed", writeError, missing, wxOK | wxICON_ERROR));
  EXPECT_TRUE(Doc().Path().empty());
}

TEST_F(DocumentCommands, ACancelledOpenOrSaveIsSilentAndChangesNothing) {
  FrameList three = {fixtures::PatternImage(4, 4), fixtures::PatternImage(4, 4, 2), fixtures::PatternImage(4, 4, 3)};
  SpriteSaveOptions options;
  const wxString sprite = Join(dir, "walk.s16");
  // Written without the window, so that the open below is the first command to show progress.
  ASSERT_TRUE(Succeeded(SaveSpriteFile(sprite, SpriteFormat::S16, three, options, {})));
  {
    // The scripted dialog answers false at the message "Decoding frames", which the reporter sees
    // as Cancel. The inner scope ends its life, putting the previous progress environment back
    // before the save gets its own script.
    cmdtest::ScriptedProgress progress("Decoding frames");
    frame->OpenDocument(sprite);  // a message box here would fail the test
    EXPECT_EQ(progress.titles, std::vector<wxString>{"Opening"});
  }
  // The open was stopped midway, so neither frames nor a recent entry may remain from it.
  EXPECT_EQ(Doc().FrameCount(), 0u);
  EXPECT_EQ(frame->FileHistory().GetCount(), 0u);

  SetFrames(three);
  Answer({Join(dir, "copy.s32")});
  {
    cmdtest::ScriptedProgress progress("Encoding frames");
    Send(wxID_SAVEAS);
    EXPECT_EQ(progress.titles, std::vector<wxString>{"Saving"});
  }
  // The save was cancelled while encoding, and nothing may be left under the chosen name.
  EXPECT_FALSE(wxFileName::Exists(Join(dir, "copy.s32")));
  EXPECT_TRUE(Doc().Path().empty());
}

TEST_F(DocumentCommands, NewAsksOnlyWhenModifiedAndResetsThePixelFormat) {
  SetFrames({fixtures::PatternImage(4, 4)});
  Doc().SetModified(true);
  // A click on the item both ticks it and sends its command; here these are two separate steps, so
  // that the tick found after New shows that New moved it back.
  frame->GetMenuBar()->Check(ID_PIXEL_555, true);
  Send(ID_PIXEL_555);
  ASSERT_EQ(Doc().PixelFormat(), PixelFormat16::RGB555);

  // Cancel must leave the frame in place; the same question answered with No then discards it and
  // resets the pixel format along with its menu tick.
  wxTEST_DIALOG(Send(wxID_NEW), SaveQuestion("Untitled", wxID_CANCEL));
  EXPECT_EQ(Doc().FrameCount(), 1u);

  wxTEST_DIALOG(Send(wxID_NEW), SaveQuestion("Untitled", wxID_NO));
  EXPECT_EQ(Doc().FrameCount(), 0u);
  EXPECT_EQ(Doc().PixelFormat(), PixelFormat16::RGB565);
  EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_PIXEL_565));
  EXPECT_EQ(frame->GetTitle(), "Untitled - Tessaloom");
  EXPECT_EQ(Status(2), "0 frames");

  Send(wxID_NEW);  // unmodified: no question (an unexpected one fails the test)
  AnswerCancel();
  Send(wxID_OPEN);  // likewise, straight to the file dialog
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(DocumentCommands, OpenWithUnsavedChangesAndCancelAsksForNoFile) {
  Doc().SetModified(true);
  // The question comes before the file dialog, so Cancel ends the command without a request.
  wxTEST_DIALOG(Send(wxID_OPEN), SaveQuestion("Untitled", wxID_CANCEL));
  EXPECT_TRUE(requests.empty());
}

TEST_F(DocumentCommands, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow) {
  Doc().SetModified(true);
  // Close returns false when the window refuses to close. Exit must pass through the same
  // question, so both ways are tried with Cancel.
  wxTEST_DIALOG(EXPECT_FALSE(frame->Close()), SaveQuestion("Untitled", wxID_CANCEL));
  wxTEST_DIALOG(Send(wxID_EXIT), SaveQuestion("Untitled", wxID_CANCEL));
  guitest::Pump();
  // A frame that is being destroyed waits in wxPendingDelete until the event loop is idle. Events
  // are pumped first, so a close still under way would have had its chance to show.
  EXPECT_FALSE(wxPendingDelete.Member(frame));
  EXPECT_TRUE(frame->IsShown());
  EXPECT_TRUE(Doc().IsModified());

  wxTEST_DIALOG(EXPECT_TRUE(frame->Close()), SaveQuestion("Untitled", wxID_NO));
  // Looked at before events are pumped, because idle processing deletes the frame and takes it off
  // the list.
  EXPECT_TRUE(wxPendingDelete.Member(frame));
  // The frame is already on its way out; clearing the pointer keeps TearDown from destroying it a
  // second time.
  frame = nullptr;
}

TEST_F(DocumentCommands, TheCloseQuestionSavesAndAFailedOrCancelledSaveKeepsTheWindow) {
  SetFrames({fixtures::PatternImage(8, 8), fixtures::PatternImage(8, 8, 2)});
  // A named document whose folder is gone: Save fails, so nothing closes.
  const wxString gone = wxString(dir) + "/gone/walk.s32";
  Doc().SetPath(gone);
  Doc().SetModified(true);
  SpriteSaveOptions options;
  const wxString writeError = SaveSpriteFile(gone, SpriteFormat::S32, Doc().Frames(), options, {}).Text();
  ASSERT_FALSE(writeError.empty());
  // Two boxes in order: the question, answered with Save, then the failure of that save. The
  // failure has to count as a refusal to close, or the changes would be lost.
  wxTEST_DIALOG(EXPECT_FALSE(frame->Close()), SaveQuestion("walk.s32", wxID_YES),
                ExpectMessage("Save Failed", writeError, gone, wxOK | wxICON_ERROR));
  guitest::Pump();
  EXPECT_FALSE(wxPendingDelete.Member(frame));
  EXPECT_TRUE(Doc().IsModified());

  // Untitled: Save is Save As, and cancelling its dialog cancels the New.
  Doc().SetPath("");
  // One cancelled request stands for the user leaving the Save As dialog. New must then stop as if
  // Cancel had been pressed in the question itself.
  AnswerCancel();
  wxTEST_DIALOG(Send(wxID_NEW), SaveQuestion("Untitled", wxID_YES));
  EXPECT_EQ(Doc().FrameCount(), 2u);
  EXPECT_TRUE(Doc().IsModified());

  // Saved under the chosen name, then the New goes ahead.
  const wxString walk = Join(dir, "walk.s32");
  Answer({walk});
  // Save As succeeds inside the question, and only then may New empty the document. The file is
  // read back to show that both frames were written before they were discarded.
  wxTEST_DIALOG(Send(wxID_NEW), SaveQuestion("Untitled", wxID_YES));
  EXPECT_EQ(Doc().FrameCount(), 0u);
  EXPECT_EQ(LoadSpriteFile(walk, ProgressCallback()).frames.size(), 2u);

  // A named document saves in place without a dialog and the window closes.
  frame->OpenDocument(walk);
  // Deleting directly in the document marks it modified and leaves one frame, so the file's count
  // afterwards, 1 and not 2, proves that closing saved it.
  ASSERT_EQ(Doc().DeleteFrames({0}), EditResult::Changed);
  wxTEST_DIALOG(EXPECT_TRUE(frame->Close()), SaveQuestion("walk.s32", wxID_YES));
  EXPECT_TRUE(wxPendingDelete.Member(frame));
  frame = nullptr;
  EXPECT_EQ(LoadSpriteFile(walk, ProgressCallback()).frames.size(), 1u);
  // The cancelled request and the one answered with walk.s32. Saving the named document while
  // closing added none.
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(DocumentCommands, UndoingToTheSavedStateClearsTheMarkAndTheEditMenuNamesTheStep) {
  SetFrames({fixtures::PatternImage(4, 4), fixtures::PatternImage(4, 4, 2), fixtures::PatternImage(4, 4, 3)});
  Answer({Join(dir, "walk.s32")});
  Send(wxID_SAVEAS);
  wxMenuBar* bar = frame->GetMenuBar();
  // The Edit menu's labels are set by update events, which a real menu gets when it is opened.
  // UpdateUI sends them now; without it the item would still show its earlier text.
  auto label = [&](int id) {
    bar->GetMenu(bar->FindMenu("Edit"))->UpdateUI(frame);
    return bar->FindItem(id)->GetItemLabel();
  };
  // SetFrames inserts through the document and so leaves an undo step, and saving does not clear
  // the history.
  EXPECT_EQ(label(wxID_UNDO), "&Undo Insert Frames\tCtrl+Z");

  SelectFrames({1});
  Send(wxID_DELETE);
  EXPECT_EQ(frame->GetTitle(), "walk.s32 * - Tessaloom");
  EXPECT_EQ(label(wxID_UNDO), "&Undo Delete Frames\tCtrl+Z");
  // Being modified means differing from the saved state, not having been edited. Undo returns to
  // that state and drops the star, Redo leaves it again, and a second Undo clears the mark once
  // more.
  Send(wxID_UNDO);
  EXPECT_EQ(frame->GetTitle(), "walk.s32 - Tessaloom");
  EXPECT_EQ(Status(0), "walk.s32");
  EXPECT_EQ(label(wxID_REDO), "&Redo Delete Frames\tCtrl+Shift+Z");
  Send(wxID_REDO);
  EXPECT_TRUE(Doc().IsModified());
  Send(wxID_UNDO);
  EXPECT_FALSE(Doc().IsModified());

  // Two separate edits follow, each with its own undo step, so it takes two undos to come back to
  // the saved frames.
  SelectFrames({0, 2});
  Send(ID_DUPLICATE);
  EXPECT_EQ(label(wxID_UNDO), "&Undo Duplicate Frames\tCtrl+Z");
  Send(ID_FLIP_HORIZONTAL);
  EXPECT_EQ(label(wxID_UNDO), "&Undo Flip Horizontal\tCtrl+Z");
  Send(wxID_UNDO);
  Send(wxID_UNDO);
  // Back at the file's frames: closing asks nothing.
  EXPECT_TRUE(frame->Close());
  frame = nullptr;
}

class RecentFiles : public DocumentCommands {
 protected:
  // The menu as a user would read it from top to bottom, with separators written as three dashes
  // so that their position is checked too.
  std::vector<wxString> MenuLabels() {
    std::vector<wxString> labels;
    for (wxMenuItem* item : frame->RecentMenu()->GetMenuItems()) {
      labels.push_back(item->IsSeparator() ? wxString("---") : item->GetItemLabel());
    }
    return labels;
  }
};

TEST_F(RecentFiles, MenuLabelsHelpStringsAndClear) {
  EXPECT_EQ(MenuLabels(), std::vector<wxString>{"No Recent Files"});
  EXPECT_FALSE(frame->RecentMenu()->IsEnabled(ID_NO_RECENT));

  // These files need not exist: adding a recent file only records its path. The newest comes
  // first, so the list reads in reverse of the calls.
  frame->AddRecentFile("/x/b/walk.c16");
  frame->AddRecentFile("/x/Tom & Jerry.s16");
  frame->AddRecentFile("/x/a/walk.c16");
  EXPECT_EQ(MenuLabels(),
            (std::vector<wxString>{"walk.c16 - a", "Tom && Jerry.s16", "walk.c16 - b", "---", "&Clear Recent Files"}));
  wxMenuItem* first = frame->RecentMenu()->FindItemByPosition(0);
  EXPECT_EQ(first->GetId(), ID_RECENT_FIRST);
  // The label shows at most a name and one folder; the full path is kept in the help string.
  // Identifiers run upwards from ID_RECENT_FIRST by position in the menu.
  EXPECT_EQ(first->GetHelp(), "/x/a/walk.c16");
  EXPECT_EQ(frame->RecentMenu()->FindItemByPosition(2)->GetId(), ID_RECENT_FIRST + 2);

  Send(ID_CLEAR_RECENT);
  EXPECT_EQ(MenuLabels(), std::vector<wxString>{"No Recent Files"});
  // A second settings object reads the file afresh, so this sees what is on disk and not what the
  // program's own store holds in memory. After the clear, the first key must be gone or empty.
  wxFileConfig onDisk("", "", settingsPath, "", wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(onDisk.Read("/RecentFiles/file1", ""), "");
}

TEST_F(RecentFiles, AMissingFileIsReportedAndRemovedWithoutTheDiscardQuestion) {
  const wxString gone = Join(dir, "gone.c16");
  frame->AddRecentFile(gone);
  Doc().SetModified(true);
  // One box is expected although the document is modified: the file is looked for before asking
  // about unsaved changes, since nothing would be discarded for a file that is not there.
  wxTEST_DIALOG(Send(ID_RECENT_FIRST),
                ExpectMessage("Could Not Open", gone + "\n\nFile not found. It was removed from Open Recent.",
                              wxOK | wxICON_INFORMATION));
  EXPECT_EQ(frame->FileHistory().GetCount(), 0u);
  EXPECT_EQ(MenuLabels(), std::vector<wxString>{"No Recent Files"});
  EXPECT_FALSE(frame->RecentMenu()->IsEnabled(ID_NO_RECENT));
  Send(ID_RECENT_FIRST + 3);  // beyond the list: nothing
}

TEST_F(RecentFiles, OpeningAnEntryAsksBeforeDiscardingAndMovesItToTheFront) {
  const wxString a = WritePng("a.png", fixtures::PatternImage(3, 3));
  const wxString b = WritePng("b.png", fixtures::PatternImage(5, 5));
  frame->OpenDocument(a);
  frame->OpenDocument(b);
  ASSERT_EQ(RecentFile(0), b);
  Doc().SetModified(true);
  // a.png is at index 1 because b.png was opened after it. Cancel must leave both the document and
  // the order of the list alone.
  wxTEST_DIALOG(Send(ID_RECENT_FIRST + 1), SaveQuestion("b.png", wxID_CANCEL));
  EXPECT_EQ(Doc().Path(), b);
  wxTEST_DIALOG(Send(ID_RECENT_FIRST + 1), SaveQuestion("b.png", wxID_NO));
  EXPECT_EQ(Doc().Path(), a);
  // Opening a.png again moves its entry to the front and adds no second one, so there are still
  // two.
  EXPECT_EQ(frame->FileHistory().GetCount(), 2u);
  EXPECT_EQ(RecentFile(0), a);
  EXPECT_EQ(RecentFile(1), b);
}

TEST_F(RecentFiles, TwelveAtMostWrittenAtOnceAndReadByTheNextRun) {
  // Thirteen paths for twelve places: f13 ends up first, and f01, the oldest, drops out, leaving
  // f02 last.
  for (int i = 1; i <= 13; ++i) frame->AddRecentFile(wxString::Format("/r/f%02d.s16", i));
  ASSERT_EQ(frame->FileHistory().GetCount(), 12u);
  EXPECT_EQ(RecentFile(0), "/r/f13.s16");
  EXPECT_EQ(RecentFile(11), "/r/f02.s16");
  // f05 is already in the list, so it moves to the front and pushes nothing out. The count stays
  // at twelve, and f02 is still the last entry, file12, in the settings below.
  frame->AddRecentFile("/r/f05.s16");
  EXPECT_EQ(RecentFile(0), "/r/f05.s16");
  EXPECT_EQ(RecentFile(1), "/r/f13.s16");
  EXPECT_EQ(frame->FileHistory().GetCount(), 12u);

  {
    // Already on disk, before the program ends.
    wxFileConfig onDisk("", "", settingsPath, "", wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(onDisk.Read("/RecentFiles/file1", ""), "/r/f05.s16");
    EXPECT_EQ(onDisk.Read("/RecentFiles/file12", ""), "/r/f02.s16");
  }
  std::vector<wxString> labels = MenuLabels();
  // The window goes first, and the pump lets its delayed deletion run before OpenSettings deletes
  // the settings object it was using. The new window can then know the list only from the file.
  frame->Destroy();
  guitest::Pump();
  OpenSettings();
  frame = MakeFrame();
  EXPECT_EQ(MenuLabels(), labels);
  EXPECT_EQ(RecentFile(0), "/r/f05.s16");
}

}  // namespace

namespace {

// Resident memory of this process, in MiB.
double ResidentMiB() {
  // The first number in statm is the total size, read only to get past it; the second is the
  // resident part, counted in pages. If the file cannot be opened or parsed, the result is 0. With
  // pages of 4096 bytes, 25,600 pages give 100 MiB.
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Not a test: opening 10,000 frames of 64 x 64 against 100, until the title
// shows and the window has painted, and the memory resident after, reported
// in docs/performance.md. Run with --gtest_also_run_disabled_tests.
TEST_F(DocumentCommands, DISABLED_LongSpriteOpenTime) {
  std::map<int, wxString> files;
  for (int count : {100, 10000}) {
    FrameList frames;
    // The pattern number wraps at 251, so frame 251 looks like frame 0 and a long sprite is made
    // of repeating pictures.
    for (int i = 0; i < count; ++i) frames.push_back(fixtures::PatternImage(64, 64, i % 251));
    SpriteSaveOptions options;
    files[count] = Join(dir, wxString::Format("walk%d.c16", count));
    ASSERT_TRUE(Succeeded(SaveSpriteFile(files[count], SpriteFormat::C16, frames, options, {})));
  }
  for (int round = 0; round < 5; ++round) {
    for (int count : {100, 10000}) {
      // Loading the other file first means that the timed open always replaces a different
      // document, and never reloads the one already shown.
      frame->OpenDocument(files[count == 100 ? 10000 : 100]);  // the other file first
      guitest::Pump();
      const double before = ResidentMiB();
      wxStopWatch watch;
      frame->OpenDocument(files[count]);
      // Taken as soon as OpenDocument returns; the later reading, after events are pumped, adds
      // the painting. Both count from the same start, so shown includes opened.
      const double opened = watch.TimeInMicro().ToDouble() / 1000.0;
      // Stops the run if the file did not open, since the times of a failed open would mean
      // nothing.
      ASSERT_EQ(frame->GetTitle(), wxFileName(files[count]).GetFullName() + " - Tessaloom");
      guitest::Pump();
      const double shown = watch.TimeInMicro().ToDouble() / 1000.0;
      // The decoded size is reckoned at 4 bytes a pixel: 10,000 frames of 64 x 64 come to 156.25
      // MiB and 100 frames to about 1.6, to set beside the resident memory measured.
      std::printf("frames %5d: open %.1f ms, shown %.1f ms, resident %.0f MiB (%.0f before, decoded %.0f MiB)\n", count,
                  opened, shown, ResidentMiB(), before, count * 64.0 * 64.0 * 4.0 / (1024.0 * 1024.0));
    }
  }
}

}  // namespace
