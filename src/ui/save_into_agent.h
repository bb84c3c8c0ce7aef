// SPDX-License-Identifier: GPL-3.0-or-later
// Save As into an agent or COB: the user picks which picture inside the
// document replaces.
#pragma once

#include <wx/string.h>

#include "ui/save_as_rules.h"

class wxWindow;

// Asks which picture of the agent or COB at `path` to replace and gives its
// "CONTAINER::NAME" path and the entry's own format. False when the user
// cancelled, or (after saying why) when `path` names no agent or COB that
// exists and holds pictures.
bool ChooseEntryToReplace(wxWindow* parent, const wxString& path, SaveAsTarget& target);
