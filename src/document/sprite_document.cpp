#include "document/sprite_document.h"

#include <wx/filename.h>

#include <utility>

void SpriteDocument::Reset() {
  frames.clear();
  path.clear();
  format = SpriteFormat::S32;
  pixelFormat = PixelFormat16::RGB565;
  modified = false;
  undoStack.clear();
  redoStack.clear();
}

wxString SpriteDocument::DisplayName() const {
  if (path.empty()) return "Untitled";
  return wxFileName(path).GetFullName();
}

bool SpriteDocument::Load(const wxString& filePath, wxString& error, const ProgressCallback& progress) {
  SpriteLoadResult result = LoadSpriteFile(filePath, progress);
  if (!result.ok) {
    error = result.error;
    return false;
  }
  frames = std::move(result.frames);
  path = filePath;
  format = result.format;
  pixelFormat = result.pixelFormat;
  modified = false;
  undoStack.clear();
  redoStack.clear();
  return true;
}
