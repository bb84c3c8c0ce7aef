// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/progress_reporter.h"

#include <wx/progdlg.h>

#include <algorithm>
#include <utility>

namespace {

ProgressReporter::Environment& CurrentEnvironment() {
  static ProgressReporter::Environment env;
  return env;
}

}  // namespace

ProgressReporter::Environment ProgressReporter::SetEnvironment(Environment env) {
  std::swap(env, CurrentEnvironment());
  return env;
}

int ProgressReporter::DialogStyle() {
  return wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_SMOOTH;
}

ProgressReporter::ProgressReporter(wxWindow* parentWindow, const wxString& dialogTitle)
    : parent(parentWindow), title(dialogTitle) {
  stopwatch.Start();
}

ProgressReporter::~ProgressReporter() = default;

void ProgressReporter::DialogDeleter::operator()(wxProgressDialog* d) const {
  // Deleted at once rather than with Destroy(): the dialog re-enables the
  // other windows in its destructor, and a message box may follow directly.
  delete d;
}

void ProgressReporter::DestroyDialog() { dialog.reset(); }

bool ProgressReporter::operator()(int done, int total, const wxString& message) {
  if (cancelled) return false;
  if (!dialog) {
    const Environment& env = CurrentEnvironment();
    long elapsed = env.elapsedMs ? env.elapsedMs(stopwatch) : stopwatch.Time();
    if (elapsed < kDialogDelayMs) return true;
    if (env.makeDialog) {
      dialog.reset(env.makeDialog(title, " ", kRange, parent, DialogStyle()));
    } else {
      dialog.reset(new wxProgressDialog(title, " ", kRange, parent, DialogStyle()));
    }
    if (!dialog) return true;
  }
  bool keepGoing;
  if (total <= 0) {
    keepGoing = dialog->Pulse(message);
  } else {
    // 64-bit so that a large done cannot overflow before the clamp.
    long long value = std::min<long long>(static_cast<long long>(std::max(done, 0)) * kRange / total, kRange);
    keepGoing = dialog->Update(static_cast<int>(value), message);
  }
  if (!keepGoing) cancelled = true;
  return keepGoing;
}
