// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_dialog.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "ui/user_guide.h"

HelpDialog::HelpDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "User Guide", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  const int border = FromDIP(12);
  auto* sizer = new wxBoxSizer(wxVERTICAL);

  // No wrapping: the guide's lists and shortcut table are laid out in columns.
  auto* text = new wxTextCtrl(this, wxID_ANY, wxString::FromAscii(UserGuideText()), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
  text->SetFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE));
  text->SetMinSize(FromDIP(wxSize(640, 460)));
  // Open at the first heading, not where setting the text left the caret.
  text->SetInsertionPoint(0);
  text->ShowPosition(0);
  sizer->Add(text, wxSizerFlags(1).Expand().Border(wxALL, border));
  sizer->Add(CreateButtonSizer(wxOK), wxSizerFlags().Align(wxALIGN_RIGHT).Border(wxLEFT | wxRIGHT | wxBOTTOM, border));

  SetSizerAndFit(sizer);
  Centre();
}
