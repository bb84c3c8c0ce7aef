// SPDX-License-Identifier: GPL-3.0-or-later
// The two-colour squares drawn under transparent pictures (frame grid,
// preview, TINT previews).
#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

// Fills rect with squares of the given side laid on a grid of multiples of
// side in the DC's logical coordinates, so neighbouring areas line up and the
// pattern stays put while scrolling. A square whose (x / side + y / side) is
// even takes even, an odd one odd. Nothing outside rect is touched; the DC's
// clipping is left as it was. A side below 1 counts as 1.
void DrawCheckerboard(wxDC& dc, const wxRect& rect, int side, const wxColour& even, const wxColour& odd);
