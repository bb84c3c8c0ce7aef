// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bmp_sheet.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdlib>

#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"
#include "formats/pixels16.h"

namespace {

// The three HED values, or zeros when the layout is missing or short.
void ParseHed(const std::vector<uint8_t>& hed, int32_t& cellWidth, int32_t& cellHeight, int32_t& count) {
  cellWidth = cellHeight = count = 0;
  // The three zeros set above stand for a short or missing layout. They make the slicing test in
  // DecodeSheet fail, so the picture still loads, as one frame.
  if (hed.size() < 12) return;
  // The fields are unsigned in the file but kept signed here: a stored 0x80000000 or more turns
  // negative and then fails the "> 0" tests in DecodeSheet, just as 0 does.
  cellWidth = static_cast<int32_t>(byteio::U32(hed.data()));
  cellHeight = static_cast<int32_t>(byteio::U32(hed.data() + 4));
  count = static_cast<int32_t>(byteio::U32(hed.data() + 8));
}

// The first 12 bytes of the HED file, or nothing when it is missing, short
// or no regular file.
std::vector<uint8_t> ReadHedFile(const wxString& path) {
  ByteBuffer bytes;
  uint64_t fileSize = 0;
  // A failed read is no error for the sheet. The empty result becomes three zeros in ParseHed, and
  // the BMP is loaded uncut.
  if (ReadFileStart(path, 12, bytes, fileSize) || bytes.size() < 12) return {};
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Probes the picture's claimed size, adds the cells the HED asks for, checks that sum against the
// load limit, and only then decodes, masks black and cuts. Keep that order: it lets an oversized
// request be refused before pixel memory is spent on it.
SpriteLoadResult DecodeSheet(const uint8_t* data, size_t size, const std::vector<uint8_t>& hed,
                             const LoadOptions& options) {
  SpriteLoadResult result;
  result.format = SpriteFormat::BMP;
  result.pixelFormat = PixelFormat16::RGB565;
  if (options.progress) options.progress(0, 0, "Loading image");

  const PictureInfo info = ProbePicture(data, size);
  result.picture = info.type;
  // A claim beyond what any load may hold is named as such, damaged or not.
  if (!limits::CheckPictureSize(info.width, info.height, "The picture", result.failure)) return result;

  // The sheet and every cell wanted are measured before the sheet is decoded.
  int32_t cellWidth, cellHeight, count;
  ParseHed(hed, cellWidth, cellHeight, count);
  const bool sized = info.state == PictureInfo::State::Sized;
  // The signs are tested first because the casts to uint64_t would turn a negative side into a
  // huge one. A cell larger than the picture in either direction means no slicing at all, not a
  // clipped frame.
  const bool sliced = sized && cellWidth > 0 && cellHeight > 0 && count > 0 && uint64_t(cellWidth) <= info.width &&
                      uint64_t(cellHeight) <= info.height;
  // A damaged HED may ask for any number of frames.
  const uint64_t cells = sliced ? std::min<uint64_t>({uint64_t(count), limits::kMaxHedFrames, options.maxFrames}) : 0;
  // Counts the sheet and its cells together, since both are held at once. A 320 x 200 sheet cut
  // into 10 cells of 32 x 40 needs 64000 + 10 * 1280 = 76800 pixels. Without slicing, cells is 0
  // and cancels whatever the HED sides held.
  result.neededPixels = (sized ? info.width * info.height : 0) + cells * uint64_t(cellWidth) * uint64_t(cellHeight);
  if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;

  // One budget serves both the decoding and the cells cut afterwards, so what the sheet uses is no
  // longer there for frames.
  limits::PixelBudget budget(options.maxPixels);
  wxImage sheet;
  if (!DecodePicture(data, size, info, "The picture", budget, sheet, result.failure)) {
    // The decoder may return false without giving a reason; this supplies one, so that a failed
    // load always carries a code.
    if (!result.failure) result.Fail(FileError::BmpUndecodable);
    return result;
  }

  // Black (anything that packs to the RGB565 word 0) is transparency.
  const size_t pixels = static_cast<size_t>(sheet.GetWidth()) * sheet.GetHeight();
  // The loop below replaces whatever alpha the decoded picture had. The limits are the steps of
  // RGB565, 8 for red and blue and 4 for green: (7, 3, 7) packs to 0 and becomes transparent,
  // while (8, 0, 0) stays opaque. It needs a sheet that has an alpha channel.
  const uint8_t* rgb = sheet.GetData();
  uint8_t* alpha = sheet.GetAlpha();
  for (size_t i = 0; i < pixels; ++i, rgb += 3)
    alpha[i] = (rgb[0] < 8 && rgb[1] < 4 && rgb[2] < 8) ? wxIMAGE_ALPHA_TRANSPARENT : wxIMAGE_ALPHA_OPAQUE;

  // The earlier test used the size claimed by the probe; this one uses the size really decoded,
  // which is what the column count and the copying depend on.
  if (sliced && cellWidth <= sheet.GetWidth() && cellHeight <= sheet.GetHeight()) {
    // From here on count is the capped number of cells, not the number the HED asked for.
    count = static_cast<int32_t>(cells);
    // Pixels right of the last whole cell are ignored: a sheet 100 wide with cells 32 wide has 3
    // columns and 4 spare pixels. Frames run row by row, so frame 7 lies in column 7 % 3 = 1 of
    // row 7 / 3 = 2.
    const int columns = std::max(1, sheet.GetWidth() / cellWidth);
    for (int32_t i = 0; i < count; ++i) {
      if (!ReportProgress(options.progress, i, count, "Slicing frames", result.failure)) return result;
      if (!budget.Take(static_cast<uint64_t>(cellWidth), static_cast<uint64_t>(cellHeight),
                       wxString::Format("Frame %d", i), result.failure))
        return result;
      // Rows past the picture stay transparent; keep their origin in range of int.
      const int64_t x = int64_t{cellWidth} * (i % columns), y = int64_t{cellHeight} * (i / columns);
      wxImage frame;
      if (!CreateBlankFrame(cellWidth, cellHeight, frame)) {
        result.Fail(FileError::OutOfMemoryReading);
        return result;
      }
      CopyPixels(sheet, x, y, frame, 0, 0, cellWidth, cellHeight);
      result.frames.push_back(frame);
    }
  } else {
    // With no usable layout the masked sheet itself is the single frame.
    result.frames.push_back(sheet);
  }
  result.ok = true;
  return result;
}

// The smallest c, at least 1, whose square is not below n: 9 gives 3, 10 gives 4, and 0 gives 1.
// EncodeSheet divides by the result, so it must not be 0.
int CeilSqrt(size_t n) {
  int c = 1;
  while (static_cast<size_t>(c) * c < n) ++c;
  return c;
}

// Takes the largest width and height as the cell size, draws each frame at the top left of its
// cell on a black sheet, then saves the sheet as BMP and the cell layout as HED. Frame i always
// lands in cell i, which is the order DecodeSheet cuts in.
Failure EncodeSheet(const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& bmp,
                    std::vector<uint8_t>& hed, const ProgressCallback& progress) {
  if (frames.empty()) return {FileError::NoFramesToSave, {}};
  int cellWidth = 0, cellHeight = 0;
  for (const wxImage& f : frames) {
    // An invalid image adds nothing to the cell size, but it keeps its cell in the grid, which
    // stays black, so later frames are not renumbered.
    if (!f.IsOk()) continue;
    cellWidth = std::max(cellWidth, f.GetWidth());
    cellHeight = std::max(cellHeight, f.GetHeight());
  }
  // Invalid frames count as padded too, since they come back as a full blank cell.
  options.padded = std::any_of(frames.begin(), frames.end(), [&](const wxImage& f) {
    return !f.IsOk() || f.GetWidth() != cellWidth || f.GetHeight() != cellHeight;
  });
  if (cellWidth <= 0 || cellHeight <= 0) return {FileError::FramesHaveNoPixels, {}};
  const size_t count = frames.size();
  // Without a chosen column count the grid is made nearly square. Ten frames give 4 columns and
  // (10 + 3) / 4 = 3 rows, with the last two cells left black.
  const uint64_t columns = options.sheetColumns > 0 ? static_cast<uint64_t>(options.sheetColumns) : CeilSqrt(count);
  const uint64_t rows = (count + columns - 1) / columns;
  const uint64_t sheetWidth = columns * cellWidth, sheetHeight = rows * cellHeight;
  Failure failure;
  // This must come before the casts to int and the allocation below, which rely on the sheet's
  // sides being within limits.
  if (!limits::CheckPictureSize(sheetWidth, sheetHeight, "The sprite sheet", failure)) return failure;

  const size_t sheetPixels = static_cast<size_t>(sheetWidth * sheetHeight);
  // Zeroed memory is black, which the reader takes as transparent, so unused cells and the margins
  // of small frames need no filling. The image takes ownership of the block and releases it with
  // free, hence calloc and not new; an early return therefore leaks nothing.
  auto* data = static_cast<unsigned char*>(std::calloc(sheetPixels, 3));
  if (!data) return {FileError::OutOfMemoryWriting, {}};
  wxImage sheet(static_cast<int>(sheetWidth), static_cast<int>(sheetHeight), data, false);  // black, no alpha
  for (size_t i = 0; i < count; ++i) {
    if (!ReportProgress(progress, i, count, "Building sheet", failure)) return failure;
    const wxImage& f = frames[i];
    if (!f.IsOk()) continue;
    const size_t left = (i % columns) * cellWidth, top = (i / columns) * cellHeight;
    const unsigned char* src = f.GetData();
    const unsigned char* srcAlpha = f.HasAlpha() ? f.GetAlpha() : nullptr;
    for (int y = 0; y < f.GetHeight(); ++y) {
      unsigned char* dst = data + ((top + y) * sheetWidth + left) * 3;
      // Source rows follow each other without gaps, so src simply runs on from row to row, while
      // dst is worked out afresh for each row because the sheet is wider than the cell.
      for (int x = 0; x < f.GetWidth(); ++x, src += 3, dst += 3) {
        // Hold the colours a 16-bit sprite would: pack to RGB565 and expand.
        uint8_t a = srcAlpha ? *srcAlpha++ : 255;
        Rgba8 c = UnpackPixel16(PackPixel16(src[0], src[1], src[2], a, PixelFormat16::RGB565), PixelFormat16::RGB565);
        dst[0] = c.r;
        dst[1] = c.g;
        dst[2] = c.b;
      }
    }
  }

  {
    // Keeps wxWidgets from showing its own messages during the save; the caller learns of a
    // failure through the returned code.
    wxLogNull quiet;
    wxMemoryOutputStream stream;
    sheet.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
    if (!sheet.SaveFile(stream, wxBITMAP_TYPE_BMP) || stream.GetSize() <= 0) return {FileError::BmpUnwritable, {}};
    bmp.resize(static_cast<size_t>(stream.GetSize()));
    stream.CopyTo(bmp.data(), bmp.size());
  }
  // Same order and width as ParseHed expects: cell width, cell height, frame count, 12 bytes in
  // all.
  hed.clear();
  byteio::AppendU32(hed, static_cast<uint32_t>(cellWidth));
  byteio::AppendU32(hed, static_cast<uint32_t>(cellHeight));
  byteio::AppendU32(hed, static_cast<uint32_t>(count));
  return {};
}

}  // namespace

wxString HedPathFor(const wxString& path) {
  wxFileName name(path);
  name.SetExt("hed");
  return name.GetFullPath();
}

SpriteLoadResult DecodeBmpSheet(const uint8_t* data, size_t size, const std::vector<uint8_t>& hed,
                                const LoadOptions& options) {
  return DecodeSheet(data, size, hed, options);
}

Failure EncodeBmpSheet(const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& bmp,
                       std::vector<uint8_t>& hed, const ProgressCallback& progress) {
  // The reader takes no more than this many cells, so more would not come back.
  if (frames.size() > limits::kMaxHedFrames) return {FileError::HedTooManyFrames, {}};
  return EncodeSheet(frames, options, bmp, hed, progress);
}

SpriteLoadResult ReadBmpSheet(const wxString& path, const LoadOptions& options) {
  // An empty file or one that is no file is named as such; any other failure
  // to read the sheet as a sheet that cannot be decoded.
  ByteBuffer bytes;
  uint64_t fileSize = 0;
  if (const Failure failure = ReadFileStart(path, UINT64_MAX, bytes, fileSize)) {
    if (failure.code == FileError::FileEmpty || failure.code == FileError::NotARegularFile) {
      SpriteLoadResult result;
      result.format = SpriteFormat::BMP;
      result.Fail(failure.code, failure.detail);
      return result;
    }
    // With no bytes left, the call below takes the ordinary decoding path and reports the picture
    // as undecodable.
    bytes.clear();
  }
  // The layout lies beside the real sheet, wherever a link to it points from.
  return DecodeBmpSheet(bytes.data(), bytes.size(), ReadHedFile(HedPathFor(ResolveSymbolicLinks(path))), options);
}

Failure WriteBmpSheet(const wxString& path, const FrameList& frames, SpriteSaveOptions& options,
                      const ProgressCallback& progress) {
  std::vector<uint8_t> bmp, hed;
  if (Failure failure = EncodeBmpSheet(frames, options, bmp, hed, progress)) return failure;
  // One save: both are written out before either replaces its file.
  const wxString hedPath = HedPathFor(ResolveSymbolicLinks(path));
  const std::vector<FileReplacement> files{{path, bmp.data(), bmp.size()}, {hedPath, hed.data(), hed.size()}};
  // With companions the failure is passed on as it is; the BMP and HED codes further down apply to
  // a plain save of the pair.
  if (!options.companions.empty()) return WriteWithCompanions(files, options.companions);
  Failure failure = WriteWholeFiles(files);
  if (!failure) return failure;
  // The path in the failure tells which of the two files could not be written; anything that is
  // not the HED is reported against the BMP.
  if (failure.detail.path == hedPath) return {FileError::HedFileUnwritable, Because(hedPath, failure)};
  return {FileError::BmpFileUnwritable, Because(wxString(), failure)};
}

FileFormat BmpSheetFormat() {
  FileFormat f = GameFormat("bmp", SpriteFormat::BMP, "BMP sprite sheet with .hed file", 3);
  f.proseName = "BMP sheets with HED";
  f.recognise = [](const uint8_t* d, size_t n) { return StartsWith(d, n, "BM", 2); };
  f.caps.frames = f.caps.hedSheet = true;
  // Bytes alone have no neighbouring file, so the layout is empty and the sheet comes back as one
  // frame. Loading by path goes through ReadBmpSheet, which can find the HED.
  f.read = [](const uint8_t* data, size_t size, const LoadOptions& options) {
    return DecodeBmpSheet(data, size, {}, options);
  };
  f.loadFile = ReadBmpSheet;
  f.saveFile = WriteBmpSheet;
  return f;
}
