// SPDX-License-Identifier: GPL-3.0-or-later
// The animation preview: one frame large on a checkerboard at a whole-number
// zoom, with Prev / Play / Next and a playback rate below it.
#pragma once

#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <functional>

class SpriteDocument;
class wxDC;
class wxButton;
class wxStaticText;

// The largest whole zoom at which a w x h image fits a cw x ch area, kept
// within 1 ... 32 (1 for an image larger than the area).
int FitZoom(int w, int h, int cw, int ch);
// The smallest reduction (1, 2, 4, 8 or 16) at which a w x h image fits a
// cw x ch area; 16 when even that is too large.
int FitReduction(int w, int h, int cw, int ch);

// Playback rates in frames per second; index 4 is the game engine's rate.
constexpr int kPreviewRates[] = {2, 5, 10, 15, 20, 30, 40, 60};
constexpr int kPreviewRateCount = 8;
constexpr int kEngineRateIndex = 4;
// Milliseconds between frames at a rate.
int PlaybackInterval(int rate);

class PreviewCanvas : public wxScrolled<wxWindow> {
 public:
  static constexpr int kMinZoom = 1;
  static constexpr int kMaxZoom = 32;
  // Below 100 % the picture is shown reduced by halves down to 1/16.
  static constexpr int kMaxReduction = 16;

  explicit PreviewCanvas(wxWindow* parent);
  ~PreviewCanvas() override;

  // Shows a shared copy of image (invalid: nothing); in fit mode the zoom
  // follows the window.
  void SetFrameImage(const wxImage& image);
  // Fit mode on or off without changing the zoom now (the next image or
  // size change applies it).
  void SetFitToWindow(bool fit) { fitToWindow = fit; }
  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  void ApplyTheme();

  // Magnification (1 while reduced) and reduction (1 while magnified): the
  // picture is shown at Zoom() / Reduction().
  int Zoom() const { return zoom; }
  int Reduction() const { return reduction; }
  double Scale() const { return static_cast<double>(zoom) / reduction; }
  // "400 %", "6.25 %".
  wxString ZoomText() const;
  bool FitToWindow() const { return fitToWindow; }
  const wxImage& Image() const { return image; }
  // Where the picture's top-left corner is drawn, in unscrolled coordinates:
  // centred in the window when it is smaller, else at the origin.
  wxPoint ImageOrigin() const;
  // The size of the picture as drawn.
  wxSize ShownSize() const;
  // The picture at the current reduction (itself when not reduced), made
  // once per picture and reduction, averaged so that no pixel is dropped.
  const wxImage& ShownImage();
  // Zooms in (steps > 0) or out by steps, keeping the picture's point under
  // the client position `anchor` where it is.
  void ZoomAbout(int steps, const wxPoint& anchor);
  // Panning: the view moves with the pointer while the middle button, or the
  // left one with Space held, is down.
  bool IsPanning() const { return panning; }
  bool SpaceHeld() const { return spaceHeld; }

  // Told whenever the zoom or the image changes.
  std::function<void()> onZoomChanged;
  // A layer drawn over the frame (the attachment points), with the paint's
  // DC prepared for scrolling.
  std::function<void(wxDC& dc)> paintOverlay;

 private:
  void ZoomChanged();
  // One step in (+1) or out (-1): whole zooms from 1 to 32, halves below.
  void StepZoom(int direction);
  void SetZoom(int value, int newReduction = 1);
  void FitZoomToClient();
  void UpdateVirtualSize();
  void OnPaint(wxPaintEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouseDown(wxMouseEvent& event);
  void OnMouseUp(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKey(wxKeyEvent& event);
  void EndPan();

  wxImage image;
  wxImage reduced;  // the picture at reducedBy, made on demand
  int reducedBy = 0;
  int zoom = 4;
  int reduction = 1;
  bool fitToWindow = true;
  bool spaceHeld = false;
  bool panning = false;
  wxPoint panStart;      // pointer at the start of a pan, screen coordinates
  wxPoint panViewStart;  // the view's scrolled position then

  wxDECLARE_EVENT_TABLE();
};

class PreviewPanel : public wxPanel {
 public:
  // document is not owned and may be null (no frames).
  PreviewPanel(wxWindow* parent, SpriteDocument* document);
  ~PreviewPanel() override;

  // Told when a step or a playback tick moved to another frame.
  std::function<void(int index)> onFrameChanged;

  // Stops playback and shows frame index fitted to the window (nothing for
  // an index outside the frame list).
  void ShowFrame(int index);
  void ClearFrame();
  void ApplyTheme();

  // The View menu's zoom commands.
  void ZoomIn() { canvas->ZoomIn(); }
  void ZoomOut() { canvas->ZoomOut(); }
  void ZoomFit() { canvas->ZoomToFit(); }

  PreviewCanvas* Canvas() const { return canvas; }
  int CurrentFrame() const { return currentFrame; }
  bool IsPlaying() const { return playing; }
  int SpeedIndex() const { return speedIndex; }
  wxButton* PrevButton() const { return prevButton; }
  wxButton* PlayButton() const { return playButton; }
  wxButton* NextButton() const { return nextButton; }
  wxButton* SlowerButton() const { return slowerButton; }
  wxButton* FasterButton() const { return fasterButton; }
  wxStaticText* RateLabel() const { return rateLabel; }
  // "400 %"; empty without a frame.
  wxStaticText* ZoomLabel() const { return zoomLabel; }
  wxTimer& PlaybackTimer() { return timer; }

 private:
  int FrameCount() const;
  void StopPlayback();
  void UpdateControls();
  void TogglePlayback();
  void StepFrame(int step);
  void ChangeSpeed(int delta);
  void ShowCurrentOnCanvas();
  void UpdateZoomLabel();

  void OnPrev(wxCommandEvent& event);
  void OnPlay(wxCommandEvent& event);
  void OnNext(wxCommandEvent& event);
  void OnSlower(wxCommandEvent& event);
  void OnFaster(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);

  SpriteDocument* document;
  PreviewCanvas* canvas = nullptr;
  wxPanel* controlsBar = nullptr;
  wxButton* prevButton = nullptr;
  wxButton* playButton = nullptr;
  wxButton* nextButton = nullptr;
  wxButton* slowerButton = nullptr;
  wxButton* fasterButton = nullptr;
  wxStaticText* rateLabel = nullptr;
  wxStaticText* zoomLabel = nullptr;
  wxTimer timer;
  int currentFrame = -1;
  bool playing = false;
  int speedIndex = kEngineRateIndex;

  wxDECLARE_EVENT_TABLE();
};
