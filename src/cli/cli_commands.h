// SPDX-License-Identifier: GPL-3.0-or-later
// tessaloom-cli: batch conversion, inspection, export and TINT for build
// scripts, on the editor's own readers, writers and TINT engine. Each command
// takes the words after its name and returns the process exit code.
#pragma once

#include <wx/string.h>

#include <vector>

#include "cli/cli_console.h"

namespace cli {

// One whole invocation: args are the words after the program name.
int RunCli(const std::vector<wxString>& args, const CliConsole& console);

// The shell's completion (cli_complete.h): words after "--complete".
int RunComplete(const std::vector<wxString>& words, const CliConsole& console);

// The text of "tessaloom-cli --help"; its list of formats comes from the registry.
wxString ToolHelp();

int RunInfo(const std::vector<wxString>& args, const CliConsole& console);
int RunConvert(const std::vector<wxString>& args, const CliConsole& console);
int RunExport(const std::vector<wxString>& args, const CliConsole& console);
int RunTint(const std::vector<wxString>& args, const CliConsole& console);
int RunFitTint(const std::vector<wxString>& args, const CliConsole& console);
int RunTransform(const std::vector<wxString>& args, const CliConsole& console);

class CommandParser;
// export --gif and --sheet (cli_export_media.cpp): the options they add to
// export's parser, whether one was given, and the export itself.
void AddMediaExportOptions(CommandParser& parser);
bool WantsMediaExport(const CommandParser& parser);
int RunMediaExport(const CommandParser& parser, const CliConsole& console);

}  // namespace cli
