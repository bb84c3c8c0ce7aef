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
class wxButton;
class wxStaticText;

// The largest whole zoom at which a w x h image fits a cw x ch area, kept
// within 1 ... 32 (so a large frame shows at 100 % and scrolls).
int FitZoom(int w, int h, int cw, int ch);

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

  int Zoom() const { return zoom; }
  bool FitToWindow() const { return fitToWindow; }
  const wxImage& Image() const { return image; }
  // Where the picture's top-left corner is drawn, in unscrolled coordinates:
  // centred in the window when it is smaller, else at the origin.
  wxPoint ImageOrigin() const;

  // Told whenever the zoom or the image changes.
  std::function<void()> onZoomChanged;

 private:
  void ZoomChanged();
  void SetZoom(int value);
  void UpdateVirtualSize();
  void OnPaint(wxPaintEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);

  wxImage image;
  int zoom = 4;
  bool fitToWindow = true;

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
