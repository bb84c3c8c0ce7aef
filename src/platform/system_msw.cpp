// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/msw/wrapwin.h>

#include <shellapi.h>

#include <io.h>

#include <climits>
#include <clocale>
#include <string>

#include "platform/system.h"

namespace platform {

wxString SystemErrorText(int error) {
  const DWORD code = static_cast<DWORD>(error);
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  wxString result = length ? wxString(text, length) : wxString::Format("system error %lu", code);
  ::LocalFree(text);
  result.Trim();
  if (result.EndsWith(".")) result.RemoveLast();
  return result;
}

uint64_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

namespace {

// The volume's serial number and the file's index: what st_dev and st_ino
// are elsewhere (the C library's st_ino is always 0 on Windows).
bool Identify(const wxString& path, BY_HANDLE_FILE_INFORMATION& info) {
  // No access asked for, only the attributes; FILE_FLAG_BACKUP_SEMANTICS lets
  // a folder be opened too.
  HANDLE file = ::CreateFileW(path.wc_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  return ok;
}

}  // namespace

FileIdentity CompareFiles(const wxString& a, const wxString& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  if (!Identify(a, first) || !Identify(b, second)) return FileIdentity::Unknown;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
                 first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow
             ? FileIdentity::Same
             : FileIdentity::Different;
}

void SetUpConsole() {
  // The programs write UTF-8; the console shows it as such whatever the
  // system's code page.
  ::SetConsoleOutputCP(CP_UTF8);
  std::setlocale(LC_NUMERIC, "C");
}

void WriteText(FILE* stream, const char* utf8, size_t length) {
  // UTF-8 bytes written to a console are read in its code page, which
  // SetConsoleOutputCP does not reach everywhere (older consoles, Wine's);
  // characters are shown as they are.
  fflush(stream);
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (length > 0 && length < INT_MAX && ::GetConsoleMode(handle, &mode)) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    DWORD written = 0;
    if (n > 0 && ::MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), &wide[0], n) == n &&
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(n), &written, nullptr))
      return;
  }
  fwrite(utf8, 1, length, stream);
  fflush(stream);
}

bool ErrorIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 0;
}

std::vector<wxString> ProgramArguments(int, char**) {
  // The narrow argv holds the arguments in the system's code page, which
  // loses every character outside it; the wide command line has them all.
  std::vector<wxString> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(wide[i]);
  ::LocalFree(wide);
  return args;
}

}  // namespace platform

#endif  // __WXMSW__
