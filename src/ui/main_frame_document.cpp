// Document commands: New, Open, Open Recent, Save, Save As, Exit, close.
#include "ui/main_frame.h"

bool MainFrame::ConfirmDiscardChanges() { return true; }
void MainFrame::OpenDocument(const wxString&) {}
void MainFrame::SaveDocument(const wxString&, SpriteFormat) {}
void MainFrame::RebuildRecentMenu() {}
void MainFrame::SaveRecentFiles() {}
void MainFrame::AddRecentFile(const wxString&) {}
void MainFrame::OnNew(wxCommandEvent&) {}
void MainFrame::OnOpen(wxCommandEvent&) {}
void MainFrame::OnSave(wxCommandEvent&) {}
void MainFrame::OnSaveAs(wxCommandEvent&) {}
void MainFrame::OnOpenRecent(wxCommandEvent&) {}
void MainFrame::OnClearRecent(wxCommandEvent&) {}
void MainFrame::OnExit(wxCommandEvent&) { Close(); }
void MainFrame::OnClose(wxCloseEvent& event) { event.Skip(); }
