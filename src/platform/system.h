// SPDX-License-Identifier: GPL-3.0-or-later
// What the core and the command-line programs ask of the operating system:
// the machine's memory, whether two names lead to one file, and the console.
// One header, an implementation for POSIX systems and one for Windows.
#pragma once

#include <cstdio>

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace platform {

// The system's text for one of its error numbers (errno on POSIX systems,
// GetLastError on Windows), without a final full stop.
wxString SystemErrorText(int error);

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t PhysicalMemory();

enum class FileIdentity { Same, Different, Unknown };

// Whether a and b name one file on disk (hard links and symbolic links
// included). Unknown when either cannot be examined, for instance because it
// does not exist yet.
FileIdentity CompareFiles(const wxString& a, const wxString& b);

// Prepares the process's standard streams for UTF-8 text whatever the
// locale or console code page, with numbers always printed with a decimal
// point.
void SetUpConsole();

// Writes UTF-8 text to stdout or stderr and flushes it; a Windows console
// is given the text as characters, which it shows whatever its code page.
void WriteText(FILE* stream, const char* utf8, size_t length);

// Whether standard error is a terminal (a console window on Windows).
bool ErrorIsTerminal();

// The width in columns of the terminal on standard error; 0 when unknown.
int TerminalColumns();

// The program's arguments without its own name, exactly as given (on Windows
// from the wide-character command line, not the narrow code page one).
std::vector<wxString> ProgramArguments(int argc, char** argv);

}  // namespace platform
