// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture_export.h"

#include <new>

#include "formats/batches.h"
#include "formats/file_io.h"
#include "formats/frame_image.h"
#include "parallel/parallel.h"

PngFilesResult ExportPngFiles(const std::vector<const wxImage*>& frames, const std::vector<wxString>& paths,
                              const std::function<bool(size_t)>& progress, const wxString& newFolder) {
  PngFilesResult result;
  const size_t count = std::min(frames.size(), paths.size());
  std::vector<std::vector<uint8_t>> pngs(count);
  std::vector<uint8_t> encoded(count, 0);
  BatchFileWriter writer;
  if (!newFolder.empty()) {
    if ((result.failure = writer.IntoNewFolder(newFolder))) {
      result.failedPath = newFolder;
      return result;
    }
  }
  const auto pixels = [&](size_t i) {
    return uint64_t(std::max(frames[i]->GetWidth(), 1)) * uint64_t(std::max(frames[i]->GetHeight(), 1));
  };
  const auto encode = [&](size_t first, size_t end) {
    parallel::ForEach(first, end, [&](size_t i) { encoded[i] = EncodePng(*frames[i], pngs[i]) ? 1 : 0; });
  };
  // Writes [first, end) in order; false at the first file that fails.
  const auto write = [&](size_t first, size_t end) {
    std::vector<FileReplacement> files;
    for (size_t i = first; i < end; ++i) files.push_back({paths[i], pngs[i].data(), pngs[i].size()});
    size_t written = 0;
    Failure failure;
    try {
      failure = writer.WriteAll(files, written);
    } catch (...) {
      result.written = first + written;
      throw;
    }
    for (size_t i = first; i < end; ++i) std::vector<uint8_t>().swap(pngs[i]);
    result.written = first + written;
    if (failure) {
      result.failure = failure;
      result.failedPath = paths[first + written];
      return false;
    }
    return true;
  };
  // One batch is written while the next is encoded on the other cores: the
  // files' system calls wait on the folder's lock more than on the cores, so
  // encoding after them would leave those cores idle. progress(i) and the
  // check of file i's encoding come, in order, before any file of its batch
  // is written.
  // The door of the frame exports: running out of memory stops the run at
  // the first file not yet written, and those written stay.
  try {
    uint64_t batchPixels = 1;
    size_t first = 0, end = batches::NextBatchEnd(0, count, pixels, batchPixels);
    encode(first, end);
    while (first < count) {
      size_t stop = first;  // the batch's files to write: [first, stop)
      for (; stop < end; ++stop) {
        if (progress && !progress(stop)) {
          result.cancelled = true;
          break;
        }
        if (!encoded[stop]) {
          result.failedPath = paths[stop];
          result.failure = {FileError::PictureUnencodable, {}};
          break;
        }
      }
      const bool last = stop < end || end == count;
      const size_t next = last ? end : batches::NextBatchEnd(end, count, pixels, batchPixels);
      bool written = true;
      parallel::ForEach(0, 2, [&](size_t task) {
        if (task == 0)
          written = write(first, stop);
        else
          encode(end, next);
      });
      if (!written || last) break;
      first = end;
      end = next;
    }
  } catch (const std::bad_alloc&) {
    result.failedPath = paths[std::min(result.written, count - 1)];
    result.failure = {FileError::OutOfMemoryWriting, {}};
  }
  // The files written so far go into place, whatever stopped the run.
  const Failure synced = writer.Finish();
  if (synced && result.failedPath.empty()) {
    result.failure = synced;
    result.failedPath = synced.detail.path;
    for (size_t i = 0; i < count; ++i)
      if (paths[i] == synced.detail.path) result.written = std::min(result.written, i);
    if (synced.detail.path == newFolder) result.written = 0;
  }
  return result;
}
