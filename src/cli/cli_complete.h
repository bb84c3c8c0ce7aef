// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's completion of tessaloom-cli command lines, answered by the tool
// itself from its command table and each command's parser, so the completion
// script holds no list of its own:
//
//   tessaloom-cli --complete WORD...
//
// WORDs are the command line after the program's name up to the word being
// completed, which comes last and may be empty. The answer is one line naming
// what is wanted, then its items one a line:
//   words    the candidates that start with the last word
//   files    the extensions (lower case, no dot) of the files wanted; no
//            extensions means any file
//   folders  a folder
//   none     nothing can be offered (a number, a frame list, a name)
#pragma once

#include <wx/string.h>

#include <vector>

#include "cli/cli_parser.h"

namespace cli {

struct Completion {
  enum class Kind { Words, Files, Folders, None };
  Kind kind = Kind::None;
  std::vector<wxString> items;
};

// The answer's text, as described above.
wxString CompletionText(const Completion& completion);

// The extensions of the files the commands read: every format of the format
// registry, game formats and pictures, as the editor's Open dialog lists them.
std::vector<wxString> ReadableExtensions();

// The extensions of the files the commands write: the registry's writable
// game formats.
std::vector<wxString> WritableExtensions();

// Completes the first word: a command, or an option of the tool itself.
Completion CompleteCommandName(const std::vector<wxString>& commands, const wxString& current);

// Completes the last of words (the words after the command's name) from
// the command's recorded arguments.
Completion CompleteArguments(const std::vector<ArgumentEntry>& entries, const std::vector<wxString>& words);

}  // namespace cli
