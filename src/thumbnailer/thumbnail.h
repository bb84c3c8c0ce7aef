// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail of a sprite or background file: its first frame (or the whole
// background) scaled to fit a square, for file managers.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// The frame scaled to fit size x size, keeping its aspect ratio: area-averaged
// with alpha weighting when shrinking (no dark fringes from transparent
// pixels), nearest neighbour when enlarging so pixel art stays sharp. The
// result always has an alpha channel; an invalid frame or size gives an
// invalid image.
wxImage FitThumbnail(const wxImage& frame, int size);

// Files larger than this are refused before anything is read: with the frame
// budget below, a thumbnail stays well under 300 MB.
constexpr int64_t kMaxThumbnailInputBytes = int64_t{64} << 20;
// The most pixels a thumbnail's load decodes (the frame shown and, for a
// background, its tiles).
constexpr uint64_t kMaxThumbnailPixels = uint64_t{1} << 24;

// The first frame of the file at path; on failure an invalid image and the
// reason in error. Only that frame is decoded.
wxImage LoadThumbnailFrame(const wxString& path, wxString& error);
// The same for a file's bytes handed over without the file (Explorer's
// stream); name, when known, gives the format by its extension, else the
// leading bytes do.
wxImage ThumbnailFrameOfBytes(const uint8_t* data, size_t size, const wxString& name, wxString& error);

// Loads, scales and writes the thumbnail as PNG to outputPath. On failure
// outputPath is left as it was and error holds the reason.
// failedPath names the file the failure is about: the input, or the output
// when it could not be written.
bool WriteThumbnail(const wxString& inputPath, const wxString& outputPath, int size, wxString& error,
                    wxString& failedPath);
inline bool WriteThumbnail(const wxString& inputPath, const wxString& outputPath, int size, wxString& error) {
  wxString failedPath;
  return WriteThumbnail(inputPath, outputPath, size, error, failedPath);
}
