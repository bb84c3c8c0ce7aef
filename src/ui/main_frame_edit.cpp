// Frame editing commands, zoom, pixel format and the grid's context menu.
#include "ui/main_frame.h"

void MainFrame::MoveSelection(int) {}
void MainFrame::ShowFrameContextMenu(int, const wxPoint&) {}
void MainFrame::OnDelete(wxCommandEvent&) {}
void MainFrame::OnDuplicate(wxCommandEvent&) {}
void MainFrame::OnMoveUp(wxCommandEvent&) {}
void MainFrame::OnMoveDown(wxCommandEvent&) {}
void MainFrame::OnUndo(wxCommandEvent&) {}
void MainFrame::OnRedo(wxCommandEvent&) {}
void MainFrame::OnSelectAll(wxCommandEvent&) {}
void MainFrame::OnZoomIn(wxCommandEvent&) {}
void MainFrame::OnZoomOut(wxCommandEvent&) {}
void MainFrame::OnZoomFit(wxCommandEvent&) {}
void MainFrame::OnPixelFormat(wxCommandEvent&) {}

void MainFrame::RefreshAfterFrameChange(bool) {
  UpdateTitle();
  UpdateStatus();
}
