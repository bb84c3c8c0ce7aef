// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture_export.h"

#include <new>

#include "formats/batches.h"
#include "formats/file_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"

PngFilesResult ExportPngFiles(const std::vector<const wxImage*>& frames, const std::vector<wxString>& paths,
                              const std::function<bool(size_t)>& progress) {
  PngFilesResult result;
  const size_t count = std::min(frames.size(), paths.size());
  std::vector<std::vector<uint8_t>> pngs(count);
  std::vector<uint8_t> outOfMemory(count, 0);
  BatchFileWriter writer;
  const auto pixels = [&](size_t i) {
    return uint64_t(std::max(frames[i]->GetWidth(), 1)) * uint64_t(std::max(frames[i]->GetHeight(), 1));
  };
  const auto encode = [&](size_t i) {
    try {
      return EncodePng(*frames[i], pngs[i]);
    } catch (const std::bad_alloc&) {
      outOfMemory[i] = 1;
      return false;
    }
  };
  const auto failure = [&](size_t i) {
    result.failedPath = paths[i];
    return outOfMemory[i] ? limits::OutOfMemoryWriting()
                          : wxString("Could not encode the frame in this picture format.");
  };
  const auto write = [&](size_t i) {
    const Failure failure = writer.Write(paths[i], pngs[i].data(), pngs[i].size());
    std::vector<uint8_t>().swap(pngs[i]);
    if (!failure) return true;
    result.error = failure.Text();
    result.failedPath = paths[i];
    return false;
  };
  const ProgressCallback report = [&](int done, int, const wxString&) {
    result.written = static_cast<size_t>(done);  // the ones before it are written
    if (progress && !progress(static_cast<size_t>(done))) result.cancelled = true;
    return !result.cancelled;
  };
  wxString error;
  const bool whole = batches::RunInOrder(count, pixels, encode, failure, write, report, wxString(), error);
  if (whole) result.written = count;
  if (!result.failedPath.empty() && result.error.empty()) result.error = error;
  // The files written so far go into place, whatever stopped the run.
  const Failure synced = writer.Finish();
  if (synced && result.failedPath.empty()) {
    result.error = synced.Text();
    result.failedPath = synced.detail.path;
    for (size_t i = 0; i < count; ++i)
      if (paths[i] == synced.detail.path) result.written = std::min(result.written, i);
  }
  return result;
}
