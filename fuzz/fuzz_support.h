// Shared setup for the reader fuzzers: wx base and the image handlers, once,
// and a private folder for harnesses that must go through files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzsupport {

inline void InitOnce() {
  static bool done = [] {
    static wxInitializer init;
    wxInitAllImageHandlers();
    wxLog::EnableLogging(false);
    return true;
  }();
  (void)done;
}

// A folder of this process's own under /tmp.
inline const std::string& Folder() {
  static std::string dir = [] {
    std::string d = "/tmp/tessaloom-fuzz-" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
  }();
  return dir;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace fuzzsupport
