// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry of tessaloom-cli: wx base without windows, the image
// handlers, and the real standard streams.
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <new>

#include "cli/cli_commands.h"
#include "document/document_names.h"
#include "formats/file_io.h"
#include "formats/picture_decode.h"
#include "platform/system.h"

namespace {

void Write(FILE* stream, const wxString& text) {
  wxScopedCharBuffer bytes = text.utf8_str();
  platform::WriteText(stream, bytes.data(), bytes.length());
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) {
    fputs("tessaloom-cli: could not start the wxWidgets library\n", stderr);
    return 1;
  }
  // Running out of memory anywhere the file doors do not catch it ends the
  // command with the one message; a save cut short leaves its target as it was.
  try {
    platform::SetUpConsole();
    wxInitAllImageHandlers();  // the exports write PNG, BMP and TIFF
    SetUpPictureDecoding();

    const std::vector<wxString> args = platform::ProgramArguments(argc, argv);

    // A save a kill cut short is settled before any file is read.
    for (const InterruptedSave& save : RecoverInterruptedSaves())
      Write(stderr, "tessaloom-cli: " + InterruptedSaveNotice(save) + "\n");

    cli::CliConsole console;
    console.out = [](const wxString& text) { Write(stdout, text); };
    console.err = [](const wxString& text) { Write(stderr, text); };
    console.terminal = platform::ErrorIsTerminal();
    if (console.terminal) {
      if (int columns = platform::TerminalColumns()) console.columns = columns;
    }
    return cli::RunCli(args, console);
  } catch (const std::bad_alloc&) {
    fprintf(stderr, "tessaloom-cli: %s\n", OutOfMemoryText());
    return 1;
  }
}
