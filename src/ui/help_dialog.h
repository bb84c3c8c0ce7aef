// SPDX-License-Identifier: GPL-3.0-or-later
// Help > User Guide: the built-in guide in a resizable, read-only text view.
#pragma once

#include <wx/dialog.h>

class HelpDialog : public wxDialog {
 public:
  explicit HelpDialog(wxWindow* parent);
};
