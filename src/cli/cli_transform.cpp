// SPDX-License-Identifier: GPL-3.0-or-later
// transform: flip, rotate, trim or reverse frames, as the editor's Frame menu does, and save.
#include <new>

#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "document/document_names.h"
#include "document/frame_order.h"
#include "document/frame_transform.h"

namespace cli {

// Applies one change to chosen frames of a sprite and saves all its frames together with their
// attachment points. The options are reduced to a single FrameTransform or a reversal before the
// input is read. Reversal reorders the whole frame list, while the other changes work on a picked
// copy whose results are written back by index. Either way the point table gets the matching
// change, so that line f still belongs to frame f when both reach SaveOutput.
int RunTransform(const std::vector<wxString>& args, const CliConsole& console) {
  CommandParser parser;
  parser.AddOption("o", "output", "the file to write (may be INPUT itself)", wxCMD_LINE_VAL_STRING,
                   wxCMD_LINE_OPTION_MANDATORY);
  parser.Completes(ValueKind::WriteFile);
  parser.AddLongSwitch("flip-h", "mirror left to right");
  parser.AddLongSwitch("flip-v", "mirror top to bottom");
  parser.AddLongOption("rotate", "90 (clockwise) or 270 (anticlockwise)");
  parser.Completes(ValueKind::Words, {"90", "270"});
  parser.AddLongSwitch("trim", "remove fully transparent rows and columns at the edges");
  parser.AddLongSwitch("common", "with --trim: trim every chosen frame to the union of their content");
  parser.AddLongSwitch("reverse", "reverse the order of the chosen frames, as Reverse Order does");
  parser.AddLongOption("frames", "the frames to change, such as 0,3-5 (default: all)");
  parser.Completes(ValueKind::Text);
  AddOutputFormatOptions(parser, "the input's");
  parser.AddParam("INPUT");
  int exitCode = kExitOk;
  if (!ParseCommand(parser, "transform",
                    "Flips, rotates, trims or reverses frames exactly as the editor's Frame menu does and\n"
                    "saves them. Give one of --flip-h, --flip-v, --rotate, --trim or --reverse; frames not\n"
                    "listed in --frames are saved unchanged and in their places.",
                    args, console, exitCode))
    return exitCode;

  // The requested changes are collected, not applied, so that their number can be checked below.
  std::vector<FrameTransform> chosen;
  if (parser.FoundSwitch("flip-h") == wxCMD_SWITCH_ON) chosen.push_back(FrameTransform::FlipHorizontal);
  if (parser.FoundSwitch("flip-v") == wxCMD_SWITCH_ON) chosen.push_back(FrameTransform::FlipVertical);
  wxString rotation;
  if (parser.Found("rotate", &rotation)) {
    if (rotation == "90") {
      chosen.push_back(FrameTransform::RotateClockwise);
    } else if (rotation == "270") {
      chosen.push_back(FrameTransform::RotateAnticlockwise);
    } else {
      return UsageError(console, "transform", wxString::Format("--rotate takes 90 or 270, not '%s'", rotation));
    }
  }
  const bool common = parser.FoundSwitch("common") == wxCMD_SWITCH_ON;
  // --common only selects the variant of trim and adds no entry of its own; without --trim it is
  // refused here, before the count, to give the more exact message.
  if (parser.FoundSwitch("trim") == wxCMD_SWITCH_ON)
    chosen.push_back(common ? FrameTransform::TrimCommon : FrameTransform::Trim);
  else if (common)
    return UsageError(console, "transform", "--common goes with --trim");
  const bool reverse = parser.FoundSwitch("reverse") == wxCMD_SWITCH_ON;
  // --flip-h with --trim counts 2 and is refused; --reverse alone counts 0 + 1 and passes. Past
  // this test, chosen holds exactly one entry unless reverse is set, which is what makes
  // chosen.front() valid below.
  if (chosen.size() + (reverse ? 1 : 0) != 1)
    return UsageError(console, "transform", "give exactly one of --flip-h, --flip-v, --rotate, --trim or --reverse");

  wxString input = parser.GetParam(0), framesText, error;
  OutputTarget target;
  PixelFormat16 pixelFormat;
  bool pixelFormatGiven = false;
  if (!ReadOutputOptions(parser, target, pixelFormat, pixelFormatGiven, error))
    return UsageError(console, "transform", error);

  TerminalProgress progress(console);
  SpriteLoadResult loaded = LoadInput(input, 0, 1, progress);
  // Cleared before the error below may be printed.
  progress.Clear();
  if (!loaded.ok) return PrintFileError(console, input, InputFailureText(loaded));
  std::vector<size_t> indices;
  if (parser.Found("frames", &framesText)) {
    if (!ParseFrameList(framesText, loaded.frames.size(), indices, error))
      return UsageError(console, "transform", error);
  } else {
    for (size_t i = 0; i < loaded.frames.size(); ++i) indices.push_back(i);
  }
  // The attachment points move with their pixels.
  const BodyPoints source = LoadPointsBeside(input, FrameSizes(loaded.frames));
  // A copy to change: source keeps the points as read, because CarriedPoints takes both states.
  PointTable points = source.frames;
  if (!pixelFormatGiven) pixelFormat = loaded.pixelFormat;
  if (reverse) {
    const std::vector<size_t> order = ReversedOrder(loaded.frames.size(), indices);
    loaded.frames = InOrder(loaded.frames, order);
    // The table is either empty or has one line per frame, so the order made for the frames fits
    // it too.
    if (!points.empty()) points = InOrder(points, order);
  } else {
    FrameList picked;
    // picked is packed: with --frames 0,3-5, picked[1] is frame 3, and its result goes back to
    // loaded.frames[3] through indices[1].
    for (size_t k : indices) picked.push_back(loaded.frames[k]);
    const FrameList changed = TransformFrameList(picked, chosen.front());
    // Measured on the untouched frames, because the points need the bounds in the coordinates they
    // had before the trim.
    const wxRect commonBounds = chosen.front() == FrameTransform::TrimCommon ? CommonContentBounds(picked) : wxRect();
    for (size_t i = 0; i < indices.size(); ++i) {
      // Said once, by the tool's main.
      if (picked[i].IsOk() && !changed[i].IsOk()) throw std::bad_alloc();
      loaded.frames[indices[i]] = changed[i];
      // picked[i] is still the frame before the change, while loaded.frames already holds the new
      // one.
      if (!points.empty())
        points[indices[i]] = TransformFramePoints(points[indices[i]], picked[i], chosen.front(), commonBounds);
    }
  }
  return SaveOutput(target, loaded.frames, pixelFormat, {input}, console, CarriedPoints(source, points, target));
}

}  // namespace cli
