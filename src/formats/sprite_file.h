// SPDX-License-Identifier: GPL-3.0-or-later
// The one door to the sprite file formats: the shared records, the progress
// protocol, the choice of format from a file name, and whole-file load/save.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/errors.h"
#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/picture_probe.h"

enum class SpriteFormat : int32_t { None = 0, S16 = 1, C16 = 2, S32 = 3, BMP = 4, BLK = 5, BLK32 = 6, SPR = 7 };

enum class PixelFormat16 : int32_t { RGB565 = 0, RGB555 = 1 };

// Frames in display and file order; every frame has an alpha channel.
using FrameList = std::vector<wxImage>;

// (done, total, message) -> keep going. Called before each item with its
// 0-based index; total 0 means no measurable progress. May be empty.
using ProgressCallback = std::function<bool(int done, int total, const wxString& message)>;

// Reports item done of total to progress, if there is one. False when the
// caller cancelled; the failure is then Cancelled.
inline bool ReportProgress(const ProgressCallback& progress, size_t done, size_t total, const wxString& message,
                           Failure& failure) {
  if (!progress || progress(static_cast<int>(done), static_cast<int>(total), message)) return true;
  failure = {FileError::Cancelled, {}};
  return false;
}

// What differs between the callers of one reader: how much it may decode, how
// many frames it wants, and where it reports progress (whose false cancels).
struct LoadOptions {
  LoadOptions() = default;
  // A bare progress callback: every other field at its default.
  template <typename F, typename = std::enable_if_t<std::is_constructible_v<ProgressCallback, F>>>
  LoadOptions(F&& callback) : progress(std::forward<F>(callback)) {}

  // Pixels the whole load may decode, frames and working pictures together;
  // checked against the headers before any frame is decoded.
  uint64_t maxPixels = limits::kMaxTotalPixels;
  // Frames wanted from the start of the file; the rest are not decoded.
  size_t maxFrames = SIZE_MAX;
  ProgressCallback progress;
};

struct SpriteLoadResult {
  bool ok = false;
  // Why the load failed, as a code and its detail.
  Failure failure;
  FrameList frames;
  SpriteFormat format = SpriteFormat::None;
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;
  // Pixels the load needs by its headers (0 when it failed before knowing):
  // above the options' maxPixels when it was refused for its size.
  uint64_t neededPixels = 0;
  // What an ordinary picture (or a BMP sheet's picture) really is.
  PictureType picture = PictureType::Unknown;

  void Fail(FileError code, ErrorDetail detail = {}) { failure = {code, std::move(detail)}; }
  // The failure's text, for the program's edge to show; empty when it loaded.
  wxString Text() const { return failure.Text(); }
};

// What a file's records say, read and checked without decoding any pixel: the
// format, the pixel format and the size of each frame the file would load as
// (a background: its one picture). ok false with the reader's own failure
// when the records fail a check reading makes; damaged pixels pass here and
// fail when the pixels are decoded.
struct SpriteHeader {
  bool ok = false;
  Failure failure;
  SpriteFormat format = SpriteFormat::None;
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;
  PictureType picture = PictureType::Unknown;  // an ordinary picture's type, as loading gives it
  std::vector<wxSize> frameSizes;

  wxString Text() const { return failure.Text(); }
};

// A file saved together with the sprite, as one save (an attachment file).
struct CompanionFile {
  wxString path;
  std::vector<uint8_t> bytes;
};

struct SpriteSaveOptions {
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;  // in: S16, C16 and BLK output
  int32_t sheetColumns = 0;                           // in: BMP sheet columns, <= 0 automatic
  bool padded = false;                                // out: the writer had to pad
  size_t mappedColours = 0;                           // out: SPR colours not in the palette, matched to the nearest
  bool backgroundTiles = false;                       // out: one background picture was written as its tiles
  int32_t frameDelay = 5;                             // in: an animation's delay per frame, in 1/100 s
  std::vector<CompanionFile> companions;              // in: written in the same save as the sprite
  bool dither = false;                                // in: SPR colours by error diffusion
};

SpriteFormat FormatFromExtension(const wxString& path);

SpriteLoadResult LoadSpriteFile(const wxString& path, const LoadOptions& options);

// The same door for a file's bytes handed over without the file (a stream
// the system's shell gives): the reader the name's extension picks, or, when
// there is no name, the format the leading bytes show; an agent's first
// picture; else an ordinary picture. A sheet kept with a HED beside it is
// read as its picture alone.
SpriteLoadResult ReadSpriteBytes(const uint8_t* data, size_t size, const wxString& name, const LoadOptions& options);

// The header of the file at `path`, for what needs only counts and sizes
// (the command-line tool's info, a thumbnail's choice of frame): no pixel is
// decoded. Formats whose sizes only decoding tells (sheets, pictures, a PNG
// frame whose own header gives no size) are loaded whole, reporting to
// `progress`.
SpriteHeader LoadSpriteHeader(const wxString& path, const ProgressCallback& progress = {});

// Writes the files and the companions as one save (WriteWholeFiles); when a
// companion is what failed, the failure (CompanionUnwritable) names it.
Failure WriteWithCompanions(std::vector<FileReplacement> files, const std::vector<CompanionFile>& companions);

// The save doors, where running out of memory is caught: a sprite, and all
// its frames as one animation in the format the path's extension names among
// AnimationFormats (formats/registry.h; else the first of them). The old file
// is left as it was on failure.
Failure SaveSpriteFile(const wxString& path, SpriteFormat format, const FrameList& frames, SpriteSaveOptions& options,
                       const ProgressCallback& progress);
Failure SaveAnimation(const wxString& path, const FrameList& frames, int delayHundredths,
                      const ProgressCallback& progress);
