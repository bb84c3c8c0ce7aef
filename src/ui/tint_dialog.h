// SPDX-License-Identifier: GPL-3.0-or-later
// HSL to TINT: the user describes a recolouring as a hue, saturation and
// lightness change; a background search finds the game's closest TINT values,
// which the user can edit, copy as a CAOS command, or apply to the frames.
#pragma once

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "document/sprite_document.h"
#include "tint/fit.h"
#include "tint/fit_scheduler.h"

class wxButton;
class wxChoice;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
class TintPreview;

class TintDialog : public wxDialog {
 public:
  using Clock = tint::FitScheduler::Clock;
  using SearchFunction = tint::FitScheduler::Search;

  // A search starts once the HSL values have rested this long; the timer
  // polls at the shorter period.
  static constexpr std::chrono::milliseconds kDebounce{120};
  static constexpr int kPollMs = 30;

  // currentFrame is -1 for none; selectedCount is the grid's selection size.
  TintDialog(wxWindow* parent, const SpriteDocument& document, int currentFrame, uint64_t selectedCount);
  ~TintDialog() override;

  // The five values shown, found or typed.
  tint::TintValues GetTintValues() const { return tint; }
  bool AppliesToAllFrames() const;

  // Seams for tests: the time source of the debounce, the search run on the
  // worker thread (tint::FindClosestTint unless replaced), and one timer tick.
  void SetClock(Clock newClock) { scheduler.SetClock(std::move(newClock)); }
  void SetSearchFunction(SearchFunction function) { scheduler.SetSearch(std::move(function)); }
  void OnTimerTick();

  // State, for tests.
  bool SearchPending() const { return scheduler.Pending(); }
  bool SearchInFlight() const { return scheduler.InFlight(); }
  int SearchesStarted() const { return scheduler.Started(); }
  bool TimerRunning() const { return timer.IsRunning(); }
  bool IsManualTint() const { return manualTint; }
  int SourceId() const { return sourceId; }
  const wxImage& SourceImage() const { return sourceImage; }
  const std::vector<tint::ColourSample>& Samples() const { return samples; }
  const tint::HslAdjust& Hsl() const { return hsl; }

  // The controls, for tests that act as the user.
  struct Controls {
    wxChoice* previewChoice = nullptr;
    wxSpinCtrl* frameSpin = nullptr;
    wxStaticText* frameRange = nullptr;
    std::array<TintPreview*, 3> previews{};  // Original, HSL target, Engine TINT
    std::array<TintPreview*, 3> strips{};
    std::array<wxSlider*, 3> hslSliders{};  // hue, saturation, lightness
    std::array<wxSpinCtrl*, 3> hslSpins{};
    wxButton* resetButton = nullptr;
    std::array<wxSpinCtrl*, 5> tintSpins{};  // red, green, blue, rotation, swap
    wxStaticText* status = nullptr;
    wxTextCtrl* command = nullptr;
    wxButton* copyButton = nullptr;
    wxChoice* applyChoice = nullptr;
    wxButton* applyButton = nullptr;
    wxButton* closeButton = nullptr;
  };
  const Controls& GetControls() const { return controls; }

 private:
  // The layout, and its parts top to bottom (b is the border between them).
  void BuildLayout(int currentFrame);
  wxSizer* BuildSourceRow(int currentFrame, int b);
  wxSizer* BuildPreviewRow(int b);
  wxSizer* BuildHslBox(int b);
  wxSizer* BuildTintBox(int b);
  wxWindow* BuildStatusLine();
  wxSizer* BuildCommandRow(int b);
  wxSizer* BuildApplyRow(int b);
  bool HasFrames() const { return document.FrameCount() > 0; }

  void OnHslSlider(int index);
  void OnHslSpin(int index, int value);
  void OnHslText(int index, const wxString& text);
  void OnReset();
  void OnTintValue(int index, int value);
  void OnTintText(int index, const wxString& text);
  void OnFrameText(const wxString& text);
  void OnCopy();
  void OnApply();
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  void OnTimer(wxTimerEvent& event);

  void SetHslControl(int index, int value);
  void UpdateHsl();
  void RefreshHslTarget();
  void ManualEdit(int index, int value);
  void UpdateSource();
  void RequestSearch();
  // Makes a search in flight stale and cancels it; no search stays pending.
  void SupersedeSearch();
  void StopTimerIfIdle();
  void ShowSearchFailure();
  void SetTintControls();
  void RefreshTint();
  void UpdateEnabling();

  const SpriteDocument& document;
  const uint64_t selectedCount;
  Controls controls;
  wxImage sourceImage;
  wxImage hueStrip;
  int sourceId = -2;
  std::vector<tint::ColourSample> samples;
  tint::HslAdjust hsl;
  tint::TintValues tint = tint::kNeutralTint;
  bool manualTint = false;
  tint::FitScheduler scheduler{kDebounce};
  wxTimer timer;
  // Set while the dialog itself writes into its controls, so the controls'
  // change events are not taken for the user's.
  int updatingControls = 0;
};
