// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview_panel.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/frame_scale.h"
#include "document/sprite_document.h"
#include "shell/appearance.h"
#include "ui/checkerboard.h"
#include "ui/theme/theme.h"

namespace {

// The panel's own control ids, kept clear of the main window's command and
// update-UI ranges (5000 ... 6131) that a child's events bubble up to.
enum {
  // The ids below count up from here to 6206. The buttons and the timer are created with them, and
  // the panel's event table finds its handlers by them.
  ID_PREVIEW_PREV = 6201,
  ID_PREVIEW_PLAY,
  ID_PREVIEW_NEXT,
  ID_PREVIEW_SLOWER,
  ID_PREVIEW_FASTER,
  ID_PREVIEW_TIMER,
};

}  // namespace

// The largest whole zoom at which both sides fit, within the canvas limits. A 100 x 50 picture in
// a 640 x 480 window gives min(480 / 50, 640 / 100) = min(9, 6) = 6. A picture larger than the
// window divides to 0 and is raised to kMinZoom; the inner max keeps an empty size from dividing
// by zero.
int FitZoom(int w, int h, int cw, int ch) {
  const int zoom = std::min(ch / std::max(1, h), cw / std::max(1, w));
  return std::clamp(zoom, PreviewCanvas::kMinZoom, PreviewCanvas::kMaxZoom);
}

// Doubles the divisor until both sides, rounded up, fit or the limit is reached. For 1000 x 300 in
// 400 x 400 the width goes 1000, 500, 250, so the result is 4 if kMaxReduction allows it. At the
// limit the picture may still be larger than the window and is then scrolled.
int FitReduction(int w, int h, int cw, int ch) {
  int reduction = 1;
  while (reduction < PreviewCanvas::kMaxReduction &&
         ((w + reduction - 1) / reduction > cw || (h + reduction - 1) / reduction > ch))
    reduction *= 2;
  return reduction;
}

// Milliseconds per frame, cut to a whole number: 20 fps gives 50 and 30 fps gives 33. A rate below
// 1 counts as 1, and the result stays at least 1 for the timer.
int PlaybackInterval(int rate) { return std::max(1, 1000 / std::max(1, rate)); }

// clang-format off
wxBEGIN_EVENT_TABLE(PreviewCanvas, wxScrolled<wxWindow>)
  EVT_PAINT(PreviewCanvas::OnPaint)
  EVT_MOUSEWHEEL(PreviewCanvas::OnMouseWheel)
  EVT_SIZE(PreviewCanvas::OnSize)
  EVT_MIDDLE_DOWN(PreviewCanvas::OnMouseDown)
  EVT_LEFT_DOWN(PreviewCanvas::OnMouseDown)
  EVT_MIDDLE_UP(PreviewCanvas::OnMouseUp)
  EVT_LEFT_UP(PreviewCanvas::OnMouseUp)
  EVT_MOTION(PreviewCanvas::OnMouseMove)
  EVT_MOUSE_CAPTURE_LOST(PreviewCanvas::OnCaptureLost)
  EVT_KEY_DOWN(PreviewCanvas::OnKey)
  EVT_KEY_UP(PreviewCanvas::OnKey)
wxEND_EVENT_TABLE()
// clang-format on

PreviewCanvas::PreviewCanvas(wxWindow* parent)
    : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE) {
  // wxAutoBufferedPaintDC needs this style. The toolkit then erases nothing itself, so OnPaint has
  // to fill the whole window.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(CurrentPalette().background);
  // Pixel-exact scrolling, so that panning follows the pointer and zooming
  // keeps the point under it; the wheel's step is set in OnMouseWheel.
  SetScrollRate(1, 1);
}

PreviewCanvas::~PreviewCanvas() = default;

// The size on screen, before scrolling. Reduced sides round up, so that a partial last pixel still
// gets room: 101 pixels at reduction 4 take 26. Without an image the size is 0 x 0, which leaves
// nothing to scroll.
wxSize PreviewCanvas::ShownSize() const {
  if (!image.IsOk()) return wxSize(0, 0);
  if (reduction > 1)
    return wxSize((image.GetWidth() + reduction - 1) / reduction, (image.GetHeight() + reduction - 1) / reduction);
  return wxSize(image.GetWidth() * zoom, image.GetHeight() * zoom);
}

// Zoom 3 reads "300 %" and reduction 16 reads "6.25 %"; %g drops the trailing zeros.
wxString PreviewCanvas::ZoomText() const { return wxString::Format("%g %%", 100.0 * zoom / reduction); }

void PreviewCanvas::UpdateVirtualSize() { SetVirtualSize(ShownSize()); }

// The reduced copy is kept between paints and made again when the reduction differs from the one
// it was made for. SetFrameImage clears it, since a new frame at the same reduction would
// otherwise show the old picture.
const wxImage& PreviewCanvas::ShownImage() {
  if (reduction == 1) return image;
  if (reducedBy != reduction || !reduced.IsOk()) {
    const wxSize size = ShownSize();
    reduced = ScaleFrame(image, size.x, size.y);
    reducedBy = reduction;
  }
  return reduced;
}

void PreviewCanvas::ZoomChanged() {
  if (onZoomChanged) onZoomChanged();
}

// Keeps the rule the drawing code relies on: zoom and reduction are not both above 1, and zoom
// wins. The mode that fits the window is left alone here, because ZoomToFit and OnSize come
// through this method while fitting; ZoomAbout is what ends it.
void PreviewCanvas::SetZoom(int value, int newReduction) {
  zoom = std::clamp(value, kMinZoom, kMaxZoom);
  reduction = zoom > 1 ? 1 : std::clamp(newReduction, 1, kMaxReduction);
  UpdateVirtualSize();
  Refresh();
  ZoomChanged();
}

void PreviewCanvas::SetFrameImage(const wxImage& frame) {
  image = frame;
  reduced = wxImage();
  reducedBy = 0;
  // Fitting comes before the virtual size, which is computed from the zoom. Outside fit mode a new
  // frame keeps the user's zoom.
  if (fitToWindow) FitZoomToClient();
  UpdateVirtualSize();
  Refresh();
  ZoomChanged();
}

// Sets the two fields and nothing else; callers must update the scroll range, repaint and report
// the zoom afterwards. A window without a size yet, as before the first layout, leaves the zoom
// unchanged until OnSize fits it.
void PreviewCanvas::FitZoomToClient() {
  const wxSize client = GetClientSize();
  if (!image.IsOk() || client.x <= 0 || client.y <= 0) return;
  const int w = image.GetWidth();
  const int h = image.GetHeight();
  if (w <= client.x && h <= client.y) {
    zoom = FitZoom(w, h, client.x, client.y);
    reduction = 1;
  } else {
    zoom = 1;
    reduction = FitReduction(w, h, client.x, client.y);
  }
}

// The picture's top left corner in unscrolled coordinates. It is centred along a side where the
// window has room, and at 0 where it has not: in a 400 wide window a 300 wide picture starts at
// 50, a 500 wide one at 0.
wxPoint PreviewCanvas::ImageOrigin() const {
  if (!image.IsOk()) return wxPoint(0, 0);
  const wxSize client = GetClientSize();
  const wxSize shown = ShownSize();
  return wxPoint(std::max(0, (client.x - shown.x) / 2), std::max(0, (client.y - shown.y) / 2));
}

// Enlarging goes in steps of one and reducing by factors of two, so the scales run 1/4, 1/2, 1, 2,
// 3. At either end SetZoom clamps the value and the scale stays.
void PreviewCanvas::StepZoom(int direction) {
  if (direction > 0) {
    if (reduction > 1) {
      SetZoom(1, reduction / 2);
    } else {
      SetZoom(zoom + 1);
    }
  } else if (zoom > 1) {
    SetZoom(zoom - 1);
  } else {
    SetZoom(1, reduction * 2);
  }
}

void PreviewCanvas::ZoomAbout(int steps, const wxPoint& anchor) {
  // Otherwise the next resize or frame would fit the picture again and undo the user's zoom.
  fitToWindow = false;
  // The picture's point under the anchor, in picture pixels.
  const double before = Scale();
  const wxPoint start = CalcUnscrolledPosition(anchor) - ImageOrigin();
  const double px = start.x / before;
  const double py = start.y / before;
  for (int i = 0; i < std::abs(steps); ++i) StepZoom(steps > 0 ? 1 : -1);
  const double after = Scale();
  // Read again after the steps, because the centring offset changes with the shown size.
  const wxPoint origin = ImageOrigin();
  // Scrolls so that the same picture point lies under the anchor again. With origin 0, zoom 2,
  // view start 60 and anchor 100, the point is 160 / 2 = 80; at zoom 3 it lies at 240, so the view
  // starts at 140. Negative results become 0, as Scroll takes -1 to mean "leave this side
  // unchanged".
  Scroll(std::max(0, static_cast<int>(std::lround(origin.x + px * after)) - anchor.x),
         std::max(0, static_cast<int>(std::lround(origin.y + py * after)) - anchor.y));
}

void PreviewCanvas::ZoomIn() {
  const wxSize client = GetClientSize();
  // There is no pointer position to hold here, so the middle of the window stays in place.
  ZoomAbout(+1, wxPoint(client.x / 2, client.y / 2));
}

void PreviewCanvas::ZoomOut() {
  const wxSize client = GetClientSize();
  ZoomAbout(-1, wxPoint(client.x / 2, client.y / 2));
}

void PreviewCanvas::ZoomToFit() {
  if (!image.IsOk()) return;
  // Stays on after this call, so later frames and resizes are fitted too, until the user zooms.
  fitToWindow = true;
  FitZoomToClient();
  // The values are already set; this call updates the scroll range, repaints and reports the zoom.
  SetZoom(zoom, reduction);
}

// An invalid image stands for "no neighbour": DrawPicture skips it.
void PreviewCanvas::SetOnionFrames(const wxImage& before, const wxImage& after) {
  onionBefore = before;
  onionAfter = after;
  Refresh();
}

// Colour and picture are replaced together, so a caller passes an empty value for the one its kind
// does not use. A colour that is not valid paints as the checkerboard.
void PreviewCanvas::SetBackground(PreviewBackground kind, const wxColour& colour, const wxImage& picture) {
  background = kind;
  backgroundColour = colour;
  backgroundPicture = picture;
  Refresh();
}

// For the neighbours and the background picture, which may differ in size from the frame; each is
// reduced from its own size. Unlike ShownImage it keeps no copy.
wxImage PreviewCanvas::Reduced(const wxImage& picture) const {
  if (reduction == 1 || !picture.IsOk()) return picture;
  return ScaleFrame(picture, (picture.GetWidth() + reduction - 1) / reduction,
                    (picture.GetHeight() + reduction - 1) / reduction);
}

// Draws the part of a picture that lies in view. The picture must already have been reduced: only
// zoom is applied here, and it is 1 whenever a reduction is in use.
void PreviewCanvas::DrawPicture(wxDC& dc, const wxImage& picture, const wxPoint& origin, const wxRect& visible,
                                double opacity) {
  if (!picture.IsOk()) return;
  const wxRect area = wxRect(origin, wxSize(picture.GetWidth() * zoom, picture.GetHeight() * zoom)).Intersect(visible);
  if (area.IsEmpty()) return;
  // Picture pixels in view, counted from the picture's own corner.
  const int x0 = (area.x - origin.x) / zoom;
  const int y0 = (area.y - origin.y) / zoom;
  const int x1 = (area.GetRight() - origin.x) / zoom;
  const int y1 = (area.GetBottom() - origin.y) / zoom;
  // The right and bottom edges are inclusive, hence the + 1. At zoom 4 with origin 0, a view over
  // 10 to 29 takes pixels 2 to 7; they are drawn from 8 to 31, so partly visible pixels keep their
  // place on the grid.
  const wxRect source(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  wxImage part = source.GetSize() == picture.GetSize() ? picture : picture.GetSubImage(source);
  if (opacity < 1) {
    // Copies of a wxImage share their pixels, and writing through GetAlpha would fade the caller's
    // picture too. A sub-image already has pixels of its own.
    if (part.IsSameAs(picture)) part = part.Copy();
    if (!part.HasAlpha()) part.InitAlpha();
    unsigned char* alpha = part.GetAlpha();
    const size_t count = size_t(part.GetWidth()) * part.GetHeight();
    // Scales the existing alpha, so transparent pixels stay transparent: at 0.3 an alpha of 200
    // becomes 60.
    for (size_t i = 0; i < count; ++i) alpha[i] = static_cast<unsigned char>(alpha[i] * opacity + 0.5);
  }
  // Scaled after cutting, so the cost follows the window's size and not the picture's; nearest
  // keeps pixels as sharp squares.
  if (zoom > 1) part.Rescale(source.width * zoom, source.height * zoom, wxIMAGE_QUALITY_NEAREST);
  dc.DrawBitmap(wxBitmap(part), origin.x + x0 * zoom, origin.y + y0 * zoom, true);
}

void PreviewCanvas::ApplyTheme() {
  // The window holds its own copy of this colour, while OnPaint asks the palette for the
  // checkerboard's colours at each paint.
  SetBackgroundColour(CurrentPalette().background);
  Refresh();
}

void PreviewCanvas::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!image.IsOk()) return;
  // Clearing comes before this, in window coordinates. From here on the DC takes unscrolled
  // coordinates, which is why the visible area below is converted to them.
  DoPrepareDC(dc);
  // Only the part in view is drawn and scaled: a large frame at a high zoom
  // would otherwise need gigabytes for one paint. The squares and pixels
  // come out exactly where drawing the whole picture would put them.
  const wxPoint origin = ImageOrigin();
  const wxRect picture(origin, ShownSize());
  const wxRect visible = picture.Intersect(wxRect(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize()));
  if (visible.IsEmpty()) return;
  const int side = FromDIP(8) < 5 ? 4 : FromDIP(8);
  const ThemePalette& palette = CurrentPalette();
  if (background == PreviewBackground::Colour && backgroundColour.IsOk()) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(backgroundColour));
    dc.DrawRectangle(visible);
  } else {
    DrawCheckerboard(dc, visible, side, palette.checkerLight, palette.checkerDark);
    // Painted over the squares, so they show wherever the picture is transparent or smaller than
    // the frame.
    if (background == PreviewBackground::Picture) DrawPicture(dc, Reduced(backgroundPicture), origin, visible, 1.0);
  }
  // The neighbouring frames faintly, under the frame itself.
  for (const wxImage* onion : {&onionBefore, &onionAfter}) DrawPicture(dc, Reduced(*onion), origin, visible, 0.3);
  DrawPicture(dc, ShownImage(), origin, visible, 1.0);
  // Last, so that it lies on top. The overlay gets the scrolled DC and draws in the same
  // coordinates as ImageOrigin.
  if (paintOverlay) paintOverlay(dc);
}

// Ctrl alone zooms about the pointer, one step per event however far the wheel turned. No modifier
// or Shift scrolls, and other combinations are passed on.
void PreviewCanvas::OnMouseWheel(wxMouseEvent& event) {
  if (event.GetWheelRotation() == 0) return;
  if (event.ControlDown() && !event.ShiftDown() && !event.AltDown() && !event.MetaDown()) {
    ZoomAbout(event.GetWheelRotation() > 0 ? 1 : -1, event.GetPosition());
    return;
  }
  if (event.ControlDown() || event.AltDown() || event.MetaDown()) {
    event.Skip();
    return;
  }
  // Scrolling by pixels: one notch moves three lines of 16 device-independent
  // pixels, sideways with Shift or on a horizontal wheel.
  const int lines = std::max(1, event.GetLinesPerAction());
  // A device that reports no delta gets the usual 120, which also avoids a division by zero.
  const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
  // Turning the wheel towards the user is negative and moves the view down: -120 with 3 lines and
  // a 16 pixel line gives +48.
  const int step = -event.GetWheelRotation() * lines * FromDIP(16) / delta;
  const wxPoint view = GetViewStart();
  const bool sideways = event.ShiftDown() || event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
  Scroll(sideways ? std::max(0, view.x + step) : view.x, sideways ? view.y : std::max(0, view.y + step));
}

void PreviewCanvas::OnSize(wxSizeEvent& event) {
  if (fitToWindow && image.IsOk()) {
    // FitZoomToClient overwrites both fields, so the old values are kept to tell whether anything
    // changed; without a change, nothing is reported.
    const int oldZoom = zoom;
    const int oldReduction = reduction;
    FitZoomToClient();
    if (zoom != oldZoom || reduction != oldReduction) SetZoom(zoom, reduction);
  }
  event.Skip();
}

// Panning starts with the middle button, or with the left one while Space is held. Other presses
// are skipped, so that further handlers still get them.
void PreviewCanvas::OnMouseDown(wxMouseEvent& event) {
  SetFocus();  // so that Space reaches this window
  if (event.MiddleDown() || (event.LeftDown() && spaceHeld)) {
    panning = true;
    panStart = event.GetPosition();
    panViewStart = GetViewStart();
    SetCursor(wxCursor(wxCURSOR_SIZING));
    // With the capture, moves and the release arrive even when the pointer leaves the window.
    // EndPan gives it back.
    if (!HasCapture()) CaptureMouse();
    return;
  }
  event.Skip();
}

void PreviewCanvas::OnMouseMove(wxMouseEvent& event) {
  if (!panning) {
    event.Skip();
    return;
  }
  // The view start moves against the pointer, so the picture follows it.
  const wxPoint moved = event.GetPosition() - panStart;
  // Measured from the start of the drag, so rounding or a stop at the edge does not add up: a view
  // start of 100 with the pointer moved 30 to the right gives 70.
  Scroll(std::max(0, panViewStart.x - moved.x), std::max(0, panViewStart.y - moved.y));
}

void PreviewCanvas::OnMouseUp(wxMouseEvent& event) {
  if (panning) {
    EndPan();
    return;
  }
  event.Skip();
}

// The toolkit has already taken the capture away here, so EndPan's check skips the release.
void PreviewCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) { EndPan(); }

void PreviewCanvas::EndPan() {
  panning = false;
  if (HasCapture()) ReleaseMouse();
  SetCursor(spaceHeld ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

// Bound to both key down and key up, so the event type tells whether Space is held; repeated key
// downs merely set the same state. During a pan the cursor is left alone, and EndPan picks the one
// that fits.
void PreviewCanvas::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  spaceHeld = event.GetEventType() == wxEVT_KEY_DOWN;
  if (!panning) SetCursor(spaceHeld ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

// clang-format off
wxBEGIN_EVENT_TABLE(PreviewPanel, wxPanel)
  EVT_BUTTON(ID_PREVIEW_PREV, PreviewPanel::OnPrev)
  EVT_BUTTON(ID_PREVIEW_PLAY, PreviewPanel::OnPlay)
  EVT_BUTTON(ID_PREVIEW_NEXT, PreviewPanel::OnNext)
  EVT_BUTTON(ID_PREVIEW_SLOWER, PreviewPanel::OnSlower)
  EVT_BUTTON(ID_PREVIEW_FASTER, PreviewPanel::OnFaster)
  EVT_TIMER(ID_PREVIEW_TIMER, PreviewPanel::OnTimer)
wxEND_EVENT_TABLE()
// clang-format on

PreviewPanel::PreviewPanel(wxWindow* parent, SpriteDocument* document)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      document(document),
      timer(this, ID_PREVIEW_TIMER) {
  // The panel decides which frame is shown and hands the canvas finished images; the canvas knows
  // nothing of the document. It does the scaling, scrolling and painting, and reports back through
  // onZoomChanged alone.
  canvas = new PreviewCanvas(this);
  controlsBar = new wxPanel(this);

  auto button = [this](int id, const char* label, const char* tip) {
    // The buttons are children of the bar, not of the panel; their command events travel up to the
    // panel's event table.
    auto* b = new wxButton(controlsBar, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    b->SetToolTip(tip);
    return b;
  };
  prevButton = button(ID_PREVIEW_PREV, "Prev", "Previous frame");
  playButton = button(ID_PREVIEW_PLAY, "Play", "Play");
  nextButton = button(ID_PREVIEW_NEXT, "Next", "Next frame");
  slowerButton = button(ID_PREVIEW_SLOWER, "Slower", "Decrease playback speed");
  fasterButton = button(ID_PREVIEW_FASTER, "Faster", "Increase playback speed");
  // Wide enough for both of its labels, so that the row does not shift when
  // Play becomes Pause.
  playButton->SetLabel("Pause");
  const wxSize pauseSize = playButton->GetBestSize();
  playButton->SetLabel("Play");
  playButton->SetMinSize(wxSize(std::max(pauseSize.x, playButton->GetBestSize().x), -1));
  rateLabel = new wxStaticText(controlsBar, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
  rateLabel->SetMinSize(wxSize(FromDIP(120), -1));
  zoomLabel = new wxStaticText(controlsBar, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
  // Room for the longer of two extreme labels, so that zooming does not shift the row.
  zoomLabel->SetMinSize(
      wxSize(std::max(zoomLabel->GetTextExtent("3200 %").x, zoomLabel->GetTextExtent("6.25 %").x) + FromDIP(8), -1));
  zoomLabel->SetToolTip("Zoom");
  canvas->onZoomChanged = [this] { UpdateZoomLabel(); };

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer(1);
  row->Add(prevButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  row->Add(playButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  row->Add(nextButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(12));
  row->Add(slowerButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  row->Add(rateLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(4));
  row->Add(fasterButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(12));
  row->Add(zoomLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  row->AddStretchSpacer(1);
  auto* barSizer = new wxBoxSizer(wxVERTICAL);
  barSizer->Add(row, 0, wxEXPAND | wxTOP | wxBOTTOM, FromDIP(4));
  controlsBar->SetSizer(barSizer);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(canvas, 1, wxEXPAND);
  sizer->Add(controlsBar, 0, wxEXPAND);
  SetSizer(sizer);
  UpdateControls();
}

PreviewPanel::~PreviewPanel() = default;

// A panel without a document counts as having no frames, which makes the range checks elsewhere
// enough.
int PreviewPanel::FrameCount() const { return document ? static_cast<int>(document->FrameCount()) : 0; }

// Leaves the buttons as they are; callers follow it with UpdateControls so that Pause turns back
// into Play.
void PreviewPanel::StopPlayback() {
  playing = false;
  timer.Stop();
}

// Works out the whole row from playing, speedIndex and the frame count, so it can be called after
// a change to any of them. It has to run again when the number of frames changes.
void PreviewPanel::UpdateControls() {
  const bool several = FrameCount() > 1;
  prevButton->Enable(several);
  playButton->Enable(several);
  nextButton->Enable(several);
  slowerButton->Enable(speedIndex > 0);
  fasterButton->Enable(speedIndex < kPreviewRateCount - 1);
  const wxString playLabel = playing ? "Pause" : "Play";
  playButton->SetLabel(playLabel);
  playButton->SetToolTip(playLabel);
  // The engine's rate is written here as a literal 20, not taken from kPreviewRates; the two must
  // be changed together.
  rateLabel->SetLabel(speedIndex == kEngineRateIndex ? wxString::Format("%d fps (engine)", 20)
                                                     : wxString::Format("%d fps", kPreviewRates[speedIndex]));
  controlsBar->Layout();
}

void PreviewPanel::UpdateZoomLabel() {
  const wxString text = canvas->Image().IsOk() ? canvas->ZoomText() : wxString();
  // Set only when the text differs, since this runs for each new frame during playback.
  if (zoomLabel->GetLabel() != text) zoomLabel->SetLabel(text);
}

// An index outside the document gives an invalid image, so the first and last frames need no
// special case for their missing neighbours. The filter runs again at each showing, up to three
// times per frame with onion skin on.
wxImage PreviewPanel::Shown(int index) const {
  if (index < 0 || index >= FrameCount()) return wxImage();
  const wxImage& frame = document->Frames()[index];
  return frameFilter && frame.IsOk() ? frameFilter(frame) : frame;
}

void PreviewPanel::ShowCurrentOnCanvas() {
  if (onionSkin) {
    canvas->SetOnionFrames(Shown(currentFrame - 1), Shown(currentFrame + 1));
  } else {
    canvas->SetOnionFrames(wxImage(), wxImage());
  }
  canvas->SetFrameImage(Shown(currentFrame));
}

// Shows the current frame again without stopping playback or returning to fit mode, as ShowFrame
// would. The check covers both the -1 of an empty preview and a document that has become shorter.
void PreviewPanel::RedrawFrame() {
  if (currentFrame >= 0 && currentFrame < FrameCount()) ShowCurrentOnCanvas();
}

// An empty function removes the filter.
void PreviewPanel::SetFrameFilter(std::function<wxImage(const wxImage&)> filter) {
  frameFilter = std::move(filter);
  RedrawFrame();
}

void PreviewPanel::SetOnionSkin(bool on) {
  onionSkin = on;
  RedrawFrame();
}

// For a frame chosen from outside: ends playback and returns to fit mode. It does not call
// onFrameChanged, which reports changes made by the panel itself. An index out of range empties
// the preview.
void PreviewPanel::ShowFrame(int index) {
  StopPlayback();
  // Must come before the image is set, because SetFrameImage fits the zoom only while this is on.
  canvas->SetFitToWindow(true);
  if (index >= 0 && index < FrameCount()) {
    currentFrame = index;
    ShowCurrentOnCanvas();
  } else {
    currentFrame = -1;
    canvas->SetOnionFrames(wxImage(), wxImage());
    canvas->SetFrameImage(wxImage());
  }
  UpdateControls();
}

void PreviewPanel::ClearFrame() { ShowFrame(-1); }

void PreviewPanel::ApplyTheme() {
  // Only the canvas is ours to colour: the bar of native buttons and labels
  // keeps the toolkit's background, so its text stays readable when the
  // native parts cannot follow the chosen appearance.
  canvas->ApplyTheme();
  Refresh();
}

void PreviewPanel::TogglePlayback() {
  if (playing) {
    StopPlayback();
  } else if (FrameCount() > 1) {
    // An empty preview holds -1; playback then starts from the first frame.
    currentFrame = std::max(currentFrame, 0);
    // Several chosen frames: only those play.
    playList.clear();
    if (playableFrames) {
      // Read once at the start, so a later change of the choice counts from the next Play. The
      // indices must come in ascending order, as OnTimer searches the list with upper_bound.
      for (size_t k : playableFrames())
        if (k < static_cast<size_t>(FrameCount())) playList.push_back(static_cast<int>(k));
      // A single chosen frame is no animation: the empty list makes OnTimer play the whole
      // document.
      if (playList.size() < 2) playList.clear();
    }
    playing = true;
    timer.Start(PlaybackInterval(kPreviewRates[speedIndex]), wxTIMER_CONTINUOUS);
  }
  UpdateControls();
}

void PreviewPanel::OnTimer(wxTimerEvent&) {
  // Counted afresh at each tick, because the document may change while it plays.
  const int n = FrameCount();
  if (n > 1) {
    if (playList.empty()) {
      currentFrame = (currentFrame + 1) % n;
    } else {
      // The next chosen frame after the one shown, round again at the end.
      auto next = std::upper_bound(playList.begin(), playList.end(), currentFrame);
      // With 2, 5 and 9 chosen, 5 is followed by 9 and 9 by 2; from a frame not in the list, such
      // as 3, play moves on to 5.
      currentFrame = next == playList.end() ? playList.front() : *next;
      // The list dates from the start of play, so a frame in it may since have been removed;
      // playback stops before that index is used.
      if (currentFrame >= n) {
        StopPlayback();
        UpdateControls();
        return;
      }
    }
    ShowCurrentOnCanvas();
    if (onFrameChanged) onFrameChanged(currentFrame);
    return;
  }
  StopPlayback();
  UpdateControls();
}

void PreviewPanel::StepFrame(int step) {
  const int n = FrameCount();
  if (n == 0) return;
  StopPlayback();
  // The second modulo turns a negative remainder positive: with 5 frames, stepping back from 0
  // gives (-1 + 5) % 5 = 4. Stepping goes through the whole document, whatever frames were chosen
  // for Play.
  currentFrame = ((std::max(currentFrame, 0) + step) % n + n) % n;
  ShowCurrentOnCanvas();
  UpdateControls();
  if (onFrameChanged) onFrameChanged(currentFrame);
}

void PreviewPanel::ChangeSpeed(int delta) {
  const int next = speedIndex + delta;
  if (next >= 0 && next < kPreviewRateCount) {
    speedIndex = next;
    // Starting a running timer again replaces its interval, so the new speed applies at once. A
    // step beyond either end of the table is ignored, which keeps speedIndex a valid index.
    if (playing) timer.Start(PlaybackInterval(kPreviewRates[speedIndex]), wxTIMER_CONTINUOUS);
  }
  UpdateControls();
}

void PreviewPanel::OnPrev(wxCommandEvent&) { StepFrame(-1); }
void PreviewPanel::OnPlay(wxCommandEvent&) { TogglePlayback(); }
void PreviewPanel::OnNext(wxCommandEvent&) { StepFrame(+1); }
void PreviewPanel::OnSlower(wxCommandEvent&) { ChangeSpeed(-1); }
void PreviewPanel::OnFaster(wxCommandEvent&) { ChangeSpeed(+1); }
