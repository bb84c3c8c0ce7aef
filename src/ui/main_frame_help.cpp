// SPDX-License-Identifier: GPL-3.0-or-later
// About and User Guide.
#include "ui/about_dialog.h"
#include "ui/help_dialog.h"
#include "ui/main_frame.h"

// Shows the guide and About dialogs modally; each lives on the stack until the user closes it.
void MainFrame::OnUserGuide(wxCommandEvent&) {
  HelpDialog dialog(this);
  dialog.ShowModal();
}

void MainFrame::OnAbout(wxCommandEvent&) {
  AboutDialog dialog(this);
  dialog.ShowModal();
}
