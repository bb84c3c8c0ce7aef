// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_dialog.h"

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "version.h"

// Builds the whole dialog at construction: one vertical sizer stacks the name, version, address,
// licence text, separator and OK button. Each is a child of the dialog, which destroys them with
// itself, so no pointer is kept.
AboutDialog::AboutDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "About Tessaloom") {
  const int border = FromDIP(12);
  auto* sizer = new wxBoxSizer(wxVERTICAL);

  auto* name = new wxStaticText(this, wxID_ANY, "Tessaloom");
  // Starts from the dialog's own font, so the heading stays four points larger than the text below
  // it at any system font size.
  wxFont font = GetFont();
  font.SetPointSize(font.GetPointSize() + 4);
  font.SetNumericWeight(700);
  name->SetFont(font);
  sizer->Add(name, wxSizerFlags().Border(wxALL, border));

  sizer->Add(new wxStaticText(this, wxID_ANY, "Version " TESSALOOM_VERSION),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, border));
  // Plain text rather than a link: the dialog opens nothing by itself.
  sizer->Add(new wxStaticText(this, wxID_ANY, TESSALOOM_HOMEPAGE_URL),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, border));
  sizer->Add(new wxStaticText(this, wxID_ANY,
                              wxString::FromUTF8("Copyright \u00A9 " TESSALOOM_COPYRIGHT_YEARS_HOLDERS "\n"
                                                 "Free software under the GNU General Public License,\n"
                                                 "version 3 or later (GPL-3.0-or-later), with NO WARRANTY.")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, border));
  sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, border));
  sizer->Add(CreateButtonSizer(wxOK), wxSizerFlags().Border(wxALL, border).Align(wxALIGN_RIGHT));

  // Comes after the last Add: it sizes the window to fit its rows and stops it shrinking below
  // that, and the centring then uses the final size.
  SetSizerAndFit(sizer);
  CentreOnParent(wxBOTH);
}
