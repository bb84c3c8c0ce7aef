// HSL to TINT.
#include "ui/main_frame.h"

void MainFrame::OnHslToTint(wxCommandEvent&) {}
