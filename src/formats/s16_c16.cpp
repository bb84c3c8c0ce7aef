// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/s16_c16.h"

#include <algorithm>
#include <cstring>

#include "formats/batches.h"
#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/pixel_kernels.h"
#include "formats/pixels16.h"
#include "formats/s32.h"
#include "parallel/parallel.h"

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

// The file's header and frame records.
struct Records {
  uint64_t end = 0;  // where the records end, or where they ran past the bytes
  size_t whole = 0;      // records read in full
  uint64_t wholeEnd = 6;  // where the last of them ends
  bool c16 = false;
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;
  std::vector<FrameRecord> frames;
};

// Reads the header and every record; false with the failure when the file is
// too short for them. S32 files (flag bit 2) are left to the caller.
bool ReadRecords(const uint8_t* data, size_t size, Records& out, Failure& failure) {
  if (size < 6) {
    failure = {FileError::SpriteHeaderTooSmall, {}};
    return false;
  }
  const uint32_t flags = byteio::U32(data);
  const unsigned count = byteio::U16(data + 4);
  out.c16 = (flags & 2) != 0;
  out.pixelFormat = (flags & 1) ? PixelFormat16::RGB565 : PixelFormat16::RGB555;
  // A C16 record carries one line offset per line after the first, so its
  // length depends on its own height field.
  out.frames.assign(count, FrameRecord{});
  uint64_t pos = 6;
  bool complete = true;
  for (unsigned i = 0; i < count && complete; ++i) {
    FrameRecord& r = out.frames[i];
    r.at = pos;
    r.offset = byteio::U32At(data, size, pos, complete);
    r.width = byteio::U16At(data, size, pos + 4, complete);
    r.height = byteio::U16At(data, size, pos + 6, complete);
    pos += 8;
    if (out.c16 && r.height > 0) pos += 4ull * (r.height - 1);
    if (pos > size) complete = false;
    if (complete) {
      out.whole = i + 1;
      out.wholeEnd = pos;
    }
  }
  out.end = pos;
  if (!complete) failure = {FileError::FrameHeadersCut, {}};
  return complete;
}

// The checks made on frame i before it is decoded; false with the failure.
bool CheckFrame(const FrameRecord& r, unsigned i, bool c16, size_t size, limits::PixelBudget& budget,
                Failure& failure) {
  if (r.width == 0 || r.height == 0) {
    failure = {FileError::FrameSizeInvalid, Numbers(i, r.width, r.height)};
    return false;
  }
  if (!c16 && !byteio::InRange(r.offset, 2ull * r.width * r.height, size)) {
    failure = {FileError::FramePixelsPastEnd, Numbers(i)};
    return false;
  }
  if (!budget.Take(r.width, r.height, wxEmptyString, failure)) {
    budget.Take(r.width, r.height, wxString::Format("Frame %u", i), failure);  // named only when it fails
    return false;
  }
  return true;
}

// The pixels the frames wanted need together, measured before any is decoded,
// up to the first whose own check fails (reported in frame order later).
uint64_t NeededPixels(const Records& records, unsigned wanted) {
  uint64_t needed = 0;
  for (unsigned i = 0; i < wanted; ++i) {
    const FrameRecord& r = records.frames[i];
    Failure ignored;
    if (r.width == 0 || r.height == 0 || !limits::CheckPictureSize(r.width, r.height, wxEmptyString, ignored)) break;
    needed += uint64_t{r.width} * r.height;
  }
  return needed;
}

// Frames [first, end) of one batch: checked in order, made in one round.
struct FrameBatch {
  unsigned first = 0, end = 0;
  uint64_t pixels = 0;
  Failure stop;  // why the frame after the batch cannot be read: its check, or no memory
};

// Checks frames from `first` in order until the batch holds `batchPixels` or
// a frame fails its check, and makes the frames that passed.
FrameBatch MakeBatch(const Records& records, size_t size, unsigned first, unsigned wanted, uint64_t batchPixels,
                     limits::PixelBudget& budget, FrameList& frames) {
  FrameBatch batch;
  batch.first = batch.end = first;
  std::vector<FrameSize> sizes;
  for (; batch.end < wanted && batch.pixels < batchPixels; ++batch.end) {
    const FrameRecord& r = records.frames[batch.end];
    if (!CheckFrame(r, batch.end, records.c16, size, budget, batch.stop)) break;
    sizes.push_back({r.width, r.height});
    batch.pixels += uint64_t{r.width} * r.height;
  }
  const size_t made = AllocateFrames(sizes.data(), sizes.size(), frames);
  if (made < sizes.size()) {
    batch.end = first + static_cast<unsigned>(made);
    batch.stop = {FileError::OutOfMemoryReading, {}};
  }
  return batch;
}

// Decodes the batch's frames in parallel; returns each frame's first
// malformed C16 line, or -1.
std::vector<int32_t> DecodeBatch(const uint8_t* data, size_t size, const Records& records, const FrameBatch& batch,
                                 FrameList& frames) {
  const PixelKernels& kernels = ActivePixelKernels();
  std::vector<int32_t> malformedLine(batch.end - batch.first, -1);
  parallel::For(batch.first, batch.end, 1, [&](size_t b, size_t e) {
    for (unsigned i = static_cast<unsigned>(b); i != e; ++i) {
      const FrameRecord& r = records.frames[i];
      wxImage& frame = frames[i];
      const FramePlanes planes{frame.GetData(), frame.GetAlpha(), r.width, r.height};
      if (records.c16)
        malformedLine[i - batch.first] =
            kernels.decodeC16Frame(data, size, r.at, r.offset, records.pixelFormat, planes);
      else
        kernels.unpack16(data + r.offset, uint64_t{r.width} * r.height, records.pixelFormat, planes.rgb, planes.alpha);
    }
  });
  return malformedLine;
}

// Reports the batch's frames in turn; false at the first that was cancelled
// or malformed, keeping only the frames before it.
bool ReportBatch(const ProgressCallback& progress, const FrameBatch& batch, unsigned count,
                 const std::vector<int32_t>& malformedLine, SpriteLoadResult& result) {
  for (unsigned i = batch.first; i < batch.end; ++i) {
    bool failed = !ReportProgress(progress, i, count, "Decoding frames", result.failure);
    if (!failed && malformedLine[i - batch.first] >= 0) {
      result.Fail(FileError::FrameLineMalformed, Numbers(i, static_cast<uint64_t>(malformedLine[i - batch.first])));
      failed = true;
    }
    if (failed) {
      result.frames.resize(i);  // only the frames decoded before the failure
      return false;
    }
  }
  return true;
}

SpriteLoadResult ReadFrames(const uint8_t* data, size_t size, const LoadOptions& options) {
  const ProgressCallback& progress = options.progress;
  SpriteLoadResult result;
  if (size >= 6 && (byteio::U32(data) & 4)) return ReadS32(data, size, options);
  Records records;
  const bool complete = ReadRecords(data, size, records, result.failure);
  if (size < 6) return result;
  result.format = records.c16 ? SpriteFormat::C16 : SpriteFormat::S16;
  result.pixelFormat = records.pixelFormat;
  if (!complete) return result;
  const unsigned count = static_cast<unsigned>(records.frames.size());
  const unsigned wanted = static_cast<unsigned>(std::min<size_t>(count, options.maxFrames));
  result.neededPixels = NeededPixels(records, wanted);
  if (!limits::CheckLoadSize(result.neededPixels, options.maxPixels, result.failure)) return result;

  // Frames are made and decoded in batches, on every core; the progress calls,
  // the checks and their failures follow frame order exactly as if the frames
  // were decoded one by one: each batch is checked in order (stopping at the
  // first frame that fails a check), its frames are made in one round and
  // decoded in parallel, and then each frame is reported in turn, the first
  // failure in frame order ending the read. Batches grow from one frame so that
  // the first frame shows quickly and a read cancelled early makes few frames.
  limits::PixelBudget budget;
  uint64_t batchPixels = 1;
  for (unsigned first = 0; first < wanted;) {
    const FrameBatch batch = MakeBatch(records, size, first, wanted, batchPixels, budget, result.frames);
    const std::vector<int32_t> malformedLine = DecodeBatch(data, size, records, batch, result.frames);
    if (!ReportBatch(progress, batch, count, malformedLine, result)) return result;
    if (batch.stop) {
      if (ReportProgress(progress, batch.end, count, "Decoding frames", result.failure)) result.failure = batch.stop;
      result.frames.resize(batch.end);
      return result;
    }
    first = batch.end;
    batchPixels = std::min<uint64_t>(2 * batchPixels + batch.pixels, kMaxBatchPixels);
  }
  result.ok = true;
  return result;
}

// The checks both writers make before encoding anything.
Failure CheckFrames(const FrameList& frames, FileError tooMany) {
  Failure failure;
  if (frames.empty())
    failure.code = FileError::NoFramesToSave;
  else if (frames.size() > 65535)
    failure.code = tooMany;
  else
    limits::CheckStoredSides(frames, failure);
  return failure;
}

uint64_t FramePixels(const wxImage& frame) {
  return frame.IsOk() ? uint64_t(std::max(frame.GetWidth(), 0)) * uint64_t(std::max(frame.GetHeight(), 0)) : 0;
}

Failure FitsOffsets(uint64_t total) {
  if (total <= 0xFFFFFFFFu) return {};
  return {FileError::FramesBeyondOffsets, {}};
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
  return ReadFrames(data, size, options);
}

bool ReadS16C16Header(const uint8_t* data, size_t size, uint64_t fileSize, SpriteHeader& header, uint64_t& needed) {
  const bool whole = size >= fileSize;
  if (size >= 6 && (byteio::U32(data) & 4)) {
    if (!whole) needed = fileSize;  // an S32's sizes are in its PNG streams
    return whole && ReadS32Header(data, size, header);
  }
  Records records;
  Failure failure;
  const bool complete = ReadRecords(data, size, records, failure);
  if (!complete && !whole) {
    // The rest of the records guessed from those read (C16 records grow with
    // their frames' heights), so that one more read usually holds them all.
    const uint64_t each = records.whole > 0 ? (records.wholeEnd - 6) / records.whole : 8;
    needed = std::min<uint64_t>(fileSize, std::max<uint64_t>(records.end, 6 + each * records.frames.size() + 8));
    return false;
  }
  header.failure = failure;
  if (size < 6) return true;
  header.format = records.c16 ? SpriteFormat::C16 : SpriteFormat::S16;
  header.pixelFormat = records.pixelFormat;
  if (!complete) return true;
  limits::PixelBudget budget;
  for (unsigned i = 0; i < records.frames.size(); ++i) {
    const FrameRecord& r = records.frames[i];
    if (!CheckFrame(r, i, records.c16, fileSize, budget, header.failure)) return true;
    bool linesInside = true;
    for (int y = 0; y < r.height && records.c16 && linesInside; ++y) {
      const uint64_t line = y == 0 ? r.offset : byteio::U32(data + r.at + 8 + 4 * (y - 1));
      linesInside = byteio::InRange(line, 2, fileSize);
    }
    if (!linesInside) {
      if (!whole) {
        needed = fileSize;
        return false;
      }
      // Decoding fails at that line or an earlier one of the frame: decode it
      // to name the same line.
      wxImage scratch;
      if (!AllocateFrame(r.width, r.height, scratch)) {
        header.failure = {FileError::OutOfMemoryReading, {}};
        return true;
      }
      const FramePlanes planes{scratch.GetData(), scratch.GetAlpha(), r.width, r.height};
      const int line = ActivePixelKernels().decodeC16Frame(data, size, r.at, r.offset, records.pixelFormat, planes);
      header.failure = {FileError::FrameLineMalformed, Numbers(i, static_cast<uint64_t>(line))};
      return true;
    }
    header.frameSizes.emplace_back(r.width, r.height);
  }
  header.ok = true;
  return true;
}

Failure WriteS16(const FrameList& frames, PixelFormat16 format, std::vector<uint8_t>& out,
                 const ProgressCallback& progress) {
  if (Failure failure = CheckFrames(frames, FileError::S16TooManyFrames)) return failure;
  const size_t count = frames.size();
  uint64_t total = 6 + 8 * count;
  for (const wxImage& f : frames) total += 2 * FramePixels(f);
  if (Failure failure = FitsOffsets(total)) return failure;
  out.clear();
  out.reserve(static_cast<size_t>(total));
  byteio::AppendU32(out, format == PixelFormat16::RGB565 ? 1 : 0);
  byteio::AppendU16(out, static_cast<uint32_t>(count));
  for (const wxImage& f : frames) {
    byteio::AppendU32(out, 0);
    byteio::AppendU16(out, static_cast<uint32_t>(f.GetWidth()));
    byteio::AppendU16(out, static_cast<uint32_t>(f.GetHeight()));
  }
  // Every frame's place is known, so the frames are packed straight into
  // it, on every core.
  std::vector<uint64_t> offsets(count);
  for (size_t i = 0, at = out.size(); i < count; ++i) {
    offsets[i] = at;
    byteio::PatchU32(out, 6 + 8 * i, static_cast<uint32_t>(at));
    at += 2 * FramePixels(frames[i]);
  }
  out.resize(static_cast<size_t>(total));
  const auto pack = [&](size_t i) {
    const wxImage& f = frames[i];
    if (FramePixels(f) == 0) return true;
    PackPixels16(f.GetData(), f.HasAlpha() ? f.GetAlpha() : nullptr, FramePixels(f), format,
                 reinterpret_cast<uint16_t*>(out.data() + offsets[i]));
    return true;
  };
  const auto pixels = [&](size_t i) { return std::max<uint64_t>(FramePixels(frames[i]), 1); };
  return batches::RunInOrder(
      count, pixels, pack, [](size_t) { return Failure(); }, batches::KeepAsIs, progress, "Encoding frames");
}

Failure WriteC16(const FrameList& frames, PixelFormat16 format, std::vector<uint8_t>& out,
                 const ProgressCallback& progress) {
  if (Failure failure = CheckFrames(frames, FileError::C16TooManyFrames)) return failure;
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
  if (Failure failure = FitsOffsets(header)) return failure;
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
  // Frames are compressed a batch at a time on every core, each into a
  // buffer of its own, and appended in frame order as soon as each is
  // reported, then released.
  std::vector<std::vector<uint8_t>> buffers(count);
  std::vector<std::vector<uint32_t>> lineStarts(count);
  const auto compress = [&](size_t i) {
    const wxImage& f = frames[i];
    CompressFrame(PackPixels16(f, format), f.IsOk() ? f.GetWidth() : 0, f.IsOk() ? f.GetHeight() : 0, buffers[i],
                  lineStarts[i]);
    return true;
  };
  const auto append = [&](size_t i) {
    const uint64_t base = out.size();
    out.insert(out.end(), buffers[i].begin(), buffers[i].end());
    std::vector<uint8_t>().swap(buffers[i]);
    if (Failure failure = FitsOffsets(out.size())) return failure;
    const std::vector<uint32_t>& starts = lineStarts[i];
    byteio::PatchU32(out, records[i], static_cast<uint32_t>(base + (starts.empty() ? 0 : starts[0])));
    for (size_t y = 1; y < starts.size(); ++y)
      byteio::PatchU32(out, records[i] + 8 + 4 * (y - 1), static_cast<uint32_t>(base + starts[y]));
    std::vector<uint32_t>().swap(lineStarts[i]);
    return Failure();
  };
  const auto pixels = [&](size_t i) { return std::max<uint64_t>(FramePixels(frames[i]), 1); };
  return batches::RunInOrder(
      count, pixels, compress, [](size_t) { return Failure(); }, append, progress, "Compressing frames");
}

namespace {

// One reader for both; the flags' bit 1 tells them apart, bit 0 the pixel layout.
FileFormat Sprite16(std::string id, SpriteFormat format, std::string label, int offerOrder, uint32_t flags,
                    Failure (*write)(const FrameList&, PixelFormat16, std::vector<uint8_t>&,
                                     const ProgressCallback&)) {
  FileFormat f = GameFormat(id, format, std::move(label), offerOrder);
  f.mimeType = "image/x-creatures-" + id;
  f.mimeComment = "Creatures " + f.displayName + " sprite";
  f.recognise = [flags](const uint8_t* d, size_t n) { return FlagsAre(d, n, flags, ~1u); };
  f.caps.frames = f.caps.pixels16 = true;
  f.read = ReadS16C16;
  f.readHeader = ReadS16C16Header;
  f.write = [write](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                    const ProgressCallback& progress) { return write(frames, options.pixelFormat, out, progress); };
  return f;
}

}  // namespace

FileFormat S16Format() {
  FileFormat f = Sprite16("s16", SpriteFormat::S16, "S16 - 16-bit uncompressed", 2, 0, WriteS16);
  f.gameBackground = BackgroundLayout{58, 16};  // the second game's: 928 tiles
  return f;
}

FileFormat C16Format() { return Sprite16("c16", SpriteFormat::C16, "C16 - 16-bit compressed", 1, 2, WriteC16); }
