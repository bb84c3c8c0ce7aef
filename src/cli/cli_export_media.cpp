// SPDX-License-Identifier: GPL-3.0-or-later
// export --gif / --sheet: the frames as one animated GIF or one sprite sheet
// with its JSON, written by the same code as the editor's exports.
#include <wx/filename.h>

#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "cli/cli_parser.h"
#include "document/document_names.h"
#include "formats/animated_gif.h"
#include "formats/file_io.h"
#include "formats/picture_probe.h"
#include "formats/registry.h"
#include "formats/sprite_sheet.h"

namespace cli {

namespace {

// The game engine's rate, which the editor's preview starts at.
constexpr long kDefaultFps = 20;

// What an existing file at target holds when it is a sprite or a picture of
// another type than `type` ("a C16 sprite", "a JPEG picture"); empty otherwise.
wxString OtherFormatHeldBy(const wxString& target, PictureType type) {
  if (target.empty() || !wxFileName::FileExists(target)) return wxString();
  // A path the registry ties to a sprite format is reported whatever type was asked for. An entry
  // whose format is None falls through, and the file's first bytes then decide which picture type
  // it holds.
  if (const FileFormat* format = FormatForPath(target))
    if (format->format != SpriteFormat::None) return "a " + wxString(format->displayName) + " file";
  ByteBuffer start;
  uint64_t size = 0;
  if (ReadFileStart(target, 64, start, size)) return wxString();
  const PictureInfo info = ProbePicture(start.data(), start.size());
  // A picture of the type about to be written may be replaced without asking, and so may content
  // that is not recognised.
  if (info.type == PictureType::Unknown || info.type == type) return wxString();
  return "a " + wxString(PictureTypeName(info.type)) + " picture";
}

}  // namespace

// Each Completes call describes the option added just before it, so the pairs must stay together.
// The switch takes no value and needs none.
void AddMediaExportOptions(CommandParser& parser) {
  parser.AddLongOption("gif", "write the frames as one looping animated GIF to this file");
  parser.Completes(ValueKind::AnyFile);
  parser.AddLongOption("sheet", "write the frames as one sheet PNG to this file, with its .json beside it");
  parser.Completes(ValueKind::AnyFile);
  parser.AddLongOption("fps", "frames per second of the GIF and the sheet's durations (default: 20)");
  parser.Completes(ValueKind::Text);
  parser.AddLongOption("columns", "the sheet's columns (default: the square root of the frame count, rounded up)");
  parser.Completes(ValueKind::Text);
  parser.AddLongSwitch("force", "replace a sprite or a picture of another format with the GIF or the sheet");
}

bool WantsMediaExport(const CommandParser& parser) { return parser.Found("gif") || parser.Found("sheet"); }

// Everything that can be refused from the command line and the existing files is checked before
// the input is loaded, so those mistakes cost no decoding time and write nothing. Only the frame
// list waits, since its range depends on the number of frames loaded.
int RunMediaExport(const CommandParser& parser, const CliConsole& console) {
  if (parser.GetParamCount() > 1) return UsageError(console, "export", "--gif and --sheet take no OUTDIR");
  if (parser.Found("background"))
    return UsageError(console, "export", "--background goes with OUTDIR, not --gif or --sheet");
  const wxString input = parser.GetParam(0);
  // base begins as the name derived from the input; Found overwrites it further down only when
  // --name is given.
  wxString gif, sheet, text, base = ExportBaseName(input);
  parser.Found("gif", &gif);
  parser.Found("sheet", &sheet);
  if (parser.Found("gif") && gif.empty()) return UsageError(console, "export", "--gif needs a file name");
  if (parser.Found("sheet") && sheet.empty()) return UsageError(console, "export", "--sheet needs a file name");
  // Zero columns stands for "not given" and goes on to SaveSheet as it is. ParseInteger accepts 1
  // or more, so a user cannot enter that value.
  long fps = kDefaultFps, columns = 0;
  // text is reused for several options. Found fills it before ParseInteger reads it, and the &&
  // keeps a leftover value from being parsed when the option is absent.
  if (parser.Found("fps", &text) && !ParseInteger(text, 1, 100, fps))
    return UsageError(console, "export", wxString::Format("--fps takes a whole number from 1 to 100, not '%s'", text));
  if (parser.Found("columns", &text) && !ParseInteger(text, 1, 65535, columns))
    return UsageError(console, "export",
                      wxString::Format("--columns takes a whole number from 1 to 65535, not '%s'", text));
  // An empty name or one with a path separator is refused, because base is a name recorded with
  // the sheet and not a place to write.
  if (parser.Found("name", &base) &&
      (base.empty() || base.find_first_of(wxFileName::GetPathSeparators()) != wxString::npos))
    return UsageError(console, "export", "--name must be a file name without folders");
  // Links are resolved first, so the JSON path is derived from the file the sheet really names. It
  // stays empty without --sheet, which the checks below treat as nothing to write.
  const wxString json = sheet.empty() ? wxString() : SheetJsonPath(ResolveSymbolicLinks(sheet));
  // The derived JSON path is compared with the input as well, since the user never typed it and
  // could not otherwise see the clash.
  for (const wxString& target : {gif, sheet, json}) {
    if (!target.empty() && SameFile(target, input))
      return PrintFileError(console, target, "This is the input file; exporting would replace it.");
  }
  // Guards against a sheet name that is already the one derived for the JSON; the second write
  // would otherwise replace the first.
  if (!sheet.empty() && SameFile(sheet, json))
    return PrintFileError(console, sheet,
                          "The sheet and its frame list would both be written here. Name the sheet with .png.");
  // The GIF is compared with both files of the sheet, so all three outputs are distinct from here
  // on.
  if (!gif.empty() && !sheet.empty() && (SameFile(gif, sheet) || SameFile(gif, json)))
    return PrintFileError(console, gif, "--gif and --sheet would both write this file.");
  // Each target is judged against the type it will receive: an existing GIF at --gif or PNG at
  // --sheet passes, while a JPEG or a sprite at either needs --force.
  if (!parser.Found("force")) {
    const std::pair<wxString, PictureType> outputs[] = {{gif, PictureType::GIF}, {sheet, PictureType::PNG}};
    for (const auto& [target, type] : outputs) {
      const wxString held = OtherFormatHeldBy(target, type);
      if (!held.empty())
        return PrintFileError(console, target,
                              "This holds " + held + "; exporting would replace it. Give --force to replace it.");
    }
  }

  TerminalProgress progress(console);
  SpriteLoadResult loaded = LoadInput(input, 0, 1, progress);
  // The bar is removed before anything else is printed, so that an error does not land on the same
  // terminal line.
  progress.Clear();
  if (!loaded.ok) return PrintFileError(console, input, InputFailureText(loaded));
  FrameList frames = loaded.frames;
  if (parser.Found("frames", &text)) {
    std::vector<size_t> chosen;
    wxString error;
    if (!ParseFrameList(text, loaded.frames.size(), chosen, error)) return UsageError(console, "export", error);
    // Rebuilt from loaded.frames, which stays whole, so the output follows the order of the chosen
    // indices.
    frames.clear();
    for (size_t k : chosen) frames.push_back(loaded.frames[k]);
  }

  // The GIF is written before the sheet, and each reports its own failure. If the sheet fails, the
  // command ends with an error but the finished GIF stays.
  if (!gif.empty()) {
    const Failure failure =
        SaveAnimation(gif, frames, GifFrameDelay(static_cast<int>(fps)), progress.Callback("Animation"));
    progress.Clear();
    if (failure) return PrintFileError(console, gif, failure.Text());
  }
  if (!sheet.empty()) {
    // Adding half of fps before dividing rounds the frame duration to the nearest millisecond: 20
    // gives 1010 / 20 = 50, and 60 gives 1030 / 60 = 17, where plain division would give 16. fps
    // is at least 1 here, so the division cannot fail.
    const Failure failure = SaveSheet(sheet, frames, static_cast<int>(columns), base,
                                      static_cast<int>((1000 + fps / 2) / fps), progress.Callback("Sheet"));
    progress.Clear();
    if (failure) return PrintFileError(console, sheet, failure.Text());
  }
  return kExitOk;
}

}  // namespace cli
