// SPDX-License-Identifier: GPL-3.0-or-later
// How Save As turns the name the user typed and the filter they picked into a
// file path and a format, and which filter it offers first.
#pragma once

#include <wx/string.h>

#include "formats/sprite_file.h"
#include "ui/file_filters.h"

// The Save As dialog's filters are SaveAsWildcard() (ui/file_filters.h), one
// per format of the registry's SaveAsFormats(), in that order.

// The index of the agents and COBs filter that follows them in
// SaveAsDialogWildcard().
int SaveAsAgentsFilterIndex();

// The filter index offered first for a document of this format.
int SaveAsFilterIndex(SpriteFormat format);

// The format of filter index (the first offered, S32, for an index out of
// range) and its extension.
SpriteFormat SaveAsFilterFormat(int filterIndex);
wxString SaveAsFilterExtension(int filterIndex);

struct SaveAsTarget {
  wxString path;
  SpriteFormat format = SpriteFormat::None;
};

// A typed extension that names a format decides the format, whatever the
// filter; otherwise the filter's format applies and its extension is added
// ("walk" -> "walk.c16", "walk.png" -> "walk.png.c16" under the C16 filter).
SaveAsTarget ResolveSaveAsTarget(const wxString& typedPath, int filterIndex);

// True when Save may write format to path directly: the path's extension names
// that format. A picture opened from a PNG has format S32; writing S32 bytes
// under its .png name would ruin the picture and could not be opened again.
bool SaveKeepsPath(const wxString& path, SpriteFormat format);
