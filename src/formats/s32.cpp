// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/s32.h"

#include <algorithm>
#include <cstring>

#include "formats/batches.h"
#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"

namespace {

// Reads, measures and writes sprite files whose frames are PNG streams behind a table of 8-byte
// records. Reading takes two passes: the first locates each wanted stream, probes its PNG header
// and adds up the pixels, and the second decodes under a shared pixel budget. The header reader
// repeats the first pass for every frame and decodes nothing. Writing goes the other way: records
// go out with zero offsets, PNGs are encoded in batches, and each offset is patched in when its
// stream is appended. The registry entry at the end ties these together with a recogniser.
SpriteLoadResult ReadFrames(const uint8_t* data, size_t size, const LoadOptions& options) {
  SpriteLoadResult result;
  result.format = SpriteFormat::S32;
  result.pixelFormat = PixelFormat16::RGB565;
  // Four bytes of flags and a 16-bit frame count must be there before either is looked at.
  if (size < 6) {
    result.Fail(FileError::S32HeaderTooSmall);
    return result;
  }
  // Only this one bit is tested; other flag bits that may be set do not stop the load.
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
    // A record holds no length, so a stream ends where the next record's offset begins, and the
    // last one at the end of the file. The test uses `count`, not `wanted`: with 3 frames and a
    // limit of 1, frame 0 still ends at record 1's offset.
    const uint32_t end = i + 1 < count ? byteio::U32(data + 6 + 8 * (i + 1)) : static_cast<uint32_t>(size);
    // Refuses empty and backward ranges, so offsets must rise from frame to frame, and `end -
    // start` below cannot wrap.
    if (end <= start || end > size) {
      result.Fail(FileError::FramePngRangeInvalid, Numbers(i, start, end));
      return result;
    }
    pngs[i] = ProbePicture(data + start, end - start);
    // The size comes from the PNG's own header; the width and height in the record are not
    // consulted.
    if (pngs[i].type != PictureType::PNG || pngs[i].state != PictureInfo::State::Sized) {
      result.Fail(FileError::FramePngUnreadable, Numbers(i));
      return result;
    }
    if (!limits::CheckPictureSize(pngs[i].width, pngs[i].height, wxString::Format("Frame %u", i), result.failure))
      return result;
    result.neededPixels += pngs[i].width * pngs[i].height;
  }
  if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;

  // One budget serves the whole loop, so the frames draw on a common allowance instead of each
  // getting the full limit.
  limits::PixelBudget budget(options.maxPixels);
  for (unsigned i = 0; i < wanted; ++i) {
    if (!ReportProgress(options.progress, i, count, "Decoding frames", result.failure)) return result;
    const uint32_t start = byteio::U32(data + 6 + 8 * i);
    const uint32_t end = i + 1 < count ? byteio::U32(data + 6 + 8 * (i + 1)) : static_cast<uint32_t>(size);
    wxImage frame;
    if (!DecodePicture(data + start, end - start, pngs[i], wxString::Format("Frame %u", i), budget, frame,
                       result.failure)) {
      // Keeps the more specific reason if decoding gave one, and falls back to the general one
      // otherwise.
      if (!result.failure) result.Fail(FileError::FramePngUnreadable, Numbers(i));
      return result;
    }
    result.frames.push_back(frame);
  }
  // Set only after the last wanted frame is decoded, so a load stopped halfway never counts as
  // good.
  result.ok = true;
  return result;
}

}  // namespace

SpriteLoadResult ReadS32(const uint8_t* data, size_t size, const LoadOptions& options) {
  return ReadFrames(data, size, options);
}

// Returns true on each path, because the answer is settled either way; whether the file is good is
// told by `header.ok` and `header.failure`.
bool ReadS32Header(const uint8_t* data, size_t size, SpriteHeader& header) {
  header.format = SpriteFormat::S32;
  header.pixelFormat = PixelFormat16::RGB565;
  Failure failure;
  const auto fail = [&](FileError code, ErrorDetail detail = {}) {
    header.failure = {code, detail};
    return true;
  };
  if (size < 6) return fail(FileError::S32HeaderTooSmall);
  if ((data[0] & 4) == 0) return fail(FileError::S32FlagMissing);
  const unsigned count = byteio::U16(data + 4);
  if (!byteio::InRange(6, 8ull * count, size)) return fail(FileError::FrameHeadersCut);
  // The checks reading makes before decoding: each frame's range and its
  // PNG's header, whose size is the frame's, and the whole load.
  uint64_t needed = 0;
  // Goes through all the frames, as there are no load options here to limit them.
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t start = byteio::U32(data + 6 + 8 * i);
    const uint32_t end = i + 1 < count ? byteio::U32(data + 6 + 8 * (i + 1)) : static_cast<uint32_t>(size);
    if (end <= start || end > size) return fail(FileError::FramePngRangeInvalid, Numbers(i, start, end));
    uint64_t width = 0, height = 0;
    if (!ProbePngSize(data + start, end - start, "Frame %u", i, width, height, failure)) {
      header.failure = failure ? failure : Failure{FileError::FramePngUnreadable, Numbers(i)};
      return true;
    }
    needed += width * height;
    header.frameSizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
  }
  if (!limits::CheckLoadSize(needed, limits::kMaxTotalPixels, header.failure)) return true;
  header.ok = true;
  return true;
}

Failure WriteS32(const FrameList& frames, std::vector<uint8_t>& out, const ProgressCallback& progress) {
  if (frames.empty()) return {FileError::NoFramesToSave, {}};
  if (frames.size() > 65535) return {FileError::S32TooManyFrames, {}};
  Failure tooLarge;
  if (!limits::CheckStoredSides(frames, tooLarge)) return tooLarge;
  const size_t count = frames.size();
  // Each frame's PNG is appended as soon as it is made and then released, so
  // the file is never held twice. Room for the largest PNG each frame can give
  // is reserved first: untouched, it costs no memory, and the file is never
  // copied as it grows.
  uint64_t room = 6 + 8 * count;
  // The extra column covers the filter byte PNG puts before each row, and 101/100 and 4096 leave
  // slack for compression and chunks. A 100 x 50 frame reserves 101 * 50 * 4 = 20200, then 20402,
  // then 24498 bytes.
  for (const wxImage& f : frames)
    if (f.IsOk()) room += uint64_t(f.GetWidth() + 1) * f.GetHeight() * 4 * 101 / 100 + 4096;
  out.clear();
  // Capped at the largest 32-bit offset, the same bound `append` holds the finished file to.
  out.reserve(static_cast<size_t>(std::min<uint64_t>(room, 0xFFFFFFFFu)));
  byteio::AppendU32(out, 4);
  byteio::AppendU16(out, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    // A placeholder: the offset is unknown until the PNGs before this one are made, and `append`
    // fills it in.
    byteio::AppendU32(out, 0);
    byteio::AppendU16(out, static_cast<uint32_t>(frames[i].GetWidth()) & 0xFFFFu);
    byteio::AppendU16(out, static_cast<uint32_t>(frames[i].GetHeight()) & 0xFFFFu);
  }
  // The PNGs are made a batch at a time on every core and appended in frame
  // order as soon as each is reported, then released. They keep the RGBA
  // layout the game reads.
  std::vector<std::vector<uint8_t>> pngs(count);
  // The weight of a frame for batching, with each side counted as at least 1 so that no frame
  // weighs nothing.
  const auto pixels = [&](size_t i) {
    return uint64_t(std::max(frames[i].GetWidth(), 1)) * uint64_t(std::max(frames[i].GetHeight(), 1));
  };
  // Each call writes only its own slot of `pngs`, which already has its full length, so parallel
  // calls do not share a vector.
  const auto encode = [&](size_t i) { return EncodePng(frames[i], pngs[i], PngColour::kRgba); };
  const auto failure = [](size_t i) { return Failure{FileError::FramePngUnwritable, Numbers(i)}; };
  const auto append = [&](size_t i) {
    std::vector<uint8_t>& png = pngs[i];
    // Testing the end of the stream also proves that its start, stored next, fits in 32 bits.
    if (out.size() + png.size() > 0xFFFFFFFFu) return Failure{FileError::S32BeyondOffsets, {}};
    // Must come before the insert, while `out.size()` is still this frame's start. Frame 2's
    // offset field is at 6 + 8 * 2 = 22.
    byteio::PatchU32(out, 6 + 8 * i, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), png.begin(), png.end());
    // Swapping with an empty vector gives the memory back, which `clear()` would not.
    std::vector<uint8_t>().swap(png);
    return Failure();
  };
  return batches::RunInOrder(count, pixels, encode, failure, append, progress, "Encoding frames");
}

namespace {

// A PNG stream right after the records of up to 128 frames.
bool PngAfterRecords(const uint8_t* data, size_t size) {
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  // One record ends at 6 + 8 * 1 = 14 and 128 records end at 6 + 8 * 128 = 1030. The second
  // condition keeps the 8-byte compare inside the data given.
  for (size_t at = 14; at <= 1030 && at + 8 <= size; ++at)
    if (std::memcmp(data + at, kPng, 8) == 0) return true;
  return false;
}

}  // namespace

FileFormat S32Format() {
  FileFormat f = GameFormat("s32", SpriteFormat::S32, "S32 - 32-bit RGBA, lossless", 0);
  f.mimeType = "image/x-creatures-s32";
  f.mimeComment = "Creatures S32 sprite";
  f.recognise = [](const uint8_t* d, size_t n) { return FlagsAre(d, n, 4) && PngAfterRecords(d, n); };
  f.magicPriority = 50;
  f.mimeMagic =
      "<!-- flags 4, then the first PNG right after the records of up to 128 frames -->\n"
      "<match type=\"little32\" offset=\"0\" value=\"4\">\n"
      "  <match type=\"string\" offset=\"14:1030\" value=\"\\x89PNG\\r\\n\\x1a\\n\"/>\n"
      "</match>";
  f.caps.frames = true;
  f.read = ReadS32;
  f.readHeader = WholeFileHeader(ReadS32Header);
  f.write = [](const FrameList& frames, SpriteSaveOptions&, std::vector<uint8_t>& out,
               const ProgressCallback& progress) { return WriteS32(frames, out, progress); };
  return f;
}
