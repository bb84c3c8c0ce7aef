// SPDX-License-Identifier: GPL-3.0-or-later
// tessaloom-thumbnailer -s SIZE INPUT OUTPUT.png
//
// Called by file managers (through tessaloom.thumbnailer) to show the first
// frame of a sprite or a background as the file's icon. Runs without a
// display: wx base and the image library only.
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "document/document_names.h"
#include "document/text_input.h"
#include "formats/file_io.h"
#include "formats/picture_decode.h"
#include "formats/registry.h"
#include "platform/system.h"
#include "thumbnailer/thumbnail.h"
#include "version.h"

namespace {

constexpr int kMaxSize = 4096;

// The formats come from the registry, so the help (and the manual page made
// from it) names every format the thumbnailer entry hands over.
wxString Help() {
  std::vector<wxString> sprites, backgrounds;
  for (const FileFormat* f : FormatsOf(FormatFamily::Game))
    (f->caps.tiles ? backgrounds : sprites).push_back(f->displayName);
  return "Usage: tessaloom-thumbnailer -s SIZE INPUT OUTPUT.png\n"
         "\n"
         "Writes the thumbnail of a Creatures sprite or background file as a PNG picture: the first frame of a "
         "sprite (" +
         JoinWords(sprites, "or") + "), or the whole background (" + JoinWords(backgrounds, "or") +
         "), or for an agent or COB the first of these inside it, scaled to fit SIZE x SIZE pixels with its "
         "transparency kept. File managers run it through the "
         "thumbnailer entry tessaloom.thumbnailer; it needs no display.\n"
         "\n"
         "Options:\n"
         "  -s, --size SIZE   the largest side of the thumbnail in pixels, 1 to 4096\n"
         "  -h, --help        show this help and exit\n"
         "  --version         show the version and exit\n" TESSALOOM_HELP_FOOTER;
}

void Write(FILE* stream, const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  platform::WriteText(stream, bytes.data(), bytes.length());
}

int Usage() {
  std::fprintf(stderr, "usage: tessaloom-thumbnailer -s SIZE INPUT OUTPUT.png\n");
  return 2;
}

bool ParseSize(const wxString& text, int& size) {
  long long value = 0;
  if (!ParseWholeNumber(text, 1, kMaxSize, value)) return false;
  size = static_cast<int>(value);
  return true;
}

int Run(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) {
    std::fprintf(stderr, "tessaloom-thumbnailer: cannot initialise\n");
    return 1;
  }
  // The paths as given: on Windows from the wide-character command line, so
  // every character of a name arrives.
  platform::SetUpConsole();
  const std::vector<wxString> args = platform::ProgramArguments(argc, argv);
  int size = 0;
  wxString paths[2];
  int pathCount = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") {
      Write(stdout, Help());
      return 0;
    }
    if (args[i] == "--version") {
      Write(stdout, "tessaloom-thumbnailer " TESSALOOM_VERSION "\n" TESSALOOM_VERSION_NOTICE);
      return 0;
    }
    if (args[i] == "-s" || args[i] == "--size") {
      if (i + 1 >= args.size() || !ParseSize(args[++i], size)) return Usage();
    } else if (pathCount < 2) {
      paths[pathCount++] = args[i];
    } else {
      return Usage();
    }
  }
  if (size == 0 || pathCount != 2) return Usage();

  SetUpPictureDecoding();
  // Puts back what a killed save left half written; nobody reads this
  // program's messages, so what must be told is left for the editor.
  RecoverInterruptedSaves(false);

  wxString error, failedPath;
  if (!WriteThumbnail(paths[0], paths[1], size, error, failedPath)) {
    Write(stderr, "tessaloom-thumbnailer: " + failedPath + ": " + error + "\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Running out of memory where the file doors do not catch it: one line, and
  // the file manager shows no thumbnail.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tessaloom-thumbnailer: %s\n", OutOfMemoryText());
    return 1;
  }
}
