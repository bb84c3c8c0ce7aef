// SPDX-License-Identifier: GPL-3.0-or-later
// The attachment points drawn over the preview, numbered, and moved there:
// drag a point with the left button (one edit when it is let go), or click
// it and nudge it with the arrow keys (Shift: ten pixels). Middle-drag and
// Space stay the canvas's own.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

#include "formats/att.h"

class PreviewCanvas;
class SpriteDocument;
class wxDC;

class AttachmentOverlay : public wxEvtHandler {
 public:
  // currentFrame gives the frame the canvas shows (-1 none).
  AttachmentOverlay(PreviewCanvas* canvas, SpriteDocument* document, std::function<int()> currentFrame);
  ~AttachmentOverlay() override;

  // View > Attachment Points.
  void SetShown(bool value);
  bool Shown() const { return shown; }
  // True while there are points to draw over the frame shown.
  bool Active() const;

  // Draws the points; called by the canvas after the frame.
  void Paint(wxDC& dc);

  // Told to move a point; returns whether it moved (an edit was made).
  std::function<bool(size_t frame, size_t point, AttPoint to)> onMovePoint;
  // Told where a point is being dragged, before it is let go (and where it
  // is again when the drag is abandoned).
  std::function<void(size_t frame, size_t point, AttPoint at)> onDragPoint;
  // Told what lies under the pointer: "Point 1: (12, 40)", or empty when no point.
  std::function<void(const wxString& text)> onHover;

  int SelectedPoint() const { return selected; }
  void SelectPoint(int point);
  bool Dragging() const { return dragging; }
  // Where the centre of the frame's pixel is drawn, in canvas client
  // coordinates; and the frame pixel under a client position.
  wxPoint PixelCentre(AttPoint pixel) const;
  AttPoint PixelAt(const wxPoint& client) const;
  // The point drawn under a client position, or -1.
  int PointAt(const wxPoint& client) const;

 private:
  const AttLine* CurrentPoints() const;
  wxSize CurrentFrameSize() const;
  void Hover(int point);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void EndDrag(bool commit);

  PreviewCanvas* canvas;
  SpriteDocument* document;
  std::function<int()> currentFrame;
  bool shown = true;
  int selected = -1;
  int hovered = -1;
  bool dragging = false;
  AttPoint dragAt;
};
