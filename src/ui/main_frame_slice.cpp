// Slice Into Frames.
#include "ui/main_frame.h"

void MainFrame::OnSlice(wxCommandEvent&) {}
