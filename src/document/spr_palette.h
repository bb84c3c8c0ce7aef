// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the palette SPR files are read and written with: the game's
// standard one or a palette.dta, with colours outside it matched to the
// nearest entry by OKLab distance.
#pragma once

#include <wx/string.h>

#include <memory>

#include "formats/spr.h"

// The palette with its nearest-colour matching: among indices 1 to 255, the
// least OKLab distance, ties going to the lowest index.
std::shared_ptr<const SprColours> MakeSprColours(const SprPalette& palette);

// Reads a palette.dta file. On failure `palette` is untouched.
Failure ReadPaletteFile(const wxString& path, SprPalette& palette);

// Makes the file's palette (the standard one when `path` is empty) the one in
// use. On failure nothing changes.
Failure UseSprPalette(const wxString& path);
