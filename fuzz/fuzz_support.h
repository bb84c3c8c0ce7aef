// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "formats/picture_decode.h"
#include "formats/sprite_file.h"

namespace fuzzsupport {

inline void InitOnce() {
  static bool done = [] {
    static wxInitializer init;
    wxInitAllImageHandlers();
    SetUpPictureDecoding();
    // An assertion inside the toolkit is a finding, as a crash is.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
          std::fprintf(stderr, "%s:%d: %s: %s %s\n", file.utf8_str().data(), line, func.utf8_str().data(),
                       cond.utf8_str().data(), msg.utf8_str().data());
          __builtin_trap();
        });
    wxLog::EnableLogging(false);
    return true;
  }();
  (void)done;
}

// The budget every harness reads with: the same checks as any limit, and
// each run stays fast enough for millions of them.
inline LoadOptions Options() {
  LoadOptions options([](int, int, const wxString&) { return true; });
  options.maxPixels = uint64_t{1} << 22;
  return options;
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
