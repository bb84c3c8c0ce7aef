// SPDX-License-Identifier: GPL-3.0-or-later
// Help > About Tessaloom: the program's name, version, web address and licence.
#pragma once

#include <wx/dialog.h>

class AboutDialog : public wxDialog {
 public:
  explicit AboutDialog(wxWindow* parent);
};
