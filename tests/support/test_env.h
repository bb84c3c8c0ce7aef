// SPDX-License-Identifier: GPL-3.0-or-later
// Test environment shared by every test program.
#pragma once

#include <string>
#include <vector>

// Defined in a build under AddressSanitizer or ThreadSanitizer, whose shadow
// memory does not fit a capped address space and whose operator new is their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSALOOM_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESSALOOM_SANITIZED_BUILD 1
#endif
#endif

namespace testenv {

// Points HOME and the XDG folders at a new temporary folder, so that nothing a
// test does can reach the real user's settings. Called by both test mains
// before anything else runs. The folder and all below it are removed when the
// test program ends, however it ends (a crash or a kill included).
void IsolateHome();

// The temporary home made by IsolateHome.
const std::string& HomeDir();

// A fresh, empty folder below the temporary home.
std::string MakeTempDir(const std::string& tag = "t");

// Whether the page holding `address` is mapped in this process: memory given
// back to the system is not.
bool Mapped(const void* address);

// The separator of the paths the core makes (a backslash on Windows), and a
// path written with it, for comparing with what the core gives back.
#ifdef _WIN32
inline const std::string kSeparator = "\\";
#else
inline const std::string kSeparator = "/";
#endif
inline std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = kSeparator[0];
  return path;
}

// Makes link a symbolic link to target (a path from the link's folder);
// false where the system made none: Wine 8's CreateSymbolicLinkW returns
// success and does nothing.
bool MakeSymbolicLink(const std::string& target, const std::string& link);
// Whether path is itself a symbolic link.
bool IsSymbolicLink(const std::string& path);
#ifdef _WIN32
#define TESSALOOM_NO_SYMBOLIC_LINKS_HERE "this system makes no symbolic links (Wine's CreateSymbolicLinkW does nothing)"
#endif

#ifdef _WIN32
// Windows has no fork: a test that needs a child process (to kill it) starts
// this program again to run one body, registered under a name, with its
// arguments as text; the child runs nothing else and makes no home of its
// own (the parent's is in its environment).
using ChildBody = int (*)(const std::vector<std::string>& args);
struct ChildBodyName {
  ChildBodyName(const char* name, ChildBody body);
};
// Runs the body in a child process and waits for it: the child's exit code.
unsigned long RunInChild(const std::string& name, const std::vector<std::string>& args);
// What main calls first: in a child, runs its body and gives its exit code;
// -1 in the test program itself.
int RunChildBody(int argc, char** argv);
// The exit code of a process ended by TerminateProcess in the tests, as a kill.
constexpr unsigned long kKilled = 137;
#endif

}  // namespace testenv
