// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png_encode.h"

#include <libdeflate.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "parallel/parallel.h"

namespace {

constexpr size_t kDefaultBandBytes = size_t{1} << 20;
std::atomic<size_t> bandBytes{kDefaultBandBytes};

// The colour type the picture is written with: RGBA unless fitting it finds
// every pixel of the rectangle inside the frame and opaque.
bool NeedsAlpha(const PngSource& s, PngColour colour) {
  if (colour == PngColour::kRgba) return true;
  if (s.x < 0 || s.y < 0 || int64_t{s.x} + s.width > s.frameWidth || int64_t{s.y} + s.height > s.frameHeight)
    return true;
  if (!s.alpha) return false;
  for (int r = 0; r < s.height; ++r) {
    const uint8_t* a = s.alpha + (static_cast<size_t>(s.y) + r) * static_cast<size_t>(s.frameWidth) + s.x;
    uint8_t all = 255;
    for (int i = 0; i < s.width; ++i) all &= a[i];
    if (all != 255) return true;
  }
  return false;
}

// Row r of the picture as PNG pixels, `channels` bytes each.
void BuildRow(const PngSource& s, int channels, int r, uint8_t* row) {
  const size_t w = static_cast<size_t>(s.width);
  std::memset(row, 0, w * channels);
  const int64_t sy = int64_t{s.y} + r;
  const int64_t left = std::clamp<int64_t>(-int64_t{s.x}, 0, s.width);
  const int64_t right = std::clamp<int64_t>(int64_t{s.frameWidth} - s.x, left, s.width);
  if (sy < 0 || sy >= s.frameHeight || right <= left) return;
  const size_t first = static_cast<size_t>(sy) * static_cast<size_t>(s.frameWidth) + static_cast<size_t>(s.x + left);
  const uint8_t* src = s.rgb + 3 * first;
  const size_t n = static_cast<size_t>(right - left);
  uint8_t* p = row + channels * static_cast<size_t>(left);
  if (channels == 3) {
    std::memcpy(p, src, 3 * n);
    return;
  }
  const uint8_t* a = s.alpha ? s.alpha + first : nullptr;
  for (size_t i = 0; i < n; ++i) {
    p[4 * i + 0] = src[3 * i + 0];
    p[4 * i + 1] = src[3 * i + 1];
    p[4 * i + 2] = src[3 * i + 2];
    p[4 * i + 3] = a ? a[i] : 255;
  }
}

// The byte taken as a signed distance from zero, the measure libpng and PIL
// choose a row's filter by (the least sum over the row).
inline uint32_t Distance(uint8_t v) { return v < 128 ? v : 256u - v; }

// Filters one row of `n` bytes into out[1..n] with type `type` (out[0]) and
// returns its distance. Each loop reads the raw rows only, so the compiler
// can run it on whole vectors.
uint64_t FilterRow(int type, const uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp, uint8_t* out) {
  out[0] = static_cast<uint8_t>(type);
  uint8_t* o = out + 1;
  uint32_t sum = 0;  // per row: at most 4 * 65535 * 128 bytes, well within 32 bits
  switch (type) {
    case 0:
      for (size_t i = 0; i < n; ++i) sum += Distance(o[i] = cur[i]);
      break;
    case 1:
      for (size_t i = 0; i < bpp; ++i) sum += Distance(o[i] = cur[i]);
      for (size_t i = bpp; i < n; ++i) sum += Distance(o[i] = static_cast<uint8_t>(cur[i] - cur[i - bpp]));
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) sum += Distance(o[i] = static_cast<uint8_t>(cur[i] - prev[i]));
      break;
    case 3:
      for (size_t i = 0; i < bpp; ++i) sum += Distance(o[i] = static_cast<uint8_t>(cur[i] - (prev[i] >> 1)));
      for (size_t i = bpp; i < n; ++i)
        sum += Distance(o[i] = static_cast<uint8_t>(cur[i] - ((cur[i - bpp] + prev[i]) >> 1)));
      break;
    default:
      for (size_t i = 0; i < bpp; ++i) sum += Distance(o[i] = static_cast<uint8_t>(cur[i] - prev[i]));
      for (size_t i = bpp; i < n; ++i) {
        const int left = cur[i - bpp], up = prev[i], corner = prev[i - bpp];
        const int pa = std::abs(up - corner), pb = std::abs(left - corner), pc = std::abs(left + up - 2 * corner);
        const int predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
        sum += Distance(o[i] = static_cast<uint8_t>(cur[i] - predicted));
      }
      break;
  }
  return sum;
}

// Filters rows one after another; `out` receives 1 + n bytes per row.
class RowFilter {
 public:
  RowFilter(PngSettings::Filter filter, size_t rowBytes, size_t bpp)
      : filter_(filter), n_(rowBytes), bpp_(bpp), last_(filter == PngSettings::Filter::kAdaptiveSubUp ? 2 : 4) {
    trial_.resize(n_ + 1);
  }

  void Filter(const uint8_t* cur, const uint8_t* prev, uint8_t* out) {
    switch (filter_) {
      case PngSettings::Filter::kNone: FilterRow(0, cur, prev, n_, bpp_, out); return;
      case PngSettings::Filter::kSub: FilterRow(1, cur, prev, n_, bpp_, out); return;
      case PngSettings::Filter::kUp: FilterRow(2, cur, prev, n_, bpp_, out); return;
      case PngSettings::Filter::kPaeth: FilterRow(4, cur, prev, n_, bpp_, out); return;
      default: break;
    }
    // The best so far stays in `out`; each other type is tried in a spare row.
    uint64_t best = FilterRow(0, cur, prev, n_, bpp_, out);
    uint8_t* spare = trial_.data();
    for (int type = 1; type <= last_; ++type) {
      const uint64_t d = FilterRow(type, cur, prev, n_, bpp_, spare);
      if (d < best) {
        best = d;
        std::memcpy(out, spare, n_ + 1);
      }
    }
  }

 private:
  PngSettings::Filter filter_;
  size_t n_, bpp_;
  int last_;  // the last filter type tried
  std::vector<uint8_t> trial_;
};

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends a chunk's length, type, data and CRC.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  AppendU32(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  AppendU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(4 + size))));
}

// Starts `out` with the signature and the header chunk.
void StartPng(std::vector<uint8_t>& out, const PngSource& s, int channels) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.assign(kSignature, kSignature + 8);
  uint8_t ihdr[13] = {};
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = static_cast<uint8_t>(static_cast<uint32_t>(s.width) >> (24 - 8 * i));
    ihdr[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(s.height) >> (24 - 8 * i));
  }
  ihdr[8] = 8;
  ihdr[9] = channels == 4 ? 6 : 2;
  AppendChunk(out, "IHDR", ihdr, sizeof ihdr);
}

// Filters rows [first, end) into `out` (1 + rowBytes each); `raw` and `prev`
// are scratch rows.
void FilterRows(const PngSource& s, int channels, RowFilter& filter, int first, int end, std::vector<uint8_t>& raw,
                std::vector<uint8_t>& prev, uint8_t* out) {
  const size_t rowBytes = static_cast<size_t>(s.width) * channels;
  if (first > 0)
    BuildRow(s, channels, first - 1, prev.data());
  else
    std::fill(prev.begin(), prev.end(), 0);
  for (int r = first; r < end; ++r, out += rowBytes + 1) {
    BuildRow(s, channels, r, raw.data());
    filter.Filter(raw.data(), prev.data(), out);
    raw.swap(prev);
  }
}

bool EncodeWithSpng(const PngSource& s, int channels, const PngSettings& settings, std::vector<uint8_t>& out) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx || spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0) return false;
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(s.width);
  ihdr.height = static_cast<uint32_t>(s.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return false;
  int choice = SPNG_FILTER_CHOICE_ALL;
  switch (settings.filter) {
    case PngSettings::Filter::kAuto:
    case PngSettings::Filter::kAdaptive: break;
    case PngSettings::Filter::kAdaptiveSubUp:
      choice = SPNG_FILTER_CHOICE_NONE | SPNG_FILTER_CHOICE_SUB | SPNG_FILTER_CHOICE_UP;
      break;
    case PngSettings::Filter::kNone: choice = SPNG_FILTER_CHOICE_NONE; break;
    case PngSettings::Filter::kSub: choice = SPNG_FILTER_CHOICE_SUB; break;
    case PngSettings::Filter::kUp: choice = SPNG_FILTER_CHOICE_UP; break;
    case PngSettings::Filter::kPaeth: choice = SPNG_FILTER_CHOICE_PAETH; break;
  }
  // A small picture gets a zlib window just large enough for it: zlib's set-up
  // then costs less, and the stream is the same.
  const uint64_t filtered = static_cast<uint64_t>(s.height) * (1 + uint64_t{static_cast<uint32_t>(channels)} * s.width);
  int windowBits = 15;
  while (windowBits > 9 && filtered + 262 <= (uint64_t{1} << (windowBits - 1))) --windowBits;
  if (spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, choice) != 0 ||
      spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, settings.level) != 0 ||
      spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, settings.filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY) !=
          0 ||
      spng_set_option(ctx.get(), SPNG_IMG_WINDOW_BITS, windowBits) != 0)
    return false;
  if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
    return false;
  std::vector<uint8_t> row(static_cast<size_t>(s.width) * channels);
  for (int r = 0; r < s.height; ++r) {
    BuildRow(s, channels, r, row.data());
    const int status = spng_encode_row(ctx.get(), row.data(), row.size());
    if (status != 0 && !(status == SPNG_EOI && r + 1 == s.height)) return false;
  }
  size_t length = 0;
  int error = 0;
  std::unique_ptr<void, void (*)(void*)> png(spng_get_png_buffer(ctx.get(), &length, &error), std::free);
  if (!png || error != 0 || length == 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(png.get());
  out.assign(bytes, bytes + length);
  return true;
}

// libdeflate's compressors, lent out one at a time. Making one costs more
// than compressing a small frame, so each goes back here for the next
// picture at the same level. A pool rather than one per thread: a
// thread_local with a destructor hangs MinGW programs at exit (libstdc++
// then deletes the winpthreads key behind such destructors, and that waits
// forever on the key lock).
class CompressorPool {
 public:
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  using Compressor = std::unique_ptr<libdeflate_compressor, Free>;

  Compressor Take(int level) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (level == level_ && !idle_.empty()) {
        Compressor c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
    }
    return Compressor(libdeflate_alloc_compressor(level));
  }

  // Only the last level's compressors are kept: as many as ever ran at once.
  void Give(int level, Compressor c) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (level != level_) {
      idle_.clear();
      level_ = level;
    }
    idle_.push_back(std::move(c));
  }

 private:
  std::mutex mutex_;
  int level_ = -1;
  std::vector<Compressor> idle_;
};

CompressorPool& Compressors() {
  static CompressorPool pool;
  return pool;
}

// The whole picture filtered in one buffer and deflated by libdeflate, which
// only takes whole buffers: faster than zlib at the same size for frames
// and tiles (docs/performance.md).
bool EncodeWithLibdeflate(const PngSource& s, int channels, const PngSettings& settings, std::vector<uint8_t>& out) {
  const size_t rowBytes = static_cast<size_t>(s.width) * channels;
  std::vector<uint8_t> filtered((rowBytes + 1) * static_cast<size_t>(s.height));
  std::vector<uint8_t> raw(rowBytes), prev(rowBytes);
  RowFilter filter(settings.filter, rowBytes, static_cast<size_t>(channels));
  FilterRows(s, channels, filter, 0, s.height, raw, prev, filtered.data());
  CompressorPool::Compressor compressor = Compressors().Take(settings.level);
  if (!compressor) return false;
  std::vector<uint8_t> z(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
  const size_t made = libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), z.data(), z.size());
  Compressors().Give(settings.level, std::move(compressor));
  if (made == 0) return false;
  StartPng(out, s, channels);
  AppendChunk(out, "IDAT", z.data(), made);
  AppendChunk(out, "IEND", nullptr, 0);
  return true;
}

// One band of rows: its IDAT chunk (deflate data without the CRC yet), and the
// Adler-32 and length of the filtered bytes it holds.
struct Band {
  std::vector<uint8_t> chunk;
  uint32_t adler = 1;
  size_t length = 0;
  bool ok = false;
};

// Deflates rows [first, end) as a piece of one raw deflate stream: started
// with the 32 KiB of filtered bytes before it as its dictionary (made again
// here: a row's filter depends only on it and the row above), ended on a byte
// boundary by a sync flush, or by the final block for the last band.
void DeflateBand(const PngSource& s, int channels, const PngSettings& settings, int first, int end, bool last,
                 Band& band) {
  const size_t rowBytes = static_cast<size_t>(s.width) * channels, stride = rowBytes + 1;
  const int before = first == 0 ? 0 : static_cast<int>(std::min<size_t>(first, (32768 + stride - 1) / stride));
  std::vector<uint8_t> filtered(stride * static_cast<size_t>(end - first + before));
  std::vector<uint8_t> raw(rowBytes), prev(rowBytes);
  RowFilter filter(settings.filter, rowBytes, static_cast<size_t>(channels));
  FilterRows(s, channels, filter, first - before, end, raw, prev, filtered.data());
  const uint8_t* data = filtered.data() + stride * before;
  band.length = stride * static_cast<size_t>(end - first);
  band.adler = static_cast<uint32_t>(adler32_z(adler32(0, nullptr, 0), data, band.length));

  z_stream z{};
  if (deflateInit2(&z, settings.level, Z_DEFLATED, -15, 8, settings.filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
    return;
  std::unique_ptr<z_stream, int (*)(z_stream*)> closer(&z, deflateEnd);
  if (before > 0) {
    const size_t dictionary = std::min<size_t>(32768, stride * before);
    if (deflateSetDictionary(&z, data - dictionary, static_cast<uInt>(dictionary)) != Z_OK) return;
  }
  band.chunk.resize(8 + (first == 0 ? 2 : 0) + deflateBound(&z, band.length) + 16);
  size_t at = 8;
  if (first == 0) {
    // The zlib header: a 32 KiB window, the level's class, and the check bits.
    const unsigned cmf = 0x78;
    const unsigned levelClass = settings.level <= 1 ? 0 : settings.level <= 5 ? 1 : settings.level == 6 ? 2 : 3;
    unsigned flg = levelClass << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    band.chunk[at++] = static_cast<uint8_t>(cmf);
    band.chunk[at++] = static_cast<uint8_t>(flg);
  }
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(band.length);
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    if (band.chunk.size() - at < 64) band.chunk.resize(band.chunk.size() * 2);
    z.next_out = band.chunk.data() + at;
    z.avail_out = static_cast<uInt>(band.chunk.size() - at);
    const int status = deflate(&z, flush);
    at = band.chunk.size() - z.avail_out;
    if (status == Z_STREAM_END) break;
    if (status != Z_OK && status != Z_BUF_ERROR) return;
    if (!last && z.avail_in == 0 && z.avail_out > 0) break;  // flushed
  }
  // The band waits for the ones before it holding only its deflated bytes,
  // not the worst-case room deflate was given (a mebibyte each, which made
  // a large picture's bands as large as its input file).
  band.chunk.resize(at);
  band.chunk.shrink_to_fit();
  const uint32_t length = static_cast<uint32_t>(at - 8);
  for (int i = 0; i < 4; ++i) band.chunk[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  std::memcpy(&band.chunk[4], "IDAT", 4);
  band.ok = true;
}

bool EncodeInBands(const PngSource& s, int channels, const PngSettings& settings, std::vector<uint8_t>& out) {
  const size_t stride = static_cast<size_t>(s.width) * channels + 1;
  const size_t rowsPerBand = std::max<size_t>(1, bandBytes.load() / stride);
  const size_t count = (static_cast<size_t>(s.height) + rowsPerBand - 1) / rowsPerBand;
  std::vector<Band> bands(count);
  parallel::ForEach(0, count, [&](size_t b) {
    const int first = static_cast<int>(b * rowsPerBand);
    const int end = static_cast<int>(std::min<size_t>(s.height, (b + 1) * rowsPerBand));
    DeflateBand(s, channels, settings, first, end, b + 1 == count, bands[b]);
  });
  size_t total = 64;
  for (const Band& band : bands) {
    if (!band.ok) return false;
    total += band.chunk.size() + 4;
  }
  out.clear();
  out.reserve(total + 16);
  StartPng(out, s, channels);
  uint32_t adler = static_cast<uint32_t>(adler32(0, nullptr, 0));
  for (size_t b = 0; b < count; ++b) {
    Band& band = bands[b];
    // A band is about a mebibyte of rows, well inside the plain combine's
    // length type; MinGW's zlib has no 64-bit variant.
    adler = static_cast<uint32_t>(adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length)));
    if (b + 1 == count) {
      // The stream ends with the Adler-32 of all the bands' bytes.
      for (int shift = 24; shift >= 0; shift -= 8) band.chunk.push_back(static_cast<uint8_t>(adler >> shift));
      const uint32_t length = static_cast<uint32_t>(band.chunk.size() - 8);
      for (int i = 0; i < 4; ++i) band.chunk[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    out.insert(out.end(), band.chunk.begin(), band.chunk.end());
    AppendU32(out, static_cast<uint32_t>(crc32(0, band.chunk.data() + 4, static_cast<uInt>(band.chunk.size() - 4))));
    std::vector<uint8_t>().swap(band.chunk);
  }
  AppendChunk(out, "IEND", nullptr, 0);
  return true;
}

}  // namespace

bool EncodePngPicture(const PngSource& source, PngColour colour, std::vector<uint8_t>& out,
                      const PngSettings& settings) {
  if (!source.rgb || source.width <= 0 || source.height <= 0) return false;
  const int channels = NeedsAlpha(source, colour) ? 4 : 3;
  const uint64_t filtered = static_cast<uint64_t>(source.height) * (1 + uint64_t{4} * source.width);
  PngSettings chosen = settings;
  if (chosen.deflater == PngSettings::Deflater::kAuto)
    chosen.deflater =
        filtered >= 2 * bandBytes.load() ? PngSettings::Deflater::kZlibBands : PngSettings::Deflater::kLibdeflate;
  if (chosen.filter == PngSettings::Filter::kAuto)
    chosen.filter = chosen.deflater == PngSettings::Deflater::kZlibBands ? PngSettings::Filter::kAdaptiveSubUp
                                                                         : PngSettings::Filter::kSub;
  switch (chosen.deflater) {
    case PngSettings::Deflater::kSpng: return EncodeWithSpng(source, channels, chosen, out);
    case PngSettings::Deflater::kZlibBands: return EncodeInBands(source, channels, chosen, out);
    default: return EncodeWithLibdeflate(source, channels, chosen, out);
  }
}

namespace png_testing {

void SetBandBytes(size_t bytes) { bandBytes = bytes > 0 ? bytes : kDefaultBandBytes; }

}  // namespace png_testing
