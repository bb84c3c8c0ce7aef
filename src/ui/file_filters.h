// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs' filters, derived from the format registry so that a new
// format shows up in every dialog at once.
#pragma once

#include <wx/string.h>

// Open: all supported files, the game formats, the pictures, all files.
wxString OpenWildcard();

// Import Frames and Replace Frame Image: pictures first, then the game formats.
wxString ImportWildcard();

// Save As: one filter per writable game format, in the registry's offer order.
wxString SaveAsWildcard();

// The Save As dialog: SaveAsWildcard(), then the agents and COBs a picture
// can be saved into.
wxString SaveAsDialogWildcard();

// Export Frame: one filter per picture type a frame is exported as.
wxString ExportFrameWildcard();

// Export Animation: one filter per picture type that holds a whole animation.
wxString AnimationWildcard();
