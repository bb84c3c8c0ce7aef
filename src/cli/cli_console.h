// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's two output streams and its terminal progress bar. Commands write
// through a CliConsole so that tests can capture what a run prints.
#pragma once

#include <wx/stopwatch.h>
#include <wx/string.h>

#include <functional>

#include "cli/cli_parser.h"
#include "formats/sprite_file.h"

namespace cli {

struct CliConsole {
  std::function<void(const wxString& text)> out;  // standard output
  std::function<void(const wxString& text)> err;  // standard error
  bool terminal = false;                          // standard error is a terminal: draw progress bars
  int columns = 80;                               // width of that terminal
  // When set, a command hands its parser to this instead of parsing, and
  // returns at once with exit code 0: how the completion learns a command's
  // arguments from the command itself.
  std::function<void(const CommandParser& parser)> describe;
};

// A progress bar on one terminal line, fed like the editor's progress dialog:
// nothing appears for work that ends within showAfterMs, and nothing at all
// when the console is not a terminal. The line is cleared when the bar goes.
class TerminalProgress {
 public:
  explicit TerminalProgress(const CliConsole& console, long showAfterMs = 200);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // Draws (done, total, message); total 0 or less is indeterminate. Never
  // cancels: there is no cancel button on a command line.
  bool Report(int done, int total, const wxString& message);

  // A callback for the readers and writers; every message is put after
  // prefix and " - " when a prefix is given. Empty when nothing would be drawn.
  ProgressCallback Callback(const wxString& prefix = wxString());

  // Removes the bar from the screen (it comes back on the next report).
  void Clear();

 private:
  const CliConsole& console;
  long showAfterMs;
  wxStopWatch stopwatch;
  long lastDrawMs = -1;
  int pulse = 0;
  bool shown = false;
};

// A JSON string literal (quotes included) for any text.
wxString JsonQuote(const wxString& text);

}  // namespace cli
