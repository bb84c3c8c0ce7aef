#include "ui/main_frame.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
wxEND_EVENT_TABLE()

MainFrame::MainFrame() : wxFrame(nullptr, wxID_ANY, "Tessaloom") {
  toolBitmapSize = FromDIP(wxSize(20, 20));
  UpdateTitle();
}

MainFrame::~MainFrame() = default;

void MainFrame::UpdateTitle() { SetTitle(document.DisplayName() + " - Tessaloom"); }

void MainFrame::UpdateStatus() {}
