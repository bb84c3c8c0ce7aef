// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tint_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <new>
#include <string>

#include "document/frame_tint.h"
#include "document/text_input.h"
#include "document/tint_preview.h"
#include "tint/colour_chart.h"
#include "tint/hsl.h"
#include "ui/tint_preview.h"

namespace {

// Runs the dialog that turns a hue, saturation and lightness change into five engine values. A
// changed HSL control or source picture redraws the target and asks the scheduler for a search; a
// timer polls it, and a found result is written to the fields, the engine preview and the command
// text. Typing an engine value drops the search and marks the values as manual until the next
// request. All handlers run off one shared set of state, and a counter keeps the dialog's own
// writes to its controls from being taken for the user's. The document is only read here: the
// caller applies the values after the dialog ends with OK.
const char* const kSearchingText = "Finding the closest TINT...";
const char* const kSearchFailedText =
    "Could not find matching TINT values. Enter them manually or change an HSL setting to retry.";
const char* const kNoPixelsText = "No visible pixels in this frame. Choose another frame or the color chart.";
const char* const kCopyFailedText = "Could not copy the command. The text is selected so you can copy it manually.";
// Takes a text prefix and a number, in that order; BuildStatusLine measures it with the same
// arguments that RefreshTint passes.
const char* const kDifferenceText =
    "%sColor difference from the HSL preview (%.1f). Lower is closer. Zero is an exact match.";

// One row of the HSL box. The range is symmetric, from -limit to limit, and the row's index is
// also the index of its slider and spin.
struct HslRow {
  const char* label;
  int limit;
};
constexpr HslRow kHslRows[3] = {{"&Hue (degrees)", 180}, {"&Saturation (%)", 100}, {"&Lightness (%)", 100}};
// The underlined letters differ from each other and from those of the other labels and buttons in
// the dialog; a new label needs a letter not yet taken.
const char* const kTintLabels[5] = {"Re&d", "&Green", "&Blue", "R&otation", "S&wap"};

// Clamps before narrowing, so a huge typed number ends at the nearest limit instead of wrapping in
// the cast to int.
int ClampTo(long long value, int lo, int hi) { return static_cast<int>(std::clamp<long long>(value, lo, hi)); }

}  // namespace

// The document is kept by reference and must outlive the dialog.
TintDialog::TintDialog(wxWindow* parent, const SpriteDocument& document, int currentFrame, uint64_t selectedCount)
    : wxDialog(parent, wxID_ANY, "HSL to TINT", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      document(document),
      selectedCount(selectedCount),
      hueStrip(tint::MakeHueStrip()),
      timer(this) {
  // The controls must exist before UpdateSource reads them. That first call always goes through,
  // because sourceId starts at -2, which is neither a frame nor the chart's -1.
  BuildLayout(currentFrame);
  Bind(wxEVT_TIMER, &TintDialog::OnTimer, this, timer.GetId());
  Bind(wxEVT_SYS_COLOUR_CHANGED, &TintDialog::OnSysColourChanged, this);
  UpdateSource();
}

// The scheduler cancels a search in flight and waits for it.
TintDialog::~TintDialog() { timer.Stop(); }

void TintDialog::BuildLayout(int currentFrame) {
  // Built top to bottom: the order of creation is the order of Tab.
  const int b = FromDIP(8);
  // No top border: each row relies on the bottom border of the one above, and only the first text
  // has a border all round.
  const int rowFlags = wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM;
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(
      new wxStaticText(this, wxID_ANY, "Adjust hue, saturation, and lightness to find the closest CAOS TINT settings."),
      0, wxALL, b);
  top->Add(BuildSourceRow(currentFrame, b), 0, rowFlags, b);
  // The only row with a proportion above 0, so extra height from resizing goes to the previews.
  top->Add(BuildPreviewRow(b), 1, rowFlags, b);
  top->Add(BuildHslBox(b), 0, rowFlags, b);
  top->Add(BuildTintBox(b), 0, rowFlags, b);
  top->Add(BuildStatusLine(), 0, rowFlags, b);
  top->Add(BuildCommandRow(b), 0, rowFlags, b);
  top->Add(BuildApplyRow(b), 0, rowFlags, b);
  SetSizerAndFit(top);
  SetMinSize(GetSize());
  Centre();
}

// The picture to preview: the document frame or the colour chart, and which
// frame.
wxSizer* TintDialog::BuildSourceRow(int currentFrame, int b) {
  // Limits the count before the cast, so it cannot turn negative.
  const int frameCount = static_cast<int>(std::min<size_t>(document.FrameCount(), INT32_MAX));
  // An empty document gives the range 0 to 0 rather than 0 to -1, which would also break the clamp
  // below.
  const int highest = std::max(0, frameCount - 1);
  auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
  sourceRow->Add(new wxStaticText(this, wxID_ANY, "&Preview:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  controls.previewChoice = new wxChoice(this, wxID_ANY);
  // Without frames the chart becomes entry 0, so the choice's index alone does not tell which
  // source is meant; UpdateSource tests HasFrames as well.
  if (HasFrames()) controls.previewChoice->Append("Document frame");
  controls.previewChoice->Append("Color chart");
  controls.previewChoice->SetSelection(0);
  sourceRow->Add(controls.previewChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  sourceRow->Add(new wxStaticText(this, wxID_ANY, "&Frame:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  controls.frameSpin = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                      0, highest, std::clamp(currentFrame, 0, highest));
  sourceRow->Add(controls.frameSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  controls.frameRange = new wxStaticText(
      this, wxID_ANY, HasFrames() ? wxString::Format("(0 to %d)", highest) : wxString("(no document frames)"));
  sourceRow->Add(controls.frameRange, 0, wxALIGN_CENTER_VERTICAL);
  controls.previewChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateSource(); });
  controls.frameSpin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { UpdateSource(); });
  // Follows typing as it happens. If a spin event reports the same frame too, UpdateSource sees an
  // unchanged id and returns.
  controls.frameSpin->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { OnFrameText(e.GetString()); });
  return sourceRow;
}

// Three previews side by side, each with its hue strip.
wxSizer* TintDialog::BuildPreviewRow(int b) {
  const int half = b / 2;
  auto* previewRow = new wxBoxSizer(wxHORIZONTAL);
  // The position is the meaning: 0 is set by UpdateSource, 1 by RefreshHslTarget and 2 by
  // RefreshTint.
  const char* const captions[3] = {"Original", "HSL target", "Engine TINT"};
  for (int i = 0; i < 3; ++i) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* caption = new wxStaticText(this, wxID_ANY, captions[i]);
    caption->SetFont(caption->GetFont().Bold());
    column->Add(caption, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, half);
    controls.previews[i] = new TintPreview(this, false);
    column->Add(controls.previews[i], 1, wxEXPAND);
    controls.strips[i] = new TintPreview(this, true);
    controls.strips[i]->SetToolTip("Compare the same colors across all three previews.");
    column->Add(controls.strips[i], 0, wxEXPAND | wxTOP, half);
    previewRow->Add(column, 1, wxEXPAND | (i < 2 ? wxRIGHT : 0), b);
  }
  return previewRow;
}

// The HSL target: a slider and a field for each of hue, saturation and
// lightness, and Reset.
wxSizer* TintDialog::BuildHslBox(int b) {
  const int half = b / 2;
  auto* hslBox = new wxStaticBoxSizer(wxVERTICAL, this, "HSL target");
  wxWindow* hslParent = hslBox->GetStaticBox();
  auto* hslGrid = new wxFlexGridSizer(3, half, b);
  hslGrid->AddGrowableCol(1);
  for (int i = 0; i < 3; ++i) {
    const int limit = kHslRows[i].limit;
    hslGrid->Add(new wxStaticText(hslParent, wxID_ANY, kHslRows[i].label), 0, wxALIGN_CENTER_VERTICAL);
    controls.hslSliders[i] = new wxSlider(hslParent, wxID_ANY, 0, -limit, limit);
    hslGrid->Add(controls.hslSliders[i], 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    controls.hslSpins[i] =
        new wxSpinCtrl(hslParent, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -limit, limit, 0);
    // 90 wide, unless the toolkit's spin needs more room for its buttons
    // (GTK draws both beside the text and would cut one off).
    controls.hslSpins[i]->SetMinSize(wxSize(std::max(FromDIP(90), controls.hslSpins[i]->GetBestSize().x), -1));
    hslGrid->Add(controls.hslSpins[i], 0, wxALIGN_CENTER_VERTICAL);
    // The handlers take i by value because they run long after the loop has ended.
    controls.hslSliders[i]->Bind(wxEVT_SLIDER, [this, i](wxCommandEvent&) { OnHslSlider(i); });
    controls.hslSpins[i]->Bind(wxEVT_SPINCTRL, [this, i](wxSpinEvent& e) { OnHslSpin(i, e.GetPosition()); });
    controls.hslSpins[i]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent& e) { OnHslText(i, e.GetString()); });
  }
  hslBox->Add(hslGrid, 0, wxEXPAND | wxALL, half);
  controls.resetButton = new wxButton(hslParent, wxID_ANY, "&Reset");
  controls.resetButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); });
  hslBox->Add(controls.resetButton, 0, wxLEFT | wxRIGHT | wxBOTTOM, half);
  return hslBox;
}

// The engine's five values.
wxSizer* TintDialog::BuildTintBox(int b) {
  const int half = b / 2;
  auto* tintBox = new wxStaticBoxSizer(wxVERTICAL, this, "Engine TINT (0 to 255; 128 is neutral)");
  wxWindow* tintParent = tintBox->GetStaticBox();
  auto* tintGrid = new wxFlexGridSizer(2, 5, half, b);
  // Each label is made just before its field, so its mnemonic focuses that
  // field; the grid still shows the labels as one row above the fields.
  for (int k = 0; k < 5; ++k) {
    tintGrid->AddGrowableCol(k);
    tintGrid->Add(new wxStaticText(tintParent, wxID_ANY, kTintLabels[k]));
    controls.tintSpins[k] =
        new wxSpinCtrl(tintParent, wxID_ANY, "128", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 255, 128);
  }
  // The grid fills row by row in the order of adding: the five labels took the first row, so these
  // fields land in the second, each under its label.
  for (int k = 0; k < 5; ++k) {
    tintGrid->Add(controls.tintSpins[k], 0, wxEXPAND);
    controls.tintSpins[k]->Bind(wxEVT_SPINCTRL, [this, k](wxSpinEvent& e) { OnTintValue(k, e.GetPosition()); });
    controls.tintSpins[k]->Bind(wxEVT_TEXT, [this, k](wxCommandEvent& e) { OnTintText(k, e.GetString()); });
  }
  tintBox->Add(tintGrid, 0, wxEXPAND | wxALL, half);
  return tintBox;
}

// The line is as wide as its longest text, so no message is ever cut off:
// the dialog fits it at its default size and cannot be made narrower.
wxWindow* TintDialog::BuildStatusLine() {
  controls.status = new wxStaticText(this, wxID_ANY, " ");
  int widest = 0;
  // Every text the line can show is measured, the score with a wide sample number. A new status
  // message has to join this list to keep its full width.
  for (const wxString& text :
       {wxString(kSearchingText), wxString(kSearchFailedText), wxString(kNoPixelsText), wxString(kCopyFailedText),
        wxString::Format(kDifferenceText, "Manual TINT. ", 99999.9)}) {
    widest = std::max(widest, controls.status->GetTextExtent(text).x);
  }
  controls.status->SetMinSize(wxSize(widest + FromDIP(4), -1));
  return controls.status;
}

// The CAOS command and its Copy button.
wxSizer* TintDialog::BuildCommandRow(int b) {
  auto* commandRow = new wxBoxSizer(wxHORIZONTAL);
  controls.command = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  controls.command->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
  commandRow->Add(controls.command, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  controls.copyButton = new wxButton(this, wxID_ANY, "&Copy command");
  controls.copyButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); });
  commandRow->Add(controls.copyButton, 0, wxALIGN_CENTER_VERTICAL);
  return commandRow;
}

// Which frames Apply TINT recolours, Apply TINT and Close.
wxSizer* TintDialog::BuildApplyRow(int b) {
  auto* applyRow = new wxBoxSizer(wxHORIZONTAL);
  applyRow->Add(new wxStaticText(this, wxID_ANY, "Apply &to:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  controls.applyChoice = new wxChoice(this, wxID_ANY);
  controls.applyChoice->Append(wxString::Format("Selected frames (%zu)", static_cast<size_t>(selectedCount)));
  controls.applyChoice->Append(wxString::Format("All frames (%zu)", document.FrameCount()));
  // With nothing selected the dialog starts on all frames, since the first entry would leave Apply
  // disabled.
  controls.applyChoice->SetSelection(selectedCount == 0 ? 1 : 0);
  controls.applyChoice->Enable(HasFrames());
  controls.applyChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateEnabling(); });
  applyRow->Add(controls.applyChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  applyRow->AddStretchSpacer();
  controls.applyButton = new wxButton(this, wxID_OK, "&Apply TINT");
  controls.applyButton->SetToolTip(
      "Recolor the chosen frames at full resolution and keep their transparency. One Undo restores all affected "
      "frames.");
  // This handler does not skip the event, so wxDialog's own handling of the OK button does not run
  // and OnApply has to end the dialog itself.
  controls.applyButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); });
  applyRow->Add(controls.applyButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, b);
  // Needs no handler: wxDialog closes on wxID_CANCEL by itself, and Escape takes the same way.
  controls.closeButton = new wxButton(this, wxID_CANCEL, "Clos&e");
  applyRow->Add(controls.closeButton, 0, wxALIGN_CENTER_VERTICAL);
  return applyRow;
}

// Index 1 is the second entry appended in BuildApplyRow; the two must stay in step.
bool TintDialog::AppliesToAllFrames() const { return controls.applyChoice->GetSelection() == 1; }

// --- Control events -----------------------------------------------------------

void TintDialog::SetHslControl(int index, int value) {
  // A counter rather than a flag, so that a nested write cannot lift the guard too early.
  ++updatingControls;
  controls.hslSliders[index]->SetValue(value);
  // The text is compared as well as the value: "007" already has the value 7 but is rewritten as
  // "7", while a field that reads correctly is left alone, so typing in it is not disturbed.
  if (controls.hslSpins[index]->GetValue() != value ||
      controls.hslSpins[index]->GetTextValue() != wxString::Format("%d", value)) {
    controls.hslSpins[index]->SetValue(value);
  }
  --updatingControls;
}

void TintDialog::OnHslSlider(int index) {
  if (updatingControls) return;
  SetHslControl(index, controls.hslSliders[index]->GetValue());
  UpdateHsl();
}

void TintDialog::OnHslSpin(int index, int value) {
  if (updatingControls) return;
  SetHslControl(index, value);
  UpdateHsl();
}

// Text that is not a whole number leaves the last value in force, so a half-typed entry does no
// harm. A number out of range is pulled in: 500 for hue becomes 180 in both the field and the
// slider.
void TintDialog::OnHslText(int index, const wxString& text) {
  if (updatingControls) return;
  long long value = 0;
  if (!ParseWholeNumber(text, value)) return;
  const int limit = kHslRows[index].limit;
  SetHslControl(index, ClampTo(value, -limit, limit));
  UpdateHsl();
}

// Does not go through UpdateHsl, which returns early when the HSL values are already zero. This
// way Reset also discards manual TINT values: RequestSearch clears the manual mark and, for a zero
// change, sets the neutral values at once.
void TintDialog::OnReset() {
  hsl = {};
  for (int i = 0; i < 3; ++i) SetHslControl(i, 0);
  RefreshHslTarget();
  RequestSearch();
}

void TintDialog::OnTintValue(int index, int value) {
  if (updatingControls) return;
  ManualEdit(index, std::clamp(value, 0, 255));
}

void TintDialog::OnTintText(int index, const wxString& text) {
  if (updatingControls) return;
  long long parsed = 0;
  if (!ParseWholeNumber(text, parsed)) return;
  const int value = ClampTo(parsed, 0, 255);
  // Rewrites the field only when it does not already read as the value used: "300" turns into
  // "255", while "128" stays untouched under the caret.
  if (text != wxString::Format("%d", value)) {
    ++updatingControls;
    controls.tintSpins[index]->SetValue(value);
    --updatingControls;
  }
  ManualEdit(index, value);
}

void TintDialog::OnFrameText(const wxString& text) {
  if (updatingControls) return;
  long long value = 0;
  // A number past the last frame is ignored, not clamped: with 5 frames, typing 7 keeps the frame
  // shown before.
  if (!ParseWholeNumber(text, value) || value < 0 || value >= static_cast<long long>(document.FrameCount())) return;
  // The spin may not have taken the typed text as its value yet.
  ++updatingControls;
  if (controls.frameSpin->GetValue() != value) controls.frameSpin->SetValue(static_cast<int>(value));
  --updatingControls;
  UpdateSource();
}

void TintDialog::OnApply() {
  // The button's state already sums up the conditions worked out in UpdateEnabling, so they are
  // not repeated here.
  if (!controls.applyButton->IsEnabled()) return;
  SupersedeSearch();
  // EndDialog only hides a dialog that is not modal; keep the answer for it too.
  SetReturnCode(wxID_OK);
  EndDialog(wxID_OK);
}

void TintDialog::OnSysColourChanged(wxSysColourChangedEvent& event) {
  for (int i = 0; i < 3; ++i) {
    controls.previews[i]->Refresh();
    controls.strips[i]->Refresh();
  }
  // Lets the event travel on, so the default handling of the colour change still takes place.
  event.Skip();
}

void TintDialog::OnCopy() {
  if (!controls.copyButton->IsEnabled()) return;
  // Selected before the clipboard is tried, because the failure message tells the user that the
  // text is selected.
  controls.command->SelectAll();
  bool copied = false;
  if (wxTheClipboard->Open()) {
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    copied = wxTheClipboard->SetData(new wxTextDataObject(controls.command->GetValue()));
    wxTheClipboard->Close();
  }
  if (!copied) controls.status->SetLabel(kCopyFailedText);
}

// --- HSL, source and manual edits ---------------------------------------------

void TintDialog::UpdateHsl() {
  // The sliders stand for the spins too, since SetHslControl has given both the same value before
  // this runs.
  const tint::HslAdjust now{controls.hslSliders[0]->GetValue(), controls.hslSliders[1]->GetValue(),
                            controls.hslSliders[2]->GetValue()};
  // One user action can arrive as both a spin and a text event. The second one stops here, so it
  // neither starts the search over nor wipes manual values.
  if (now == hsl) return;
  hsl = now;
  RefreshHslTarget();
  RequestSearch();
}

void TintDialog::RefreshHslTarget() {
  // Computed from the source picture each time, not from the last target, so rounding losses do
  // not pile up as a slider moves.
  controls.previews[1]->SetImage(tint::AdjustHslImage(sourceImage, hsl));
  controls.strips[1]->SetImage(tint::AdjustHslImage(hueStrip, hsl));
}

void TintDialog::ManualEdit(int index, int value) {
  // Only a repeat of a manual value is a no-op. Retyping a value that a search found, say 140 over
  // 140, still marks the values as manual.
  if (manualTint && tint[index] == value) return;
  // Must come before the value is stored, or a search still under way could later replace what the
  // user typed.
  SupersedeSearch();
  tint[index] = value;
  manualTint = true;
  RefreshTint();
}

void TintDialog::UpdateSource() {
  const bool frameChosen = HasFrames() && controls.previewChoice->GetSelection() == 0;
  // The id is the frame index, or -1 for the colour chart.
  const int newId = frameChosen ? controls.frameSpin->GetValue() : -1;
  if (newId == sourceId) return;
  sourceId = newId;
  controls.frameSpin->Enable(frameChosen);
  controls.frameRange->Enable(frameChosen);
  // An index the document does not have falls back to the chart.
  const wxImage picture = newId >= 0 && static_cast<size_t>(newId) < document.FrameCount() ? document.Frames()[newId]
                                                                                           : tint::MakeColourChart();
  sourceImage = TintPreviewPicture(picture);
  // The samples come from the same picture the previews show, so both the search and the
  // difference score refer to what the user sees.
  samples = tint::CollectColourSamples(sourceImage);
  controls.previews[0]->SetImage(sourceImage);
  controls.strips[0]->SetImage(hueStrip);
  RefreshHslTarget();
  // A new source also discards manual values, because RequestSearch clears the mark.
  RequestSearch();
}

// --- Search scheduling --------------------------------------------------------

void TintDialog::SupersedeSearch() {
  scheduler.Supersede();
  StopTimerIfIdle();
}

void TintDialog::StopTimerIfIdle() {
  // The timer goes on until the scheduler is idle, so a search that was dropped but has not
  // finished is still polled.
  if (scheduler.Idle()) timer.Stop();
}

// Starts over for the present samples and HSL values. While a search is on, the five fields and
// the engine preview keep their earlier content, and only the status line and the buttons change.
void TintDialog::RequestSearch() {
  SupersedeSearch();
  manualTint = false;
  // With no visible pixels or no change asked for there is nothing to search, so the neutral
  // values are shown at once; RefreshTint picks the fitting message.
  if (samples.empty() || hsl.IsZero()) {
    tint = tint::kNeutralTint;
    SetTintControls();
    RefreshTint();
    return;
  }
  scheduler.Request(samples, hsl);
  controls.status->SetLabel(kSearchingText);
  // Follows the request, because the enabling depends on whether the scheduler is busy.
  UpdateEnabling();
  // A running timer is left alone; restarting it on each slider step would keep putting off the
  // next poll.
  if (!timer.IsRunning()) timer.Start(kPollMs, wxTIMER_CONTINUOUS);
}

void TintDialog::OnTimer(wxTimerEvent&) { OnTimerTick(); }

void TintDialog::OnTimerTick() {
  const tint::FitScheduler::Report report = scheduler.Poll();
  // No need to clear manualTint here: RequestSearch did so before the search was queued.
  if (report.found) {
    tint = report.values;
    SetTintControls();
    RefreshTint();
  }
  if (report.failed) ShowSearchFailure();
  StopTimerIfIdle();
}

// The values in tint are left as they were, so the user can go on from them by hand.
void TintDialog::ShowSearchFailure() {
  controls.status->SetLabel(kSearchFailedText);
  UpdateEnabling();
}

// --- Showing the values -------------------------------------------------------

void TintDialog::SetTintControls() {
  // Without the guard these writes could come back through OnTintValue or OnTintText, which would
  // mark a found result as typed.
  ++updatingControls;
  for (int k = 0; k < 5; ++k) controls.tintSpins[k]->SetValue(tint[k]);
  --updatingControls;
}

void TintDialog::RefreshTint() {
  try {
    // What the game shows: a 16-bit document is tinted on its words.
    const FrameTint engine(tint, document.Format(), document.PixelFormat());
    controls.previews[2]->SetImage(engine.Apply(sourceImage, {}));
    controls.strips[2]->SetImage(engine.Apply(hueStrip, {}));
    // ChangeValue sets the text without sending a text event.
    controls.command->ChangeValue(tint::CommandText(tint));
    if (samples.empty()) {
      controls.status->SetLabel(kNoPixelsText);
    } else {
      controls.status->SetLabel(wxString::Format(kDifferenceText, manualTint ? "Manual TINT. " : "",
                                                 tint::ColourDifferenceScore(samples, hsl, tint)));
    }
  } catch (const std::bad_alloc&) {
    // No memory for the tinted previews: the values stay and the status says so.
    controls.status->SetLabel(kSearchFailedText);
  }
  // Outside the try block, so the buttons are brought up to date after a failed allocation too.
  UpdateEnabling();
}

void TintDialog::UpdateEnabling() {
  const bool ready = !scheduler.Busy();
  controls.copyButton->Enable(ready);
  controls.command->Enable(ready);
  const uint64_t count = AppliesToAllFrames() ? document.FrameCount() : selectedCount;
  // Apply needs more than Copy does: at least one target frame and values other than neutral. With
  // no selection, "Selected frames (0)" disables it, and switching to all frames of a document
  // with 12 gives a count of 12 and can enable it again.
  controls.applyButton->Enable(ready && count > 0 && tint != tint::kNeutralTint);
}
