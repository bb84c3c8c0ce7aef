// SPDX-License-Identifier: GPL-3.0-or-later
// The SPR palette the user chose, kept in the settings under
// "/Palette/SprFile": a palette.dta path, or empty for the game's standard
// palette.
#pragma once

#include <wx/string.h>

#include "formats/errors.h"

wxString StoredSprPaletteFile();
void StoreSprPaletteFile(const wxString& path);

// Puts the stored choice in use. When the stored file can no longer be read
// the standard palette is used instead, the choice is kept for next time, and
// the reason is returned.
Failure ApplyStoredSprPalette();
