// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's progress callback: a progress dialog that appears only
// when an operation has run for 200 ms, and a cancel that sticks.
#pragma once

#include <wx/stopwatch.h>
#include <wx/string.h>

#include <functional>
#include <memory>

#include "formats/sprite_file.h"

class wxProgressDialog;
class wxWindow;

class ProgressReporter {
 public:
  // Operations shorter than this never show a dialog.
  static constexpr long kDialogDelayMs = 200;
  static constexpr int kRange = 1000;

  // What the reporter reads the time from and builds its dialog with. Tests
  // put their own in place with SetEnvironment; empty members mean the real
  // stopwatch and wxProgressDialog.
  struct Environment {
    std::function<long(const wxStopWatch&)> elapsedMs;
    std::function<wxProgressDialog*(const wxString& title, const wxString& message, int maximum, wxWindow* parent,
                                    int style)>
        makeDialog;
  };
  // Installs env for reporters created from now on; returns the previous one.
  static Environment SetEnvironment(Environment env);

  ProgressReporter(wxWindow* parent, const wxString& title);
  ~ProgressReporter();
  ProgressReporter(const ProgressReporter&) = delete;
  ProgressReporter& operator=(const ProgressReporter&) = delete;

  // The ProgressCallback protocol: false once the user has cancelled.
  bool operator()(int done, int total, const wxString& message);

  // A ProgressCallback that forwards to this reporter (which must outlive it).
  ProgressCallback Callback() {
    return [this](int done, int total, const wxString& message) { return (*this)(done, total, message); };
  }

  bool Cancelled() const { return cancelled; }
  // Closes the dialog now, before result messages are shown over the window.
  void DestroyDialog();
  wxProgressDialog* Dialog() const { return dialog.get(); }

  static int DialogStyle();

 private:
  struct DialogDeleter {
    void operator()(wxProgressDialog* d) const;
  };

  wxWindow* parent;
  wxString title;
  wxStopWatch stopwatch;
  std::unique_ptr<wxProgressDialog, DialogDeleter> dialog;
  bool cancelled = false;
};
