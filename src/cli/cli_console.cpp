// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_console.h"

#include <algorithm>

namespace cli {

namespace {

constexpr int kBarCells = 24;
constexpr long kRedrawMs = 50;  // keeps a fast loop from flooding the terminal

}  // namespace

TerminalProgress::TerminalProgress(const CliConsole& console, long showAfterMs)
    : console(console), showAfterMs(showAfterMs) {}

TerminalProgress::~TerminalProgress() { Clear(); }

// Drawing is skipped in three cases: no terminal, too early, or too soon after the last draw. The
// result is true in each, so the work being reported goes on.
bool TerminalProgress::Report(int done, int total, const wxString& message) {
  if (!console.terminal || !console.err) return true;
  long now = stopwatch.Time();
  if (now < showAfterMs) return true;
  // The spacing applies only while a bar is on screen, so the first draw, or the first after
  // Clear, is not held back.
  if (shown && now - lastDrawMs < kRedrawMs) return true;
  lastDrawMs = now;

  wxString bar(' ', kBarCells);
  wxString percent;
  if (total > 0) {
    // The product is made in long long so that large counts do not overflow, and clamped so that
    // done outside 0 to total cannot overfill the bar. For 1 of 3 this gives 333, which is 7
    // filled cells of 24 and 33%.
    int permille = static_cast<int>(std::min<long long>(1000, std::max<long long>(0, 1000LL * done / total)));
    int filled = permille * kBarCells / 1000;
    bar = wxString('#', filled) + wxString('-', kBarCells - filled);
    percent = wxString::Format("%3d%%", permille / 10);
  } else {
    // Indeterminate: a short block that sweeps back and forth.
    int span = kBarCells - 3;
    // span is 21, so step runs from 0 to 41. The block moves right to cell 21, where its three
    // characters end exactly at cell 24, then back to cell 1 before the cycle restarts.
    int step = pulse++ % (2 * span);
    int at = step < span ? step : 2 * span - step;
    bar.replace(at, 3, "<=>");
    percent = " ...";
  }
  wxString line = "[" + bar + "] " + percent + " " + message;
  // One column is left free so that the line does not wrap, which would stop the carriage return
  // from reaching its start. Padding to the full width wipes the rest of a longer earlier message.
  size_t width = static_cast<size_t>(std::max(console.columns - 1, 10));
  if (line.length() > width) line.Truncate(width);
  line.Pad(width - line.length());
  console.err("\r" + line);
  shown = true;
  return true;
}

// The callback holds a pointer to this bar, so it must not be called after the bar is destroyed.
ProgressCallback TerminalProgress::Callback(const wxString& prefix) {
  if (!console.terminal) return ProgressCallback();
  return [this, prefix](int done, int total, const wxString& message) {
    return Report(done, total, prefix.empty() ? message : prefix + " - " + message);
  };
}

// Blanks the same width that Report fills and leaves the cursor at the start of the line, ready
// for other text. Without a bar on screen it prints nothing, so calling it repeatedly is harmless.
void TerminalProgress::Clear() {
  if (!shown) return;
  size_t width = static_cast<size_t>(std::max(console.columns - 1, 10));
  console.err("\r" + wxString(' ', width) + "\r");
  shown = false;
}

wxString JsonQuote(const wxString& text) {
  wxString quoted = "\"";
  for (wxUniChar c : text) {
    switch (c.GetValue()) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\b': quoted += "\\b"; break;
      case '\f': quoted += "\\f"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7f) {
          quoted += wxString::Format("\\u%04x", static_cast<unsigned>(c.GetValue()));
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace cli
