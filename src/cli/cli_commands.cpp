// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_commands.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <charconv>
#include <string>

#include "cli/cli_common.h"
#include "cli/cli_complete.h"
#include "document/document_names.h"
#include "formats/container.h"
#include "formats/frame_image.h"
#include "formats/game_background.h"
#include "formats/picture_export.h"
#include "formats/registry.h"
#include "platform/files.h"
#include "version.h"

namespace cli {

namespace {

// Runs one tessaloom-cli invocation: RunCli picks a command from a table by its first word, sets
// the memory limit for loading and hands the remaining words to that command. The commands here
// share one shape: describe their arguments to a CommandParser, let ParseCommand deal with help
// and errors, load the inputs while showing progress, then print or write. Results travel back as
// an exit code, and messages go through the CliConsole. RunComplete walks the same table in a
// describing mode, so shell completion follows the arguments a command declares. The helpers in
// between build info's JSON.
struct CommandEntry {
  const char* name;
  int (*run)(const std::vector<wxString>&, const CliConsole&);
};

// RunCli and RunComplete both walk this table, so an entry here makes a command runnable and
// completable at once. kCommandsHelp is written by hand and needs its own lines for a new command.
constexpr CommandEntry kCommands[] = {
    {"info", RunInfo}, {"convert", RunConvert},  {"export", RunExport},
    {"tint", RunTint}, {"fit-tint", RunFitTint}, {"transform", RunTransform},
};

// The literals are joined at compile time, so TESSALOOM_HELP_FOOTER has to be a string literal
// too. The exit statuses listed repeat the values of ExitCode.
const char kCommandsHelp[] =
    "\n"
    "Commands:\n"
    "  info FILE...                  format, pixel format and frame sizes, one JSON line per file\n"
    "                                (per picture inside an agent or COB; AGENT::NAME names one anywhere)\n"
    "  convert INPUT... -o OUTPUT    the frames of all inputs, in order, saved as one file\n"
    "  export INPUT OUTDIR           frames as PNG files named like Export All Frames\n"
    "  export INPUT --gif OUT.gif | --sheet OUT.png\n"
    "                                one looping animated GIF, or a sheet PNG with its JSON\n"
    "  tint INPUT -o OUTPUT --values R G B ROT SWAP\n"
    "                                recolour frames exactly as the game's tint command\n"
    "  fit-tint [INPUT] --hue H --saturation S --lightness L\n"
    "                                the tint command closest to an HSL change\n"
    "  transform INPUT -o OUTPUT --flip-h|--flip-v|--rotate 90|270|--trim [--common]|--reverse\n"
    "                                flip, rotate, trim or reverse frames as the Frame menu does\n"
    "\n"
    "Options:\n"
    "  -h, --help                    show this help; 'tessaloom-cli COMMAND --help' for a command\n"
    "  --version                     show the version\n"
    "  --max-memory SIZE             read files needing up to SIZE of memory, such as 8G\n"
    "                                (default: a quarter of this machine's memory)\n"
    "\n"
    "Exit status: 0 on success, 1 when a file could not be read or written, 2 for wrong arguments.\n"
    TESSALOOM_HELP_FOOTER;

// Words joined by spaces and broken into lines of at most width characters.
wxString Wrap(const wxString& text, size_t width) {
  // Fills lines greedily: with width 5, "aa bb cc" gives "aa bb" (2 + 1 + 2 = 5 still fits) and
  // then "cc", since 5 + 1 + 2 is too long.
  wxString out, line;
  for (const wxString& word : wxSplit(text, ' ', '\0')) {
    // The test for an empty line lets a word longer than width stand on its own line without a
    // blank line before it.
    if (!line.empty() && line.length() + 1 + word.length() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The loop writes a line only when the next word overflows it, so the last one is still pending
  // here.
  return out + line + "\n";
}

}  // namespace

wxString ToolHelp() {
  wxString formats;
  for (const FileFormat* f : FormatsOf(FormatFamily::Game)) formats += (formats.empty() ? "" : ", ") + f->ProseName();
  return "Usage: tessaloom-cli COMMAND [ARGUMENTS...]\n"
         "\n" +
         Wrap("Converts, inspects, exports and recolours Creatures sprite files (" + formats +
                  ") with the same readers and writers as the editor.",
              81) +
         kCommandsHelp;
}

namespace {

// Built as plain bytes: a sprite may have tens of thousands of frames, and
// formatting each through wxString costs more than reading the file's records.
// ,"att":NAME,"points":[[[x,y],...],...] for the attachment file beside the
// sprite, or null for both when there is none; its problems go to stderr.
wxString JsonPoints(const wxString& path, const std::vector<wxSize>& sizes, const CliConsole& console) {
  const BodyPoints points = LoadPointsBeside(path, sizes);
  // Comes before the check for a path, so a problem is reported even when both fields end up null.
  if (!points.notice.empty()) console.err("warning: " + points.notice + "\n");
  if (points.path.empty()) return ",\"att\":null,\"points\":null";
  // One array per frame, even for a frame without points: (3,4) and (5,6) in the first frame and
  // none in the second give [[[3,4],[5,6]],[]].
  std::string json = "[";
  for (size_t f = 0; f < points.frames.size(); ++f) {
    json += f > 0 ? ",[" : "[";
    for (size_t k = 0; k < points.frames[f].size(); ++k) {
      const AttPoint p = points.frames[f][k];
      json += (k > 0 ? ",[" : "[") + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
    }
    json += "]";
  }
  json += "]";
  return ",\"att\":" + JsonQuote(wxFileName(points.path).GetFullName()) + ",\"points\":" + wxString::FromAscii(json.c_str());
}

wxString JsonFrameSizes(const std::vector<wxSize>& sizes) {
  std::string json = "[";
  // An entry's fixed text takes 21 characters, which leaves 11 for the digits of both sizes;
  // longer numbers only cost a reallocation.
  json.reserve(2 + sizes.size() * 32);
  // Holds any 32-bit integer with its sign (11 characters), so to_chars cannot run out of room. It
  // writes no terminating null, hence the appends up to the end pointer it returns.
  char number[16];
  for (size_t i = 0; i < sizes.size(); ++i) {
    json += i > 0 ? ",{\"width\":" : "{\"width\":";
    json.append(number, std::to_chars(number, number + sizeof number, sizes[i].x).ptr);
    json += ",\"height\":";
    json.append(number, std::to_chars(number, number + sizeof number, sizes[i].y).ptr);
    json += '}';
  }
  json += ']';
  return wxString::FromAscii(json.data(), json.size());
}

// An ordinary picture is named for what it is, not for the S32 document it opens as.
wxString PictureOrFormatName(SpriteFormat format, PictureType picture) {
  if (format == SpriteFormat::S32 && picture != PictureType::Unknown) return PictureTypeName(picture);
  return FormatDisplayName(format);
}

// A format without a registry entry counts as not 16-bit. info uses this to decide whether to
// print a layout, convert to decide whose pixel format the output inherits.
bool IsSixteenBit(SpriteFormat format) {
  const FileFormat* entry = FindFormat(format);
  return entry && entry->caps.pixels16;
}

// info's pixel format: the 16-bit layout, or null for files without one
// (SPR palettes, 32-bit sprites, pictures).
wxString PixelFormatJson(const SpriteHeader& header) {
  if (header.picture != PictureType::Unknown || !IsSixteenBit(header.format)) return "null";
  return JsonQuote(header.pixelFormat == PixelFormat16::RGB555 ? "RGB555" : "RGB565");
}

}  // namespace

// Words meant for the tool itself are answered before the command table is searched. The command
// name must come first, so "--max-memory 8G info" ends as the unknown command '--max-memory'.
int RunCli(const std::vector<wxString>& args, const CliConsole& console) {
  // The readers and the image library may log as they fail; the tool says
  // every failure once, in its own words.
  wxLogNull quiet;
  if (args.empty()) return UsageError(console, "", "missing command");
  const wxString& first = args.front();
  if (first == "-h" || first == "--help" || first == "help") {
    console.out(ToolHelp());
    return kExitOk;
  }
  if (first == "--complete") return RunComplete(std::vector<wxString>(args.begin() + 1, args.end()), console);
  if (first == "--version") {
    console.out("tessaloom-cli " TESSALOOM_VERSION "\n" TESSALOOM_VERSION_NOTICE);
    return kExitOk;
  }
  for (const CommandEntry& command : kCommands) {
    if (first != command.name) continue;
    std::vector<wxString> rest(args.begin() + 1, args.end());
    std::vector<wxString> memory;
    bool found = false;
    wxString error;
    // Taken out of the copied words before the command's own parser sees them, so no command has
    // to declare the option. found separates an absent option, which is fine, from a malformed
    // one, which returns false.
    if (!TakeOptionValues(rest, "--max-memory", 1, memory, found, error))
      return UsageError(console, command.name, error);
    uint64_t pixels = limits::DefaultLoadPixels();
    if (found && !ParseMemoryLimit(memory[0], pixels))
      return UsageError(console, command.name,
                        wxString::Format("--max-memory takes a size such as 8G or 512M, not '%s'", memory[0]));
    // Has to come before run: InputOptions copies this limit into the load options of each input.
    SetLoadPixelLimit(pixels);
    return command.run(rest, console);
  }
  return UsageError(console, "", wxString::Format("unknown command '%s'", first));
}

// The last word is the one being typed. With at most one word that is the command name; otherwise
// the first word names the command and the rest are its arguments so far. An unknown command
// leaves the completion as constructed.
int RunComplete(const std::vector<wxString>& words, const CliConsole& console) {
  const wxString current = words.empty() ? wxString() : words.back();
  Completion completion;
  if (words.size() <= 1) {
    std::vector<wxString> names;
    for (const CommandEntry& command : kCommands) names.emplace_back(command.name);
    completion = CompleteCommandName(names, current);
  } else {
    for (const CommandEntry& command : kCommands) {
      if (words.front() != command.name) continue;
      std::vector<ArgumentEntry> entries;
      // With describe set, ParseCommand hands over the parser and returns false before it looks at
      // any argument, so the command ends without touching files. That holds only while a command
      // calls ParseCommand before doing any work.
      CliConsole describing;
      describing.describe = [&entries](const CommandParser& parser) { entries = parser.Entries(); };
      command.run({}, describing);
      completion = CompleteArguments(entries, std::vector<wxString>(words.begin() + 1, words.end()));
    }
  }
  console.out(CompletionText(completion));
  return kExitOk;
}

// Works in two passes: the first turns the parameters into a flat list of paths, the second prints
// one line per path. A failure in either is reported and kept in exitCode, the remaining files are
// still handled, and a later success does not reset it.
int RunInfo(const std::vector<wxString>& args, const CliConsole& console) {
  CommandParser parser;
  parser.AddLongSwitch("att", "add the attachment points read from the .att file beside each sprite");
  parser.AddParam("FILE", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_MULTIPLE);
  int exitCode = kExitOk;
  if (!ParseCommand(
          parser, "info",
          "Prints one JSON object per file: file, format, pixelFormat and frames, and for the games'\n"
          "backgrounds kept in SPR and S16 files a background such as \"background 8352 x 1200 (464 tiles)\".\n"
          "With --att, \"att\" names the attachment file and \"points\" lists each frame's [x, y] points\n"
          "(null when there is none); what is wrong with the file is a warning.",
          args, console, exitCode))
    return exitCode;
  const bool withPoints = parser.FoundSwitch("att") == wxCMD_SWITCH_ON;

  // An agent or COB stands for the pictures inside, one line each.
  std::vector<wxString> paths;
  for (size_t i = 0; i < parser.GetParamCount(); ++i) {
    const wxString path = parser.GetParam(i);
    if (!IsContainerPath(path)) {
      paths.push_back(path);
      continue;
    }
    const ContainerListing listing = LoadContainerListing(path);
    if (!listing.ok) {
      exitCode = PrintFileError(console, path, listing.Text());
      continue;
    }
    for (const ContainerEntry& entry : listing.entries) paths.push_back(JoinContainerPath(path, entry.name));
  }
  // Counted after containers are expanded, so an agent with two pictures plus one sprite makes
  // three in the progress labels.
  const size_t count = paths.size();
  TerminalProgress progress(console);
  for (size_t i = 0; i < count; ++i) {
    const wxString& path = paths[i];
    // Only the records are read where they tell the sizes: no pixel is
    // decoded to print them.
    SpriteHeader result = LoadSpriteHeader(path, progress.Callback(ImportFileLabel(i, count, path)));
    progress.Clear();
    if (!result.ok) {
      exitCode = PrintFileError(console, path, result.Text());
      continue;
    }
    // The games' backgrounds are named as such, between format and pixel format.
    const std::optional<BackgroundLayout> layout = BackgroundTilesLayout(result.format, result.frameSizes);
    // Carries its own leading comma, so a file that is no background gets no such field at all,
    // unlike pixelFormat, which is present even when null.
    const wxString backgroundField =
        layout ? wxString::Format(",\"background\":%s", JsonQuote(BackgroundDescription(*layout))) : wxString();
    console.out(wxString::Format("{\"file\":%s,\"format\":%s%s,\"pixelFormat\":%s,\"frames\":", JsonQuote(path),
                                 JsonQuote(PictureOrFormatName(result.format, result.picture)), backgroundField,
                                 PixelFormatJson(result)) +
                JsonFrameSizes(result.frameSizes) + (withPoints ? JsonPoints(path, result.frameSizes, console) : "") +
                "}\n");
  }
  return exitCode;
}

// Goes on loading after an input fails, so one run reports all the bad files, but saves only when
// none failed.
int RunConvert(const std::vector<wxString>& args, const CliConsole& console) {
  CommandParser parser;
  parser.AddOption("o", "output", "the file to write", wxCMD_LINE_VAL_STRING, wxCMD_LINE_OPTION_MANDATORY);
  parser.Completes(ValueKind::WriteFile);
  AddOutputFormatOptions(parser, "the first 16-bit input's, or 565");
  parser.AddParam("INPUT", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_MULTIPLE);
  int exitCode = kExitOk;
  if (!ParseCommand(parser, "convert",
                    "Saves the frames of all inputs, in order, as one file. Inputs are any files the editor\n"
                    "can open, ordinary pictures included.",
                    args, console, exitCode))
    return exitCode;

  OutputTarget target;
  wxString error;
  PixelFormat16 pixelFormat;
  bool pixelFormatGiven = false;
  if (!ReadOutputOptions(parser, target, pixelFormat, pixelFormatGiven, error))
    return UsageError(console, "convert", error);

  std::vector<wxString> inputs;
  for (size_t i = 0; i < parser.GetParamCount(); ++i) inputs.push_back(parser.GetParam(i));
  FrameList frames;
  // The attachment points of every input, when each has them, go with the frames.
  BodyPoints points;
  bool allHavePoints = true;
  bool sixteenBitSeen = false;
  TerminalProgress progress(console);
  for (size_t i = 0; i < inputs.size(); ++i) {
    SpriteLoadResult result = LoadInput(inputs[i], i, inputs.size(), progress);
    if (!result.ok) {
      progress.Clear();
      exitCode = PrintFileError(console, inputs[i], InputFailureText(result));
      continue;
    }
    // The first 16-bit input decides unless --pixel-format was given: a PNG, then a 555 sprite,
    // then a 565 sprite are saved as 555.
    if (!pixelFormatGiven && !sixteenBitSeen && IsSixteenBit(result.format)) {
      pixelFormat = result.pixelFormat;
      sixteenBitSeen = true;
    }
    BodyPoints own = LoadPointsBeside(inputs[i], FrameSizes(result.frames));
    // Once one input lacks points this stays false and none are saved, because a table with gaps
    // would no longer match the frames. It must be worked out before own is moved from below.
    allHavePoints = allHavePoints && !own.frames.empty();
    // The first input's set is taken whole, with its layout and path, so a single input keeps both
    // for CarriedPoints.
    if (i == 0) {
      points = std::move(own);
    } else if (allHavePoints) {
      // Appended in the same order as the frames, so entry n belongs to output frame n: after an
      // input of 3 frames, the next input's first set lands at index 3.
      points.frames.insert(points.frames.end(), own.frames.begin(), own.frames.end());
      points.layout.lines = points.frames;  // one line per frame: the inputs' sets no longer line up
      points.path.clear();
    }
    frames.insert(frames.end(), result.frames.begin(), result.frames.end());
  }
  progress.Clear();
  if (exitCode != kExitOk) return exitCode;
  return SaveOutput(target, frames, pixelFormat, inputs, console,
                    allHavePoints ? CarriedPoints(points, points.frames, target) : std::vector<CompanionFile>());
}

// Checks the options, the frame list and the target names before it makes a folder or writes a
// picture, so a refused command leaves the disk as it was.
int RunExport(const std::vector<wxString>& args, const CliConsole& console) {
  CommandParser parser;
  parser.AddLongOption("name", "the start of every file name (default: the input's name without extension)");
  parser.Completes(ValueKind::Text);
  parser.AddLongOption("frames", "the frames to export, such as 0,3-5 (default: all)");
  parser.Completes(ValueKind::Text);
  parser.AddLongSwitch("background", "write a game background's tiles as one picture, NAME.png");
  AddMediaExportOptions(parser);
  parser.AddParam("INPUT");
  parser.AddParam("OUTDIR", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
  parser.Completes(ValueKind::Folder);
  int exitCode = kExitOk;
  if (!ParseCommand(parser, "export",
                    "Writes frames as PNG files named like the editor's Export All Frames: NAME_0000.png,\n"
                    "NAME_0001.png, ... (the number is the frame's index). OUTDIR is created when missing.\n"
                    "With --gif or --sheet (no OUTDIR) the frames go into one animated GIF or one sheet PNG\n"
                    "with its JSON frame list beside it, as the editor's Export Animation and Export Sheet.",
                    args, console, exitCode))
    return exitCode;
  // Comes before the OUTDIR check because these exports take no folder, which is also why OUTDIR
  // is declared optional.
  if (WantsMediaExport(parser)) return RunMediaExport(parser, console);
  if (parser.GetParamCount() < 2) return UsageError(console, "export", "OUTDIR is missing");

  wxString input = parser.GetParam(0), folder = parser.GetParam(1);
  wxString base = ExportBaseName(input), framesText;
  if (parser.Found("name", &base) &&
      (base.empty() || base.find_first_of(wxFileName::GetPathSeparators()) != wxString::npos))
    return UsageError(console, "export", "--name must be a file name without folders");

  const bool background = parser.Found("background");
  if (background && parser.Found("frames"))
    return UsageError(console, "export", "--background exports no single frames");

  TerminalProgress progress(console);
  SpriteLoadResult result = LoadInput(input, 0, 1, progress);
  progress.Clear();
  if (!result.ok) return PrintFileError(console, input, InputFailureText(result));
  if (background) {
    const std::optional<BackgroundLayout> layout = BackgroundTilesLayout(result.format, result.frames);
    if (!layout)
      return PrintFileError(console, input,
                            "This file is not a background: an SPR of 464 or an S16 of 928 frames of 144 x 150.");
    wxImage picture = JoinBackgroundTiles(result.frames, *layout);
    if (!picture.IsOk())
      return PrintFileError(console, input, "There is not enough memory to put the background together.");
    // From here the joined picture is the only frame, so chosen becomes just index 0 and the steps
    // below differ for a background only in the file name.
    result.frames = {std::move(picture)};
  }
  std::vector<size_t> chosen;
  if (parser.Found("frames", &framesText)) {
    wxString error;
    // Needs the loaded file, since indices are checked against its frame count: with 6 frames,
    // "0,3-5" gives 0, 3, 4 and 5, while 6 is refused.
    if (!ParseFrameList(framesText, result.frames.size(), chosen, error)) return UsageError(console, "export", error);
  } else {
    for (size_t i = 0; i < result.frames.size(); ++i) chosen.push_back(i);
  }

  // A folder that is not there yet appears with the files in it, at the end;
  // the folders above it are made now.
  const bool newFolder = !wxFileName::DirExists(folder);
  if (newFolder && wxFileName::Exists(folder)) return PrintFileError(console, folder, "Could not create the folder.");
  std::vector<wxString> targets;
  for (size_t index : chosen) {
    targets.push_back(wxFileName(folder, background ? base + ".png" : ExportFrameFileName(base, index)).GetFullPath());
    // Only a name that exists can be the input: one look at each of
    // thousands of new names instead of comparing their full paths.
    if (!newFolder && wxFileExists(targets.back()) && SameFile(targets.back(), input))
      return PrintFileError(console, targets.back(),
                            "This is the input file; exporting would replace it. Choose another --name or folder.");
  }

  // For a missing out/sprites, made is out/sprites and above is out. Missing folders down to above
  // are created here, while made is left to ExportPngFiles. Both stay empty when the folder exists
  // or no frame is chosen.
  const wxString made = newFolder && !targets.empty() ? platform::FolderOf(targets.front()) : wxString();
  const wxString above = made.empty() ? wxString() : platform::FolderOf(made);
  if (!above.empty() && !wxFileName::DirExists(above) && !wxFileName::Mkdir(above, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
    return PrintFileError(console, folder, "Could not create the folder.");

  // These point into result.frames, so that list must not change until ExportPngFiles has
  // returned.
  std::vector<const wxImage*> pictures;
  for (size_t index : chosen) pictures.push_back(&result.frames[index]);
  const PngFilesResult exported = ExportPngFiles(
      pictures, targets,
      [&](size_t i) {
        progress.Report(static_cast<int>(i), static_cast<int>(chosen.size()), ExportFrameMessage(i, chosen.size()));
        return true;
      },
      made);
  // A failure on the new folder itself, before any picture, is reported under the OUTDIR as typed
  // and without the note about exported frames.
  if (!exported.ok() && !made.empty() && exported.failedPath == made && exported.written == 0) {
    progress.Clear();
    return PrintFileError(console, folder, "Could not create the folder.");
  }
  if (!exported.ok()) {
    progress.Clear();
    PrintFileError(console, exported.failedPath, exported.failure.Text());
    // Counts the pictures finished before the failure, so when the fourth of ten fails the note
    // says 3 of 10.
    const size_t i = exported.written;
    console.err(i == 0 ? wxString("note: no frame was exported\n")
                       : wxString::Format("note: %zu of %zu frames were exported before this one\n", i, chosen.size()));
    return kExitFileError;
  }
  return kExitOk;
}

}  // namespace cli
