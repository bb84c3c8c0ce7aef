// SPDX-License-Identifier: GPL-3.0-or-later
// Test environment shared by every test program.
#pragma once

#include <string>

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

}  // namespace testenv
