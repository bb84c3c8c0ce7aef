#include "formats/s32.h"

#include <algorithm>
#include <new>

#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"

namespace {

SpriteLoadResult ReadFrames(const uint8_t* data, size_t size, const LoadOptions& options) {
  SpriteLoadResult result;
  result.format = SpriteFormat::S32;
  result.pixelFormat = PixelFormat16::RGB565;
  if (size < 6) {
    result.Fail(FileError::S32HeaderTooSmall);
    return result;
  }
  if ((data[0] & 4) == 0) {
    result.Fail(FileError::S32FlagMissing);
    return result;
  }
  const unsigned count = byteio::U16(data + 4);
  if (!byteio::InRange(6, 8ull * count, size)) {
    result.Fail(FileError::FrameHeadersCut);
    return result;
  }
  // Every frame wanted is located and its PNG header read, and the whole load
  // measured, before any is decoded.
  const unsigned wanted = static_cast<unsigned>(std::min<size_t>(count, options.maxFrames));
  std::vector<PictureInfo> pngs(wanted);
  for (unsigned i = 0; i < wanted; ++i) {
    const uint32_t start = byteio::U32(data + 6 + 8 * i);
    const uint32_t end = i + 1 < count ? byteio::U32(data + 6 + 8 * (i + 1)) : static_cast<uint32_t>(size);
    if (end <= start || end > size) {
      result.Fail(FileError::FramePngRangeInvalid, Numbers(i, start, end));
      return result;
    }
    pngs[i] = ProbePicture(data + start, end - start);
    if (pngs[i].type != PictureType::PNG || pngs[i].state != PictureInfo::State::Sized) {
      result.Fail(FileError::FramePngUnreadable, Numbers(i));
      return result;
    }
    if (!limits::CheckPictureSize(pngs[i].width, pngs[i].height, wxString::Format("Frame %u", i), result.failure))
      return result;
    result.neededPixels += pngs[i].width * pngs[i].height;
  }
  if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;

  limits::PixelBudget budget(options.maxPixels);
  for (unsigned i = 0; i < wanted; ++i) {
    if (!ReportProgress(options.progress, i, count, "Decoding frames", result.failure)) return result;
    const uint32_t start = byteio::U32(data + 6 + 8 * i);
    const uint32_t end = i + 1 < count ? byteio::U32(data + 6 + 8 * (i + 1)) : static_cast<uint32_t>(size);
    wxImage frame;
    if (!DecodePicture(data + start, end - start, pngs[i], wxString::Format("Frame %u", i), budget, frame,
                       result.failure)) {
      if (!result.failure) result.Fail(FileError::FramePngUnreadable, Numbers(i));
      return result;
    }
    result.frames.push_back(frame);
  }
  result.ok = true;
  return result;
}

}  // namespace

SpriteLoadResult ReadS32(const uint8_t* data, size_t size, const LoadOptions& options) {
  return ReadFrames(data, size, options).Finish();
}

bool WriteS32(const FrameList& frames, std::vector<uint8_t>& out, wxString& error, const ProgressCallback& progress) {
  if (frames.empty()) {
    error = ErrorText(FileError::NoFramesToSave);
    return false;
  }
  if (frames.size() > 65535) {
    error = ErrorText(FileError::S32TooManyFrames);
    return false;
  }
  if (!limits::CheckStoredSides(frames, error)) return false;
  const size_t count = frames.size();
  std::vector<std::vector<uint8_t>> pngs(count);
  for (size_t i = 0; i < count; ++i) {
    if (!ReportProgress(progress, i, count, "Encoding frames", error)) return false;
    if (!EncodePng(frames[i], pngs[i])) {
      error = ErrorText(FileError::FramePngUnwritable, Numbers(i));
      return false;
    }
  }
  uint64_t total = 6 + 8 * count;
  for (const auto& png : pngs) total += png.size();
  if (total > 0xFFFFFFFFu) {
    error = ErrorText(FileError::S32BeyondOffsets);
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
}
