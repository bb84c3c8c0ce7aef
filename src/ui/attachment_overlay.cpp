// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/attachment_overlay.h"

#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/brush.h>

#include <cmath>

#include "document/sprite_document.h"
#include "ui/preview_panel.h"

namespace {

// One colour per point number, bright enough on dark frames; each point is
// ringed black and white so it also stands out on light ones.
const wxColour& PointColour(size_t index) {
  static const wxColour colours[] = {wxColour(255, 60, 60), wxColour(40, 220, 255), wxColour(255, 220, 0),
                                     wxColour(60, 230, 90),  wxColour(255, 80, 255), wxColour(255, 150, 30)};
  // The six colours repeat: point 7 takes 7 % 6 = 1, the colour of point 1, and only the number
  // tag tells the two apart.
  return colours[index % (sizeof colours / sizeof colours[0])];
}

}  // namespace

AttachmentOverlay::AttachmentOverlay(PreviewCanvas* canvas, SpriteDocument* document, std::function<int()> currentFrame)
    : canvas(canvas), document(document), currentFrame(std::move(currentFrame)) {
  // Bound before the canvas's own table, so a press on a point is ours and
  // everything else passes on.
  canvas->Bind(wxEVT_LEFT_DOWN, &AttachmentOverlay::OnLeftDown, this);
  canvas->Bind(wxEVT_MOTION, &AttachmentOverlay::OnMotion, this);
  canvas->Bind(wxEVT_LEFT_UP, &AttachmentOverlay::OnLeftUp, this);
  canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, &AttachmentOverlay::OnCaptureLost, this);
  canvas->Bind(wxEVT_KEY_DOWN, &AttachmentOverlay::OnKeyDown, this);
}

// Uses the canvas, so the canvas must outlive the overlay.
AttachmentOverlay::~AttachmentOverlay() {
  canvas->Unbind(wxEVT_LEFT_DOWN, &AttachmentOverlay::OnLeftDown, this);
  canvas->Unbind(wxEVT_MOTION, &AttachmentOverlay::OnMotion, this);
  canvas->Unbind(wxEVT_LEFT_UP, &AttachmentOverlay::OnLeftUp, this);
  canvas->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &AttachmentOverlay::OnCaptureLost, this);
  canvas->Unbind(wxEVT_KEY_DOWN, &AttachmentOverlay::OnKeyDown, this);
}

void AttachmentOverlay::SetShown(bool value) {
  // Must run before shown changes: EndDrag reports the point's stored place through CurrentPoints,
  // which gives null once the overlay is hidden.
  if (!value) EndDrag(false);
  shown = value;
  canvas->Refresh();
}

// Null means nothing can be drawn or hit: hidden, no document, no valid frame or no image on the
// canvas. A frame with an empty list still gives a pointer, so an index has to be checked against
// its size.
const AttLine* AttachmentOverlay::CurrentPoints() const {
  const int frame = currentFrame ? currentFrame() : -1;
  if (!shown || !document || frame < 0 || static_cast<size_t>(frame) >= document->Points().size()) return nullptr;
  if (!canvas->Image().IsOk()) return nullptr;
  return &document->Points()[frame];
}

wxSize AttachmentOverlay::CurrentFrameSize() const { return canvas->Image().GetSize(); }

bool AttachmentOverlay::Active() const { return CurrentPoints() != nullptr; }

void AttachmentOverlay::SelectPoint(int point) {
  const AttLine* points = CurrentPoints();
  // An index outside the current frame's list clears the selection.
  selected = points && point >= 0 && static_cast<size_t>(point) < points->size() ? point : -1;
  canvas->Refresh();
}

// Adding 0.5 aims at the middle of the pixel: at scale 4, x = 3 lands floor(3.5 * 4) = 14 past the
// image origin. The sum is in unscrolled coordinates, hence the conversion at the end.
wxPoint AttachmentOverlay::PixelCentre(AttPoint pixel) const {
  const double scale = canvas->Scale();
  const wxPoint origin = canvas->ImageOrigin();
  const wxPoint unscrolled(origin.x + static_cast<int>(std::floor((pixel.x + 0.5) * scale)),
                           origin.y + static_cast<int>(std::floor((pixel.y + 0.5) * scale)));
  return canvas->CalcScrolledPosition(unscrolled);
}

// The inverse of PixelCentre. Floor keeps positions left of or above the image negative: -1 at
// scale 4 gives -1, where truncation would give pixel 0. The result may lie outside the frame, so
// OnMotion clamps it.
AttPoint AttachmentOverlay::PixelAt(const wxPoint& client) const {
  const double scale = canvas->Scale();
  const wxPoint p = canvas->CalcUnscrolledPosition(client) - canvas->ImageOrigin();
  return {static_cast<int>(std::floor(p.x / scale)), static_cast<int>(std::floor(p.y / scale))};
}

int AttachmentOverlay::PointAt(const wxPoint& client) const {
  const AttLine* points = CurrentPoints();
  if (!points) return -1;
  const int reach = canvas->FromDIP(7);
  int best = -1;
  long bestDistance = 0;
  // The last drawn is on top: it wins a tie.
  for (size_t k = 0; k < points->size(); ++k) {
    const wxPoint d = PixelCentre((*points)[k]) - client;
    const long distance = static_cast<long>(d.x) * d.x + static_cast<long>(d.y) * d.y;
    // Compares squares, so no root is needed: with a reach of 7, an offset of (5, 4) gives 41 <=
    // 49 and hits, while (5, 5) gives 50 and misses.
    if (distance <= static_cast<long>(reach) * reach && (best < 0 || distance <= bestDistance)) {
      best = static_cast<int>(k);
      bestDistance = distance;
    }
  }
  return best;
}

void AttachmentOverlay::Paint(wxDC& dc) {
  const AttLine* points = CurrentPoints();
  if (!points) return;
  // The DC is prepared for scrolling; the points are placed in client
  // coordinates, so undo that here.
  const wxPoint shift = canvas->CalcUnscrolledPosition(wxPoint(0, 0));
  const int radius = canvas->FromDIP(5);
  const double scale = canvas->Scale();
  wxFont font = canvas->GetFont();
  font.SetWeight(wxFONTWEIGHT_BOLD);
  dc.SetFont(font);
  for (size_t k = 0; k < points->size(); ++k) {
    // The document keeps the old place until the button is let go, so a dragged point is drawn
    // from dragAt.
    const AttPoint at = dragging && static_cast<int>(k) == selected ? dragAt : (*points)[k];
    const wxPoint c = PixelCentre(at) + shift;
    // The pixel itself, outlined when it is large enough to see.
    if (scale >= 4) {
      const int side = static_cast<int>(std::lround(scale));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.SetPen(wxPen(*wxBLACK, 1));
      // One pixel outside the white outline on each side: at scale 8 the white square starts at c
      // - 4 and is 8 wide, the black one starts at c - 5 and is 10 wide.
      dc.DrawRectangle(c.x - side / 2 - 1, c.y - side / 2 - 1, side + 2, side + 2);
      dc.SetPen(wxPen(*wxWHITE, 1));
      dc.DrawRectangle(c.x - side / 2, c.y - side / 2, side, side);
    }
    const bool isSelected = static_cast<int>(k) == selected;
    dc.SetPen(wxPen(*wxBLACK, canvas->FromDIP(isSelected ? 3 : 2)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Drawn first, so the filled disc covers its inner part and leaves a black rim.
    dc.DrawCircle(c, radius + 1);
    dc.SetPen(wxPen(isSelected ? *wxWHITE : wxColour(240, 240, 240), 1));
    dc.SetBrush(wxBrush(PointColour(k)));
    dc.DrawCircle(c, radius);
    if (isSelected) {
      dc.SetPen(wxPen(*wxWHITE, canvas->FromDIP(2)));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawCircle(c, radius + canvas->FromDIP(4));
    }
    // The number on a dark tag beside the point.
    const wxString label = wxString::Format("%zu", k);
    const wxSize text = dc.GetTextExtent(label);
    const wxRect tag(c.x + radius + canvas->FromDIP(2), c.y - radius - text.y, text.x + canvas->FromDIP(6), text.y);
    dc.SetPen(wxPen(PointColour(k), 1));
    dc.SetBrush(wxBrush(wxColour(20, 20, 20)));
    dc.DrawRoundedRectangle(tag, canvas->FromDIP(3));
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(label, tag.x + canvas->FromDIP(3), tag.y);
  }
}

void AttachmentOverlay::Hover(int point) {
  const AttLine* points = CurrentPoints();
  wxString text;
  if (points && point >= 0 && static_cast<size_t>(point) < points->size()) {
    const AttPoint at = dragging && point == selected ? dragAt : (*points)[point];
    text = wxString::Format("Point %d of frame %d: (%d, %d)", point, currentFrame(), at.x, at.y);
  }
  // The same point is reported once, except during a drag, when its coordinates change under an
  // unchanged index.
  if (point == hovered && !dragging) return;
  hovered = point;
  if (onHover) onHover(text);
}

void AttachmentOverlay::OnLeftDown(wxMouseEvent& event) {
  // Space with the left button pans, whatever is under the pointer.
  const int point = canvas->SpaceHeld() ? -1 : PointAt(event.GetPosition());
  if (point < 0) {
    if (selected >= 0) SelectPoint(-1);
    // Skip lets the canvas handle the press itself, for panning among other things.
    event.Skip();
    return;
  }
  // Without the focus the arrow keys would not reach OnKeyDown.
  canvas->SetFocus();
  SelectPoint(point);
  dragging = true;
  // PointAt found a point, so the list is not null here. Starting at the stored place means a
  // click without movement ends where it began.
  dragAt = (*CurrentPoints())[point];
  if (!canvas->HasCapture()) canvas->CaptureMouse();
  Hover(point);
}

void AttachmentOverlay::OnMotion(wxMouseEvent& event) {
  if (dragging && CurrentPoints()) {
    const AttPoint to = ClampToFrame(PixelAt(event.GetPosition()), CurrentFrameSize());
    // Several pointer positions share one frame pixel when zoomed in, so only a change of pixel
    // repaints and reports.
    if (to != dragAt) {
      dragAt = to;
      canvas->Refresh();
      if (onDragPoint) onDragPoint(currentFrame(), selected, dragAt);
    }
    Hover(selected);
    return;
  }
  Hover(PointAt(event.GetPosition()));
  event.Skip();
}

// Every drag ends here: a release commits it, while lost capture or hiding the overlay abandons
// it. The flag is cleared before any callback runs, so a nested call returns at once.
void AttachmentOverlay::EndDrag(bool commit) {
  if (!dragging) return;
  dragging = false;
  // After a lost capture the canvas no longer holds the mouse, and releasing it then would be an
  // error.
  if (canvas->HasCapture()) canvas->ReleaseMouse();
  const int frame = currentFrame ? currentFrame() : -1;
  if (commit && frame >= 0 && selected >= 0 && onMovePoint) {
    onMovePoint(frame, selected, dragAt);
  } else if (const AttLine* points = CurrentPoints(); points && selected >= 0 && onDragPoint) {
    // Sends the stored place, so a listener that followed the drag returns to it.
    onDragPoint(frame, selected, (*points)[selected]);
  }
  canvas->Refresh();
}

void AttachmentOverlay::OnLeftUp(wxMouseEvent& event) {
  if (!dragging) {
    event.Skip();
    return;
  }
  EndDrag(true);
  Hover(selected);
}

// wxWidgets requires a window that captures the mouse to handle this event.
void AttachmentOverlay::OnCaptureLost(wxMouseCaptureLostEvent&) { EndDrag(false); }

void AttachmentOverlay::OnKeyDown(wxKeyEvent& event) {
  const AttLine* points = CurrentPoints();
  // Keys are passed on unless a valid point is selected and no drag is running; Ctrl or Alt
  // without Shift is passed on too.
  if (!points || selected < 0 || static_cast<size_t>(selected) >= points->size() || dragging ||
      (event.HasAnyModifiers() && !event.ShiftDown())) {
    event.Skip();
    return;
  }
  const int step = event.ShiftDown() ? 10 : 1;
  AttPoint to = (*points)[selected];
  switch (event.GetKeyCode()) {
    case WXK_LEFT: to.x -= step; break;
    case WXK_RIGHT: to.x += step; break;
    case WXK_UP: to.y -= step; break;
    case WXK_DOWN: to.y += step; break;
    case WXK_ESCAPE: SelectPoint(-1); return;
    default: event.Skip(); return;
  }
  // A step can overshoot the edge: Shift and Left from x = 4 gives -6 before this.
  to = ClampToFrame(to, CurrentFrameSize());
  // Each key press is its own move, unlike a drag, which makes one at the end.
  if (onMovePoint) onMovePoint(currentFrame(), selected, to);
  // Hover ignores a repeated index; -2 matches neither a point nor -1, so the call below gets
  // through.
  hovered = -2;  // report the new place
  Hover(selected);
  canvas->Refresh();
}
