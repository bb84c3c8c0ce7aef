// SPDX-License-Identifier: GPL-3.0-or-later
// HSL to TINT.
#include <vector>

#include "ui/main_frame.h"
#include "ui/preview_panel.h"
#include "ui/progress_reporter.h"
#include "ui/sprite_grid_panel.h"
#include "ui/tint_dialog.h"

void MainFrame::OnHslToTint(wxCommandEvent&) {
  std::vector<size_t> selected = SelectedIndices();
  const int current = CurrentFrameIndex();
  // The preview shows, still, the frame the dialog starts with.
  if (current >= 0 && preview) preview->ShowFrame(current);

  TintDialog dialog(this, document, current, selected.size());
  if (dialog.ShowModal() != wxID_OK) return;

  std::vector<size_t> frames = selected;
  if (dialog.AppliesToAllFrames()) {
    frames.resize(document.FrameCount());
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = i;
  }
  EditResult applied;
  bool cancelled;
  {
    ProgressReporter reporter(this, "Applying TINT");
    applied = document.ApplyTint(frames, dialog.GetTintValues(), reporter.Callback());
    cancelled = reporter.Cancelled();
  }
  if (cancelled) {
    SetStatusText("TINT cancelled; frames are unchanged.", 0);
    return;
  }
  // The neutral set changes nothing and is still reported as applied.
  if (Applied(applied)) RefreshAfterFrameChange(true);
  SetStatusText(frames.size() == 1 ? wxString("Applied TINT to 1 frame.")
                                   : wxString::Format("Applied TINT to %zu frames.", frames.size()),
                0);
}
