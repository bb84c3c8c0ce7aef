// SPDX-License-Identifier: GPL-3.0-or-later
// tint: recolour frames as the game's tint command would, and save.
#include <new>

#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "document/document_names.h"
#include "document/sprite_document.h"

namespace cli {

// Tints chosen frames of one sprite and saves the whole sprite. The five values are taken out of
// the words first, then the parser reads what is left, and the values and output options are
// checked before the input is loaded. The frame list waits until after loading, since its numbers
// are checked against the document's frame count. Saving is the last step, so a usage or load
// error returns before it.
int RunTint(const std::vector<wxString>& args, const CliConsole& console) {
  // The parser knows one value per option; the five TINT values come out first.
  std::vector<wxString> rest = args, valueTexts;
  bool valuesGiven = false;
  wxString error;
  // This has to run before ParseCommand, which gets the shortened rest and not args; otherwise the
  // parser would meet an option with five values.
  if (!TakeOptionValues(rest, "--values", 5, valueTexts, valuesGiven, error)) return UsageError(console, "tint", error);

  CommandParser parser;
  parser.AddOption("o", "output", "the file to write (may be INPUT itself)", wxCMD_LINE_VAL_STRING,
                   wxCMD_LINE_OPTION_MANDATORY);
  parser.Completes(ValueKind::WriteFile);
  parser.AddMultiValueOption("values", "R G B ROT SWAP", 5,
                             "the five values of the game's tint command, each 0 to 255");
  parser.AddLongOption("frames", "the frames to recolour, such as 0,3-5 (default: all)");
  parser.Completes(ValueKind::Text);
  AddOutputFormatOptions(parser, "the input's");
  parser.AddParam("INPUT");
  int exitCode = kExitOk;
  if (!ParseCommand(parser, "tint",
                    "Recolours the frames exactly as the game's tint command would and saves them. Transparent\n"
                    "pixels keep their bytes; frames not listed in --frames are saved unchanged.",
                    rest, console, exitCode, "--values R G B ROT SWAP"))
    return exitCode;
  if (!valuesGiven) return UsageError(console, "tint", "--values R G B ROT SWAP is required");
  tint::TintValues values{};
  // valueTexts is indexed without a size check here, so the valuesGiven test above must come
  // first.
  for (size_t i = 0; i < values.size(); ++i) {
    long value = 0;
    if (!ParseInteger(valueTexts[i], 0, 255, value))
      return UsageError(console, "tint", wxString::Format("'%s' is not a TINT value from 0 to 255", valueTexts[i]));
    values[i] = static_cast<int32_t>(value);
  }

  wxString input = parser.GetParam(0), framesText;
  OutputTarget target;
  PixelFormat16 pixelFormat;
  bool pixelFormatGiven = false;
  if (!ReadOutputOptions(parser, target, pixelFormat, pixelFormatGiven, error))
    return UsageError(console, "tint", error);

  SpriteDocument document;
  {
    // The block ends this progress object before tinting creates its own.
    TerminalProgress progress(console);
    uint64_t neededPixels = 0;
    if (const Failure failure = document.Load(input, InputOptions(input, 0, 1, progress), &neededPixels))
      return PrintFileError(console, input, InputFailureText(failure, neededPixels));
  }
  std::vector<size_t> frames;
  if (parser.Found("frames", &framesText)) {
    if (!ParseFrameList(framesText, document.FrameCount(), frames, error)) return UsageError(console, "tint", error);
  } else {
    for (size_t i = 0; i < document.FrameCount(); ++i) frames.push_back(i);
  }
  // The input's own format can be known only after loading, and must be settled before FrameTint
  // and SaveOutput use it.
  if (!pixelFormatGiven) pixelFormat = document.PixelFormat();
  {
    // Tinted as the game will show the output: word by word when it is 16-bit.
    TerminalProgress progress(console);
    if (document.ApplyTint(frames, FrameTint(values, target.format, pixelFormat), progress.Callback()) ==
        EditResult::OutOfMemory)
      throw std::bad_alloc();  // said once, by the tool's main
  }
  // Frames() hands over the full list, so frames outside --frames are written too.
  return SaveOutput(target, document.Frames(), pixelFormat, {input}, console);
}

}  // namespace cli
