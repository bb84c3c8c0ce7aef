// SPDX-License-Identifier: GPL-3.0-or-later
// The Open Recent menu's labels for a list of absolute paths.
#pragma once

#include <wx/string.h>

#include <vector>

// Each label is the file name; a name that another entry shares (case
// sensitive) gets " - " and its own parent folder's name. Every "&" is doubled
// so that the menu shows it instead of taking it as a mnemonic.
std::vector<wxString> RecentFileLabels(const std::vector<wxString>& paths);
