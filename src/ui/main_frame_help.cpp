// Appearance, About and User Guide.
#include "ui/main_frame.h"

void MainFrame::OnUserGuide(wxCommandEvent&) {}
void MainFrame::OnAbout(wxCommandEvent&) {}
