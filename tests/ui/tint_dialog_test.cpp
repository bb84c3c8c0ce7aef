// SPDX-License-Identifier: GPL-3.0-or-later
// The HSL to TINT dialog, its preview panels and the main window's command, on
// real windows. The debounce runs on an injected clock and the tests call the
// timer's tick themselves, so nothing waits for real time but the searches.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/progdlg.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "command_test_support.h"
#include "document/frame_tint.h"
#include "fixtures.h"
#include "gui_test.h"
#include "shell/appearance.h"
#include "tint/colour_chart.h"
#include "tint/hsl.h"
#include "ui/command_ids.h"
#include "ui/preview_panel.h"
#include "ui/progress_reporter.h"
#include "ui/tint_dialog.h"
#include "ui/tint_preview.h"

// Plays the user of a modal TintDialog: `act` fills it in, then the dialog
// ends the way the user would (Apply TINT when `apply`, else Close).
template <>
class wxExpectModal<TintDialog> : public wxExpectModalBase<TintDialog> {
 public:
  wxExpectModal(std::function<void(TintDialog*)> act, bool apply) : act(std::move(act)), apply(apply) {}

 protected:
  // Stands in for the modal loop. The Close path returns before any button is touched. The Apply
  // path clicks the real button and returns the code the dialog set for itself, so a handler that
  // failed to end the dialog properly shows up in the caller. EXPECT is used because ASSERT cannot
  // leave a function that returns a value.
  int OnInvoked(TintDialog* dialog) const override {
    act(dialog);
    if (!apply) return wxID_CANCEL;
    wxButton* button = dialog->GetControls().applyButton;
    EXPECT_TRUE(button->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    return dialog->GetReturnCode();
  }

 private:
  std::function<void(TintDialog*)> act;
  bool apply;
};

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const wxString kNeutralCommand = "tint 128 128 128 128 128";
const wxString kZeroScoreStatus =
    "Color difference from the HSL preview (0.0). Lower is closer. Zero is an exact match.";

// --- Acting on controls as the user's input would arrive ----------------------

void Slide(wxSlider* slider, int value) {
  // A value set from code sends no event, so the slider's event follows by hand, as in the helpers
  // below.
  slider->SetValue(value);
  wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
  event.SetEventObject(slider);
  event.SetInt(value);
  slider->ProcessWindowEvent(event);
}

// The text as typed into the spin's entry, and the event typing sends.
void Type(wxSpinCtrl* spin, const wxString& text) {
  // The event carries the raw text as well. The control may refuse or correct input such as "abc"
  // or "300", and the event is then where the handler can still find what was typed.
  spin->SetValue(text);
  wxCommandEvent event(wxEVT_TEXT, spin->GetId());
  event.SetEventObject(spin);
  event.SetString(text);
  spin->ProcessWindowEvent(event);
}

// The path of the arrows: it sends wxEVT_SPINCTRL with a number, whereas Type sends wxEVT_TEXT
// with a string. The dialog has to handle both.
void Spin(wxSpinCtrl* spin, int value) {
  spin->SetValue(value);
  wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
  event.SetEventObject(spin);
  event.SetPosition(value);
  spin->ProcessWindowEvent(event);
}

void Choose(wxChoice* choice, int index) {
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetEventObject(choice);
  event.SetInt(index);
  choice->ProcessWindowEvent(event);
}

void Click(wxButton* button) {
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

// Reads what the fields show, not what the dialog holds, so a test can compare the two and notice
// when they drift apart.
std::vector<int> SpinValues(const TintDialog& dialog) {
  std::vector<int> values;
  for (wxSpinCtrl* spin : dialog.GetControls().tintSpins) values.push_back(spin->GetValue());
  return values;
}

std::vector<int> AsVector(const tint::TintValues& v) { return {v.begin(), v.end()}; }

// A small sprite: shaded colours in a disc on a transparent surround.
wxImage Sprite(int side = 24) {
  // Starts fully transparent with an alpha channel present, so the loop just has to turn on the
  // pixels of the disc.
  wxImage image = fixtures::SolidImage(side, side, 0, 0, 0, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int dx = x - side / 2, dy = y - side / 2;
      // The squared radius is side * side / 5. For 24 that is 576 / 5 = 115, a disc of a little
      // under 11 pixels around (12, 12).
      if (dx * dx + dy * dy > (side * side) / 5) continue;
      // Red falls with x and green rises with y, so no two pixels of the disc share a colour. At
      // the default side the channels stay in range: x = 23 gives 135 for red and y = 23 gives 189
      // for green.
      image.SetRGB(x, y, 250 - 5 * x, 120 + 3 * y, 40 + 2 * (x + y));
      image.SetAlpha(x, y, 255);
    }
  }
  return image;
}

// A search for the worker thread that blocks until the test releases it (or
// its cancel flag is set) and then returns `values`.
struct HeldSearch {
  // The flags and the counter are touched by both the test and the worker thread, so they are
  // atomic. `values` is a plain member and must not be changed while a search runs.
  std::atomic<bool> release{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<int> calls{0};
  tint::TintValues values{1, 2, 3, 4, 200};

  TintDialog::SearchFunction Function() {
    // Captures this object, so the search has to be over before the HeldSearch goes out of scope.
    // The fixture's dialog outlives the locals of a test body, which makes this the duty of each
    // test.
    return [this](std::vector<tint::ColourSample>, tint::HslAdjust, const std::atomic<bool>* cancel) {
      ++calls;
      const auto giveUp = Clock::now() + 10s;  // never hang a broken test
      // Release is looked at before the cancel flag. Once released, the search returns its values
      // even if a cancel has been set as well, which lets a test produce a finished but outdated
      // result.
      while (!release && Clock::now() < giveUp) {
        if (cancel->load()) {
          sawCancel = true;
          // The second member marks the result as cancelled. The normal return below sets it to
          // false.
          return tint::FitResult{tint::kNeutralTint, true};
        }
        std::this_thread::sleep_for(1ms);
      }
      return tint::FitResult{values, false};
    };
  }
};

class TintDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = new wxFrame(nullptr, wxID_ANY, "parent");
    parent->Show();
  }
  void TearDown() override {
    // The dialog is a child of the frame but owned by the unique_ptr. It has to go first, or the
    // frame would delete it and the pointer would delete it again.
    dialog.reset();
    parent->Destroy();
    guitest::Pump();
  }

  // Replaces any dialog opened earlier. The clock is set before the dialog is shown and used, so
  // the debounce is measured on `now` and not on real time. By default the current frame is 0 with
  // one frame selected; -1 means no current frame.
  TintDialog& Open(int current = 0, uint64_t selected = 1) {
    dialog = std::make_unique<TintDialog>(parent, document, current, selected);
    dialog->SetClock([this] { return now; });
    dialog->Show();
    guitest::Pump();
    return *dialog;
  }
  const TintDialog::Controls& C() const { return dialog->GetControls(); }

  void AddFrames(const FrameList& frames) { ASSERT_EQ(document.InsertFrames(frames, 0), EditResult::Changed); }

  // Lets time pass on the dialog's clock, ticking as the timer would.
  void Advance(std::chrono::milliseconds by) {
    // Moves in steps of at most 30 ms with a tick after each. Advance(90ms) ticks at 30, 60 and
    // 90; Advance(29ms) ticks once. A single jump would hide what the ticks in between do.
    for (auto left = by; left > 0ms; left -= 30ms) {
      now += std::min(left, std::chrono::milliseconds(30));
      dialog->OnTimerTick();
    }
  }
  // Passes the debounce and ticks until the search has been taken.
  void FinishSearch() {
    Advance(TintDialog::kDebounce);
    const auto giveUp = Clock::now() + 20s;
    // The debounce runs on the test's clock, but the worker needs real time. Each round therefore
    // sleeps for a real millisecond, moves `now` by the same amount and ticks, because a result is
    // taken over in a tick. The loop ends after 20 seconds, so a stuck search fails the check
    // below instead of hanging.
    while ((dialog->SearchPending() || dialog->SearchInFlight()) && Clock::now() < giveUp) {
      std::this_thread::sleep_for(1ms);
      now += 1ms;
      dialog->OnTimerTick();
    }
    ASSERT_FALSE(dialog->SearchPending() || dialog->SearchInFlight()) << "the search never finished";
  }
  // Waits for a search in flight without moving `now`, so no pending debounce can run out
  // meanwhile. FinishSearch does move it.
  void WaitUntilReady() {
    const auto giveUp = Clock::now() + 20s;
    while (!dialogTaskReady() && Clock::now() < giveUp) std::this_thread::sleep_for(1ms);
  }
  bool dialogTaskReady() {
    // Ticks take only a ready result, so a tick with the clock held still
    // either takes it or leaves everything as it was.
    const int before = dialog->SearchesStarted();
    dialog->OnTimerTick();
    // A tick with the clock held still must not start a search. If it did, the wait would be for a
    // different search than the one the test means.
    EXPECT_EQ(dialog->SearchesStarted(), before);
    return !dialog->SearchInFlight();
  }

  wxString Status() const { return C().status->GetLabel(); }

  // Declared before the dialog that is built on it, so it is destroyed after the dialog even
  // without the reset in TearDown.
  SpriteDocument document;
  wxFrame* parent = nullptr;
  std::unique_ptr<TintDialog> dialog;
  Clock::time_point now = Clock::time_point() + 1h;
};

// --- Opening ---------------------------------------------------------------------

TEST_F(TintDialogTest, WithoutFramesOnlyTheChartAndNothingToApply) {
  // Neither a current frame nor a selection. The preview list then starts with the chart, while
  // with frames the document frame is entry 0 and the chart entry 1.
  Open(-1, 0);
  EXPECT_EQ(dialog->GetTitle(), "HSL to TINT");
  ASSERT_EQ(C().previewChoice->GetCount(), 1u);
  EXPECT_EQ(C().previewChoice->GetString(0), "Color chart");
  EXPECT_FALSE(C().frameSpin->IsEnabled());
  EXPECT_FALSE(C().frameRange->IsEnabled());
  EXPECT_EQ(C().frameRange->GetLabel(), "(no document frames)");
  EXPECT_FALSE(C().applyChoice->IsEnabled());
  EXPECT_EQ(C().applyChoice->GetString(C().applyChoice->GetSelection()), "All frames (0)");
  // The chart has no frame number; -1 stands for it.
  EXPECT_EQ(dialog->SourceId(), -1);
  EXPECT_EQ(dialog->SourceImage().GetSize(), wxSize(360, 120));

  // The values can still be edited, so the disabled button below is due to the missing frames and
  // not to a neutral tint.
  Type(C().tintSpins[0], "200");
  EXPECT_EQ(dialog->GetTintValues()[0], 200);
  EXPECT_FALSE(C().applyButton->IsEnabled()) << "no frame to apply to";
  EXPECT_TRUE(dialog->AppliesToAllFrames());
}

TEST_F(TintDialogTest, TheStatusLineHasRoomForItsLongestTextAtAnySize) {
  Open(-1, 0);
  dialog->Show();
  guitest::Pump();
  const wxString longest[] = {
      "Manual TINT. Color difference from the HSL preview (12345.6). Lower is closer. Zero is an exact match.",
      "Could not find matching TINT values. Enter them manually or change an HSL setting to retry.",
      "Could not copy the command. The text is selected so you can copy it manually."};
  for (const wxSize& size : {dialog->GetSize(), dialog->GetMinSize(), wxSize(200, 200)}) {
    dialog->SetSize(size);  // never below the minimum size
    dialog->Layout();
    guitest::Pump();
    for (const wxString& text : longest) {
      // Written straight to the label, because the dialog would not easily reach these texts by
      // itself. The long number stands for the widest score.
      C().status->SetLabel(text);
      // Compares the width that the layout gives the label with the width of its text; the next
      // check makes sure that this room does not extend past the edge of the dialog.
      EXPECT_GE(C().status->GetSize().x, C().status->GetTextExtent(text).x) << text;
      EXPECT_LE(C().status->GetRect().GetRight(), dialog->GetClientSize().x) << text;
    }
  }
}

TEST_F(TintDialogTest, ZeroHslShowsTheNeutralSetAtOnce) {
  AddFrames({Sprite(), Sprite(16)});
  Open(1, 1);
  EXPECT_EQ(C().previewChoice->GetString(0), "Document frame");
  EXPECT_EQ(C().previewChoice->GetSelection(), 0);
  EXPECT_EQ(C().frameSpin->GetValue(), 1);
  // Frame numbers count from 0, so two frames give a maximum of 1 and the range "(0 to 1)".
  EXPECT_EQ(C().frameSpin->GetMax(), 1);
  EXPECT_EQ(C().frameRange->GetLabel(), "(0 to 1)");
  EXPECT_EQ(C().applyChoice->GetString(0), "Selected frames (1)");
  EXPECT_EQ(C().applyChoice->GetString(1), "All frames (2)");
  EXPECT_EQ(C().applyChoice->GetSelection(), 0);
  EXPECT_EQ(dialog->SourceId(), 1);
  // Sharing holds for pictures that need no scaling. IsSameAs is true just for images that refer
  // to the same data, so an equal copy would fail.
  EXPECT_TRUE(dialog->SourceImage().IsSameAs(document.Frames()[1])) << "shared, not copied";

  EXPECT_EQ(AsVector(dialog->GetTintValues()), std::vector<int>(5, 128));
  EXPECT_EQ(SpinValues(*dialog), std::vector<int>(5, 128));
  EXPECT_EQ(C().command->GetValue(), kNeutralCommand);
  EXPECT_EQ(Status(), kZeroScoreStatus);
  EXPECT_FALSE(C().applyButton->IsEnabled());
  EXPECT_TRUE(C().copyButton->IsEnabled());
  // With no HSL change the answer is known to be the neutral set. No worker is started, the timer
  // stays off, and copying is possible from the start.
  EXPECT_FALSE(dialog->SearchPending());
  EXPECT_FALSE(dialog->TimerRunning());
  EXPECT_EQ(dialog->SearchesStarted(), 0);

  // Every preview has its picture: the originals, the targets and the TINT.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(C().previews[i]->Image().IsOk()) << i;
    EXPECT_EQ(C().strips[i]->Image().GetSize(), wxSize(360, 1)) << i;
  }
}

TEST_F(TintDialogTest, FrameWithoutVisiblePixelsNeedsNoSearch) {
  // The alpha is 0 throughout, so the frame yields no colour to match. Moving the hue would
  // otherwise put a search in the queue.
  AddFrames({fixtures::SolidImage(10, 10, 50, 60, 70, 0)});
  Open(0, 1);
  Slide(C().hslSliders[0], 90);
  EXPECT_FALSE(dialog->SearchPending());
  EXPECT_EQ(Status(), "No visible pixels in this frame. Choose another frame or the color chart.");
  EXPECT_EQ(C().command->GetValue(), kNeutralCommand);
}

TEST_F(TintDialogTest, LargeFramesArePreviewedAndSampledAtMostSixHundredFortyWide) {
  AddFrames({fixtures::SolidImage(2000, 500, 200, 100, 50)});
  Open(0, 1);
  // The width comes down to 640 and the height follows in proportion: 500 * 640 / 2000 = 160.
  EXPECT_EQ(dialog->SourceImage().GetSize(), wxSize(640, 160));
  EXPECT_EQ(C().previews[0]->Image().GetSize(), wxSize(640, 160));
  // Every pixel has the same colour and the whole frame gives one sample, so equal colours are
  // joined and the cost of a search depends on the different ones.
  ASSERT_EQ(dialog->Samples().size(), 1u);
  EXPECT_EQ(document.Frames()[0].GetSize(), wxSize(2000, 500)) << "the frame itself stays";
}

// --- Searching ---------------------------------------------------------------------

TEST_F(TintDialogTest, SliderMovesCloserThanTheDebounceStartOneSearch) {
  AddFrames({Sprite()});
  Open(0, 1);
  // Each move restarts the debounce. Seven moves 90 ms apart last 630 ms in total, yet none is
  // followed by the 120 ms of rest that start a search.
  for (int hue : {10, 25, 40, 60, 80, 100, 120}) {
    Slide(C().hslSliders[0], hue);
    EXPECT_EQ(C().hslSpins[0]->GetValue(), hue);
    EXPECT_TRUE(dialog->SearchPending());
    EXPECT_TRUE(dialog->TimerRunning());
    EXPECT_EQ(Status(), "Finding the closest TINT...");
    EXPECT_FALSE(C().copyButton->IsEnabled());
    EXPECT_FALSE(C().command->IsEnabled());
    EXPECT_FALSE(C().applyButton->IsEnabled());
    Advance(90ms);
  }
  EXPECT_EQ(dialog->SearchesStarted(), 0) << "no pause of 120 ms yet";
  EXPECT_EQ(dialog->Hsl(), (tint::HslAdjust{120, 0, 0}));
  // The loop ended 90 ms after the last move, so 29 more make 119. The next millisecond is added
  // by hand to reach the limit of 120 exactly.
  Advance(29ms);  // 119 ms after the last move
  EXPECT_EQ(dialog->SearchesStarted(), 0);
  now += 1ms;
  dialog->OnTimerTick();
  EXPECT_EQ(dialog->SearchesStarted(), 1);
  EXPECT_TRUE(dialog->SearchInFlight());
  // Lets the clock run through a further full debounce. The count must stay at 1, since the
  // request has already been used up by the search in flight.
  FinishSearch();
  EXPECT_EQ(dialog->SearchesStarted(), 1);

  // This is the real search, so its values are not written down here. The test checks that they
  // are not neutral and that the spins and the command show the same set.
  const tint::TintValues found = dialog->GetTintValues();
  EXPECT_NE(found, tint::kNeutralTint);
  EXPECT_EQ(SpinValues(*dialog), AsVector(found));
  EXPECT_EQ(C().command->GetValue(),
            wxString::Format("tint %d %d %d %d %d", found[0], found[1], found[2], found[3], found[4]));
  EXPECT_TRUE(Status().StartsWith("Color difference from the HSL preview (")) << Status();
  EXPECT_TRUE(C().applyButton->IsEnabled());
  EXPECT_TRUE(C().copyButton->IsEnabled());
  EXPECT_FALSE(dialog->TimerRunning());

  // The same slider value again changes nothing.
  Slide(C().hslSliders[0], 120);
  EXPECT_FALSE(dialog->SearchPending());

  // Reset asks again even though it lands on (0, 0, 0): neutral at once.
  Click(C().resetButton);
  // Reset goes through no search: the sliders, spins, command and status are back at once, without
  // a tick in between.
  EXPECT_EQ(C().hslSliders[0]->GetValue(), 0);
  EXPECT_EQ(C().hslSpins[0]->GetValue(), 0);
  EXPECT_EQ(C().command->GetValue(), kNeutralCommand);
  EXPECT_EQ(Status(), kZeroScoreStatus);
}

TEST_F(TintDialogTest, ManualEditDuringASearchWinsOverItsResult) {
  AddFrames({Sprite()});
  Open(0, 1);
  HeldSearch held;
  // Set before the slider moves, so the search started by that move is the held one.
  dialog->SetSearchFunction(held.Function());
  Slide(C().hslSliders[1], 40);
  Advance(TintDialog::kDebounce);
  ASSERT_TRUE(dialog->SearchInFlight());

  Type(C().tintSpins[0], "200");
  EXPECT_TRUE(dialog->IsManualTint());
  // The search has delivered nothing yet, so the edit changes the first of the neutral values and
  // the other four stay at 128.
  EXPECT_EQ(AsVector(dialog->GetTintValues()), (std::vector<int>{200, 128, 128, 128, 128}));
  EXPECT_TRUE(Status().StartsWith("Manual TINT. Color difference from the HSL preview (")) << Status();
  EXPECT_EQ(C().command->GetValue(), "tint 200 128 128 128 128");
  EXPECT_TRUE(C().copyButton->IsEnabled()) << "a superseded search does not block";
  EXPECT_TRUE(C().applyButton->IsEnabled());
  EXPECT_TRUE(dialog->TimerRunning()) << "still polling the superseded search";

  WaitUntilReady();  // the held search returns once it sees the cancel
  EXPECT_TRUE(held.sawCancel) << "the edit cancels the search";
  EXPECT_EQ(AsVector(dialog->GetTintValues()), (std::vector<int>{200, 128, 128, 128, 128}));
  EXPECT_EQ(SpinValues(*dialog), (std::vector<int>{200, 128, 128, 128, 128}));
  EXPECT_FALSE(dialog->TimerRunning());

  // Not cancelled in time: a stale result that is not cancelled is dropped too.
  held.sawCancel = false;
  held.release = false;
  // A second request after a manual edit. It leaves the values as they are until a result is
  // taken, which is why 200 is still there in the last check.
  Slide(C().hslSliders[1], 50);
  Advance(TintDialog::kDebounce);
  ASSERT_TRUE(dialog->SearchInFlight());
  held.release = true;  // finishes with its values before seeing the edit
  // Real time for the worker to notice the release and return. It wakes about every millisecond,
  // so 20 ms leave it a margin before the edit sets the cancel flag.
  std::this_thread::sleep_for(20ms);
  Type(C().tintSpins[4], "140");
  WaitUntilReady();
  // Had the old result been accepted, the values would begin with 1, 2, 3, 4. The edit therefore
  // has to outdate a search even when its result is complete.
  EXPECT_EQ(AsVector(dialog->GetTintValues()), (std::vector<int>{200, 128, 128, 128, 140}));
}

TEST_F(TintDialogTest, TypingTheSameValueAgainDoesNothingButTypingAFoundValueIsManual) {
  AddFrames({Sprite()});
  Open(0, 1);
  HeldSearch held;
  // Released from the start, so the search returns its values without waiting.
  held.release = true;
  dialog->SetSearchFunction(held.Function());
  Slide(C().hslSliders[0], 60);
  FinishSearch();
  EXPECT_EQ(AsVector(dialog->GetTintValues()), (std::vector<int>{1, 2, 3, 4, 200}));
  EXPECT_FALSE(dialog->IsManualTint());

  // The number is the one already shown, but it came from the search. Typing it still counts as a
  // choice of the user and changes the status text.
  Type(C().tintSpins[4], "200");  // the value the search found
  EXPECT_TRUE(dialog->IsManualTint());
  EXPECT_TRUE(Status().StartsWith("Manual TINT. "));

  // Once manual, typing the value already shown again does nothing (the
  // TINT preview keeps the very image it had).
  const wxImage shown = C().previews[2]->Image();
  Type(C().tintSpins[4], "200");
  EXPECT_TRUE(C().previews[2]->Image().IsSameAs(shown));
  Type(C().tintSpins[4], "201");
  EXPECT_FALSE(C().previews[2]->Image().IsSameAs(shown));

  // A new request clears the mark; the found value typed then is an edit.
  Slide(C().hslSliders[0], 70);
  EXPECT_FALSE(dialog->IsManualTint());
  EXPECT_TRUE(dialog->SearchPending());
  Type(C().tintSpins[1], "128");
  EXPECT_TRUE(dialog->IsManualTint());
  EXPECT_FALSE(dialog->SearchPending()) << "the edit supersedes the pending search";
}

TEST_F(TintDialogTest, EngineTintOfA16BitDocumentShowsTheGamesWords) {
  document.SetFormat(SpriteFormat::C16);
  document.SetPixelFormat(PixelFormat16::RGB555);
  // The format is set first, so the frames enter a document that already has 16-bit words.
  AddFrames({fixtures::PatternImage(48, 40)});
  Open();
  Type(C().tintSpins[0], "160");
  Type(C().tintSpins[3], "64");
  const tint::TintValues values = dialog->GetTintValues();
  ASSERT_EQ(values[0], 160);
  // Built from the dialog's own values, so the comparison covers how the preview is drawn and not
  // how the values were typed.
  const FrameTint engine(values, SpriteFormat::C16, PixelFormat16::RGB555);
  // A condition for the rest: if the tint did not work on words, the comparison with the plain
  // tint would show nothing.
  ASSERT_TRUE(engine.OnWords());
  EXPECT_TRUE(fixtures::SameImage(C().previews[2]->Image(), engine.Apply(dialog->SourceImage(), {})));
  // The plain tint has to give a different picture for these values. Otherwise a preview that
  // ignored the document's format would pass.
  EXPECT_FALSE(fixtures::SameImage(C().previews[2]->Image(), tint::TintImage(dialog->SourceImage(), values, {})));
  // The hue strip takes the same route as the frame, so both previews show the same kind of
  // rounding.
  EXPECT_TRUE(fixtures::SameImage(C().strips[2]->Image(), engine.Apply(tint::MakeHueStrip(), {})));
}

TEST_F(TintDialogTest, TypedValuesAreClampedAndNonNumbersIgnored) {
  AddFrames({Sprite()});
  Open(0, 1);
  const struct {
    // The cases run in order on one field, so a refused text expects the value of the case before
    // it: "abc", "12x" and "" keep the 0 left by "-5". The number of twenty digits does not fit an
    // integer and is ignored like a word, leaving 77, whereas 300 is readable and becomes 255.
    const char* text;
    int expected;
  } tintCases[] = {{"300", 255}, {"-5", 0}, {"abc", 0}, {"12x", 0}, {"", 0}, {"77", 77}, {"99999999999999999999", 77}};
  for (const auto& c : tintCases) {
    Type(C().tintSpins[2], c.text);
    EXPECT_EQ(dialog->GetTintValues()[2], c.expected) << c.text;
  }
  Type(C().tintSpins[2], "300");
  EXPECT_EQ(C().tintSpins[2]->GetValue(), 255) << "the field shows the clamped value";

  const struct {
    // Index 0 runs from -180 to 180, while 1 and 2 run from -100 to 100. Again the cases build on
    // each other: "x" leaves the -100 before it, and the last case replaces the -180 of index 0,
    // which gives the 45, 100, -100 checked afterwards.
    int index;
    const char* text;
    int expected;
  } hslCases[] = {{0, "200", 180},   {0, "-500", -180}, {1, "150", 100},
                  {2, "-101", -100}, {2, "x", -100},    {0, "45", 45}};
  for (const auto& c : hslCases) {
    Type(C().hslSpins[c.index], c.text);
    EXPECT_EQ(C().hslSliders[c.index]->GetValue(), c.expected) << c.text;
    EXPECT_EQ(C().hslSpins[c.index]->GetValue(), c.expected) << c.text;
  }
  EXPECT_EQ(dialog->Hsl(), (tint::HslAdjust{45, 100, -100}));

  // The spin's own arrows.
  Spin(C().hslSpins[1], -20);
  EXPECT_EQ(C().hslSliders[1]->GetValue(), -20);
  EXPECT_EQ(dialog->Hsl().saturation, -20);
  Spin(C().tintSpins[3], 90);
  EXPECT_EQ(dialog->GetTintValues()[3], 90);
}

TEST_F(TintDialogTest, ChangingThePictureRestartsTheSearchButTheSameFrameDoesNot) {
  AddFrames({Sprite(), Sprite(12)});
  Open(0, 0);
  HeldSearch held;
  held.release = true;
  dialog->SetSearchFunction(held.Function());
  Slide(C().hslSliders[2], -30);
  FinishSearch();
  // The counter in the held search shows how often the worker really ran; each change of picture
  // below has to add one.
  ASSERT_EQ(held.calls, 1);

  Spin(C().frameSpin, 0);
  EXPECT_FALSE(dialog->SearchPending()) << "the frame already shown";
  // A frame number outside 0 to 1 is ignored and not clamped, unlike the tint and HSL fields.
  // Going to frame 1 halfway through typing a longer number would start a search for the wrong
  // picture.
  Type(C().frameSpin, "5");
  EXPECT_FALSE(dialog->SearchPending()) << "not a frame";
  EXPECT_EQ(dialog->SourceId(), 0);

  Type(C().frameSpin, "1");
  EXPECT_EQ(dialog->SourceId(), 1);
  EXPECT_TRUE(dialog->SearchPending());
  FinishSearch();
  EXPECT_EQ(held.calls, 2);

  Choose(C().previewChoice, 1);
  EXPECT_EQ(dialog->SourceId(), -1);
  EXPECT_EQ(dialog->SourceImage().GetSize(), wxSize(360, 120));
  EXPECT_FALSE(C().frameSpin->IsEnabled());
  EXPECT_TRUE(dialog->SearchPending());
  FinishSearch();
  EXPECT_EQ(held.calls, 3);

  Choose(C().previewChoice, 0);
  // Frame 1 comes back, not frame 0: the number in the disabled spin is kept while the chart is
  // shown.
  EXPECT_EQ(dialog->SourceId(), 1);
  EXPECT_TRUE(C().frameSpin->IsEnabled());
}

TEST_F(TintDialogTest, ApplyNeedsFramesToApplyTo) {
  AddFrames({Sprite()});
  Open(-1, 0);
  EXPECT_EQ(C().frameSpin->GetValue(), 0) << "no current frame: the first";
  EXPECT_EQ(C().applyChoice->GetSelection(), 1) << "nothing selected: all frames";
  // The button needs two things, a tint that is not neutral and at least one frame to receive it.
  // This edit meets the first, and the choices below switch the second off and on.
  Type(C().tintSpins[0], "150");
  EXPECT_TRUE(C().applyButton->IsEnabled());
  Choose(C().applyChoice, 0);
  EXPECT_EQ(C().applyChoice->GetString(0), "Selected frames (0)");
  EXPECT_FALSE(C().applyButton->IsEnabled());
  EXPECT_FALSE(dialog->AppliesToAllFrames());
  Choose(C().applyChoice, 1);
  EXPECT_TRUE(C().applyButton->IsEnabled());
}

TEST_F(TintDialogTest, AFailedSearchKeepsTheValuesAndSaysSo) {
  AddFrames({Sprite()});
  Open(0, 1);
  // The exception is thrown on the worker thread. The dialog has to catch it and report it in a
  // later tick, since an exception that leaves a thread ends the program. The return type is
  // written out because a body that just throws would give void.
  dialog->SetSearchFunction([](std::vector<tint::ColourSample>, tint::HslAdjust,
                               const std::atomic<bool>*) -> tint::FitResult { throw std::runtime_error("no"); });
  // An edit before the request, so the values kept after the failure can be told from the neutral
  // set.
  Type(C().tintSpins[0], "140");
  Slide(C().hslSliders[0], 30);
  FinishSearch();
  EXPECT_EQ(Status(), "Could not find matching TINT values. Enter them manually or change an HSL setting to retry.");
  EXPECT_EQ(AsVector(dialog->GetTintValues()), (std::vector<int>{140, 128, 128, 128, 128}));
  EXPECT_TRUE(C().copyButton->IsEnabled());
  // A failed search also ends the polling, and the command can be copied again as after a found
  // result.
  EXPECT_FALSE(dialog->TimerRunning());
}

TEST_F(TintDialogTest, ClosingDuringASearchReturnsPromptly) {
  const wxImage frame = Sprite();
  AddFrames({frame});
  Open(0, 1);
  HeldSearch held;  // never released: only the cancel flag ends it
  dialog->SetSearchFunction(held.Function());
  Slide(C().hslSliders[0], 100);
  Advance(TintDialog::kDebounce);
  ASSERT_TRUE(dialog->SearchInFlight());
  const auto start = Clock::now();
  dialog.reset();
  // Read directly after the dialog is gone, so the destructor has to set the cancel flag and also
  // wait for the worker to leave. Without the wait, the thread could still use `held` after the
  // test has ended.
  EXPECT_TRUE(held.sawCancel);
  // The held search gives up by itself after 10 seconds. A limit of 5 tells a cancelled search
  // from one that ran into that end.
  EXPECT_LT(Clock::now() - start, 5s) << "closing waited for the search instead of cancelling it";
  EXPECT_TRUE(fixtures::SameImage(document.Frames()[0], frame));

  // The real search on the chart, cancelled mid-way.
  Open(-1, 0);
  Slide(C().hslSliders[0], 100);
  Advance(TintDialog::kDebounce);
  ASSERT_TRUE(dialog->SearchInFlight());
  // No held search is set for this dialog, so the search that came with it must watch the cancel
  // flag too. The test passes if the destruction returns without harm.
  dialog.reset();
}

TEST_F(TintDialogTest, CopyPutsTheCommandOnTheClipboard) {
  AddFrames({Sprite()});
  Open(0, 1);
  Type(C().tintSpins[3], "64");
  Click(C().copyButton);
  // The clipboard has to be open while data is read and closed again afterwards, or other users of
  // it would be blocked.
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject data;
  EXPECT_TRUE(wxTheClipboard->GetData(data));
  wxTheClipboard->Close();
  EXPECT_EQ(data.GetText(), "tint 128 128 128 64 128");
  long from = 0, to = 0;
  // The selected text is the fallback named in the status line: if copying fails, the user can
  // still copy by hand.
  C().command->GetSelection(&from, &to);
  EXPECT_EQ(to - from, static_cast<long>(C().command->GetValue().length())) << "the text is selected";
}

// --- Preview panels -----------------------------------------------------------------

TEST(TintPreviewRule, ScalesByWholeFactorsUpAndFractionsDown) {
  // Enlarging uses whole factors up to 8: 20 x 10 would fit ten times but becomes 160 x 80, placed
  // at (200 - 160) / 2 = 20 and (170 - 80) / 2 = 45. 60 x 50 fits 3.3 times and is tripled. 640 x
  // 480 shrinks by 200 / 640 to 200 x 150. A side that would vanish stays at 1, as for 3000 x 10,
  // and a strip takes the whole panel.
  const struct {
    wxSize image, client;
    bool strip;
    wxSize target;
    wxPoint at;
  } cases[] = {
      {{20, 10}, {200, 170}, false, {160, 80}, {20, 45}}, {{640, 480}, {200, 170}, false, {200, 150}, {0, 10}},
      {{1, 400}, {5, 5}, false, {1, 5}, {2, 0}},          {{1, 1}, {200, 170}, false, {8, 8}, {96, 81}},
      {{360, 1}, {210, 14}, true, {210, 14}, {0, 0}},     {{60, 50}, {200, 170}, false, {180, 150}, {10, 10}},
      {{3000, 10}, {200, 170}, false, {200, 1}, {0, 84}},
  };
  for (const auto& c : cases) {
    const wxSize target = TintPreview::TargetSize(c.image, c.client, c.strip);
    EXPECT_EQ(target, c.target) << c.image.x << "x" << c.image.y;
    EXPECT_EQ(TintPreview::Position(target, c.client), c.at) << c.image.x << "x" << c.image.y;
  }
}

class TintPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = new wxFrame(nullptr, wxID_ANY, "parent", wxDefaultPosition, wxSize(400, 400));
    // Owned by the frame, as wxWidgets children are, so TearDown destroys the frame alone.
    preview = new TintPreview(parent, false);
    preview->SetSize(preview->FromDIP(wxSize(200, 170)));
    parent->Show();
    guitest::Pump();
  }
  void TearDown() override {
    // The appearance is shared by the whole program. It is set back to light so that a test that
    // ends in dark mode does not affect the next.
    Appearance().dark = false;
    parent->Destroy();
    guitest::Pump();
  }
  // Paints into a bitmap of the panel's size instead of reading the screen, so the result does not
  // depend on what covers the window.
  wxImage Drawn() {
    wxBitmap bitmap(preview->GetClientSize());
    {
      // The inner block ends the device context before the bitmap is converted, since a bitmap
      // should not be read while it is still selected into one.
      wxMemoryDC dc(bitmap);
      preview->Draw(dc);
    }
    return bitmap.ConvertToImage();
  }
  static wxColour At(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
  }

  wxFrame* parent = nullptr;
  TintPreview* preview = nullptr;
};

TEST_F(TintPreviewTest, DrawsTheCentredPictureOverTheCheckerboardInEitherAppearance) {
  EXPECT_EQ(preview->GetMinSize(), preview->FromDIP(wxSize(200, 170)));
  EXPECT_EQ(preview->GetBackgroundStyle(), wxBG_STYLE_PAINT);
  EXPECT_TRUE(Drawn().IsOk());
  EXPECT_EQ(At(Drawn(), 5, 5), wxColour(238, 238, 240)) << "no picture: background only";

  const wxSize client = preview->GetClientSize();
  wxImage picture = fixtures::SolidImage(20, 10, 10, 200, 30);
  picture.SetAlpha(0, 0, 0);  // one transparent pixel shows the board
  preview->SetImage(picture);
  for (bool dark : {false, true}) {
    // Just the flag changes; the picture is not set again. Background and board must therefore be
    // looked up at each draw, while the scaled picture is kept, which the count of one build
    // confirms after both rounds.
    Appearance().dark = dark;
    const wxImage drawn = Drawn();
    const wxSize target = TintPreview::TargetSize({20, 10}, client, false);
    const wxPoint at = TintPreview::Position(target, client);
    EXPECT_EQ(preview->CachedBitmap().GetSize(), target);
    EXPECT_EQ(At(drawn, 0, 0), dark ? wxColour(45, 45, 48) : wxColour(238, 238, 240));
    EXPECT_EQ(At(drawn, at.x + target.x / 2, at.y + target.y / 2), wxColour(10, 200, 30));
    // The transparent pixel's area shows both board colours.
    const int cell = preview->FromDIP(8);
    const wxColour even = dark ? wxColour(210, 210, 210) : wxColour(255, 255, 255);
    const wxColour odd = dark ? wxColour(160, 160, 160) : wxColour(190, 190, 192);
    // The picture's top left corner is its transparent pixel, enlarged to the scale factor. The
    // board is counted from the corner of the panel, not of the picture: at (20, 45) with cells of
    // 8, 2 + 5 = 7 is odd and selects the second colour.
    const int x = at.x, y = at.y;
    EXPECT_EQ(At(drawn, x, y), ((x / cell + y / cell) % 2 == 0) ? even : odd);
  }
  EXPECT_EQ(preview->BitmapBuilds(), 1) << "repaints reuse the scaled bitmap";

  preview->SetSize(preview->FromDIP(wxSize(100, 100)));
  // The scaled bitmap fits one panel size. Dropping it at once and building it at the next draw
  // avoids work for sizes that are never painted.
  EXPECT_FALSE(preview->CachedBitmap().IsOk()) << "a size change drops the scaled bitmap";
  Drawn();
  EXPECT_EQ(preview->BitmapBuilds(), 2);

  auto* strip = new TintPreview(parent, true);
  strip->SetSize(strip->FromDIP(wxSize(210, 14)));
  EXPECT_EQ(strip->GetMinSize(), strip->FromDIP(wxSize(200, 14)));
  strip->SetImage(tint::MakeHueStrip());
  wxBitmap bitmap(strip->GetClientSize());
  {
    wxMemoryDC dc(bitmap);
    strip->Draw(dc);
  }
  // A strip does not keep its proportions: the 360 x 1 image is stretched to the panel's width and
  // height.
  EXPECT_EQ(strip->CachedBitmap().GetSize(), strip->GetClientSize()) << "a strip fills its panel";
}

// --- The main window's command ---------------------------------------------------

class HslToTintCommand : public cmdtest::MainFrameTest {
 protected:
  // Hides the base fixture's function of the same name. The frames go through the document, so
  // their insertion is an undo step of its own, and the grid is refreshed afterwards because the
  // commands read the selection there.
  void SetFrames(const FrameList& frames) {
    Doc().InsertFrames(frames, 0);
    Grid()->RefreshFrames(false);
  }
  // Opens the dialog from the menu; `act` plays the user.
  void Run(std::function<void(TintDialog*)> act, bool apply = true) {
    // Send returns once the dialog has closed, so `act` may refer to locals of the test.
    wxTEST_DIALOG(Send(ID_HSL_TO_TINT), wxExpectModal<TintDialog>(std::move(act), apply));
  }
};

TEST_F(HslToTintCommand, AppliesToTheSelectionOrAllFramesAndOneUndoRestores) {
  const FrameList frames{Sprite(), Sprite(16), Sprite(20)};
  SetFrames(frames);
  Grid()->SetSingleSelection(1, true);
  // The neutral 128 with the two edits made below, 170 in the first field and 100 in the third.
  const tint::TintValues values{170, 128, 100, 128, 128};

  Run([&](TintDialog* dialog) {
    EXPECT_EQ(dialog->SourceId(), 1) << "starts on the grid's current frame";
    EXPECT_FALSE(dialog->AppliesToAllFrames());
    Type(dialog->GetControls().tintSpins[0], "170");
    Type(dialog->GetControls().tintSpins[2], "100");
  });
  EXPECT_EQ(frame->Preview()->CurrentFrame(), 1);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], frames[0]));
  // Compared with a tint computed directly from the original frame, so the test also notices a
  // tint applied twice.
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[1], tint::TintImage(frames[1], values, {})));
  EXPECT_FALSE(fixtures::SameImage(Doc().Frames()[1], frames[1]));
  EXPECT_EQ(Status(0), "Applied TINT to 1 frame.");
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_TRUE(frame->GetTitle().Contains(" *"));
  EXPECT_EQ(Grid()->Selection(), std::vector<uint64_t>{1}) << "the selection stays";

  // The dialog opens with neutral values again. Frame 1 thus gets a second tint on top of the
  // first, while frames 0 and 2 get their first.
  Run([&](TintDialog* dialog) {
    Choose(dialog->GetControls().applyChoice, 1);
    Type(dialog->GetControls().tintSpins[1], "90");
  });
  EXPECT_EQ(Status(0), "Applied TINT to 3 frames.");
  EXPECT_FALSE(fixtures::SameImage(Doc().Frames()[0], frames[0]));

  // Takes back the second run for all three frames at once. Frame 1 must return to its state after
  // the first run and not to the original.
  Send(wxID_UNDO);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], frames[0]));
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[1], tint::TintImage(frames[1], values, {})));
  Send(wxID_UNDO);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[i], frames[i])) << i;
}

TEST_F(HslToTintCommand, CloseOrCancelledProgressLeavesTheFrames) {
  const FrameList frames{Sprite(), Sprite(16)};
  SetFrames(frames);
  Grid()->SetSingleSelection(0, true);
  // A real edit is made before closing, so unchanged frames show that the edit was dropped and not
  // that there was nothing to apply.
  Run([](TintDialog* dialog) { Type(dialog->GetControls().tintSpins[0], "170"); }, false);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[i], frames[i])) << i;

  // A user who presses Cancel in the progress dialog.
  struct CancellingDialog : wxProgressDialog {
    using wxProgressDialog::wxProgressDialog;
    // Refuses at the first report and skips the base class, so the cancel does not depend on how
    // many frames or steps there are.
    bool Update(int, const wxString&, bool*) override { return false; }
    bool Pulse(const wxString&, bool*) override { return false; }
  };
  ProgressReporter::Environment env;
  env.elapsedMs = [](const wxStopWatch&) { return 10000L; };
  env.makeDialog = [](const wxString& title, const wxString& message, int maximum, wxWindow* dialogParent,
                      int style) -> wxProgressDialog* {
    EXPECT_EQ(title, "Applying TINT");
    return new CancellingDialog(title, message, maximum, dialogParent, style);
  };
  const ProgressReporter::Environment previous = ProgressReporter::SetEnvironment(env);
  Run([](TintDialog* dialog) {
    // All frames are chosen, so the check covers more than the selected one: a cancel must not
    // leave some frames tinted and others not.
    Choose(dialog->GetControls().applyChoice, 1);
    Type(dialog->GetControls().tintSpins[0], "170");
  });
  // Put back before the checks, so the cancelling dialog does not stay in place for later tests.
  ProgressReporter::SetEnvironment(previous);
  EXPECT_EQ(Status(0), "TINT cancelled; frames are unchanged.");
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[i], frames[i])) << i;
  Send(wxID_UNDO);
  EXPECT_EQ(Doc().FrameCount(), 0u) << "no undo step but the frames' own insertion";
}

}  // namespace
