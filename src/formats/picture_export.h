// SPDX-License-Identifier: GPL-3.0-or-later
// Many frames out as PNG files at once: the frame exports of the editor and
// of tessaloom-cli.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include "formats/errors.h"

#include <functional>
#include <vector>

struct PngFilesResult {
  size_t written = 0;  // files in place, the first ones in order
  bool cancelled = false;
  Failure failure;  // why failedPath could not be written
  wxString failedPath;
  bool ok() const { return !cancelled && failedPath.empty(); }
};

// Writes *frames[i] as a PNG to paths[i], in order, stopping at the first
// failure or when progress(i) (called before file i, on the caller's thread)
// returns false. The PNGs are encoded on every core a batch ahead of the
// batch being written, so only the encoded files in flight are held, and
// written as one BatchFileWriter batch: no file is left partly written, and
// the files written before a stop stay. With newFolder, every path is in
// that folder, which does not exist yet and appears with the files at the end.
PngFilesResult ExportPngFiles(const std::vector<const wxImage*>& frames, const std::vector<wxString>& paths,
                              const std::function<bool(size_t)>& progress, const wxString& newFolder = wxString());
