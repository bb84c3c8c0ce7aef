// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_env.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace testenv {
namespace {
std::string homeDir;
}

void IsolateHome() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaloom-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  homeDir = pattern;
  const std::string sub[] = {"/.config", "/.local", "/.local/share", "/.cache", "/runtime"};
  for (const auto& s : sub) mkdir((homeDir + s).c_str(), 0700);
  setenv("HOME", homeDir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (homeDir + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (homeDir + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (homeDir + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (homeDir + "/runtime").c_str(), 1);
  // Keep GTK quiet and predictable under Xvfb.
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GTK_THEME", "Adwaita", 0);
  // The file chooser stores its state through GSettings; without a session
  // bus dconf cannot, and no test should touch the user's settings anyway.
  setenv("GSETTINGS_BACKEND", "memory", 0);
}

const std::string& HomeDir() { return homeDir; }

std::string MakeTempDir(const std::string& tag) {
  std::string pattern = homeDir + "/" + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

bool Mapped(const void* address) {
  const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~uintptr_t(sysconf(_SC_PAGESIZE) - 1);
  errno = 0;
  return msync(reinterpret_cast<void*>(page), 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

}  // namespace testenv
