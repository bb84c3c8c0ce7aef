// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_common.h"

#include "document/spr_palette.h"

#include "document/document_names.h"
#include "formats/bmp_sheet.h"
#include "formats/registry.h"

#include <algorithm>

namespace cli {

namespace {

// Every file a save to target writes: the BMP writer adds its .hed file.
std::vector<wxString> FilesWrittenBy(const OutputTarget& target) {
  std::vector<wxString> files{target.path};
  const FileFormat* format = FindFormat(target.format);
  if (format && format->caps.hedSheet) {
    files.push_back(HedPathFor(target.path));
  }
  return files;
}

}  // namespace

// ReadOutputOptions reads these options back by the same names, so the two must change together.
// pixelDefault completes the help text: convert's gives "(else the first 16-bit input's, or 565)".
void AddOutputFormatOptions(CommandParser& parser, const wxString& pixelDefault) {
  parser.AddLongOption("format", FormatChoices(false) + " (else the output's extension decides)");
  parser.Completes(ValueKind::Words, WritableFormatNames());
  parser.AddLongOption("pixel-format", "565 or 555 for 16-bit output (else " + pixelDefault + ")");
  parser.Completes(ValueKind::Words, {"565", "555"});
  parser.AddLongSwitch("dither", "SPR output: spread each colour's difference from the palette over its neighbours");
}

bool ReadOutputOptions(const CommandParser& parser, OutputTarget& target, PixelFormat16& pixelFormat,
                       bool& pixelFormatGiven, wxString& error) {
  wxString output, formatName, pixelName;
  parser.Found("output", &output);
  parser.Found("format", &formatName);
  if (!ResolveOutputTarget(output, formatName, target, error)) return false;
  target.dither = parser.Found("dither");
  // Stands when the option is absent; pixelFormatGiven then tells the caller that it may choose
  // another, as convert does. An unknown name is an error rather than a fall back to 565.
  pixelFormat = PixelFormat16::RGB565;
  pixelFormatGiven = parser.Found("pixel-format", &pixelName);
  if (pixelFormatGiven && !ParsePixelFormatName(pixelName, pixelFormat)) {
    error = wxString::Format("unknown pixel format '%s'; use 565 or 555", pixelName);
    return false;
  }
  return true;
}

// For convert without an output this gives "tessaloom-cli convert: --output is required (see
// 'tessaloom-cli convert --help')".
int UsageError(const CliConsole& console, const wxString& command, const wxString& message) {
  wxString name = command.empty() ? wxString("tessaloom-cli") : "tessaloom-cli " + command;
  console.err(wxString::Format("%s: %s (see '%s --help')\n", name, message, name));
  return kExitUsage;
}

int PrintFileError(const CliConsole& console, const wxString& file, const wxString& reason) {
  console.err(file + ": " + reason + "\n");
  return kExitFileError;
}

// True means the command goes on. False means it returns exitCode, which is set on each such path,
// help and describing included.
bool ParseCommand(CommandParser& parser, const wxString& command, const wxString& summary,
                  const std::vector<wxString>& args, const CliConsole& console, int& exitCode,
                  const wxString& usageExtra) {
  // Every command may read or write SPR files, so every command takes the palette.
  parser.AddLongOption("palette", "the palette.dta SPR files use (else the game's standard palette)");
  parser.Completes(ValueKind::AnyFile);
  if (console.describe) {
    console.describe(parser);
    exitCode = kExitOk;
    return false;
  }
  wxString error, palette;
  if (!CheckOptionUse(parser.Entries(), args, error)) {
    exitCode = UsageError(console, command, error);
    return false;
  }
  switch (ParseArguments(parser, "tessaloom-cli " + command, args, error)) {
    case ParseOutcome::Ok:
      parser.Found("palette", &palette);
      // Done here so that the palette is chosen before the command loads or saves its first file.
      if (const Failure failure = UseSprPalette(palette)) {
        exitCode = PrintFileError(console, palette, failure.Text());
        return false;
      }
      return true;
    case ParseOutcome::Help: {
      // The parser's usage line first, then what the command does, then the options.
      wxString usage = parser.GetUsageString();
      wxString usageLine = usage.BeforeFirst('\n');
      // Replaces only the first match, so the extra words land right after the command name: with
      // command "tint" and extra "X", "tint [-h]" becomes "tint X [-h]".
      if (!usageExtra.empty()) usageLine.Replace(command + " ", command + " " + usageExtra + " ", false);
      console.out(usageLine + "\n\n" + summary + "\n\n" + usage.AfterFirst('\n'));
      exitCode = kExitOk;
      return false;
    }
    case ParseOutcome::Error: break;
  }
  exitCode = UsageError(console, command, error);
  return false;
}

namespace {
// Set once per run from --max-memory; every input is read within it.
uint64_t loadPixelLimit = limits::kMaxTotalPixels;
}  // namespace

// Turns a size in bytes into a pixel count at four bytes each. For 1.5KiB, IB is dropped, K makes
// the unit 1024, and 1536 bytes give 384 pixels. The result is capped at kMaxTotalPixels, and
// pixels is left alone on failure.
bool ParseMemoryLimit(const wxString& text, uint64_t& pixels) {
  wxString number = text.Upper();
  uint64_t unit = 1;
  if (number.EndsWith("IB"))
    number.RemoveLast(2);
  else if (number.EndsWith("B"))
    number.RemoveLast();
  const wxString units = "KMGT";
  if (!number.empty() && units.Find(number.Last()) != wxNOT_FOUND) {
    unit = uint64_t{1} << (10 * (units.Find(number.Last()) + 1));
    number.RemoveLast();
  }
  // The test !(value > 0) also refuses NaN, and the upper bound keeps the product near 1e18 at
  // most, which fits a uint64_t, so the cast below is defined.
  double value = 0;
  if (number.empty() || !number.ToCDouble(&value) || !(value > 0) || value > 1e18 / double(unit)) return false;
  pixels = std::min<uint64_t>(limits::kMaxTotalPixels, static_cast<uint64_t>(value * double(unit)) / 4);
  return true;
}

void SetLoadPixelLimit(uint64_t pixels) { loadPixelLimit = pixels; }

LoadOptions InputOptions(const wxString& path, size_t position, size_t count, TerminalProgress& progress) {
  LoadOptions options(progress.Callback(ImportFileLabel(position, count, path)));
  options.maxPixels = loadPixelLimit;
  return options;
}

SpriteLoadResult LoadInput(const wxString& path, size_t position, size_t count, TerminalProgress& progress) {
  return LoadSpriteFile(path, InputOptions(path, position, count, progress));
}

// The hint appears only where the option can help: the file needs more than the current limit but
// no more than kMaxTotalPixels, the most ParseMemoryLimit grants.
wxString InputFailureText(const Failure& failure, uint64_t neededPixels) {
  wxString text = failure.Text();
  if (failure && neededPixels > loadPixelLimit && neededPixels <= limits::kMaxTotalPixels)
    text += " --max-memory raises the limit.";
  return text;
}

wxString InputFailureText(const SpriteLoadResult& result) {
  return result.ok ? result.Text() : InputFailureText(result.failure, result.neededPixels);
}

int SaveOutput(const OutputTarget& target, const FrameList& frames, PixelFormat16 pixelFormat,
               const std::vector<wxString>& inputs, const CliConsole& console,
               std::vector<CompanionFile> companions) {
  if (frames.empty()) return PrintFileError(console, target.path, "There are no frames to save.");
  // An input that is itself the target is allowed, so a file can be saved over itself. What is
  // refused is replacing an input through the extra .hed file.
  for (const wxString& written : FilesWrittenBy(target)) {
    for (const wxString& input : inputs) {
      if (SameFile(input, target.path) || !SameFile(input, written)) continue;
      return PrintFileError(console, written, "This is an input file; saving would replace it. Choose another output.");
    }
  }
  if (target.extensionAdded) console.err(wxString::Format("note: saving as %s\n", target.path));

  // Works both ways: the fields set here steer the writer, while padded and mappedColours are read
  // after the save for the notices.
  SpriteSaveOptions options;
  options.pixelFormat = pixelFormat;
  options.dither = target.dither;
  options.sheetColumns = 0;
  options.padded = false;
  options.companions = std::move(companions);
  Failure failure;
  {
    TerminalProgress progress(console);
    failure = SaveSpriteFile(target.path, target.format, frames, options, progress.Callback());
  }
  // The notices below speak of a file that was saved, so they come after this check and leave the
  // exit code at 0.
  if (failure) return PrintFileError(console, target.path, failure.Text());
  if (options.padded) console.err("warning: " + PaddingNoticeFor(target.format).text + "\n");
  if (options.mappedColours > 0) console.err(MappedColoursNotice(options.mappedColours) + "\n");
  return kExitOk;
}

// The table to write is passed apart from its source, so a caller can hand in changed points while
// layout, original frames and path still come from the loaded set.
std::vector<CompanionFile> CarriedPoints(const BodyPoints& source, const PointTable& points, const OutputTarget& target) {
  return PointsCompanion(points, source.layout, source.frames, source.path, target.path, target.format);
}

}  // namespace cli
