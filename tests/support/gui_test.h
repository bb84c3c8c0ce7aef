// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for tests that build real windows (run under Xvfb).
#pragma once

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/window.h>

#include <functional>
#include <memory>

namespace guitest {

// Runs pending events and idle handlers until nothing is left, so that
// CallAfter, layout and update-UI events have been processed.
void Pump(int rounds = 3);

// Sends a command event with the given id to the window, as a menu item would.
void SendCommand(wxWindow* window, int id);

// Makes the window process an update-UI event for id and returns whether it
// would be enabled.
bool IsCommandEnabled(wxWindow* window, int id);

// Runs the toolkit's own loop until cond holds or milliseconds pass; real
// paints need the toolkit's frame clock, which Pump alone does not drive.
bool WaitFor(const std::function<bool()>& cond, int milliseconds = 3000);

// While alive, every modal dialog is answered with OK without being shown,
// for tests to which a possible notice is beside the point.
class AnswerAnyDialog : public wxModalDialogHook {
 public:
  AnswerAnyDialog() { Register(); }
  ~AnswerAnyDialog() override { Unregister(); }

 protected:
  int Enter(wxDialog*) override { return wxID_OK; }
  void Exit(wxDialog*) override {}
};

// Owns a top-level window for one test and destroys it at the end.
struct DestroyWindow {
  void operator()(wxWindow* window) const {
    window->Destroy();
    Pump();
  }
};
template <typename T>
using WindowPtr = std::unique_ptr<T, DestroyWindow>;

// Shows window, lets it settle and hands it over.
template <typename T>
WindowPtr<T> Shown(T* window) {
  window->Show();
  Pump();
  return WindowPtr<T>(window);
}

}  // namespace guitest
