// SPDX-License-Identifier: GPL-3.0-or-later
// The test environment on Windows: a temporary home in the user's temporary
// folder, removed when the test program ends.
#include "test_env.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testenv {
namespace {
std::string homeDir;

void RemoveHomeAtExit() {
  if (homeDir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::u8path(homeDir), ignored);
}

// A new folder below parent named tag-XXXXXX, as mkdtemp makes.
std::string NewFolder(const std::filesystem::path& parent, const std::string& tag) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06llx", static_cast<unsigned long long>(random() & 0xFFFFFF));
    std::filesystem::path path = parent / (tag + "-" + suffix);
    std::error_code error;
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
}

const std::string& HomeDir() { return homeDir; }

std::string MakeTempDir(const std::string& tag) { return NewFolder(std::filesystem::u8path(homeDir), tag); }

bool Mapped(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  return VirtualQuery(address, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT;
}

}  // namespace testenv
