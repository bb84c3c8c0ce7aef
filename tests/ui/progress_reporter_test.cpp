// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

#include <string>
#include <vector>

#include "gui_test.h"
#include "ui/progress_reporter.h"

namespace {

// Drives ProgressReporter through a replaced environment, so a test sets the elapsed time by hand
// and sees the dialogs as they are made. SetUp installs two hooks that capture the fixture: one
// answers with `now` whatever stopwatch it is given, the other stores its arguments and returns a
// plain wxProgressDialog or a RecordingDialog. The recorder appends what it is told to the
// fixture's `calls` before the real dialog acts on it. Because the hooks read `now`, `realDialog`
// and `cancelOn` when they run, a test has to set these before the report that creates the dialog.
struct Call {
  std::string kind;  // "update" or "pulse"
  int value;
  wxString message;
};

// A real progress dialog that records what it is told and can play a user
// who presses Cancel when a given message arrives.
class RecordingDialog : public wxProgressDialog {
 public:
  RecordingDialog(const wxString& title, const wxString& message, int maximum, wxWindow* parent, int style,
                  std::vector<Call>* calls, wxString cancelOn)
      : wxProgressDialog(title, message, maximum, parent, style), calls(calls), cancelOn(std::move(cancelOn)) {}

  bool Update(int value, const wxString& message, bool* skip) override {
    calls->push_back({"update", value, message});
    // The base call runs even for the cancelling message, so the real dialog keeps its state; just
    // the returned answer is replaced.
    bool result = wxProgressDialog::Update(value, message, skip);
    return message == cancelOn ? false : result;
  }
  bool Pulse(const wxString& message, bool* skip) override {
    // A pulse carries no value, so -1 is stored, which no scaled value between 0 and 1000 can
    // equal.
    calls->push_back({"pulse", -1, message});
    bool result = wxProgressDialog::Pulse(message, skip);
    return message == cancelOn ? false : result;
  }

 private:
  // Points to the fixture's vector, not owned here, so the record can still be read once the
  // dialog is gone.
  std::vector<Call>* calls;
  wxString cancelOn;
};

class ProgressReporterTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = new wxFrame(nullptr, wxID_ANY, "parent");
    parent->Show();
    ProgressReporter::Environment env;
    env.elapsedMs = [this](const wxStopWatch&) { return now; };
    env.makeDialog = [this](const wxString& title, const wxString& message, int maximum, wxWindow* dialogParent,
                            int style) -> wxProgressDialog* {
      ++created;
      createdTitle = title;
      createdMessage = message;
      createdMaximum = maximum;
      createdParent = dialogParent;
      createdStyle = style;
      if (realDialog) return new wxProgressDialog(title, message, maximum, dialogParent, style);
      return new RecordingDialog(title, message, maximum, dialogParent, style, &calls, cancelOn);
    };
    previous = ProgressReporter::SetEnvironment(env);
  }
  void TearDown() override {
    // The hooks hold a pointer to this fixture, so the old environment has to return before the
    // fixture is destroyed.
    ProgressReporter::SetEnvironment(previous);
    parent->Destroy();
    guitest::Pump();
  }

  wxFrame* parent = nullptr;
  long now = 0;
  bool realDialog = false;
  wxString cancelOn;
  int created = 0;
  wxString createdTitle, createdMessage;
  int createdMaximum = 0;
  wxWindow* createdParent = nullptr;
  int createdStyle = 0;
  std::vector<Call> calls;
  ProgressReporter::Environment previous;
};

TEST_F(ProgressReporterTest, NoDialogBeforeTheDelayThenOneWithTheFixedStyles) {
  ProgressReporter reporter(parent, "Saving");
  // One millisecond short of the delay: both reports answer true, yet the dialog hook is not
  // reached. At 200 the next report creates the dialog.
  now = 199;
  EXPECT_TRUE(reporter(0, 4, "Encoding frames"));
  EXPECT_TRUE(reporter(1, 4, "Encoding frames"));
  EXPECT_EQ(created, 0);
  EXPECT_EQ(reporter.Dialog(), nullptr);

  now = 200;
  EXPECT_TRUE(reporter(2, 4, "Encoding frames"));
  ASSERT_EQ(created, 1);
  EXPECT_EQ(createdTitle, "Saving");
  EXPECT_EQ(createdMessage, " ");
  EXPECT_EQ(createdMaximum, 1000);
  EXPECT_EQ(createdParent, parent);
  EXPECT_EQ(createdStyle, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_SMOOTH);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, "update");
  // Two of four steps on the dialog's range of 1000: 2 * 1000 / 4 = 500.
  EXPECT_EQ(calls[0].value, 500);
  EXPECT_EQ(calls[0].message, "Encoding frames");

  EXPECT_TRUE(reporter(3, 4, "Encoding frames"));
  EXPECT_EQ(created, 1) << "one dialog for the whole operation";
}

TEST_F(ProgressReporterTest, ValueIsScaledClampedAndPulsedWithoutTotal) {
  now = 1000;
  ProgressReporter reporter(parent, "Opening");
  struct Case {
    // Fractions are cut, not rounded: 2 of 3 is 666.67 and gives 666. A total of 0 or -1 pulses,
    // and 7 of 3 stops at 1000. The case with 2000000000 would overflow a 32-bit int if it were
    // multiplied by 1000 first.
    int done, total;
    const char* kind;
    int value;
  } cases[] = {
      {0, 3, "update", 0},  {1, 3, "update", 333},  {2, 3, "update", 666},           {0, 0, "pulse", -1},
      {5, -1, "pulse", -1}, {7, 3, "update", 1000}, {2000000000, 3, "update", 1000},
  };
  for (const Case& c : cases) EXPECT_TRUE(reporter(c.done, c.total, "Reading"));
  // An assertion, because the loop below uses the index of a call to read `cases`.
  ASSERT_EQ(calls.size(), std::size(cases));
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].kind, cases[i].kind);
    EXPECT_EQ(calls[i].value, cases[i].value);
    EXPECT_EQ(calls[i].message, "Reading");
  }
}

TEST_F(ProgressReporterTest, CancelSticksWithoutAskingTheDialogAgain) {
  now = 1000;
  cancelOn = "Frame 2";
  ProgressReporter reporter(parent, "Exporting Frames");
  ProgressCallback callback = reporter.Callback();
  EXPECT_TRUE(callback(0, 3, "Frame 1"));
  EXPECT_FALSE(callback(1, 3, "Frame 2"));
  EXPECT_TRUE(reporter.Cancelled());
  // The count is taken after the refusal, so an Update or Pulse made by the two later reports
  // would show as growth.
  size_t asked = calls.size();
  EXPECT_FALSE(callback(2, 3, "Frame 3"));
  EXPECT_FALSE(callback(0, 0, "Something else"));
  EXPECT_EQ(calls.size(), asked);
}

TEST_F(ProgressReporterTest, RealDialogShowsMessageAndItsCancelButtonStops) {
  now = 1000;
  realDialog = true;
  ProgressReporter reporter(parent, "Slicing");
  EXPECT_TRUE(reporter(1, 4, "Slicing frames"));
  wxProgressDialog* dialog = reporter.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Slicing");
  EXPECT_EQ(dialog->GetValue(), 250);
  EXPECT_EQ(dialog->GetMessage(), "Slicing frames");
  EXPECT_FALSE(parent->IsEnabled()) << "application-modal";

  // The user presses Cancel; the next report sees it.
  wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
  press.SetEventObject(dialog);
  dialog->GetEventHandler()->ProcessEvent(press);
  EXPECT_FALSE(reporter(2, 4, "Slicing frames"));
  EXPECT_TRUE(reporter.Cancelled());
  EXPECT_FALSE(reporter(3, 4, "Slicing frames"));

  // Called while the reporter still lives, to show that removing the dialog also ends the modal
  // state that disabled the parent.
  reporter.DestroyDialog();
  EXPECT_EQ(reporter.Dialog(), nullptr);
  EXPECT_TRUE(parent->IsEnabled());
}

}  // namespace
