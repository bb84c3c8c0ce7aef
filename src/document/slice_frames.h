// Cutting one sprite-sheet image into equal cells, row by row.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <vector>

#include "formats/sprite_file.h"

// Takes `count` cells of frameWidth x frameHeight from the sheet, left to right
// and top to bottom, wrapping after as many whole cells as fit across (at least
// one); cells beyond the sheet's edge come out transparent. Calls progress with
// (i, count, "Slicing frames") before cell i and returns the cells made so far
// when it answers false. Returns nothing for an invalid sheet or a size or
// count below 1; and nothing, with `error` set when given, when the cells would
// exceed the picture limits or memory runs out.
std::vector<wxImage> SliceFrames(const wxImage& sheet, int frameWidth, int frameHeight, int count,
                                 const ProgressCallback& progress, wxString* error = nullptr);
