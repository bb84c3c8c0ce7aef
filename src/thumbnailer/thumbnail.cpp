// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbnailer/thumbnail.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/frame_scale.h"
#include "formats/frame_image.h"
#include "formats/sprite_file.h"

wxImage FitThumbnail(const wxImage& frame, int size) {
  if (!frame.IsOk() || size <= 0 || frame.GetWidth() <= 0 || frame.GetHeight() <= 0) return wxImage();
  const int w = frame.GetWidth();
  const int h = frame.GetHeight();
  const double scale = std::min(static_cast<double>(size) / w, static_cast<double>(size) / h);
  const int tw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, size);
  const int th = std::clamp(static_cast<int>(std::lround(h * scale)), 1, size);
  return ScaleFrame(frame, tw, th);
}

namespace {

const char kTooLarge[] = "The file is too large to make a thumbnail of.";

// Only the first frame is shown, and it must fit the thumbnailer's own
// budget: it runs unasked on every file a file manager lists.
LoadOptions ThumbnailLoad() {
  LoadOptions options;
  options.maxPixels = kMaxThumbnailPixels;
  options.maxFrames = 1;
  return options;
}

wxImage FirstFrame(const SpriteLoadResult& result, wxString& error) {
  if (!result.ok) {
    error = result.failure ? result.Text() : wxString("The file could not be read.");
    return wxImage();
  }
  if (result.frames.empty() || !result.frames.front().IsOk()) {
    error = "The file holds no frames.";
    return wxImage();
  }
  return result.frames.front();
}

}  // namespace

wxImage LoadThumbnailFrame(const wxString& path, wxString& error) {
  if (!wxFileName::Exists(path)) {
    error = "The file does not exist.";
    return wxImage();
  }
  // A pipe or a device would block or never end.
  if (!wxFileName::FileExists(path)) {
    error = "This is not a regular file.";
    return wxImage();
  }
  wxULongLong length = wxFileName::GetSize(path);
  if (length == wxInvalidSize || length.GetValue() > static_cast<wxULongLong_t>(kMaxThumbnailInputBytes)) {
    error = kTooLarge;
    return wxImage();
  }

  wxLogNull quiet;  // the image library's own complaints would go to stderr
  return FirstFrame(LoadSpriteFile(path, ThumbnailLoad()), error);
}

wxImage ThumbnailFrameOfBytes(const uint8_t* data, size_t size, const wxString& name, wxString& error) {
  if (size > static_cast<uint64_t>(kMaxThumbnailInputBytes)) {
    error = kTooLarge;
    return wxImage();
  }
  wxLogNull quiet;
  return FirstFrame(ReadSpriteBytes(data, size, name, ThumbnailLoad()), error);
}

bool WriteThumbnail(const wxString& inputPath, const wxString& outputPath, int size, wxString& error,
                    wxString& failedPath) {
  failedPath = inputPath;
  wxImage frame = LoadThumbnailFrame(inputPath, error);
  if (!frame.IsOk()) return false;
  wxImage thumbnail = FitThumbnail(frame, size);
  if (!thumbnail.IsOk()) {
    error = "The frame has no pixels.";
    return false;
  }

  std::vector<uint8_t> bytes;
  if (!EncodePng(thumbnail, bytes)) {
    error = "Could not encode the thumbnail as PNG.";
    return false;
  }
  // A failed write never leaves a partial thumbnail that would be shown as if
  // it were whole.
  if (const Failure failure = WriteWholeFile(outputPath, bytes)) {
    failedPath = outputPath;
    error = "Could not write the thumbnail file. " + failure.Text();
    return false;
  }
  return true;
}
