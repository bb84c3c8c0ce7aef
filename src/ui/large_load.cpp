// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/large_load.h"

#include <wx/msgdlg.h>

#include "formats/limits.h"

// Offers a retry only when allowed < needed <= kMaxTotalPixels; with allowed already at that
// ceiling a retry could gain nothing, so it reports. No is the default button.
LargeLoad AskAboutLargeLoad(wxWindow* parent, uint64_t needed, uint64_t allowed, const wxString& question) {
  if (needed <= allowed || needed > limits::kMaxTotalPixels || allowed >= limits::kMaxTotalPixels)
    return LargeLoad::Report;
  return wxMessageBox(wxString::Format(question, limits::MemoryText(needed)), "Large File",
                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, parent) == wxYES
             ? LargeLoad::Retry
             : LargeLoad::Stop;
}
