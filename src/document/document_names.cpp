// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/document_names.h"

#include <wx/filename.h>

#include "formats/registry.h"

// Builds display names, messages and file names from a format, a path or a position. The functions
// keep no state and do not call one another; those about formats look up the registry and have a
// fallback for a format it lacks. Positions come in counted from zero, and the messages add one.
wxString FormatDisplayName(SpriteFormat format) {
  const FileFormat* entry = FindFormat(format);
  return entry ? wxString(entry->displayName) : wxString("Unknown");
}

PaddingNotice PaddingNoticeFor(SpriteFormat format) {
  const FileFormat* entry = FindFormat(format);
  // A format not in the registry gets the sheet text below.
  if (entry && entry->caps.tiles)
    return {"Background Padded",
            "The saved background has transparent padding where needed to fill the last 128 x 128 pixel tiles."};
  return {"Frames Padded",
          "BMP sheets use one size for all frames. Frames were padded to match the widest frame and the tallest "
          "frame."};
}

wxString ExportBaseName(const wxString& documentPath) {
  wxString name = wxFileName(documentPath).GetName();
  return name.empty() ? wxString("frame") : name;
}

wxString ExportFrameFileName(const wxString& baseName, size_t frameIndex) {
  // Four digits are a minimum: 3 becomes 0003, while 12345 is written in full. The index stays
  // zero-based, unlike in the messages.
  return wxString::Format("%s_%04zu.png", baseName, frameIndex);
}

wxString ExportFrameMessage(size_t position, size_t count) {
  return wxString::Format("Frame %zu of %zu", position + 1, count);
}

wxString ImportFileLabel(size_t position, size_t count, const wxString& path) {
  wxString name = wxFileName(path).GetFullName();
  if (count <= 1) return name;
  return wxString::Format("File %zu of %zu: %s", position + 1, count, name);
}

wxString MappedColoursNotice(size_t colours) {
  // Zero takes the plural wording.
  if (colours == 1) return "1 colour was mapped to the nearest palette colour";
  return wxString::Format("%zu colours were mapped to the nearest palette colour", colours);
}

const char* OutOfMemoryText() { return "There is not enough memory to finish this command."; }
