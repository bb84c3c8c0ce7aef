// SPDX-License-Identifier: GPL-3.0-or-later
// Every way reading or writing a file can fail, each with its one text. A
// failure is a code and the detail its text names (an item such as "Frame 3",
// numbers such as a size); the text is made only by ErrorText, so no reader
// or writer spells a message of its own and callers can tell failures apart
// by code.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

enum class FileError {
  None = 0,
  Cancelled,  // the progress callback said stop
  // Whole files
  CannotOpenForReading,
  NotARegularFile,  // what it is instead ("a folder", "a named pipe", ...)
  FileEmpty,
  FileTooLarge,
  ShortRead,
  CannotOpenForWriting,
  ShortWrite,
  UnsupportedOutput,
  OutOfMemoryReading,
  OutOfMemoryWriting,
  // Pictures and their sizes
  PictureUnreadable,   // an ordinary picture the library cannot decode
  PictureTooLarge,     // what, width, height, limit
  TotalTooLarge,       // what, limit
  StoredSideTooLarge,  // frame index, width, height, limit
  LoadTooLarge,        // pixels needed, pixels allowed
  PictureUnsupported,  // a picture type no decoder here reads safely
  // Saving frames
  NoFramesToSave,
  // S16 and C16
  SpriteHeaderTooSmall,
  FrameHeadersCut,
  FrameSizeInvalid,    // frame, width, height
  FramePixelsPastEnd,  // frame
  FrameLineMalformed,  // frame, line
  S16TooManyFrames,
  C16TooManyFrames,
  FramesBeyondOffsets,
  // S32
  S32HeaderTooSmall,
  S32FlagMissing,
  FramePngRangeInvalid,  // frame, start, end
  FramePngUnreadable,    // frame
  S32TooManyFrames,
  FramePngUnwritable,  // frame
  S32BeyondOffsets,
  // BLK and BLK32
  BlkHeaderTooSmall,
  BlkNoTiles,
  BlkTileCountMismatch,  // tiles, columns, rows
  TileHeadersCut,
  TileSizeInvalid,      // tile, width, height
  TilePixelsTruncated,  // tile
  TilePngRangeInvalid,  // tile
  TilePngUnreadable,    // tile
  BackgroundNeedsAFrame,
  BackgroundNeedsOneFrame,
  BackgroundEmpty,
  BackgroundTooManyTiles,
  TilePngUnwritable,  // tile
  TilesBeyondOffsets,
  // SPR and palettes
  SprHeaderTooSmall,
  SprTooManyFrames,
  SprEmptyFrame,
  SprFrameInHeaders,  // frame
  SprNoMatching,
  PaletteWrongSize,     // size
  PaletteValueTooHigh,  // byte, value
  // Agents and COBs
  ContainerUnknown,
  ContainerNoPictures,
  ContainerBlockCut,        // block
  ContainerBlockPastEnd,    // name, block
  ContainerFieldsCut,       // block type, block
  ContainerBlockTooLarge,   // name, bytes, limit
  ContainerBlockDamaged,    // name
  ContainerBlockSizeWrong,  // name, bytes
  ContainerEntryMissing,    // entry name
  ContainerNeedsOneFrame,
  ContainerBlockOverflow,
  // BMP sheets
  BmpUndecodable,
  BmpUnwritable,
  HedUnwritable,
  FramesHaveNoPixels,
  HedTooManyFrames,
  BmpFileUnwritable,  // cause
  HedFileUnwritable,  // path, cause
  // Safe saving
  BackupFailed,      // what: the backup folder
  SaveNamesOneFile,  // what and path: the two names of the one file
  // Saving
  CompanionUnwritable,  // path, cause
  PictureTypeUnknown,   // no picture type for the file name
  PictureUnencodable,
  // Exports: sheets and animations
  NoFramesToExport,
  SheetNamesClash,  // path
  SheetOutOfMemory,
  SheetPngUnwritable,
  SheetFileUnwritable,  // path, cause
  SheetCutOutOfMemory,
  FrameListTooDeep,      // JSON name
  FrameListNotJson,      // JSON name
  FrameListNoFrames,     // JSON name
  FrameListTooLong,      // JSON name, frames, limit
  FrameListNoRectangle,  // JSON name, frame
  FrameListRotated,      // JSON name, frame
  FrameListOutside,      // JSON name, frame, x, y, w, h, picture width, height
  FrameListTooLarge,     // JSON name
  FrameListUnreadable,   // JSON name, cause
  GifFrameMissing,
  GifTooLarge,  // limit, width, height
  // The last code: tests walk every code up to it.
  Last = GifTooLarge,
};

// A file whose old content a failed save could not put back, and where that
// content is kept instead.
struct KeptContent {
  wxString file, keptAt;
};

struct Failure;

// What a failure's text names: `what` for the item ("Frame 3", "The
// background") and up to seven numbers, in the order the text uses them (a
// number the text shows as signed is stored as its two's complement).
// A failure of the system also carries the system's error number (its
// reason ends the text), the file it happened to and, for a save that could
// not be undone, where the old contents are kept.
struct ErrorDetail {
  ErrorDetail() = default;
  ErrorDetail(const wxString& what, std::array<uint64_t, 7> n = {}) : what(what), n(n) {}

  wxString what;
  std::array<uint64_t, 7> n{};
  int systemError = 0;
  wxString path;
  std::vector<KeptContent> kept;
  // The failure this one wraps ("Could not write walk.json. <why>").
  std::shared_ptr<const Failure> cause;
  // The noun of the format whose name the file has but whose bytes it plainly
  // is not ("C16 sprite"); the text then starts "This file is not a C16 sprite.".
  wxString notFormat;
};

// The text of a failure with its detail filled in; empty for None. The one
// place a failure becomes words: the windows, the command-line tool and the
// thumbnailer show what this gives.
wxString ErrorText(FileError code, const ErrorDetail& detail = {});

// One failure as the readers, writers and checks pass it on: true when
// something failed.
struct Failure {
  FileError code = FileError::None;
  ErrorDetail detail;
  explicit operator bool() const { return code != FileError::None; }
  wxString Text() const { return ErrorText(code, detail); }
};

// Detail of numbers only.
inline ErrorDetail Numbers(uint64_t a, uint64_t b = 0, uint64_t c = 0) { return ErrorDetail(wxString(), {a, b, c}); }
// Detail naming an item, with numbers.
inline ErrorDetail Named(const wxString& what, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0) {
  return ErrorDetail(what, {a, b, c});
}
// Detail naming an item, wrapping the failure that caused this one.
inline ErrorDetail Because(const wxString& what, Failure cause) {
  ErrorDetail detail(what);
  detail.cause = std::make_shared<const Failure>(std::move(cause));
  return detail;
}

// A failure of the system, with its error number (which ends the text).
inline Failure SystemFailure(FileError code, int systemError) {
  Failure failure;
  failure.code = code;
  failure.detail.systemError = systemError;
  return failure;
}
