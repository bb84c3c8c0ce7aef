// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview_panel.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "document/sprite_document.h"
#include "shell/appearance.h"
#include "ui/checkerboard.h"
#include "ui/theme/theme.h"

namespace {

// The panel's own control ids, kept clear of the main window's command and
// update-UI ranges (5000 ... 6131) that a child's events bubble up to.
enum {
  ID_PREVIEW_PREV = 6201,
  ID_PREVIEW_PLAY,
  ID_PREVIEW_NEXT,
  ID_PREVIEW_SLOWER,
  ID_PREVIEW_FASTER,
  ID_PREVIEW_TIMER,
};

}  // namespace

int FitZoom(int w, int h, int cw, int ch) {
  const int zoom = std::min(ch / std::max(1, h), cw / std::max(1, w));
  return std::clamp(zoom, PreviewCanvas::kMinZoom, PreviewCanvas::kMaxZoom);
}

int PlaybackInterval(int rate) { return std::max(1, 1000 / std::max(1, rate)); }

// clang-format off
wxBEGIN_EVENT_TABLE(PreviewCanvas, wxScrolled<wxWindow>)
  EVT_PAINT(PreviewCanvas::OnPaint)
  EVT_MOUSEWHEEL(PreviewCanvas::OnMouseWheel)
  EVT_SIZE(PreviewCanvas::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

PreviewCanvas::PreviewCanvas(wxWindow* parent)
    : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(CurrentPalette().background);
  SetScrollRate(FromDIP(16), FromDIP(16));
}

PreviewCanvas::~PreviewCanvas() = default;

void PreviewCanvas::UpdateVirtualSize() {
  if (image.IsOk()) {
    SetVirtualSize(image.GetWidth() * zoom, image.GetHeight() * zoom);
  } else {
    SetVirtualSize(0, 0);
  }
}

void PreviewCanvas::ZoomChanged() {
  if (onZoomChanged) onZoomChanged();
}

void PreviewCanvas::SetZoom(int value) {
  zoom = std::clamp(value, kMinZoom, kMaxZoom);
  UpdateVirtualSize();
  Refresh();
  ZoomChanged();
}

void PreviewCanvas::SetFrameImage(const wxImage& frame) {
  image = frame;
  const wxSize client = GetClientSize();
  if (fitToWindow && image.IsOk() && client.x > 0 && client.y > 0) {
    zoom = FitZoom(image.GetWidth(), image.GetHeight(), client.x, client.y);
  }
  UpdateVirtualSize();
  Refresh();
  ZoomChanged();
}

wxPoint PreviewCanvas::ImageOrigin() const {
  if (!image.IsOk()) return wxPoint(0, 0);
  const wxSize client = GetClientSize();
  return wxPoint(std::max(0, (client.x - image.GetWidth() * zoom) / 2),
                 std::max(0, (client.y - image.GetHeight() * zoom) / 2));
}

void PreviewCanvas::ZoomIn() {
  fitToWindow = false;
  SetZoom(zoom + 1);
}

void PreviewCanvas::ZoomOut() {
  fitToWindow = false;
  SetZoom(zoom - 1);
}

void PreviewCanvas::ZoomToFit() {
  if (!image.IsOk()) return;
  fitToWindow = true;
  const wxSize client = GetClientSize();
  SetZoom(client.x > 0 && client.y > 0 ? FitZoom(image.GetWidth(), image.GetHeight(), client.x, client.y) : zoom);
}

void PreviewCanvas::ApplyTheme() {
  SetBackgroundColour(CurrentPalette().background);
  Refresh();
}

void PreviewCanvas::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!image.IsOk()) return;
  DoPrepareDC(dc);
  // Only the part in view is drawn and scaled: a large frame at a high zoom
  // would otherwise need gigabytes for one paint. The squares and pixels
  // come out exactly where drawing the whole picture would put them.
  const wxPoint origin = ImageOrigin();
  const wxRect picture(origin, wxSize(image.GetWidth() * zoom, image.GetHeight() * zoom));
  const wxRect visible = picture.Intersect(wxRect(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize()));
  if (visible.IsEmpty()) return;
  const int side = FromDIP(8) < 5 ? 4 : FromDIP(8);
  const ThemePalette& palette = CurrentPalette();
  DrawCheckerboard(dc, visible, side, palette.checkerLight, palette.checkerDark);

  // Picture pixels in view, counted from the picture's own corner.
  const int x0 = (visible.x - origin.x) / zoom;
  const int y0 = (visible.y - origin.y) / zoom;
  const int x1 = (visible.GetRight() - origin.x) / zoom;
  const int y1 = (visible.GetBottom() - origin.y) / zoom;
  const wxRect source(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  wxImage part = source.GetSize() == image.GetSize() ? image : image.GetSubImage(source);
  part.Rescale(source.width * zoom, source.height * zoom, wxIMAGE_QUALITY_NEAREST);
  dc.DrawBitmap(wxBitmap(part), origin.x + x0 * zoom, origin.y + y0 * zoom, true);
}

void PreviewCanvas::OnMouseWheel(wxMouseEvent& event) {
  if (event.ControlDown() && !event.ShiftDown() && !event.AltDown() && !event.MetaDown()) {
    fitToWindow = false;
    SetZoom(event.GetWheelRotation() > 0 ? zoom + 1 : zoom - 1);
    return;
  }
  event.Skip();
}

void PreviewCanvas::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  if (fitToWindow && image.IsOk() && client.x > 0 && client.y > 0) {
    const int fit = FitZoom(image.GetWidth(), image.GetHeight(), client.x, client.y);
    if (fit != zoom) SetZoom(fit);
  }
  event.Skip();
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
  canvas = new PreviewCanvas(this);
  controlsBar = new wxPanel(this);

  auto button = [this](int id, const char* label, const char* tip) {
    auto* b = new wxButton(controlsBar, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    b->SetToolTip(tip);
    return b;
  };
  prevButton = button(ID_PREVIEW_PREV, "Prev", "Previous frame");
  playButton = button(ID_PREVIEW_PLAY, "Play", "Play");
  nextButton = button(ID_PREVIEW_NEXT, "Next", "Next frame");
  slowerButton = button(ID_PREVIEW_SLOWER, "Slower", "Decrease playback speed");
  fasterButton = button(ID_PREVIEW_FASTER, "Faster", "Increase playback speed");
  rateLabel = new wxStaticText(controlsBar, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
  rateLabel->SetMinSize(wxSize(FromDIP(120), -1));
  zoomLabel = new wxStaticText(controlsBar, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
  zoomLabel->SetMinSize(wxSize(zoomLabel->GetTextExtent("3200 %").x + FromDIP(8), -1));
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

int PreviewPanel::FrameCount() const { return document ? static_cast<int>(document->FrameCount()) : 0; }

void PreviewPanel::StopPlayback() {
  playing = false;
  timer.Stop();
}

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
  rateLabel->SetLabel(speedIndex == kEngineRateIndex ? wxString::Format("%d fps (engine)", 20)
                                                     : wxString::Format("%d fps", kPreviewRates[speedIndex]));
  controlsBar->Layout();
}

void PreviewPanel::UpdateZoomLabel() {
  const wxString text = canvas->Image().IsOk() ? wxString::Format("%d %%", canvas->Zoom() * 100) : wxString();
  if (zoomLabel->GetLabel() != text) zoomLabel->SetLabel(text);
}

void PreviewPanel::ShowCurrentOnCanvas() { canvas->SetFrameImage(document->Frames()[currentFrame]); }

void PreviewPanel::ShowFrame(int index) {
  StopPlayback();
  canvas->SetFitToWindow(true);
  if (index >= 0 && index < FrameCount()) {
    currentFrame = index;
    ShowCurrentOnCanvas();
  } else {
    currentFrame = -1;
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
    currentFrame = std::max(currentFrame, 0);
    playing = true;
    timer.Start(PlaybackInterval(kPreviewRates[speedIndex]), wxTIMER_CONTINUOUS);
  }
  UpdateControls();
}

void PreviewPanel::OnTimer(wxTimerEvent&) {
  const int n = FrameCount();
  if (n > 1) {
    currentFrame = (currentFrame + 1) % n;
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
  currentFrame = ((std::max(currentFrame, 0) + step) % n + n) % n;
  ShowCurrentOnCanvas();
  UpdateControls();
  if (onFrameChanged) onFrameChanged(currentFrame);
}

void PreviewPanel::ChangeSpeed(int delta) {
  const int next = speedIndex + delta;
  if (next >= 0 && next < kPreviewRateCount) {
    speedIndex = next;
    if (playing) timer.Start(PlaybackInterval(kPreviewRates[speedIndex]), wxTIMER_CONTINUOUS);
  }
  UpdateControls();
}

void PreviewPanel::OnPrev(wxCommandEvent&) { StepFrame(-1); }
void PreviewPanel::OnPlay(wxCommandEvent&) { TogglePlayback(); }
void PreviewPanel::OnNext(wxCommandEvent&) { StepFrame(+1); }
void PreviewPanel::OnSlower(wxCommandEvent&) { ChangeSpeed(-1); }
void PreviewPanel::OnFaster(wxCommandEvent&) { ChangeSpeed(+1); }
