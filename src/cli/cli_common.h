// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces every command uses: its parser with the tool's help and usage
// errors, the two kinds of failure message, and loading and saving with
// progress and notices.
#pragma once

#include <wx/cmdline.h>
#include <wx/string.h>

#include <vector>

#include "cli/cli_arguments.h"
#include "cli/cli_console.h"
#include "document/body_points.h"
#include "formats/sprite_file.h"

namespace cli {

// "tessaloom-cli convert: <what> (see 'tessaloom-cli convert --help')"; exit 2.
int UsageError(const CliConsole& console, const wxString& command, const wxString& message);

// "<file>: <reason>"; exit 1.
int PrintFileError(const CliConsole& console, const wxString& file, const wxString& reason);

// Parses a command's arguments. Returns true when the command should run;
// otherwise exitCode is set (0 after printing the help, 2 after a usage error).
// usageExtra names arguments the parser does not see, for the usage line.
// Nothing a command does before this call may have effects: the completion
// runs commands up to here to learn their arguments (CliConsole::describe).
bool ParseCommand(CommandParser& parser, const wxString& command, const wxString& summary,
                  const std::vector<wxString>& args, const CliConsole& console, int& exitCode,
                  const wxString& usageExtra = wxString());

// The --format, --pixel-format and --dither options of every command that saves, the
// format names taken from the registry; pixelDefault ends the second's help.
void AddOutputFormatOptions(CommandParser& parser, const wxString& pixelDefault);

// Reads -o, --format and --pixel-format as added above into the target and
// the pixel format; false with a usage error's text when they do not fit.
bool ReadOutputOptions(const CommandParser& parser, OutputTarget& target, PixelFormat16& pixelFormat,
                       bool& pixelFormatGiven, wxString& error);

// "8G", "512M", "2GiB", "1000000" (bytes): the memory limit of --max-memory
// as RGBA pixels, never above what the program can hold at all.
bool ParseMemoryLimit(const wxString& text, uint64_t& pixels);

// The pixels every later LoadInput may decode.
void SetLoadPixelLimit(uint64_t pixels);

// Loads the position-th of count inputs within the pixel limit; the bar shows the editor's import
// label before each message. One bar serves all inputs, as one progress
// dialog serves a whole import.
SpriteLoadResult LoadInput(const wxString& path, size_t position, size_t count, TerminalProgress& progress);
// The options LoadInput reads with, for inputs loaded another way (into a document).
LoadOptions InputOptions(const wxString& path, size_t position, size_t count, TerminalProgress& progress);
// What failed, for stderr; for an input refused only for the pixel limit,
// with the option that raises it.
wxString InputFailureText(const SpriteLoadResult& result);
wxString InputFailureText(const Failure& failure, uint64_t neededPixels);

// Saves frames to the target through the editor's save, with progress;
// padding notices become warnings. inputs are the files this run read: none
// of them may be replaced unless it is the target itself.
// companions (an attachment file) are written in the same save.
int SaveOutput(const OutputTarget& target, const FrameList& frames, PixelFormat16 pixelFormat,
               const std::vector<wxString>& inputs, const CliConsole& console,
               std::vector<CompanionFile> companions = {});

// The attachment file to carry along with frames saved to the target, when
// the target is a sprite: the points read beside the input, as they are now.
std::vector<CompanionFile> CarriedPoints(const BodyPoints& source, const PointTable& points, const OutputTarget& target);

}  // namespace cli
