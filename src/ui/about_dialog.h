// SPDX-License-Identifier: GPL-3.0-or-later
// Help > About Tessaloom: the program's name, version and web address.
#pragma once

#include <wx/dialog.h>

class AboutDialog : public wxDialog {
 public:
  explicit AboutDialog(wxWindow* parent);
};
