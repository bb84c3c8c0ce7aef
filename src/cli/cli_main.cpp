// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry of tessaloom-cli: wx base without windows, the image
// handlers, and the real standard streams.
#include <wx/image.h>
#include <wx/init.h>

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "cli/cli_commands.h"
#include "formats/file_io.h"
#include "formats/picture_decode.h"

namespace {

void Write(FILE* stream, const wxString& text) {
  wxScopedCharBuffer bytes = text.utf8_str();
  fwrite(bytes.data(), 1, bytes.length(), stream);
  fflush(stream);
}

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) {
    fputs("tessaloom-cli: could not start the wxWidgets library\n", stderr);
    return 1;
  }
  // File names are taken as UTF-8 even when the environment names no
  // locale (as in many build containers), and numbers always print with a
  // decimal point.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  wxInitAllImageHandlers();  // the exports write PNG, BMP and TIFF
  SetUpPictureDecoding();

  std::vector<wxString> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  // A save a kill cut short is settled before any file is read.
  for (const InterruptedSave& save : RecoverInterruptedSaves())
    Write(stderr, "tessaloom-cli: " + InterruptedSaveNotice(save) + "\n");

  cli::CliConsole console;
  console.out = [](const wxString& text) { Write(stdout, text); };
  console.err = [](const wxString& text) { Write(stderr, text); };
  console.terminal = isatty(STDERR_FILENO) != 0;
  if (console.terminal) console.columns = TerminalColumns();
  return cli::RunCli(args, console);
}
