// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slice_dialog.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

#include "document/slice_frames.h"

namespace {

// The upper end of the count spin, the cap passed to SliceFrameCount, and the frame number used to
// measure the widest summary line.
constexpr int kMaxFrameCount = 65535;

wxString Plural(int n, const char* one, const char* many) { return n == 1 ? wxString(one) : wxString(many); }

}  // namespace

SliceDialog::SliceDialog(wxWindow* parent, const wxImage& sheetImage)
    : wxDialog(parent, wxID_ANY, "Slice Into Frames", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      sheet(sheetImage) {
  // An image that is not OK leaves the size at its default of 1 x 1, so the spin ranges below,
  // which start at 1, are never empty.
  if (sheet.IsOk()) {
    sheetWidth = sheet.GetWidth();
    sheetHeight = sheet.GetHeight();
  }
  const int W = sheetWidth;
  const int H = sheetHeight;
  // The first guess is a square cell as long as the sheet's shorter side: a 256 x 64 sheet starts
  // with 64 x 64 cells, 4 columns and 1 row.
  const int S = std::max(1, std::min(W, H));
  const int border = FromDIP(8);

  auto* top = new wxBoxSizer(wxVERTICAL);
  sheetLabel = new wxStaticText(this, wxID_ANY, wxString::Format("Sheet is %d x %d pixels.", W, H));
  top->Add(sheetLabel, 0, wxALL, border);

  const wxString choices[] = {"By frame &size", "By columns &and rows"};
  modeBox = new wxRadioBox(this, wxID_ANY, "Slice", wxDefaultPosition, wxDefaultSize, 2, choices, 1, wxRA_SPECIFY_COLS);
  modeBox->SetSelection(0);
  top->Add(modeBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

  auto* grid = new wxFlexGridSizer(2, border, border);
  // Adds a label and its spin as one row of the two-column grid. Both of the spin's events lead to
  // UpdateSummary, so the summary follows committed values as well as half-typed text.
  auto addSpin = [&](const char* label, int maxValue, int initial) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                                maxValue, initial);
    grid->Add(spin, 0, wxEXPAND);
    spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { UpdateSummary(); });
    // As the user types, not only on Enter or the arrows.
    spin->Bind(wxEVT_TEXT, [this, spin](wxCommandEvent& event) {
      long typed = 0;
      // Text that is empty or not a number leaves the summary as it was until the next valid
      // keystroke.
      if (event.GetString().Trim().Trim(false).ToLong(&typed)) UpdateSummary(spin, typed);
    });
    return spin;
  };
  widthSpin = addSpin("Frame &width:", W, S);
  heightSpin = addSpin("Frame &height:", H, S);
  columnsSpin = addSpin("Co&lumns:", W, std::max(1, W / S));
  rowsSpin = addSpin("&Rows:", H, std::max(1, H / S));
  countSpin = addSpin("Frame cou&nt:", kMaxFrameCount, 1);
  top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, border);

  summary = new wxStaticText(this, wxID_ANY, wxEmptyString);
  // Room for the widest summary these inputs allow, so the dialog never has
  // to grow while the user types.
  summary->SetMinSize(summary->GetTextExtent(
      wxString::Format("%d frames, %d x %d pixels each (%d columns, %d rows).", kMaxFrameCount, W, H, W, H)));
  top->Add(summary, 0, wxALL, border);
  top->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, border);
  top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, border);
  SetSizerAndFit(top);

  modeBox->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { UpdateSummary(); });
  Bind(wxEVT_BUTTON, &SliceDialog::OnOk, this, wxID_OK);
  // Has to come after all the controls exist, as it reads the mode and the spins, disables the
  // pair not in use and writes the first summary.
  UpdateSummary();
}

wxString SliceDialog::SheetText() const { return sheetLabel->GetLabel(); }

wxString SliceDialog::SummaryText() const { return summary->GetLabel(); }

void SliceDialog::UpdateSummary() { UpdateSummary(nullptr, 0); }

// Runs on every input event: it reads the active pair of spins, works out the grid, writes the
// derived pair back, limits the count and rewrites the summary. The updating flag makes the events
// caused by its own SetValue calls return at once instead of recursing.
void SliceDialog::UpdateSummary(const wxSpinCtrl* typedSpin, long typedValue) {
  // Setting the spins below sends text events of their own.
  if (updating) return;
  updating = true;
  // The spin being typed in counts with its text (within its range); the
  // others with their values.
  auto value = [typedSpin, typedValue](const wxSpinCtrl* spin) {
    if (spin != typedSpin) return spin->GetValue();
    // With a width range of 1 to 256, typing 500 counts as 256 and typing 0 counts as 1, while the
    // text itself stays as typed.
    return static_cast<int>(std::clamp<long>(typedValue, spin->GetMin(), spin->GetMax()));
  };
  const bool bySize = modeBox->GetSelection() == 0;
  widthSpin->Enable(bySize);
  heightSpin->Enable(bySize);
  columnsSpin->Enable(!bySize);
  rowsSpin->Enable(!bySize);

  const SliceGrid grid = bySize ? SliceGridBySize(sheetWidth, sheetHeight, value(widthSpin), value(heightSpin))
                                : SliceGridByCount(sheetWidth, sheetHeight, value(columnsSpin), value(rowsSpin));
  // The disabled spins show what the summary counts.
  if (bySize) {
    // Only the disabled pair is written, so the size or grid spin being typed in never has its
    // text replaced under the user.
    columnsSpin->SetValue(grid.columns);
    rowsSpin->SetValue(grid.rows);
  } else {
    widthSpin->SetValue(grid.cellWidth);
    heightSpin->SetValue(grid.cellHeight);
  }
  const int columns = grid.columns, rows = grid.rows, cellWidth = grid.cellWidth, cellHeight = grid.cellHeight;
  const int asked = value(countSpin);
  const int count = SliceFrameCount(grid, asked, kMaxFrameCount);
  // Written only when the limit changed the number, because setting the count spin on each
  // keystroke would disturb the text being typed.
  if (count != asked) countSpin->SetValue(count);

  const wxString countText = count == 1 ? wxString("1 frame") : wxString::Format("%d frames", count);
  const wxString suffix = count == 1 ? wxString() : wxString(" each");
  summary->SetLabel(wxString::Format("%s, %d x %d pixels%s (%d %s, %d %s).", countText, cellWidth, cellHeight, suffix,
                                     columns, Plural(columns, "column", "columns"), rows, Plural(rows, "row", "rows")));
  Layout();
  updating = false;
}

void SliceDialog::OnOk(wxCommandEvent& event) {
  // Typed text was only passed along as a value, so everything is worked out again from the spins
  // themselves before the results are read.
  UpdateSummary();
  if (modeBox->GetSelection() == 1) {
    // Takes the cell size from the grid for the chosen columns and rows instead of reading it back
    // from the disabled size spins.
    const SliceGrid grid = SliceGridByCount(sheetWidth, sheetHeight, columnsSpin->GetValue(), rowsSpin->GetValue());
    frameWidth = grid.cellWidth;
    frameHeight = grid.cellHeight;
  } else {
    frameWidth = widthSpin->GetValue();
    frameHeight = heightSpin->GetValue();
  }
  // Read after UpdateSummary, which may have lowered it to what the grid allows.
  frameCount = countSpin->GetValue();
  event.Skip();  // the default handling closes the dialog with wxID_OK
}
