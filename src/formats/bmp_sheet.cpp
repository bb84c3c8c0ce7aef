#include "formats/bmp_sheet.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/pixels16.h"

namespace {

// The three HED values, or zeros when the file is missing or short.
void ReadHed(const wxString& path, int32_t& cellWidth, int32_t& cellHeight, int32_t& count) {
  cellWidth = cellHeight = count = 0;
  wxLogNull quiet;
  if (!wxFileName::FileExists(path)) return;
  wxFile file(path, wxFile::read);
  uint8_t hed[12];
  if (!file.IsOpened() || file.Read(hed, sizeof hed) != static_cast<ssize_t>(sizeof hed)) return;
  cellWidth = static_cast<int32_t>(byteio::U32(hed));
  cellHeight = static_cast<int32_t>(byteio::U32(hed + 4));
  count = static_cast<int32_t>(byteio::U32(hed + 8));
}

SpriteLoadResult ReadSheet(const wxString& path, const ProgressCallback& progress) {
  SpriteLoadResult result;
  result.format = SpriteFormat::BMP;
  result.pixelFormat = PixelFormat16::RGB565;
  if (progress) progress(0, 0, "Loading image");

  std::vector<uint8_t> bytes;
  wxString readError;
  limits::PixelBudget budget;
  wxImage sheet;
  if (!ReadWholeFile(path, bytes, readError) ||
      !DecodePicture(bytes.data(), bytes.size(), wxBITMAP_TYPE_ANY, "The picture", budget, sheet, result.error)) {
    if (result.error.empty()) result.error = "Could not decode the BMP file.";
    return result;
  }
  std::vector<uint8_t>().swap(bytes);

  // Black (anything that packs to the RGB565 word 0) is transparency.
  const size_t pixels = static_cast<size_t>(sheet.GetWidth()) * sheet.GetHeight();
  const uint8_t* rgb = sheet.GetData();
  uint8_t* alpha = sheet.GetAlpha();
  for (size_t i = 0; i < pixels; ++i, rgb += 3)
    alpha[i] = (rgb[0] < 8 && rgb[1] < 4 && rgb[2] < 8) ? wxIMAGE_ALPHA_TRANSPARENT : wxIMAGE_ALPHA_OPAQUE;

  int32_t cellWidth, cellHeight, count;
  ReadHed(HedPathFor(path), cellWidth, cellHeight, count);
  if (cellWidth > 0 && cellHeight > 0 && count > 0 && cellWidth <= sheet.GetWidth() &&
      cellHeight <= sheet.GetHeight()) {
    // A damaged HED may ask for any number of frames.
    count = std::min<int32_t>(count, static_cast<int32_t>(limits::kMaxHedFrames));
    const int columns = std::max(1, sheet.GetWidth() / cellWidth);
    for (int32_t i = 0; i < count; ++i) {
      if (!ReportProgress(progress, i, count, "Slicing frames", result.error)) return result;
      if (!budget.Take(static_cast<uint64_t>(cellWidth), static_cast<uint64_t>(cellHeight),
                       wxString::Format("Frame %d", i), result.error))
        return result;
      // Rows past the picture stay transparent; keep their origin in range of int.
      const int64_t x = int64_t{cellWidth} * (i % columns), y = int64_t{cellHeight} * (i / columns);
      wxImage frame;
      if (!CreateBlankFrame(cellWidth, cellHeight, frame)) {
        result.error = limits::OutOfMemoryReading();
        return result;
      }
      CopyPixels(sheet, x, y, frame, 0, 0, cellWidth, cellHeight);
      result.frames.push_back(frame);
    }
  } else {
    result.frames.push_back(sheet);
  }
  result.ok = true;
  return result;
}

int CeilSqrt(size_t n) {
  int c = 1;
  while (static_cast<size_t>(c) * c < n) ++c;
  return c;
}

bool WriteSheet(const wxString& path, const FrameList& frames, SpriteSaveOptions& options, wxString& error,
                const ProgressCallback& progress) {
  if (frames.empty()) {
    error = "There are no frames to save.";
    return false;
  }
  int cellWidth = 0, cellHeight = 0;
  for (const wxImage& f : frames) {
    if (!f.IsOk()) continue;
    cellWidth = std::max(cellWidth, f.GetWidth());
    cellHeight = std::max(cellHeight, f.GetHeight());
  }
  options.padded = std::any_of(frames.begin(), frames.end(), [&](const wxImage& f) {
    return !f.IsOk() || f.GetWidth() != cellWidth || f.GetHeight() != cellHeight;
  });
  if (cellWidth <= 0 || cellHeight <= 0) {
    error = "Frames have no pixels.";
    return false;
  }
  const size_t count = frames.size();
  const uint64_t columns = options.sheetColumns > 0 ? static_cast<uint64_t>(options.sheetColumns) : CeilSqrt(count);
  const uint64_t rows = (count + columns - 1) / columns;
  const uint64_t sheetWidth = columns * cellWidth, sheetHeight = rows * cellHeight;
  if (!limits::CheckPictureSize(sheetWidth, sheetHeight, "The sprite sheet", error)) return false;

  const size_t sheetPixels = static_cast<size_t>(sheetWidth * sheetHeight);
  auto* data = static_cast<unsigned char*>(std::calloc(sheetPixels, 3));
  if (!data) {
    error = limits::OutOfMemoryWriting();
    return false;
  }
  wxImage sheet(static_cast<int>(sheetWidth), static_cast<int>(sheetHeight), data, false);  // black, no alpha
  for (size_t i = 0; i < count; ++i) {
    if (!ReportProgress(progress, i, count, "Building sheet", error)) return false;
    const wxImage& f = frames[i];
    if (!f.IsOk()) continue;
    const size_t left = (i % columns) * cellWidth, top = (i / columns) * cellHeight;
    const unsigned char* src = f.GetData();
    const unsigned char* srcAlpha = f.HasAlpha() ? f.GetAlpha() : nullptr;
    for (int y = 0; y < f.GetHeight(); ++y) {
      unsigned char* dst = data + ((top + y) * sheetWidth + left) * 3;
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

  std::vector<uint8_t> bmp;
  {
    wxLogNull quiet;
    wxMemoryOutputStream stream;
    sheet.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
    if (!sheet.SaveFile(stream, wxBITMAP_TYPE_BMP) || stream.GetSize() <= 0) {
      error = "Failed to write the BMP file.";
      return false;
    }
    bmp.resize(static_cast<size_t>(stream.GetSize()));
    stream.CopyTo(bmp.data(), bmp.size());
  }
  wxString writeError;
  if (!WriteWholeFile(path, bmp, writeError)) {
    error = "Failed to write the BMP file.";
    return false;
  }
  std::vector<uint8_t> hed;
  byteio::AppendU32(hed, static_cast<uint32_t>(cellWidth));
  byteio::AppendU32(hed, static_cast<uint32_t>(cellHeight));
  byteio::AppendU32(hed, static_cast<uint32_t>(count));
  if (!WriteWholeFile(HedPathFor(path), hed, writeError)) {
    error = "The BMP was saved. Its companion .hed frame layout file could not be saved.";
    return false;
  }
  return true;
}

}  // namespace

wxString HedPathFor(const wxString& path) {
  wxFileName name(path);
  name.SetExt("hed");
  return name.GetFullPath();
}

SpriteLoadResult ReadBmpSheet(const wxString& path, const ProgressCallback& progress) {
  try {
    return ReadSheet(path, progress);
  } catch (const std::bad_alloc&) {
    SpriteLoadResult result;
    result.format = SpriteFormat::BMP;
    result.error = limits::OutOfMemoryReading();
    return result;
  }
}

bool WriteBmpSheet(const wxString& path, const FrameList& frames, SpriteSaveOptions& options, wxString& error,
                   const ProgressCallback& progress) {
  try {
    return WriteSheet(path, frames, options, error, progress);
  } catch (const std::bad_alloc&) {
    error = limits::OutOfMemoryWriting();
    return false;
  }
}
