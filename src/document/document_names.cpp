#include "document/document_names.h"

#include <wx/filename.h>

wxString FormatDisplayName(SpriteFormat format) {
  switch (format) {
    case SpriteFormat::S16: return "S16";
    case SpriteFormat::C16: return "C16";
    case SpriteFormat::S32: return "S32";
    case SpriteFormat::BMP: return "BMP";
    case SpriteFormat::BLK: return "BLK";
    case SpriteFormat::BLK32: return "BLK32";
    default: return "Unknown";
  }
}

wxString ExportBaseName(const wxString& documentPath) {
  wxString name = wxFileName(documentPath).GetName();
  return name.empty() ? wxString("frame") : name;
}

wxString ExportFrameFileName(const wxString& baseName, size_t frameIndex) {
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
