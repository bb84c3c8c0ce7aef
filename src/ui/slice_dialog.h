// SPDX-License-Identifier: GPL-3.0-or-later
// Asks how to cut a sprite sheet into frames: by frame size or by columns and
// rows, and how many frames to take. Results are read after wxID_OK.
#pragma once

#include <wx/dialog.h>
#include <wx/image.h>

class wxRadioBox;
class wxSpinCtrl;
class wxStaticText;

class SliceDialog : public wxDialog {
 public:
  SliceDialog(wxWindow* parent, const wxImage& sheet);

  // Valid after OK; 0 before.
  int FrameWidth() const { return frameWidth; }
  int FrameHeight() const { return frameHeight; }
  int FrameCount() const { return frameCount; }

  // Recomputes the cells from the inputs, clamps the count and rewrites the
  // summary line.
  void UpdateSummary();
  // The same while the user types value into spin, before it is committed.
  void UpdateSummary(const wxSpinCtrl* typedSpin, long typedValue);

  // The controls, for tests that fill the dialog in place of a user.
  wxRadioBox* ModeBox() const { return modeBox; }
  wxSpinCtrl* WidthSpin() const { return widthSpin; }
  wxSpinCtrl* HeightSpin() const { return heightSpin; }
  wxSpinCtrl* ColumnsSpin() const { return columnsSpin; }
  wxSpinCtrl* RowsSpin() const { return rowsSpin; }
  wxSpinCtrl* CountSpin() const { return countSpin; }
  wxString SheetText() const;
  wxString SummaryText() const;

 private:
  void OnOk(wxCommandEvent& event);

  wxImage sheet;
  int sheetWidth = 1;
  int sheetHeight = 1;
  int frameWidth = 0;
  int frameHeight = 0;
  int frameCount = 0;
  wxStaticText* sheetLabel = nullptr;
  wxRadioBox* modeBox = nullptr;
  wxSpinCtrl* widthSpin = nullptr;
  wxSpinCtrl* heightSpin = nullptr;
  wxSpinCtrl* columnsSpin = nullptr;
  wxSpinCtrl* rowsSpin = nullptr;
  wxSpinCtrl* countSpin = nullptr;
  wxStaticText* summary = nullptr;
  bool updating = false;
};
