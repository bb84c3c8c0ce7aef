// SPDX-License-Identifier: GPL-3.0-or-later
// Import Frames, dropped files, Replace Frame Image and the two exports.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filedlg.h>

#include "command_test_support.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "formats/limits.h"
#include "ui/command_ids.h"
#include "ui/file_failure.h"

namespace {

using cmdtest::ExpectMessage;
using cmdtest::Join;
using cmdtest::ScriptedProgress;

// Each test drives the main window through menu commands or ImportFiles, with scripted answers in
// place of the file dialogs. Answer queues the paths before Send runs the command, and requests
// then holds what the dialog was asked for. Input and output files live under dir, and results are
// read from the document, the grid's selection, the status bar and the message boxes that
// ExpectMessage matches.
class ImportExport : public cmdtest::MainFrameTest {
 protected:
  // The save is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value; after a failed save the path still comes back and the test goes on, already marked as
  // failed.
  wxString WriteSprite(const char* name, SpriteFormat format, const FrameList& frames) {
    wxString path = Join(dir, name);
    SpriteSaveOptions options;
    EXPECT_TRUE(Succeeded(SaveSpriteFile(path, format, frames, options, {})));
    return path;
  }
  // Callers rely on the reader refusing these five bytes, whatever extension the name has.
  wxString WriteDamaged(const char* name) {
    wxString path = Join(dir, name);
    fixtures::WriteFileBytes(path.ToStdString(), {0x01, 0x00, 0x00, 0x00, 0xff});
    return path;
  }
  // Loads the file just to get the reader's own message, so the expected texts follow its wording
  // and need no copy here.
  static wxString ReaderError(const wxString& path) { return LoadSpriteFile(path, {}).Text(); }
  // A folder for exports, and the names found in it.
  wxString ExportFolder() {
    // Mkdir without wxPATH_MKDIR_FULL fails on a folder that already exists, so a test can call
    // this only once.
    wxString folder = Join(dir, "out");
    EXPECT_TRUE(wxFileName::Mkdir(folder));
    return folder;
  }
  // wxDIR_FILES alone keeps the search out of subfolders. The names are sorted because a directory
  // lists its entries in no fixed order.
  static std::vector<wxString> FilesIn(const wxString& folder) {
    wxArrayString found;
    wxDir::GetAllFiles(folder, &found, "", wxDIR_FILES);
    std::vector<wxString> names;
    for (const wxString& f : found) names.push_back(wxFileName(f).GetFullName());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Each frame gets a different third argument, 100, 101 and so on, so that frames of one list can
  // be told apart by position. Two calls with the same arguments ask for the same pictures.
  FrameList Patterns(unsigned n, int w = 6, int h = 4) {
    FrameList frames;
    for (unsigned i = 0; i < n; ++i) frames.push_back(fixtures::PatternImage(w, h, 100 + i));
    return frames;
  }
};

TEST_F(ImportExport, ThreeFilesWithADamagedMiddleOneGoAfterTheCurrentFrame) {
  FrameList before = Patterns(2);
  SetFrames(before);
  const wxImage a = fixtures::PatternImage(5, 5, 7);
  const FrameList c = Patterns(2, 3, 3);
  // The damaged file stands between two good ones, so the test shows that a failure neither stops
  // the files after it nor leaves a gap: 1 + 0 + 2 frames come in.
  std::vector<wxString> paths = {WritePng("a.png", a), WriteDamaged("b.c16"),
                                 WriteSprite("c.s16", SpriteFormat::S16, c)};
  const wxString damagedError = ReaderError(paths[1]);
  ASSERT_FALSE(damagedError.empty());

  Answer(paths);
  // The body gives the bare name with the reader's reason, while the detail text holds the full
  // path. wxTEST_DIALOG also fails if the box does not appear.
  wxTEST_DIALOG(Send(ID_IMPORT_FRAMES),
                ExpectMessage("Import", "Some files could not be imported:\n\nb.c16: " + damagedError + "\n", paths[1],
                              wxOK | wxICON_WARNING));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Import Frames");
  EXPECT_EQ(requests[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
  EXPECT_TRUE(requests[0].wildcard.StartsWith("Images, sprites, and backgrounds|"));

  // Two old frames plus three imported ones. The order is before[0], a, the two frames of c.s16,
  // before[1], since the insertion place is just after frame 0.
  ASSERT_EQ(Doc().FrameCount(), 5u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], before[0]));
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[1], a));
  // Only the size is compared for these two, as S16 stores 16-bit colour and need not give back
  // the exact pixels. The PNG frame above can be compared in full.
  EXPECT_EQ(Doc().Frames()[2].GetSize(), wxSize(3, 3));
  EXPECT_EQ(Doc().Frames()[3].GetSize(), wxSize(3, 3));
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[4], before[1]));
  // Of the three new frames only the first one, at index 1, ends up selected and current.
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{1}));
  EXPECT_EQ(Grid()->Current(), 1);
  EXPECT_EQ(frame->GetTitle(), "Untitled * - Tessaloom");
  EXPECT_EQ(Status(2), "5 frames  |  frame 1: 5 x 5");

  Send(wxID_UNDO);
  EXPECT_EQ(Doc().FrameCount(), 2u) << "one undo step for the whole import";
}

TEST_F(ImportExport, WithoutACurrentFrameTheFramesAreAppendedAndSelected) {
  SetFrames(Patterns(2));
  // Index -1 takes the current frame away, so the command has no place to insert after and falls
  // back to the end.
  Grid()->SetSingleSelection(-1, true);
  Answer({WritePng("a.png", fixtures::PatternImage(5, 5))});
  Send(ID_IMPORT_FRAMES);
  ASSERT_EQ(Doc().FrameCount(), 3u);
  EXPECT_EQ(Doc().Frames()[2].GetSize(), wxSize(5, 5));
  EXPECT_EQ(Grid()->Current(), 2);
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{2}));
}

// Calls ImportFiles directly instead of going through the menu. Both append here, but the menu
// command selects the new frame, while a negative index leaves no selection and no current frame.
TEST_F(ImportExport, DroppedFilesWithANegativeIndexAreAppendedUnselected) {
  SetFrames(Patterns(2));
  frame->ImportFiles({WritePng("a.png", fixtures::PatternImage(5, 5))}, -1);
  EXPECT_EQ(Doc().FrameCount(), 3u);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Grid()->Current(), -1);
}

TEST_F(ImportExport, ProgressNamesTheFileAndACancelKeepsTheFilesFinishedBefore) {
  std::vector<wxString> paths = {WriteSprite("one.s16", SpriteFormat::S16, Patterns(2)),
                                 WriteSprite("two.s16", SpriteFormat::S16, Patterns(3)),
                                 WriteSprite("three.s16", SpriteFormat::S16, Patterns(1))};
  {
    // The argument is the message at which the script cancels. The block ends this script before
    // the second ScriptedProgress below is made.
    ScriptedProgress progress("File 2 of 3: two.s16 - Decoding frames");
    frame->ImportFiles(paths, 0);  // no message after a cancel
    ASSERT_FALSE(progress.messages.empty());
    EXPECT_EQ(progress.titles, std::vector<wxString>{"Importing"});
    EXPECT_EQ(progress.messages.front(), "File 1 of 3: one.s16 - Decoding frames");
    // The cancel message is the last one, so three.s16 was never started.
    EXPECT_EQ(progress.messages.back(), "File 2 of 3: two.s16 - Decoding frames");
  }
  // Both frames of one.s16 stay. None of the three in two.s16 is kept, because a file cancelled
  // during decoding adds nothing.
  EXPECT_EQ(Doc().FrameCount(), 2u);
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0}));

  // One file: its bare name.
  ScriptedProgress progress;
  frame->ImportFiles({paths[2]}, 0);
  ASSERT_FALSE(progress.messages.empty());
  EXPECT_EQ(progress.messages.front(), "three.s16 - Decoding frames");
  EXPECT_EQ(Doc().FrameCount(), 3u);
}

// Covers three outcomes in turn: no current frame, a good file with more frames than needed, and a
// damaged file. The later parts rely on the state the earlier ones leave.
TEST_F(ImportExport, ReplaceTakesTheFirstFrameAndKeepsTheSelection) {
  SetFrames(Patterns(3));
  Grid()->SetSingleSelection(-1, true);
  wxTEST_DIALOG(Send(ID_REPLACE_FRAME),
                ExpectMessage("Replace Frame", "Select a frame to replace.", wxOK | wxICON_INFORMATION));
  // Without a current frame the command stops before it asks for a file. This also makes
  // requests[0] below the first real request.
  ASSERT_TRUE(requests.empty());

  Grid()->SetSingleSelection(1, true);
  FrameList ten = Patterns(10, 7, 2);
  // The file holds ten frames but only its first is taken, so the count stays at 3 and frame 1
  // becomes 7 x 2.
  Answer({WriteSprite("ten.s16", SpriteFormat::S16, ten)});
  Send(ID_REPLACE_FRAME);
  EXPECT_EQ(requests[0].title, "Replace Frame Image");
  // Unlike the import dialog this one has no wxFD_MULTIPLE, since one frame is replaced by one
  // picture.
  EXPECT_EQ(requests[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  ASSERT_EQ(Doc().FrameCount(), 3u);
  EXPECT_EQ(Doc().Frames()[1].GetSize(), wxSize(7, 2));
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{1}));
  EXPECT_EQ(Status(2), "3 frames  |  frame 1: 7 x 2");

  const wxString damaged = WriteDamaged("bad.c16");
  Answer({damaged});
  wxTEST_DIALOG(Send(ID_REPLACE_FRAME),
                ExpectMessage("Could Not Replace Frame", ReaderError(damaged), wxOK | wxICON_ERROR));
  // The failed replacement must not have made an undo step. This Undo therefore takes back the
  // successful one, and frame 1 returns from 7 x 2 to the 6 x 4 of Patterns.
  Send(wxID_UNDO);
  EXPECT_EQ(Doc().Frames()[1].GetSize(), wxSize(6, 4));
}

// A file that needs more than a quarter of the machine's memory is read only
// when the user says so, after the others and in its own place; No is not a
// failure. Replace Frame asks the same of the frame it takes.
TEST_F(ImportExport, AFileNeedingAQuarterOfTheMachinesMemoryIsImportedOnlyWhenTheUserAgrees) {
  SetFrames(Patterns(1));
  // 1100 x 1000 x 4 bytes is 4,400,000, which is 4.2 when divided by 1,048,576.
  const wxImage big = fixtures::PatternImage(1100, 1000);  // 4.2 MB of RGBA
  const std::vector<wxString> paths = {WritePng("big.png", big), WritePng("small.png", fixtures::PatternImage(5, 5))};
  // 16 << 20 is 16,777,216 bytes and a quarter of that is 4,194,304, so big.png lies just above
  // the limit while small.png, with 100 bytes of pixels, is far below it.
  limits::SetMachineMemoryForTesting(uint64_t{16} << 20);  // a quarter is 4 MB
  const long style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION;
  const wxString question = "Importing big.png needs 4.2 MB of memory. Import it anyway?";
  // After No only small.png comes in, at index 1, and no failure message follows; 1 + 1 frames.
  wxTEST_DIALOG(frame->ImportFiles(paths, 1), ExpectMessage("Large File", question, style, wxID_NO));
  ASSERT_EQ(Doc().FrameCount(), 2u);
  EXPECT_EQ(Doc().Frames()[1].GetSize(), wxSize(5, 5));

  // After Yes both files go in front of the two frames already there. big.png is at index 0
  // although it is read after small.png.
  wxTEST_DIALOG(frame->ImportFiles(paths, 0), ExpectMessage("Large File", question, style, wxID_YES));
  ASSERT_EQ(Doc().FrameCount(), 4u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], big)) << "the files keep their order";
  EXPECT_EQ(Doc().Frames()[1].GetSize(), wxSize(5, 5));

  // Frame 1 is now the 5 x 5 picture, so its size shows whether the replacement below took place.
  Grid()->SetSingleSelection(1, true);
  Answer({paths[0]});
  wxTEST_DIALOG(Send(ID_REPLACE_FRAME), ExpectMessage("Large File", "This picture needs 4.2 MB of memory. Use it anyway?",
                                                      style, wxID_NO));
  EXPECT_EQ(Doc().Frames()[1].GetSize(), wxSize(5, 5));
  Answer({paths[0]});
  wxTEST_DIALOG(Send(ID_REPLACE_FRAME), ExpectMessage("Large File", "This picture needs 4.2 MB of memory. Use it anyway?",
                                                      style, wxID_YES));
  EXPECT_EQ(Doc().Frames()[1].GetSize(), wxSize(1100, 1000));
  // The pretended memory size does not belong to the fixture, so it is set back here for tests
  // that run later in the same process.
  limits::SetMachineMemoryForTesting(0);
}

TEST_F(ImportExport, OneSelectedFrameIsExportedByItsExtension) {
  SetFrames(Patterns(4));
  Grid()->SetSingleSelection(2, true);
  // The name has no extension and the answer picks no filter, so the first one applies and the
  // file becomes shot.png.
  Answer({Join(dir, "shot")});
  Send(ID_EXPORT_SELECTED);
  EXPECT_EQ(requests[0].title, "Export Frame");
  // A single frame is offered under its zero-based index without padding; the folder export
  // further down pads to four digits.
  EXPECT_EQ(requests[0].defaultName, "frame_2");
  EXPECT_EQ(requests[0].wildcard, "PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|TIFF (*.tif)|*.tif");
  EXPECT_EQ(requests[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  wxImage back(Join(dir, "shot.png"), wxBITMAP_TYPE_PNG);
  EXPECT_TRUE(fixtures::SameImage(back, Doc().Frames()[2]));

  // An extension that the dialog's filters do not list is still honoured when it is typed in the
  // name.
  Answer({Join(dir, "shot.jpg")});
  Send(ID_EXPORT_SELECTED);
  // JPEG is lossy, so the pixels cannot be compared. The two bytes FF D8 that start every JPEG
  // file show which format was written.
  std::vector<uint8_t> jpeg = fixtures::ReadFileBytes(Join(dir, "shot.jpg").ToStdString());
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  // A name left without extension takes the chosen filter's.
  Answer({Join(dir, "shot2")}, 1);
  // Filters count from 0, so answer 1 is the BMP entry of the wildcard. BMP files begin with the
  // letters BM.
  Send(ID_EXPORT_SELECTED);
  std::vector<uint8_t> bmp = fixtures::ReadFileBytes(Join(dir, "shot2.bmp").ToStdString());
  ASSERT_GE(bmp.size(), 2u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');

  // Failures say where and why: the system's reason, or the extensions that work.
  const wxString nowhere = wxString(dir) + "/missing/shot.png";
  // The export does not create a missing folder; the system's error text reaches the user as the
  // detail of the message.
  Answer({nowhere});
  wxTEST_DIALOG(Send(ID_EXPORT_SELECTED),
                ExpectMessage("Export Failed", "Could not export the frame.\n\n" + nowhere,
                              "Could not open the file for writing: No such file or directory.", wxOK | wxICON_ERROR));
}

TEST_F(ImportExport, AnUnknownExportExtensionListsTheOnesThatWork) {
  const std::vector<wxString> writable = WritableImageExtensions();
  // Checks that these are present, not that they are the whole list, which may hold more.
  for (const char* known : {"png", "bmp", "tif", "tiff", "jpg", "jpeg"}) {
    EXPECT_NE(std::find(writable.begin(), writable.end(), known), writable.end()) << known;
  }
  EXPECT_EQ(std::find(writable.begin(), writable.end(), "ani"), writable.end());  // read only

  SetFrames(Patterns(1));
  wxString list;
  // Joins the extensions in the order the function returns them, so png followed by bmp would give
  // ".png, .bmp". The message must use the same order.
  for (const wxString& known : WritableImageExtensions()) list += (list.empty() ? "." : ", .") + known;
  const wxString unknown = Join(dir, "shot.xyz");
  Answer({unknown});
  wxTEST_DIALOG(Send(ID_EXPORT_SELECTED),
                ExpectMessage("Export Failed", "Could not export the frame.\n\n" + unknown,
                              "Frames cannot be written as .xyz. Use one of these extensions: " + list + ".",
                              wxOK | wxICON_ERROR));
  // A refused extension must not leave an empty file behind.
  EXPECT_FALSE(wxFileName::Exists(unknown));
}

TEST_F(ImportExport, SeveralSelectedFramesGoToAFolderUnderTheirIndex) {
  // Thirteen frames make index 12 valid, so that one-digit and two-digit numbers are both seen
  // padded to four.
  SetFrames(Patterns(13));
  wxTEST_DIALOG(Grid()->SetSingleSelection(-1, true);
                Send(ID_EXPORT_SELECTED),
                ExpectMessage("Export", "Select one or more frames to export.", wxOK | wxICON_INFORMATION));

  SelectFrames({3, 12});
  ASSERT_EQ(Selected(), (std::vector<uint64_t>{3, 12}));
  const wxString folder = ExportFolder();
  Answer({folder});
  {
    // Progress counts the selected frames, 1 and 2, while the file names use their indexes in the
    // document, 3 and 12.
    ScriptedProgress progress;
    Send(ID_EXPORT_SELECTED);
    EXPECT_EQ(progress.titles, std::vector<wxString>{"Exporting Frames"});
    EXPECT_EQ(progress.messages, (std::vector<wxString>{"Frame 1 of 2", "Frame 2 of 2"}));
  }
  EXPECT_TRUE(requests.back().folder);
  EXPECT_EQ(requests.back().title, "Choose a folder for the exported frames");
  EXPECT_EQ(FilesIn(folder), (std::vector<wxString>{"frame_0003.png", "frame_0012.png"}));
  EXPECT_TRUE(fixtures::SameImage(wxImage(Join(folder.ToStdString(), "frame_0012.png")), Doc().Frames()[12]));

  // The export stops at the first file it cannot write and names it.
  Answer({Join(dir, "no-such-folder")});
  // Frames 3 and 12 are still selected, so frame_0003.png is the first file tried and the count of
  // exported frames is zero.
  wxTEST_DIALOG(Send(ID_EXPORT_SELECTED),
                ExpectMessage("Export Failed",
                              "Could not export the frame.\n\n" + Join(dir, "no-such-folder") + "/frame_0003.png",
                              "Could not open the file for writing: No such file or directory.\n\n"
                              "No frame was exported.",
                              wxOK | wxICON_ERROR));

  // A folder in the place of the second file: the first stays written and is counted.
  const wxString blocked = Join(dir, "blocked");
  // wxPATH_MKDIR_FULL creates both the export folder and, inside it, a folder named like the
  // second file. Writing frame 3 then works and writing frame 12 fails.
  ASSERT_TRUE(wxFileName::Mkdir(blocked + "/frame_0012.png", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  Answer({blocked});
  wxTEST_DIALOG(Send(ID_EXPORT_SELECTED),
                ExpectMessage("Export Failed", "Could not export the frame.\n\n" + blocked + "/frame_0012.png",
                              "Could not open the file for writing: Is a directory.\n\n"
                              "1 of 2 frames were exported before this one.",
                              wxOK | wxICON_ERROR));
  EXPECT_TRUE(fixtures::SameImage(wxImage(blocked + "/frame_0003.png"), Doc().Frames()[3]));
}

TEST_F(ImportExport, CancellingASelectedExportKeepsTheFilesWrittenAndSaysNothing) {
  SetFrames(Patterns(6));
  SelectFrames({1, 2, 4, 5});
  ASSERT_EQ(Selected(), (std::vector<uint64_t>{1, 2, 4, 5}));
  const wxString statusBefore = Status(0);
  const wxString folder = ExportFolder();
  Answer({folder});
  {
    // The cancel comes at the third message, before that frame is written, so only frames 1 and 2
    // of the four selected reach the folder.
    ScriptedProgress progress("Frame 3 of 4");
    wxTestingModalHook noMessage(__FILE__, __LINE__, "cancelled export");  // any message box fails the test
    Send(ID_EXPORT_SELECTED);
    noMessage.CheckUnmetExpectations();
    EXPECT_EQ(progress.titles, std::vector<wxString>{"Exporting Frames"});
    EXPECT_EQ(progress.messages, (std::vector<wxString>{"Frame 1 of 4", "Frame 2 of 4", "Frame 3 of 4"}));
  }
  EXPECT_EQ(FilesIn(folder), (std::vector<wxString>{"frame_0001.png", "frame_0002.png"}));
  EXPECT_EQ(Status(0), statusBefore) << "only Export All reports a cancel";
  EXPECT_EQ(Doc().FrameCount(), 6u);
  EXPECT_FALSE(Doc().IsModified());
}

// Runs several exports into one folder, so each file list also holds what the earlier exports
// wrote.
TEST_F(ImportExport, ExportAllNamesFilesAfterTheDocumentAndReportsInTheStatusBar) {
  SetFrames(Patterns(2));
  wxString folder = ExportFolder();
  Answer({folder});
  Send(ID_EXPORT_ALL);
  EXPECT_EQ(FilesIn(folder), (std::vector<wxString>{"frame_0000.png", "frame_0001.png"}));
  EXPECT_EQ(Status(0), "Exported 2 frames.");

  // Only the path is set and no file is written there. Its base name walk replaces frame in the
  // new names, and the first two files remain beside them.
  Doc().SetPath(Join(dir, "walk.c16"));
  Answer({folder});
  Send(ID_EXPORT_ALL);
  EXPECT_EQ(FilesIn(folder),
            (std::vector<wxString>{"frame_0000.png", "frame_0001.png", "walk_0000.png", "walk_0001.png"}));

  // One frame is left, which brings out the singular form in the status text.
  Send(wxID_DELETE);  // frame 0 is selected
  Answer({folder});
  Send(ID_EXPORT_ALL);
  EXPECT_EQ(Status(0), "Exported 1 frame.");

  Answer({Join(dir, "no-such-folder")});
  wxTEST_DIALOG(
      Send(ID_EXPORT_ALL),
      ExpectMessage("Export Failed", "Could not export the frame.\n\n" + Join(dir, "no-such-folder") + "/walk_0000.png",
                    "Could not open the file for writing: No such file or directory.\n\n"
                    "No frame was exported.",
                    wxOK | wxICON_ERROR));
}

TEST_F(ImportExport, CancellingExportAllAtTheSixthOfEightSaysHowManyWereSaved) {
  SetFrames(Patterns(8));
  const wxString folder = ExportFolder();
  Answer({folder});
  {
    ScriptedProgress progress("Frame 6 of 8");
    Send(ID_EXPORT_ALL);
  }
  // The sixth message comes before the sixth file is written, so five were saved, numbered 0000 to
  // 0004.
  EXPECT_EQ(Status(0), "Export cancelled. Saved 5 of 8 frames.");
  EXPECT_EQ(FilesIn(folder).size(), 5u);
  EXPECT_EQ(FilesIn(folder).back(), "frame_0004.png");
}

}  // namespace
