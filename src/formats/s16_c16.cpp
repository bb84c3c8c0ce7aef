#include "formats/s16_c16.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/pixels16.h"
#include "formats/s32.h"

namespace {

constexpr uint32_t kMaxRun = 32767;
// Frames made and decoded together: about 32 MiB of pixels, enough to keep
// every core busy and few enough that a cancel stops soon.
constexpr uint64_t kMaxBatchPixels = uint64_t{1} << 23;

struct FrameRecord {
  uint64_t at;  // where the record starts in the file
  uint32_t offset;
  uint16_t width, height;
};

// n rounded up to whole steps of 16 pixels.
inline uint64_t WholeSteps(uint64_t n) { return (n + 15) & ~uint64_t{15}; }

// Clears n pixels; `spill` allows whole steps of 16, which may clear up to 15
// pixels more.
inline void ClearPixels(uint8_t* rgb, uint8_t* alpha, uint64_t n, bool spill) {
  if (!spill) {
    std::memset(rgb, 0, n * 3);
    std::memset(alpha, 0, n);
    return;
  }
  for (uint64_t k = 0; k < n; k += 16) {
    std::memset(rgb + 3 * k, 0, 48);
    std::memset(alpha + k, 0, 16);
  }
}

struct FramePlanes {
  uint8_t* rgb;
  uint8_t* alpha;
  uint64_t width, height;
};

// Decodes line y of a C16 frame. Lines may share data, so a line may also hold
// at most `width` empty coloured runs, which keeps the work per line
// proportional to its width. The frame is not cleared beforehand: every pixel
// of the line is written here. Where the frame (and for pixel words, the file)
// has room after a run, the run is done in whole steps of 16 pixels; lines are
// decoded top to bottom, so the next run or line writes the extra pixels again,
// and short runs need no exact-length copies.
bool DecodeLine(const uint8_t* data, size_t size, uint64_t pos, uint64_t y, PixelFormat16 format,
                const FramePlanes& frame) {
  const uint64_t width = frame.width, first = y * width;
  const uint64_t room = frame.height * width - first;  // pixels from the line's start to the frame's end
  uint8_t* rgb = frame.rgb + first * 3;
  uint8_t* alpha = frame.alpha + first;
  uint64_t x = 0, emptyRuns = 0;
  while (x < width) {
    if (!byteio::InRange(pos, 2, size)) return false;
    uint16_t token = byteio::U16(data + pos);
    pos += 2;
    if (token == 0) break;
    uint64_t run = token >> 1;
    uint64_t n = std::min<uint64_t>(run, width - x);  // the rest of the run lies past the right edge
    const bool spill = x + WholeSteps(n) <= room;
    if (token & 1) {
      if (run == 0 && ++emptyRuns > width) return false;
      if (!byteio::InRange(pos, 2 * n, size)) return false;
      if (spill && byteio::InRange(pos, 2 * WholeSteps(n), size))
        UnpackPixels16Steps(data + pos, n, format, rgb + x * 3, alpha + x);
      else
        UnpackPixels16(data + pos, n, format, rgb + x * 3, alpha + x);
      pos += 2 * run;
    } else {
      ClearPixels(rgb + x * 3, alpha + x, n, spill);
    }
    x += n;
  }
  // The rest of the line is transparent.
  const uint64_t rest = width - x;
  ClearPixels(rgb + x * 3, alpha + x, rest, x + WholeSteps(rest) <= room);
  return true;
}

SpriteLoadResult ReadFrames(const uint8_t* data, size_t size, const LoadOptions& options) {
  const ProgressCallback& progress = options.progress;
  SpriteLoadResult result;
  if (size < 6) {
    result.Fail(FileError::SpriteHeaderTooSmall);
    return result;
  }
  const uint32_t flags = byteio::U32(data);
  if (flags & 4) return ReadS32(data, size, options);
  const unsigned count = byteio::U16(data + 4);
  const bool c16 = (flags & 2) != 0;
  result.format = c16 ? SpriteFormat::C16 : SpriteFormat::S16;
  result.pixelFormat = (flags & 1) ? PixelFormat16::RGB565 : PixelFormat16::RGB555;

  // A C16 record carries one line offset per line after the first, so its
  // length depends on its own height field.
  std::vector<FrameRecord> records(count);
  uint64_t pos = 6;
  bool complete = true;
  for (unsigned i = 0; i < count && complete; ++i) {
    FrameRecord& r = records[i];
    r.at = pos;
    r.offset = byteio::U32At(data, size, pos, complete);
    r.width = byteio::U16At(data, size, pos + 4, complete);
    r.height = byteio::U16At(data, size, pos + 6, complete);
    pos += 8;
    if (c16 && r.height > 0) pos += 4ull * (r.height - 1);
    if (pos > size) complete = false;
  }
  if (!complete) {
    result.Fail(FileError::FrameHeadersCut);
    return result;
  }

  // Frames are made and decoded in batches, on every core; the progress calls,
  // the checks and their messages follow frame order exactly as if the frames
  // were decoded one by one: each batch is checked in order (stopping at the
  // first frame that fails a check), its frames are made in one round and
  // decoded in parallel, and then each frame is reported in turn, the first
  // failure in frame order ending the read. Batches grow from one frame so that
  // the first frame shows quickly and a read cancelled early makes few frames.
  // The frames wanted are measured together before any is decoded, up to the
  // first whose own check fails (reported in frame order below).
  const unsigned wanted = static_cast<unsigned>(std::min<size_t>(count, options.maxFrames));
  for (unsigned i = 0; i < wanted; ++i) {
    const FrameRecord& r = records[i];
    Failure ignored;
    if (r.width == 0 || r.height == 0 || !limits::CheckPictureSize(r.width, r.height, wxEmptyString, ignored)) break;
    result.neededPixels += uint64_t{r.width} * r.height;
  }
  if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;

  limits::PixelBudget budget;
  std::vector<FrameSize> sizes;
  std::vector<int32_t> malformedLine;  // per frame of the batch: the first malformed line, or -1
  uint64_t batchPixels = 1;
  for (unsigned first = 0; first < wanted;) {
    Failure checkError;  // the failed check of the frame after the batch
    sizes.clear();
    uint64_t pixelsInBatch = 0;
    unsigned end = first;
    for (; end < wanted && pixelsInBatch < batchPixels; ++end) {
      const FrameRecord& r = records[end];
      if (r.width == 0 || r.height == 0) {
        checkError = {FileError::FrameSizeInvalid, Numbers(end, r.width, r.height)};
        break;
      }
      const uint64_t pixels = uint64_t{r.width} * r.height;
      if (!c16 && !byteio::InRange(r.offset, 2 * pixels, size)) {
        checkError = {FileError::FramePixelsPastEnd, Numbers(end)};
        break;
      }
      if (!budget.Take(r.width, r.height, wxEmptyString, checkError)) {
        budget.Take(r.width, r.height, wxString::Format("Frame %u", end), checkError);  // named only when it fails
        break;
      }
      sizes.push_back({r.width, r.height});
      pixelsInBatch += pixels;
    }
    const size_t made = AllocateFrames(sizes.data(), sizes.size(), result.frames);
    if (made < sizes.size()) {
      end = first + static_cast<unsigned>(made);
      checkError = {FileError::OutOfMemoryReading, {}};
    }
    malformedLine.assign(end - first, -1);
    tbb::parallel_for(tbb::blocked_range<unsigned>(first, end), [&](const tbb::blocked_range<unsigned>& range) {
      for (unsigned i = range.begin(); i != range.end(); ++i) {
        const FrameRecord& r = records[i];
        wxImage& frame = result.frames[i];
        const FramePlanes planes{frame.GetData(), frame.GetAlpha(), r.width, r.height};
        if (!c16) {
          UnpackPixels16(data + r.offset, uint64_t{r.width} * r.height, result.pixelFormat, planes.rgb, planes.alpha);
          continue;
        }
        for (int y = 0; y < r.height; ++y) {
          uint64_t line = y == 0 ? r.offset : byteio::U32(data + r.at + 8 + 4 * (y - 1));
          if (!DecodeLine(data, size, line, y, result.pixelFormat, planes)) {
            malformedLine[i - first] = y;
            break;
          }
        }
      }
    });
    for (unsigned i = first; i < end; ++i) {
      bool failed = !ReportProgress(progress, i, count, "Decoding frames", result.failure);
      if (!failed && malformedLine[i - first] >= 0) {
        result.Fail(FileError::FrameLineMalformed, Numbers(i, static_cast<uint64_t>(malformedLine[i - first])));
        failed = true;
      }
      if (failed) {
        result.frames.resize(i);  // only the frames decoded before the failure
        return result;
      }
    }
    if (checkError) {
      if (ReportProgress(progress, end, count, "Decoding frames", result.failure)) result.failure = checkError;
      result.frames.resize(end);
      return result;
    }
    first = end;
    batchPixels = std::min<uint64_t>(2 * batchPixels + pixelsInBatch, kMaxBatchPixels);
  }
  result.ok = true;
  return result;
}

// The checks both writers make before encoding anything.
bool CheckFrames(const FrameList& frames, FileError tooMany, wxString& error) {
  if (frames.empty()) {
    error = ErrorText(FileError::NoFramesToSave);
    return false;
  }
  if (frames.size() > 65535) {
    error = ErrorText(tooMany);
    return false;
  }
  return limits::CheckStoredSides(frames, error);
}

bool FitsOffsets(uint64_t total, wxString& error) {
  if (total <= 0xFFFFFFFFu) return true;
  error = ErrorText(FileError::FramesBeyondOffsets);
  return false;
}

// One frame's lines as C16 runs; `lineStarts` receives each line's offset in `out`.
void CompressFrame(const std::vector<uint16_t>& words, int width, int height, std::vector<uint8_t>& out,
                   std::vector<uint32_t>& lineStarts) {
  std::vector<uint16_t> tokens;
  tokens.reserve(words.size() + 2 * static_cast<size_t>(height) + 1);
  for (int y = 0; y < height; ++y) {
    lineStarts.push_back(static_cast<uint32_t>(tokens.size() * 2));
    const uint16_t* line = words.data() + static_cast<size_t>(y) * width;
    int x = 0;
    while (x < width) {
      const bool coloured = line[x] != 0;
      int n = 1;
      while (x + n < width && n < static_cast<int>(kMaxRun) && (line[x + n] != 0) == coloured) ++n;
      tokens.push_back(static_cast<uint16_t>((n << 1) | (coloured ? 1 : 0)));
      if (coloured) tokens.insert(tokens.end(), line + x, line + x + n);
      x += n;
    }
    tokens.push_back(0);
  }
  tokens.push_back(0);
  byteio::AppendWords(out, tokens.data(), tokens.size());
}

}  // namespace

SpriteLoadResult ReadS16C16(const uint8_t* data, size_t size, const LoadOptions& options) {
  return ReadFrames(data, size, options).Finish();
}

bool WriteS16(const FrameList& frames, PixelFormat16 format, std::vector<uint8_t>& out, wxString& error,
              const ProgressCallback& progress) {
  if (!CheckFrames(frames, FileError::S16TooManyFrames, error)) return false;
  const size_t count = frames.size();
  uint64_t total = 6 + 8 * count;
  for (const wxImage& f : frames) total += 2ull * f.GetWidth() * f.GetHeight();
  if (!FitsOffsets(total, error)) return false;
  out.clear();
  out.reserve(static_cast<size_t>(total));
  byteio::AppendU32(out, format == PixelFormat16::RGB565 ? 1 : 0);
  byteio::AppendU16(out, static_cast<uint32_t>(count));
  for (const wxImage& f : frames) {
    byteio::AppendU32(out, 0);
    byteio::AppendU16(out, static_cast<uint32_t>(f.GetWidth()));
    byteio::AppendU16(out, static_cast<uint32_t>(f.GetHeight()));
  }
  for (size_t i = 0; i < count; ++i) {
    if (!ReportProgress(progress, i, count, "Encoding frames", error)) return false;
    byteio::PatchU32(out, 6 + 8 * i, static_cast<uint32_t>(out.size()));
    std::vector<uint16_t> words = PackPixels16(frames[i], format);
    byteio::AppendWords(out, words.data(), words.size());
  }
  return true;
}

bool WriteC16(const FrameList& frames, PixelFormat16 format, std::vector<uint8_t>& out, wxString& error,
              const ProgressCallback& progress) {
  if (!CheckFrames(frames, FileError::C16TooManyFrames, error)) return false;
  const size_t count = frames.size();
  // The records' length depends only on the heights, so each frame is
  // compressed straight after the ones before it and its records patched:
  // the file is never held twice. The most a frame can compress to is
  // reserved first (untouched, it costs no memory), so nothing is copied as
  // the file grows.
  uint64_t header = 6, room = 0;
  for (const wxImage& f : frames) {
    const uint64_t w = f.IsOk() ? f.GetWidth() : 0, h = f.IsOk() ? f.GetHeight() : 0;
    header += h > 0 ? 8 + 4 * (h - 1) : 8;
    room += 4 * (w + 2) * h + 2;
  }
  if (!FitsOffsets(header, error)) return false;
  out.clear();
  out.reserve(static_cast<size_t>(std::min<uint64_t>(header + room, 0xFFFFFFFFu)));
  byteio::AppendU32(out, format == PixelFormat16::RGB565 ? 3 : 2);
  byteio::AppendU16(out, static_cast<uint32_t>(count));
  std::vector<size_t> records(count);
  for (size_t i = 0; i < count; ++i) {
    records[i] = out.size();
    const uint32_t height = static_cast<uint32_t>(frames[i].GetHeight());
    byteio::AppendU32(out, 0);
    byteio::AppendU16(out, static_cast<uint32_t>(frames[i].GetWidth()));
    byteio::AppendU16(out, height);
    for (uint32_t y = 1; y < height; ++y) byteio::AppendU32(out, 0);
  }
  std::vector<uint32_t> starts;
  for (size_t i = 0; i < count; ++i) {
    if (!ReportProgress(progress, i, count, "Compressing frames", error)) return false;
    const wxImage& f = frames[i];
    const uint64_t base = out.size();
    starts.clear();
    CompressFrame(PackPixels16(f, format), f.IsOk() ? f.GetWidth() : 0, f.IsOk() ? f.GetHeight() : 0, out, starts);
    if (!FitsOffsets(out.size(), error)) return false;
    byteio::PatchU32(out, records[i], static_cast<uint32_t>(base + (starts.empty() ? 0 : starts[0])));
    for (size_t y = 1; y < starts.size(); ++y)
      byteio::PatchU32(out, records[i] + 8 + 4 * (y - 1), static_cast<uint32_t>(base + starts[y]));
  }
  return true;
}
