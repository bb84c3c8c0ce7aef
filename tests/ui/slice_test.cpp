// SPDX-License-Identifier: GPL-3.0-or-later
// The slice dialog, the cutting itself and the Slice Into Frames command.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/progdlg.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>

#include <functional>

#include "command_test_support.h"
#include "document/slice_frames.h"
#include "fixtures.h"
#include "ui/command_ids.h"
#include "ui/progress_reporter.h"
#include "ui/slice_dialog.h"

// What a user does in the slice dialog: each given value is entered in turn,
// as the spin controls and the radio box report it, then OK or Cancel.
struct SliceInput {
  int mode = -1;                                                // -1: leave as it opens
  int width = 0, height = 0, columns = 0, rows = 0, count = 0;  // 0: leave
  int answer = wxID_OK;
  std::function<void(SliceDialog*)> inspect;  // sees the dialog before the answer
};

namespace {

void EnterSpin(wxSpinCtrl* spin, int value) {
  // Setting the value from code sends no wxEVT_SPINCTRL, so the event is built by hand. The value
  // goes in first, because a handler may read the control instead of the event.
  spin->SetValue(value);
  wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
  event.SetEventObject(spin);
  event.SetPosition(value);
  spin->GetEventHandler()->ProcessEvent(event);
}

void ChooseMode(wxRadioBox* box, int mode) {
  box->SetSelection(mode);
  wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(mode);
  box->GetEventHandler()->ProcessEvent(event);
}

// The order matters. The mode decides which spins take input, and the count comes last because the
// dialog lowers it to the number of cells. A 60 x 40 sheet opens with one 40 x 40 cell, so a count
// of 6 entered before the 20 x 20 size would be cut to 1.
void Fill(SliceDialog* dialog, const SliceInput& input) {
  if (input.mode >= 0) ChooseMode(dialog->ModeBox(), input.mode);
  if (input.width) EnterSpin(dialog->WidthSpin(), input.width);
  if (input.height) EnterSpin(dialog->HeightSpin(), input.height);
  if (input.columns) EnterSpin(dialog->ColumnsSpin(), input.columns);
  if (input.rows) EnterSpin(dialog->RowsSpin(), input.rows);
  if (input.count) EnterSpin(dialog->CountSpin(), input.count);
}

// Sends the OK command to the dialog itself, which then fixes its result: FrameCount() is 0 until
// this has happened.
void PressOk(SliceDialog* dialog) {
  wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
  event.SetEventObject(dialog);
  dialog->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// A specialization has to stand in a namespace that encloses the primary template. wxExpectModal
// is global, so this class sits between the two unnamed namespaces instead of inside one.
template <>
class wxExpectModal<SliceDialog> : public wxExpectModalBase<SliceDialog> {
 public:
  explicit wxExpectModal(SliceInput input) : input(std::move(input)) {}

 protected:
  // Runs in place of the modal loop, and what it returns is what the caller of ShowModal gets. OK
  // must therefore be pressed here, before the return, or the command would read a dialog without
  // a result. For Cancel no button event is sent.
  int OnInvoked(SliceDialog* dialog) const override {
    Fill(dialog, input);
    if (input.inspect) input.inspect(dialog);
    if (input.answer == wxID_OK) PressOk(dialog);
    return input.answer;
  }

 private:
  SliceInput input;
};

namespace {

using cmdtest::ExpectMessage;

// The dialogs are locals of the test bodies, so they are gone before TearDown destroys the parent.
// A parent that went first would delete a child living on the stack.
class SliceDialogTest : public testing::Test {
 protected:
  void SetUp() override { parent = new wxFrame(nullptr, wxID_ANY, "parent"); }
  void TearDown() override {
    parent->Destroy();
    guitest::Pump();
  }
  wxFrame* parent = nullptr;
};

TEST_F(SliceDialogTest, OpensWithSquareCellsOfTheShorterSide) {
  SliceDialog dialog(parent, fixtures::PatternImage(512, 128));
  EXPECT_EQ(dialog.GetTitle(), "Slice Into Frames");
  EXPECT_EQ(dialog.SheetText(), "Sheet is 512 x 128 pixels.");
  EXPECT_EQ(dialog.ModeBox()->GetSelection(), 0);
  EXPECT_EQ(dialog.WidthSpin()->GetValue(), 128);
  EXPECT_EQ(dialog.HeightSpin()->GetValue(), 128);
  // 512 / 128 = 4 columns and 128 / 128 = 1 row. The count still starts at 1, although four cells
  // fit.
  EXPECT_EQ(dialog.ColumnsSpin()->GetValue(), 4);
  EXPECT_EQ(dialog.RowsSpin()->GetValue(), 1);
  EXPECT_EQ(dialog.CountSpin()->GetValue(), 1);
  EXPECT_EQ(dialog.WidthSpin()->GetMax(), 512);
  EXPECT_EQ(dialog.RowsSpin()->GetMax(), 128);
  EXPECT_EQ(dialog.CountSpin()->GetMax(), 65535);
  EXPECT_EQ(dialog.SummaryText(), "1 frame, 128 x 128 pixels (4 columns, 1 row).");
  EXPECT_TRUE(dialog.WidthSpin()->IsEnabled());
  EXPECT_FALSE(dialog.ColumnsSpin()->IsEnabled());
  EXPECT_EQ(dialog.FrameCount(), 0) << "no result before OK";
}

// On the 256 x 256 sheet, cells of 64 give 4 x 4 = 16, which the count takes in full. Cells of 32
// make room for 64 but leave it at 16; cells of 128 allow 4 and lower it; widening to 256 leaves
// one column of two rows, so it ends at 2.
TEST_F(SliceDialogTest, CountIsLoweredToTheCellsButNeverRaised) {
  SliceDialog dialog(parent, fixtures::PatternImage(256, 256));
  EnterSpin(dialog.WidthSpin(), 64);
  EnterSpin(dialog.HeightSpin(), 64);
  EnterSpin(dialog.CountSpin(), 16);
  EXPECT_EQ(dialog.SummaryText(), "16 frames, 64 x 64 pixels each (4 columns, 4 rows).");
  EnterSpin(dialog.WidthSpin(), 32);
  EnterSpin(dialog.HeightSpin(), 32);
  EXPECT_EQ(dialog.CountSpin()->GetValue(), 16);
  EXPECT_EQ(dialog.SummaryText(), "16 frames, 32 x 32 pixels each (8 columns, 8 rows).");
  EnterSpin(dialog.WidthSpin(), 128);
  EnterSpin(dialog.HeightSpin(), 128);
  EXPECT_EQ(dialog.CountSpin()->GetValue(), 4);
  EnterSpin(dialog.WidthSpin(), 256);
  EXPECT_EQ(dialog.SummaryText(), "2 frames, 256 x 128 pixels each (1 column, 2 rows).");
  PressOk(&dialog);
  EXPECT_EQ(dialog.FrameWidth(), 256);
  EXPECT_EQ(dialog.FrameHeight(), 128);
  EXPECT_EQ(dialog.FrameCount(), 2);
}

// Typing into a spin's entry as GTK reports it, without Enter or the arrows.
void Type(wxSpinCtrl* spin, const char* text) {
  // On GTK the spin's handle is a GtkSpinButton, which is also a GtkEntry, so the cast holds.
  // Setting the entry's text changes what is displayed without committing it as the spin's value,
  // which is the half-finished state under test.
  gtk_entry_set_text(GTK_ENTRY(spin->GetHandle()), text);
  guitest::Pump();
}

TEST_F(SliceDialogTest, TheSummaryFollowsTypingAndTheDisabledSpinsShowItsValues) {
  SliceDialog dialog(parent, fixtures::PatternImage(256, 128));
  dialog.Show();
  guitest::Pump();
  Type(dialog.WidthSpin(), "64");
  EXPECT_EQ(dialog.SummaryText(), "1 frame, 64 x 128 pixels (4 columns, 1 row).");
  EXPECT_EQ(dialog.ColumnsSpin()->GetValue(), 4) << "the disabled columns spin shows what is counted";
  EXPECT_EQ(dialog.RowsSpin()->GetValue(), 1);
  // 64 x 32 cells on the 256 x 128 sheet make 4 columns by 4 rows, so 12 is accepted as typed and
  // 99 is cut to 16.
  Type(dialog.HeightSpin(), "32");
  Type(dialog.CountSpin(), "12");
  EXPECT_EQ(dialog.SummaryText(), "12 frames, 64 x 32 pixels each (4 columns, 4 rows).");
  EXPECT_EQ(dialog.RowsSpin()->GetValue(), 4);
  Type(dialog.CountSpin(), "99");
  EXPECT_EQ(dialog.CountSpin()->GetValue(), 16) << "the count limit follows as well";
  Type(dialog.WidthSpin(), "");  // a half-typed entry changes nothing
  EXPECT_EQ(dialog.SummaryText(), "16 frames, 64 x 32 pixels each (4 columns, 4 rows).");

  // Switching modes keeps the grid reached so far: the 4 rows carry over and 8 columns are typed.
  // The cell is then 256 / 8 = 32 by 128 / 4 = 32, and the count stays at 16 although 32 cells now
  // fit.
  ChooseMode(dialog.ModeBox(), 1);
  Type(dialog.ColumnsSpin(), "8");
  EXPECT_EQ(dialog.SummaryText(), "16 frames, 32 x 32 pixels each (8 columns, 4 rows).");
  EXPECT_EQ(dialog.WidthSpin()->GetValue(), 32) << "the disabled size spins show the cell size";
  EXPECT_EQ(dialog.HeightSpin()->GetValue(), 32);
  PressOk(&dialog);
  EXPECT_EQ(dialog.FrameWidth(), 32);
  EXPECT_EQ(dialog.FrameCount(), 16);
}

TEST_F(SliceDialogTest, ByColumnsAndRowsDividesTheSheetDroppingTheRest) {
  SliceDialog dialog(parent, fixtures::PatternImage(100, 40));
  ChooseMode(dialog.ModeBox(), 1);
  // 100 / 3 gives cells 33 wide and leaves one pixel column unused, while 40 / 2 = 20 divides
  // evenly. The count follows the grid because 6 would not fit before it.
  EnterSpin(dialog.ColumnsSpin(), 3);
  EnterSpin(dialog.RowsSpin(), 2);
  EnterSpin(dialog.CountSpin(), 6);
  EXPECT_FALSE(dialog.WidthSpin()->IsEnabled());
  EXPECT_TRUE(dialog.RowsSpin()->IsEnabled());
  EXPECT_TRUE(dialog.CountSpin()->IsEnabled());
  EXPECT_EQ(dialog.SummaryText(), "6 frames, 33 x 20 pixels each (3 columns, 2 rows).");
  PressOk(&dialog);
  EXPECT_EQ(dialog.FrameWidth(), 33);
  EXPECT_EQ(dialog.FrameHeight(), 20);
  EXPECT_EQ(dialog.FrameCount(), 6);
}

TEST_F(SliceDialogTest, AnInvalidSheetCountsAsOnePixel) {
  // An image without data has no usable size. Taking it as 1 x 1 keeps one whole cell available,
  // so the summary still has a frame to describe.
  SliceDialog dialog(parent, wxImage());
  EXPECT_EQ(dialog.SheetText(), "Sheet is 1 x 1 pixels.");
  EXPECT_EQ(dialog.SummaryText(), "1 frame, 1 x 1 pixels (1 column, 1 row).");
}

TEST(SliceFramesTest, CellsRowByRowWrappingAfterTheWholeCellsThatFit) {
  // 4 columns asked on a 10-pixel-wide sheet give 2-pixel cells: 5 fit across.
  const wxImage sheet = fixtures::PatternImage(10, 8);
  std::vector<wxImage> frames = SliceFrames(sheet, 2, 4, 8, {});
  ASSERT_EQ(frames.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Five cells fit across, so cell 4 lies at (8, 0) and cell 5 wraps to (0, 4). The expected
    // column and row come from i % 5 and i / 5.
    wxImage expected = sheet.GetSubImage(wxRect(2 * (i % 5), 4 * (i / 5), 2, 4));
    EXPECT_TRUE(fixtures::SameImage(frames[i], expected));
    EXPECT_TRUE(frames[i].HasAlpha());
  }
}

TEST(SliceFramesTest, CellsBeyondTheSheetAreTransparentAndOpaqueSheetsGiveOpaqueCells) {
  // Built without an alpha channel, while the cells are compared with images of alpha 255.
  // SliceFrames has to add the channel, since its transparent cells need one.
  wxImage opaque(6, 3);
  opaque.SetRGB(wxRect(0, 0, 6, 3), 10, 20, 30);
  ASSERT_FALSE(opaque.HasAlpha());
  std::vector<wxImage> frames = SliceFrames(opaque, 3, 3, 3, {});
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_TRUE(fixtures::SameImage(frames[0], fixtures::SolidImage(3, 3, 10, 20, 30, 255)));
  EXPECT_TRUE(fixtures::SameImage(frames[1], fixtures::SolidImage(3, 3, 10, 20, 30, 255)));
  // Two 3-pixel cells fill the 6 x 3 sheet. The third would start at (0, 3), below the last row,
  // so it comes back fully transparent instead of shortening the result.
  EXPECT_TRUE(fixtures::SameImage(frames[2], fixtures::SolidImage(3, 3, 0, 0, 0, 0)));
}

TEST(SliceFramesTest, NothingForBadInputsOrCellsBeyondThePictureLimits) {
  const wxImage sheet = fixtures::PatternImage(4, 4);
  EXPECT_TRUE(SliceFrames(sheet, 2, 2, 0, {}).empty());
  EXPECT_TRUE(SliceFrames(sheet, 0, 2, 1, {}).empty());
  EXPECT_TRUE(SliceFrames(sheet, 2, -1, 1, {}).empty());
  EXPECT_TRUE(SliceFrames(wxImage(), 2, 2, 1, {}).empty());

  // Refused before anything is allocated, with a reason.
  Failure failure;
  // One cell of 65535 x 65535 is refused for its own size. The later call asks for 256 x 256,
  // which passes as a single picture, but 65535 of them come to 4294901760 pixels and break the
  // limit on the total.
  EXPECT_TRUE(SliceFrames(sheet, 65535, 65535, 1, {}, &failure).empty());
  EXPECT_EQ(failure.code, FileError::PictureTooLarge);
  // Cleared so that the second code cannot be a leftover from the first call.
  failure = {};
  EXPECT_TRUE(SliceFrames(sheet, 256, 256, 65535, {}, &failure).empty());
  EXPECT_EQ(failure.code, FileError::TotalTooLarge);
}

TEST(SliceFramesTest, ProgressBeforeEachCellAndAStopKeepsWhatWasCut) {
  std::vector<int> seen;
  auto progress = [&seen](int done, int total, const wxString& message) {
    EXPECT_EQ(total, 4);
    EXPECT_EQ(message, "Slicing frames");
    seen.push_back(done);
    // Reports 0 and 1 let their cells be cut. The report of 2 arrives before the third cell and
    // stops the work, so two frames return and 3 is not reported.
    return done < 2;
  };
  std::vector<wxImage> frames = SliceFrames(fixtures::PatternImage(8, 2), 2, 2, 4, progress);
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

class SliceCommand : public cmdtest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    for (unsigned i = 0; i < 5; ++i) original.push_back(fixtures::PatternImage(6, 4, i + 1));
    // The sheet sits in the middle, with smaller frames before and after it, so a test can check
    // both the place of the cells and the shift of what follows.
    original[2] = fixtures::PatternImage(60, 40, 9);
    SetFrames(original);
  }
  FrameList original;
};

TEST_F(SliceCommand, ReplacesTheCurrentFrameWithItsCellsInOneUndoStep) {
  Grid()->SetSingleSelection(2, true);
  SliceInput input;
  input.mode = 1;
  input.columns = 3;
  input.rows = 2;
  input.count = 6;
  input.inspect = [](SliceDialog* dialog) {
    EXPECT_EQ(dialog->SheetText(), "Sheet is 60 x 40 pixels.");
    EXPECT_EQ(dialog->SummaryText(), "6 frames, 20 x 20 pixels each (3 columns, 2 rows).");
  };
  wxTEST_DIALOG(Send(ID_SLICE), wxExpectModal<SliceDialog>(input));

  // One of the five frames goes and six cells come: 5 - 1 + 6 = 10. The old frame 3 therefore
  // moves on by five places to 8.
  ASSERT_EQ(Doc().FrameCount(), 10u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[2 + i],
                                    original[2].GetSubImage(wxRect(20 * (i % 3), 20 * (i / 3), 20, 20))));
  }
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[8], original[3]));
  EXPECT_EQ(Grid()->Current(), 2);
  EXPECT_EQ(Grid()->Selection(), (std::vector<uint64_t>{2}));
  EXPECT_EQ(frame->GetTitle(), "Untitled * - Tessaloom");
  EXPECT_EQ(Status(2), "10 frames  |  frame 2: 20 x 20");

  Send(wxID_UNDO);
  // A single undo has to remove six cells and bring the sheet back. If the removal and the
  // insertion were separate steps, the count would not be 5 here.
  ASSERT_EQ(Doc().FrameCount(), 5u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[2], original[2]));
}

TEST_F(SliceCommand, CancelInTheDialogOrTheProgressChangesNothing) {
  Grid()->SetSingleSelection(2, true);
  SliceInput cancel;
  cancel.answer = wxID_CANCEL;
  wxTEST_DIALOG(Send(ID_SLICE), wxExpectModal<SliceDialog>(cancel));
  EXPECT_EQ(Doc().FrameCount(), 5u);

  // A progress dialog whose user presses Cancel as the fourth cell is due.
  struct CancellingDialog : wxProgressDialog {
    using wxProgressDialog::wxProgressDialog;
    int updates = 0;
    bool Update(int value, const wxString& message, bool* skip) override {
      wxProgressDialog::Update(value, message, skip);
      // The first three updates answer true and the fourth false, so three of the six cells have
      // been cut when the stop comes. The command must discard them, although SliceFrames itself
      // returns a partial result.
      return ++updates < 4;
    }
  };
  ProgressReporter::Environment env;
  // Far past the 200 ms that the reporter waits, so the dialog appears at the first report instead
  // of depending on how fast the slicing runs.
  env.elapsedMs = [](const wxStopWatch&) { return 10000L; };
  env.makeDialog = [](const wxString& title, const wxString& message, int maximum, wxWindow* parent, int style) {
    return new CancellingDialog(title, message, maximum, parent, style);
  };
  ProgressReporter::Environment previous = ProgressReporter::SetEnvironment(env);
  SliceInput six;
  // With the mode left as it opens, the size counts: 60 / 20 = 3 columns and 40 / 20 = 2 rows give
  // the six cells asked for.
  six.width = 20;
  six.height = 20;
  six.count = 6;
  wxTEST_DIALOG(Send(ID_SLICE), wxExpectModal<SliceDialog>(six));
  // Restored before the assertion below, because a failed ASSERT leaves the test at once and later
  // tests would inherit the cancelling dialog.
  ProgressReporter::SetEnvironment(previous);

  ASSERT_EQ(Doc().FrameCount(), 5u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[2], original[2]));
  EXPECT_FALSE(Doc().IsModified());
  Send(wxID_UNDO);  // the only step is the one that made the document
  EXPECT_EQ(Doc().FrameCount(), 0u);
}

TEST_F(SliceCommand, WithoutACurrentFrameItSaysWhatToSelect) {
  // No slice dialog is expected here, just the message: the command has to check for a current
  // frame before it opens anything.
  Grid()->SetSingleSelection(-1, true);
  wxTEST_DIALOG(Send(ID_SLICE),
                ExpectMessage("Slice", "Select the frame that contains the sprite sheet.", wxOK | wxICON_INFORMATION));
}

}  // namespace
