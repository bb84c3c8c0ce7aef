// SPDX-License-Identifier: GPL-3.0-or-later
// The colours the program's own drawing uses in each appearance, and the
// toolbar's help icon drawn in them.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

struct ThemePalette {
  wxColour background;
  wxColour text;
  wxColour accent;
  wxColour dropMarker;
  wxColour checkerLight;
  wxColour checkerDark;
  wxColour iconStroke;
};

// The WCAG relative luminance of a colour (0 black ... 1 white) and the
// contrast ratio of two colours (1 ... 21; text wants at least 4.5).
double RelativeLuminance(const wxColour& colour);
double ContrastRatio(const wxColour& a, const wxColour& b);

// The palette for the current AppearanceState::dark.
const ThemePalette& CurrentPalette();
const ThemePalette& PaletteFor(bool dark);

// The User Guide tool's icon: a question mark in a circle drawn in colour.
wxBitmapBundle MakeHelpIcon(const wxColour& colour, const wxSize& size);

// The SVG text MakeHelpIcon renders for colour (exposed for tests).
wxString HelpIconSvg(const wxColour& colour);

// The Import tool's icon: a picture with a plus, drawn in colour.
wxBitmapBundle MakeImportIcon(const wxColour& colour, const wxSize& size);
wxString ImportIconSvg(const wxColour& colour);
