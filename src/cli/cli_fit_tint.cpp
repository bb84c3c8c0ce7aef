// SPDX-License-Identifier: GPL-3.0-or-later
// fit-tint: the HSL to TINT search without the dialog.
#include <chrono>
#include <future>

#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "document/tint_preview.h"
#include "tint/colour_chart.h"
#include "tint/fit.h"

namespace cli {

namespace {

// Reads an HSL option that must lie in -limit..limit.
bool ReadAdjustment(const wxCmdLineParser& parser, const wxString& name, long limit, int32_t& value, wxString& error) {
  // Found leaves given untouched when the option is absent, so the value is then 0, meaning no
  // change.
  long given = 0;
  parser.Found(name, &given);
  // Both ends are allowed: with a limit of 180, -180 and 180 pass and 181 is refused. On refusal
  // value is not written and error holds the text for the usage message.
  if (given < -limit || given > limit) {
    error = wxString::Format("--%s must be from %ld to %ld", name, -limit, limit);
    return false;
  }
  value = static_cast<int32_t>(given);
  return true;
}

// The search has no progress of its own; on a terminal it runs beside an
// indeterminate bar with the dialog's status text.
tint::FitResult Search(const std::vector<tint::ColourSample>& samples, const tint::HslAdjust& adjust,
                       const CliConsole& console) {
  // With no bar to draw, the search simply runs on the calling thread.
  if (!console.terminal) return tint::FindClosestTint(samples, adjust, nullptr);
  TerminalProgress progress(console);
  // The lambda borrows samples and adjust by reference. That holds because this function does not
  // return before the task ends: get waits for it, and the future from std::async also waits in
  // its destructor if Report throws.
  auto task =
      std::async(std::launch::async, [&samples, &adjust] { return tint::FindClosestTint(samples, adjust, nullptr); });
  // Waits up to 50 ms at a time, which wakes at once when the result is ready and otherwise moves
  // the bar one step. A total of 0 selects the sweeping block, and a search shorter than the bar's
  // delay shows nothing.
  while (task.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    progress.Report(0, 0, "Finding the closest TINT...");
  // Also rethrows here whatever the search threw on its own thread. The bar is cleared as progress
  // goes out of scope, before the caller prints the result.
  return task.get();
}

}  // namespace

int RunFitTint(const std::vector<wxString>& args, const CliConsole& console) {
  CommandParser parser;
  parser.AddLongOption("frame", "the frame of INPUT to match (default 0)", wxCMD_LINE_VAL_NUMBER);
  parser.AddLongOption("hue", "hue shift in degrees, -180 to 180", wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_OPTION_MANDATORY);
  parser.AddLongOption("saturation", "saturation change in percent, -100 to 100", wxCMD_LINE_VAL_NUMBER,
                       wxCMD_LINE_OPTION_MANDATORY);
  parser.AddLongOption("lightness", "lightness change in percent, -100 to 100", wxCMD_LINE_VAL_NUMBER,
                       wxCMD_LINE_OPTION_MANDATORY);
  parser.AddLongSwitch("json", "print one JSON object instead of two lines");
  parser.AddParam("INPUT", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
  int exitCode = kExitOk;
  // All options and the parameter are added above this call, because it may hand the parser to the
  // completion instead of running the command. It also returns false after help or a usage error,
  // with exitCode already set.
  if (!ParseCommand(parser, "fit-tint",
                    "Finds the tint command whose result comes closest to a hue, saturation and lightness\n"
                    "change, as the editor's HSL to TINT does, over a frame of INPUT or over the colour chart\n"
                    "when no INPUT is given. Prints the command and its colour difference score (lower is\n"
                    "closer; 0 is an exact match).",
                    args, console, exitCode))
    return exitCode;

  tint::HslAdjust adjust;
  wxString error;
  // The checks stop at the first value out of range, so error describes that one alone.
  if (!ReadAdjustment(parser, "hue", 180, adjust.hue, error) ||
      !ReadAdjustment(parser, "saturation", 100, adjust.saturation, error) ||
      !ReadAdjustment(parser, "lightness", 100, adjust.lightness, error))
    return UsageError(console, "fit-tint", error);

  long frameIndex = 0;
  // Whether --frame was given is kept apart from its value, since an explicit 0 equals the default
  // but is still an error without INPUT.
  bool frameGiven = parser.Found("frame", &frameIndex);
  wxImage picture;
  if (parser.GetParamCount() == 0) {
    if (frameGiven) return UsageError(console, "fit-tint", "--frame needs an INPUT");
    picture = tint::MakeColourChart();
  } else {
    wxString input = parser.GetParam(0);
    TerminalProgress progress(console);
    SpriteLoadResult result = LoadInput(input, 0, 1, progress);
    if (!result.ok) return PrintFileError(console, input, InputFailureText(result));
    // Ruled out first, so that frame 0 exists and size() - 1 in the range message below cannot
    // wrap around.
    if (result.frames.empty()) return PrintFileError(console, input, "The file has no frames.");
    // The sign is tested before the conversion to size_t. For a file with 3 frames, 0 to 2 are
    // accepted and 3 gives "the file has 3 frames, 0 to 2".
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= result.frames.size())
      return UsageError(
          console, "fit-tint",
          wxString::Format("frame %ld is out of range; the file has %zu frame%s, 0 to %zu", frameIndex,
                           result.frames.size(), result.frames.size() == 1 ? "" : "s", result.frames.size() - 1));
    picture = result.frames[static_cast<size_t>(frameIndex)];
  }

  // The samples are taken once and used for both the search and the score, so the number printed
  // describes the same pixels that were matched.
  std::vector<tint::ColourSample> samples = tint::CollectColourSamples(TintPreviewPicture(picture));
  // Only a warning on standard error: the search still runs, a command is still printed and the
  // exit code stays 0.
  if (samples.empty())
    console.err("warning: No visible pixels in this frame. Choose another frame or the color chart.\n");
  tint::FitResult fit = Search(samples, adjust, console);
  double score = tint::ColourDifferenceScore(samples, adjust, fit.values);
  const tint::TintValues& v = fit.values;
  const wxString command = tint::CommandText(v);
  if (parser.Found("json")) {
    // JsonQuote adds the quotes around the command, so its %s has none. The five numbers follow
    // the order of the values array: red, green, blue, rotation, swap.
    console.out(wxString::Format(
        "{\"command\":%s,\"red\":%d,\"green\":%d,\"blue\":%d,\"rotation\":%d,\"swap\":%d,\"score\":%.1f}\n",
        JsonQuote(command), v[0], v[1], v[2], v[3], v[4], score));
  } else {
    console.out(command + "\n" + wxString::Format("score %.1f\n", score));
  }
  return kExitOk;
}

}  // namespace cli
