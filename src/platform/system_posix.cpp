// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifndef __WXMSW__

#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "platform/system.h"

namespace platform {

// Answers questions about memory, files and the terminal with plain POSIX calls. SetUpConsole
// changes the locale of the whole process and ProgramArguments converts by it, so the set-up comes
// first.
wxString SystemErrorText(int error) { return wxString::FromUTF8(std::strerror(error)); }

uint64_t PhysicalMemory() {
  // sysconf gives -1 for what it cannot tell, which the casts would turn into a huge number. With
  // 4194304 pages of 4096 bytes the result is 16 GiB.
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

FileIdentity CompareFiles(const wxString& a, const wxString& b) {
  struct stat first {
  }, second{};
  if (::stat(a.fn_str(), &first) != 0 || ::stat(b.fn_str(), &second) != 0) return FileIdentity::Unknown;
  // An inode number is unique only within its device, so both must match.
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino ? FileIdentity::Same
                                                                         : FileIdentity::Different;
}

void SetUpConsole() {
  // File names are taken as UTF-8 even when the environment names no locale
  // (as in many build containers).
  std::setlocale(LC_CTYPE, "");
  // This asks about the locale just set, so it must follow that call.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

void WriteText(FILE* stream, const char* utf8, size_t length) {
  fwrite(utf8, 1, length, stream);
  fflush(stream);
}

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

int TerminalColumns() {
  winsize size{};
  // A terminal may report 0 columns, which counts as unknown.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}

std::vector<wxString> ProgramArguments(int argc, char** argv) {
  std::vector<wxString> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace platform

#endif  // !__WXMSW__
