// SPDX-License-Identifier: GPL-3.0-or-later
// The test environment on Windows: a temporary home in the user's temporary
// folder, removed when the test program ends, and the tests' child processes.
#include "test_env.h"

#include <wx/msw/wrapwin.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testenv {
namespace {
// UTF-8 with forward slashes, as NewFolder returns it, so it goes through u8path before each use
// as a path here. Empty until IsolateHome has run.
std::string homeDir;

void RemoveHomeAtExit() {
  if (homeDir.empty()) return;
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of an exit handler,
  // which would terminate the program.
  std::filesystem::remove_all(std::filesystem::u8path(homeDir), ignored);
}

// A new folder below parent named tag-XXXXXX, as mkdtemp makes.
std::string NewFolder(const std::filesystem::path& parent, const std::string& tag) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    // The mask keeps 24 bits, which is at most six hex digits; the padding makes it exactly six,
    // so 0x2AF gives "0002af".
    std::snprintf(suffix, sizeof suffix, "%06llx", static_cast<unsigned long long>(random() & 0xFFFFFF));
    std::filesystem::path path = parent / (tag + "-" + suffix);
    std::error_code error;
    // A name already taken yields false without an error, so the loop draws another; other
    // failures are retried too, until the attempts run out.
    if (std::filesystem::create_directory(path, error)) return path.generic_u8string();
  }
  throw std::runtime_error("could not make a temporary folder in " + parent.u8string());
}
}  // namespace

void IsolateHome() {
  homeDir = NewFolder(std::filesystem::temp_directory_path(), "tessaloom-test");
  std::atexit(RemoveHomeAtExit);
  // The toolkit and the tests find the home through these.
  _putenv_s("HOME", homeDir.c_str());
  _putenv_s("USERPROFILE", homeDir.c_str());
  // The core's backups and journals of saves in place (platform::CacheFolder).
  const std::string local = homeDir + "/AppData/Local";
  std::filesystem::create_directories(std::filesystem::u8path(local));
  _putenv_s("LOCALAPPDATA", local.c_str());
}

const std::string& HomeDir() { return homeDir; }

std::string MakeTempDir(const std::string& tag) { return NewFolder(std::filesystem::u8path(homeDir), tag); }

bool Mapped(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  // Reserved address space without memory behind it does not count as mapped, only committed pages
  // do.
  return VirtualQuery(address, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  std::wstring to = std::filesystem::u8path(target).wstring();
  std::replace(to.begin(), to.end(), L'/', L'\\');
  const std::wstring name = std::filesystem::u8path(link).wstring();
  // Windows tells folder links from file links when they are made, so the target is looked up from
  // the link's folder first. A target that does not exist yet gets a file link.
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                      (std::filesystem::is_directory(std::filesystem::u8path(link).parent_path() / to)
                           ? SYMBOLIC_LINK_FLAG_DIRECTORY
                           : 0);
  return CreateSymbolicLinkW(name.c_str(), to.c_str(), flags) && IsSymbolicLink(link);
}

bool IsSymbolicLink(const std::string& path) {
  // These are the attributes of the link itself, not of its target, so a link whose target is gone
  // is still found.
  const DWORD attributes = GetFileAttributesW(std::filesystem::u8path(path).wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {
const char kChildOption[] = "--tessaloom-child";

// Built on first use, so that a ChildBodyName constructed during static initialisation in another
// source file finds the map ready.
std::map<std::string, ChildBody>& ChildBodies() {
  static std::map<std::string, ChildBody> bodies;
  return bodies;
}

// One argument of a command line; the tests' arguments hold no quotes.
std::wstring Quoted(const std::string& text) {
  if (text.find('"') != std::string::npos) throw std::runtime_error("a quote in a child's argument: " + text);
  return L"\"" + std::filesystem::u8path(text).wstring() + L"\"";
}
}  // namespace

ChildBodyName::ChildBodyName(const char* name, ChildBody body) { ChildBodies()[name] = body; }

unsigned long RunInChild(const std::string& name, const std::vector<std::string>& args) {
  wchar_t program[MAX_PATH];
  if (GetModuleFileNameW(nullptr, program, MAX_PATH) == 0) return ~0ul;
  std::wstring line = Quoted(std::filesystem::path(program).u8string()) + L" " +
                      std::filesystem::u8path(kChildOption).wstring() + L" " + Quoted(name);
  for (const std::string& arg : args) line += L" " + Quoted(arg);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the mutable buffer. The null environment
  // hands down this process's own, including the variables set by IsolateHome.
  if (!CreateProcessW(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return ~0ul;
  // Without the wait the exit code could be read as that of a process still running.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = ~0ul;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

int RunChildBody(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], kChildOption) != 0) return -1;
  const auto found = ChildBodies().find(argv[2]);
  // This code and the one below come back to the parent through RunInChild like a body's own
  // result.
  if (found == ChildBodies().end()) return 3;
  wxInitializer init;
  if (!init.IsOk()) return 2;
  // With the arguments program, option, name, a, b, argc is 5 and the body gets {a, b}; with argc
  // 3 it gets an empty list. The toolkit stays initialised until the body has returned.
  return found->second(std::vector<std::string>(argv + 3, argv + argc));
}

}  // namespace testenv
