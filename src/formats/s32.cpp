#include "formats/s32.h"

#include <new>

#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"

namespace {

SpriteLoadResult ReadFrames(const uint8_t* data, size_t size, const ProgressCallback& progress) {
  SpriteLoadResult result;
  result.format = SpriteFormat::S32;
  result.pixelFormat = PixelFormat16::RGB565;
  if (size < 6) {
    result.error = "File is too small to contain an S32 header.";
    return result;
  }
  if ((data[0] & 4) == 0) {
    result.error = "The file header is missing the S32 format flag.";
    return result;
  }
  const unsigned count = byteio::U16(data + 4);
  if (!byteio::InRange(6, 8ull * count, size)) {
    result.error = "The file ends before all frame headers can be read.";
    return result;
  }
  limits::PixelBudget budget;
  for (unsigned i = 0; i < count; ++i) {
    if (!ReportProgress(progress, i, count, "Decoding frames", result.error)) return result;
    uint32_t start = byteio::U32(data + 6 + 8 * i);
    uint32_t end = i + 1 < count ? byteio::U32(data + 6 + 8 * (i + 1)) : static_cast<uint32_t>(size);
    if (end <= start || end > size) {
      result.error = wxString::Format("Frame %u has an invalid PNG byte range (start %u, end %u).", i, start, end);
      return result;
    }
    wxImage frame;
    if (!DecodePicture(data + start, end - start, wxBITMAP_TYPE_PNG, wxString::Format("Frame %u", i), budget, frame,
                       result.error)) {
      if (result.error.empty()) result.error = wxString::Format("Could not read the PNG for frame %u.", i);
      return result;
    }
    result.frames.push_back(frame);
  }
  result.ok = true;
  return result;
}

}  // namespace

SpriteLoadResult ReadS32(const uint8_t* data, size_t size, const ProgressCallback& progress) {
  try {
    return ReadFrames(data, size, progress);
  } catch (const std::bad_alloc&) {
    SpriteLoadResult result;
    result.format = SpriteFormat::S32;
    result.error = limits::OutOfMemoryReading();
    return result;
  }
}

bool WriteS32(const FrameList& frames, std::vector<uint8_t>& out, wxString& error, const ProgressCallback& progress) {
  if (frames.empty()) {
    error = "There are no frames to save.";
    return false;
  }
  if (frames.size() > 65535) {
    error = "An S32 file cannot hold more than 65535 frames.";
    return false;
  }
  if (!limits::CheckStoredSides(frames, error)) return false;
  try {
    const size_t count = frames.size();
    std::vector<std::vector<uint8_t>> pngs(count);
    for (size_t i = 0; i < count; ++i) {
      if (!ReportProgress(progress, i, count, "Encoding frames", error)) return false;
      if (!EncodePng(frames[i], pngs[i])) {
        error = wxString::Format("Could not convert frame %zu to PNG.", i);
        return false;
      }
    }
    uint64_t total = 6 + 8 * count;
    for (const auto& png : pngs) total += png.size();
    if (total > 0xFFFFFFFFu) {
      error = "The frames do not fit in one S32 file: its offsets cannot reach beyond 4 GiB.";
      return false;
    }
    out.clear();
    out.reserve(static_cast<size_t>(total));
    byteio::AppendU32(out, 4);
    byteio::AppendU16(out, static_cast<uint32_t>(count));
    uint32_t offset = static_cast<uint32_t>(6 + 8 * count);
    for (size_t i = 0; i < count; ++i) {
      byteio::AppendU32(out, offset);
      byteio::AppendU16(out, static_cast<uint32_t>(frames[i].GetWidth()) & 0xFFFFu);
      byteio::AppendU16(out, static_cast<uint32_t>(frames[i].GetHeight()) & 0xFFFFu);
      offset += static_cast<uint32_t>(pngs[i].size());
    }
    for (const auto& png : pngs) out.insert(out.end(), png.begin(), png.end());
    return true;
  } catch (const std::bad_alloc&) {
    error = limits::OutOfMemoryWriting();
    return false;
  }
}
