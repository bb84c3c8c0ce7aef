// SPDX-License-Identifier: GPL-3.0-or-later
// Slice Into Frames.
#include <wx/msgdlg.h>

#include "document/slice_frames.h"
#include "ui/main_frame.h"
#include "ui/progress_reporter.h"
#include "ui/slice_dialog.h"
#include "ui/sprite_grid_panel.h"

// Cuts the current frame into slices by the size and count set in a dialog, then puts them in that
// frame's place. The document is not touched until the cut is complete, so leaving at an earlier
// step keeps it as it was.
void MainFrame::OnSlice(wxCommandEvent&) {
  const int current = CurrentFrameIndex();
  if (current < 0 || static_cast<size_t>(current) >= document.FrameCount()) {
    wxMessageBox("Select the frame that contains the sprite sheet.", "Slice", wxOK | wxICON_INFORMATION, this);
    return;
  }
  SliceDialog dialog(this, document.Frames()[current]);
  if (dialog.ShowModal() != wxID_OK) return;

  std::vector<wxImage> slices;
  Failure failure;
  bool cancelled;
  {
    // The block ends the reporter before a message box or the grid's refresh can follow.
    ProgressReporter reporter(this, "Slicing");
    slices = SliceFrames(document.Frames()[current], dialog.FrameWidth(), dialog.FrameHeight(), dialog.FrameCount(),
                         reporter.Callback(), &failure);
    cancelled = reporter.Cancelled();
  }
  // A cancelled cut is discarded whole: the document changes only after a complete one.
  if (cancelled) return;
  // No slices without a reported failure ends quietly.
  if (slices.empty()) {
    if (failure) wxMessageBox(failure.Text(), "Slice", wxOK | wxICON_ERROR, this);
    return;
  }
  if (!Applied(document.ReplaceFrameWithFrames(static_cast<size_t>(current), slices))) return;
  RefreshAfterFrameChange(false);
  grid->SetSingleSelection(current, true);
}
