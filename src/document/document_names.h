// SPDX-License-Identifier: GPL-3.0-or-later
// Texts and file names derived from a document that the editor and the
// command-line tool must spell the same way.
#pragma once

#include <wx/string.h>

#include <cstddef>

#include "formats/sprite_file.h"

// The format's display name from the registry ("S16", "BLK32"); "Unknown"
// for None and values no format has.
wxString FormatDisplayName(SpriteFormat format);

// What a save that had to pad tells the user, with the editor's message
// title: backgrounds are padded to whole tiles, sheets to one cell size.
struct PaddingNotice {
  wxString title;
  wxString text;
};
PaddingNotice PaddingNoticeFor(SpriteFormat format);

// "12 colours were mapped to the nearest palette colour": after an SPR save
// met colours its palette does not hold.
wxString MappedColoursNotice(size_t colours);

// The base of exported frame names: the file name without folder and
// extension, or "frame" when there is no file name.
wxString ExportBaseName(const wxString& documentPath);

// "<base>_0003.png": the name Export All Frames gives frame 3.
wxString ExportFrameFileName(const wxString& baseName, size_t frameIndex);

// "Frame 4 of 9": the progress text while frame 3 of 9 is exported.
wxString ExportFrameMessage(size_t position, size_t count);

// What a multi-file import calls file position of count while it is read:
// "File 2 of 3: walk.c16", or the bare file name when there is one file.
wxString ImportFileLabel(size_t position, size_t count, const wxString& path);

// "There is not enough memory to finish this command.": what every program
// says where running out of memory is caught at its edge (a command, the
// event loop, the tool's main). Plain bytes, so saying it needs no memory.
const char* OutOfMemoryText();
