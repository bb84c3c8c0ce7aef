// BMP sprite sheets: all frames side by side in a grid of equal cells, black
// for transparency and colours at RGB565 precision, with a companion HED file
// (cell width, cell height, frame count) that tells the reader how to cut it.
#pragma once

#include "formats/sprite_file.h"

// walk.bmp -> walk.hed; a name without extension gets ".hed" added.
wxString HedPathFor(const wxString& path);

SpriteLoadResult ReadBmpSheet(const wxString& path, const ProgressCallback& progress);

// Writes the BMP and then its HED. Sets options.padded when frames differ in size.
bool WriteBmpSheet(const wxString& path, const FrameList& frames, SpriteSaveOptions& options, wxString& error,
                   const ProgressCallback& progress);
