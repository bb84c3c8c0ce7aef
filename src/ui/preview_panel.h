// SPDX-License-Identifier: GPL-3.0-or-later
// The animation preview: one frame large on a checkerboard at a whole-number
// zoom, with Prev / Play / Next and a playback rate below it.
#pragma once

#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <wx/colour.h>

#include <functional>
#include <vector>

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

// What the preview draws behind a frame.
enum class PreviewBackground { Checkerboard, Colour, Picture };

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
  // Frames drawn faintly behind the picture, at its corner (invalid: none).
  void SetOnionFrames(const wxImage& before, const wxImage& after);
  // The checkerboard, a solid colour or a picture (at the frame's corner and
  // scale) behind the frame.
  void SetBackground(PreviewBackground kind, const wxColour& colour, const wxImage& picture);
  PreviewBackground Background() const { return background; }
  const wxImage& OnionBefore() const { return onionBefore; }
  const wxImage& OnionAfter() const { return onionAfter; }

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
  // Draws `picture` (reduced already when the view is) at origin and the
  // current magnification, only where it meets `visible`; opacity below 1
  // fades it.
  void DrawPicture(wxDC& dc, const wxImage& picture, const wxPoint& origin, const wxRect& visible, double opacity);
  // A picture other than the frame at the current reduction.
  wxImage Reduced(const wxImage& picture) const;

  wxImage image;
  wxImage reduced;  // the picture at reducedBy, made on demand
  int reducedBy = 0;
  int zoom = 4;
  int reduction = 1;
  bool fitToWindow = true;
  wxImage onionBefore, onionAfter;
  PreviewBackground background = PreviewBackground::Checkerboard;
  wxColour backgroundColour;
  wxImage backgroundPicture;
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

  // Playback, from the buttons and the Playback menu. Play with several
  // frames given by playableFrames plays only those, in order.
  void TogglePlayback();
  void StepFrame(int step);
  void ChangeSpeed(int delta);
  std::function<std::vector<size_t>()> playableFrames;
  // Whether the frames played are a chosen few (the grid keeps them chosen).
  bool PlaysChosenFrames() const { return playing && playList.size() > 1; }

  // Each frame passes through `filter` on its way to the canvas (empty: as
  // it is); the frame shown is redrawn at once.
  void SetFrameFilter(std::function<wxImage(const wxImage&)> filter);
  // The previous and next frame faintly behind the current one.
  void SetOnionSkin(bool on);
  bool OnionSkin() const { return onionSkin; }
  // Shows the current frame again (its pixels or their filter changed).
  void RedrawFrame();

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
  void ShowCurrentOnCanvas();
  // Frame index as the canvas shows it (through the filter).
  wxImage Shown(int index) const;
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
  std::vector<int> playList;  // the frames playback cycles through; empty: all
  std::function<wxImage(const wxImage&)> frameFilter;
  bool onionSkin = false;

  wxDECLARE_EVENT_TABLE();
};
