// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command's arguments: the parser wrapper with the tool's one-line
// usage errors, and the values the commands share (frame lists, formats,
// the output name).
#pragma once

#include <wx/cmdline.h>
#include <wx/string.h>

#include <cstddef>
#include <vector>

#include "cli/cli_parser.h"
#include "formats/sprite_file.h"

namespace cli {

enum ExitCode { kExitOk = 0, kExitFileError = 1, kExitUsage = 2 };

enum class ParseOutcome { Ok, Help, Error };

// Parses args (without the program and command names) with parser, which
// already describes the command; adds -h/--help. On Error, error holds the
// parser's first complaint as one line.
ParseOutcome ParseArguments(wxCmdLineParser& parser, const wxString& usageName, const std::vector<wxString>& args,
                            wxString& error);

// What the parser gets wrong or lets pass, said in the tool's words: an
// option given twice ("--output is given more than once"; the parser keeps
// the last) and a required option missing ("--hue is required"). Arguments
// that ask for help are left to the parser.
bool CheckOptionUse(const std::vector<ArgumentEntry>& entries, const std::vector<wxString>& args, wxString& error);

// Takes "name V1 ... Vcount" out of args, for an option with several values
// (the parser knows only one value per option). Stops looking at "--".
// found tells whether the option was there; false means it was malformed.
bool TakeOptionValues(std::vector<wxString>& args, const wxString& name, size_t count, std::vector<wxString>& values,
                      bool& found, wxString& error);

// A whole decimal number from lowest to highest.
bool ParseInteger(const wxString& text, long lowest, long highest, long& value);

// "0,3-5" into frame indices, ascending and without repeats, each below
// frameCount.
bool ParseFrameList(const wxString& text, size_t frameCount, std::vector<size_t>& frames, wxString& error);

// A writable format's --format name ("s16", "C16", ...); None for anything else.
SpriteFormat ParseFormatName(const wxString& name);

// The names of the formats the tool writes, in lower case ("s16", "c16",
// ...), which are also their extensions.
std::vector<wxString> WritableFormatNames();

// The writable formats by value: their --format names ("s16, c16, ... or
// blk32") or their extensions (".s16, .c16, ... or .blk32").
wxString FormatChoices(bool asExtensions);

// "565" or "555" (an "rgb" in front is accepted).
bool ParsePixelFormatName(const wxString& name, PixelFormat16& value);

struct OutputTarget {
  wxString path;
  SpriteFormat format = SpriteFormat::None;
  bool extensionAdded = false;  // the format's extension was appended to the name given
  bool dither = false;          // SPR colours by error diffusion (--dither)
};

// The editor's Save As rule, with --format standing in for the chosen filter:
// a name whose extension names a format is saved in that format; any other
// name gets the format's extension appended. An extension that contradicts
// --format is refused rather than producing a file that cannot be reopened.
bool ResolveOutputTarget(const wxString& output, const wxString& formatOption, OutputTarget& target, wxString& error);

// True when both name the same file: the same inode when both exist, else
// the same absolute path.
bool SameFile(const wxString& a, const wxString& b);

}  // namespace cli
