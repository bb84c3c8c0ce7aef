// Import and export commands.
#include "ui/main_frame.h"

void MainFrame::ImportFiles(const std::vector<wxString>&, int) {}
void MainFrame::OnImportFrames(wxCommandEvent&) {}
void MainFrame::OnReplaceFrame(wxCommandEvent&) {}
void MainFrame::OnExportSelected(wxCommandEvent&) {}
void MainFrame::OnExportAll(wxCommandEvent&) {}
