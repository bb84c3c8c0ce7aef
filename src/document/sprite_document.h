// The one document: ordered frames, where they came from, how 16-bit output is
// laid out, whether there are unsaved changes, and the undo/redo histories.
// It knows nothing of windows or selection.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

#include "formats/sprite_file.h"

class SpriteDocument {
 public:
  SpriteDocument() = default;

  // Back to the new-document state (the New command).
  void Reset();

  // "Untitled" for a document never saved, else the file name without folder.
  wxString DisplayName() const;

  // Replaces the contents with the file's frames; on failure nothing changes.
  bool Load(const wxString& path, wxString& error, const ProgressCallback& progress);

  const FrameList& Frames() const { return frames; }
  size_t FrameCount() const { return frames.size(); }
  const wxString& Path() const { return path; }
  SpriteFormat Format() const { return format; }
  PixelFormat16 PixelFormat() const { return pixelFormat; }
  bool IsModified() const { return modified; }
  bool CanUndo() const { return !undoStack.empty(); }
  bool CanRedo() const { return !redoStack.empty(); }

  // Written directly by the main window: the pixel format menu (not an edit),
  // and path, format and modified after a successful save.
  void SetPixelFormat(PixelFormat16 value) { pixelFormat = value; }
  void SetPath(const wxString& value) { path = value; }
  void SetFormat(SpriteFormat value) { format = value; }
  void SetModified(bool value) { modified = value; }

 private:
  FrameList frames;
  wxString path;
  SpriteFormat format = SpriteFormat::S32;
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;
  bool modified = false;
  std::vector<FrameList> undoStack;  // oldest first, most recent at the back
  std::vector<FrameList> redoStack;  // next to redo at the back
};
