// SPDX-License-Identifier: GPL-3.0-or-later
// The processor check: the first code of the process, before the program's
// own static initialisers, in the editor and in both command-line programs.
// It checks for what the build itself requires: a build for x86-64-v3 needs
// AVX2 and its companions everywhere, the default build only its own
// architecture (its AVX2 kernels are chosen at start where the processor has
// them). This unit is compiled for baseline x86-64 so that it can run, and
// explain itself, on a processor without AVX2. It uses C strings only: an
// inline library function it shared with the other units might be linked in
// their AVX2 build.
#if defined(TESSALOOM_REQUIRES_X86_64_V3)
#include <cpuid.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cpu_check.h"
#include "platform/cpu_features.h"

namespace {

bool ForcedToFail() {
  // The same rule as reading the variable into a two-character buffer: only
  // a value of exactly "1" counts.
  const char* value = std::getenv("CREATURES_CPUCHECK_FORCE_FAIL");
  return value && std::strcmp(value, "1") == 0;
}

#if defined(TESSALOOM_REQUIRES_X86_64_V3)
bool HasRequiredFeatures() {
  unsigned int eax, ebx, ecx, edx;
  __cpuid(0, eax, ebx, ecx, edx);
  if (eax < 7) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  if ((ecx & 0x3CD83201u) != 0x3CD83201u) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  if ((ebx & 0x128u) != 0x128u) return false;
  __cpuid(0x80000000u, eax, ebx, ecx, edx);
  if (eax < 0x80000001u) return false;
  __cpuid(0x80000001u, eax, ebx, ecx, edx);
  if ((ecx & 0x21u) != 0x21u) return false;
  return platform::SystemSavesAvxState();
}
#else
bool HasRequiredFeatures() { return true; }
#endif

[[noreturn]] void RefuseToStart() {
  char text[512];
  std::snprintf(text, sizeof text,
                "This version of Tessaloom needs a processor with AVX2 (most PCs from 2013 onward).\n"
                "Please download the compatibility version from %s.\n\nOpen the download page?",
                kDownloadPage);
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  // Only the editor shows a box; the command-line programs say it on stderr
  // alone, since no one may be there to answer a window.
  ShowProcessorRefusal(text, kDownloadPage);
  _exit(1);
}

}  // namespace

// Runs before any constructor of the program (priority 101 is the first one
// open to programs); shared libraries are initialised earlier still, but they
// are built for baseline processors.
__attribute__((constructor(101))) void CheckProcessorFeatures() {
  if (ForcedToFail() || !HasRequiredFeatures()) RefuseToStart();
}
