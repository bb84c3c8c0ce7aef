// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/animated_gif.h"

#include <gif_lib.h>
#include <wx/quantize.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

constexpr int kMaxGifSide = 65535;
constexpr int kMaxColours = 255;  // one index of 256 stays free for transparency
constexpr unsigned char kOpaqueFrom = 128;

// One frame as GIF indices on the canvas and the palette they point into.
struct IndexedFrame {
  std::vector<GifColorType> palette;
  std::vector<GifPixelType> pixels;  // canvas width x height
  int transparent = -1;              // the transparent index, -1 when none is needed
};

bool Opaque(const wxImage& frame, int x, int y) {
  return !frame.HasAlpha() || frame.GetAlpha()[static_cast<size_t>(y) * frame.GetWidth() + x] >= kOpaqueFrom;
}

uint32_t Key(const unsigned char* rgb) { return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2]; }

// The frame's own colours when there are few enough, so a small palette comes
// out exactly as drawn.
bool ExactPalette(const wxImage& frame, std::vector<GifColorType>& palette, std::vector<int>& index) {
  const int width = frame.GetWidth(), height = frame.GetHeight();
  const unsigned char* rgb = frame.GetData();
  std::unordered_map<uint32_t, int> seen;
  index.assign(static_cast<size_t>(width) * height, -1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!Opaque(frame, x, y)) continue;
      const size_t at = static_cast<size_t>(y) * width + x;
      const unsigned char* p = rgb + at * 3;
      auto [it, added] = seen.emplace(Key(p), static_cast<int>(palette.size()));
      if (added) {
        if (palette.size() == kMaxColours) return false;
        palette.push_back(GifColorType{p[0], p[1], p[2]});
      }
      index[at] = it->second;
    }
  }
  return true;
}

// More colours than a GIF palette holds: the image library's quantiser
// (median cut with dithering) picks 255. Transparent pixels take an opaque
// pixel's colour first so that they add no colour of their own.
bool QuantisedPalette(const wxImage& frame, std::vector<GifColorType>& palette, std::vector<int>& index) {
  const int width = frame.GetWidth(), height = frame.GetHeight();
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<unsigned char> rgb(frame.GetData(), frame.GetData() + count * 3);
  const unsigned char* filler = nullptr;
  for (size_t i = 0; i < count && !filler; ++i)
    if (Opaque(frame, static_cast<int>(i % width), static_cast<int>(i / width))) filler = frame.GetData() + i * 3;
  for (size_t i = 0; i < count; ++i)
    if (!Opaque(frame, static_cast<int>(i % width), static_cast<int>(i / width))) std::memcpy(&rgb[i * 3], filler, 3);
  std::vector<unsigned char> out(count);
  std::vector<unsigned char*> inRows(height), outRows(height);
  for (int y = 0; y < height; ++y) {
    inRows[y] = rgb.data() + static_cast<size_t>(y) * width * 3;
    outRows[y] = out.data() + static_cast<size_t>(y) * width;
  }
  unsigned char colours[kMaxColours * 3] = {};
  wxQuantize::DoQuantize(width, height, inRows.data(), outRows.data(), colours, kMaxColours);
  palette.resize(kMaxColours);
  for (int i = 0; i < kMaxColours; ++i)
    palette[i] = GifColorType{colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]};
  index.assign(count, -1);
  for (size_t i = 0; i < count; ++i)
    if (Opaque(frame, static_cast<int>(i % width), static_cast<int>(i / width)))
      index[i] = std::min<int>(out[i], kMaxColours - 1);
  return true;
}

IndexedFrame IndexFrame(const wxImage& frame, int canvasWidth, int canvasHeight) {
  IndexedFrame result;
  std::vector<int> index;
  if (!ExactPalette(frame, result.palette, index)) {
    result.palette.clear();
    QuantisedPalette(frame, result.palette, index);
  }
  const int width = frame.GetWidth(), height = frame.GetHeight();
  bool needsTransparent = width < canvasWidth || height < canvasHeight;
  for (int v : index) needsTransparent = needsTransparent || v < 0;
  if (needsTransparent) result.transparent = static_cast<int>(result.palette.size());
  result.pixels.assign(static_cast<size_t>(canvasWidth) * canvasHeight,
                       static_cast<GifPixelType>(std::max(result.transparent, 0)));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int v = index[static_cast<size_t>(y) * width + x];
      result.pixels[static_cast<size_t>(y) * canvasWidth + x] =
          static_cast<GifPixelType>(v < 0 ? result.transparent : v);
    }
  }
  return result;
}

// A canvas as shown: per pixel kClear or kShown | 0xRRGGBB.
using Canvas = std::vector<uint32_t>;
constexpr uint32_t kClear = 0, kShown = 1u << 24;

Canvas Shown(const IndexedFrame& frame) {
  Canvas canvas(frame.pixels.size());
  for (size_t i = 0; i < canvas.size(); ++i) {
    const int v = frame.pixels[i];
    if (v == frame.transparent) continue;
    const GifColorType& c = frame.palette[static_cast<size_t>(v)];
    canvas[i] = kShown | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
  }
  return canvas;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// The bounding box of the pixels for which differs(i) holds.
template <typename Differs>
Rect BoundingBox(int width, int height, Differs differs) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (differs(static_cast<size_t>(y) * width + x)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

void AppendU16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The smallest colour table size (a power of two, at least 2) for `used` entries.
int TableSize(size_t used) {
  int size = 2;
  while (static_cast<size_t>(size) < used) size *= 2;
  return size;
}

// The bits of a colour table of `size` entries as the screen and image
// descriptors give them (the table holds 2 << bits).
int TableBits(int size) {
  int bits = 0;
  while ((2 << bits) < size) ++bits;
  return bits;
}

// LZW codes packed least significant bit first into sub-blocks of at most
// 255 bytes, ended by an empty one.
class CodePacker {
 public:
  explicit CodePacker(std::vector<uint8_t>& out) : out_(out) {}
  void Put(unsigned code, int width) {
    bits_ |= uint64_t{code} << count_;
    count_ += width;
    for (; count_ >= 8; count_ -= 8, bits_ >>= 8) Byte(static_cast<uint8_t>(bits_));
  }
  void Finish() {
    if (count_ > 0) Byte(static_cast<uint8_t>(bits_));
    if (filled_ > 0) Flush();
    out_.push_back(0);
  }

 private:
  void Byte(uint8_t b) {
    block_[filled_++] = b;
    if (filled_ == 255) Flush();
  }
  void Flush() {
    out_.push_back(static_cast<uint8_t>(filled_));
    out_.insert(out_.end(), block_, block_ + filled_);
    filled_ = 0;
  }
  std::vector<uint8_t>& out_;
  uint64_t bits_ = 0;
  int count_ = 0;
  uint8_t block_[255] = {};
  int filled_ = 0;
};

// The indices as GIF image data: the minimum code size, the fewest bits that
// hold every index used (a frame of 128 colours codes from 8 bits, not the 9
// a table with a free transparent entry would need), then greedy LZW codes,
// the table started afresh just before it reaches 4095 codes, as giflib does.
void CompressIndices(const GifPixelType* indices, size_t count, std::vector<uint8_t>& out) {
  int minCodeSize = 2;
  GifPixelType highest = 0;
  for (size_t i = 0; i < count; ++i) highest = std::max(highest, indices[i]);
  while ((1u << minCodeSize) <= highest) ++minCodeSize;
  out.push_back(static_cast<uint8_t>(minCodeSize));
  const unsigned clear = 1u << minCodeSize, end = clear + 1;
  // The strings made so far: open addressing on (prefix code, next index).
  constexpr unsigned kSlots = 1u << 13;
  std::vector<uint32_t> keys(kSlots);  // key + 1; 0 is a free slot
  std::vector<uint16_t> codes(kSlots);
  int width = minCodeSize + 1;
  unsigned next = end + 1;
  CodePacker packer(out);
  const auto put = [&](unsigned code) {
    packer.Put(code, width);
    if (next >= (1u << width) && width < 12) ++width;
  };
  packer.Put(clear, width);
  unsigned prefix = count ? indices[0] : 0;
  for (size_t i = 1; i < count; ++i) {
    const uint32_t key = (prefix << 8 | indices[i]) + 1;
    unsigned slot = (key * 2654435761u) >> (32 - 13);
    while (keys[slot] != 0 && keys[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (keys[slot] == key) {
      prefix = codes[slot];
      continue;
    }
    put(prefix);
    if (next < 4095) {
      keys[slot] = key;
      codes[slot] = static_cast<uint16_t>(next++);
    } else {
      put(clear);
      std::fill(keys.begin(), keys.end(), 0);
      width = minCodeSize + 1;
      next = end + 1;
    }
    prefix = indices[i];
  }
  if (count) put(prefix);
  put(end);
  packer.Finish();
}

// One image block: the descriptor, the local colour table when given, the
// image data.
void ImageBlock(const Rect& r, const std::vector<GifPixelType>& indices, const std::vector<GifColorType>* local,
                std::vector<uint8_t>& block) {
  block.clear();
  block.push_back(0x2C);
  for (int v : {r.x, r.y, r.w, r.h}) AppendU16(block, static_cast<unsigned>(v));
  const int size = local ? TableSize(local->size()) : 0;
  block.push_back(static_cast<uint8_t>(local ? 0x80 | TableBits(size) : 0));
  if (local) {
    for (const GifColorType& c : *local) block.insert(block.end(), {c.Red, c.Green, c.Blue});
    block.resize(block.size() + 3 * (static_cast<size_t>(size) - local->size()), 0);
  }
  CompressIndices(indices.data(), indices.size(), block);
}

// The colours of one GIF: one global table when every frame's colours
// together fit, else a table per frame.
struct Colours {
  bool global = false;
  std::vector<GifColorType> table;
  std::unordered_map<uint32_t, int> index;
  int transparent = 0;  // the global table's transparent index
};

// Writes the `r` part of `target` over `base` (what the canvas shows before
// it) as one frame: the graphic control block with `disposal`, then the
// image. Pixels that stay as the base shows them may be left transparent;
// both ways are encoded where there is a base and the smaller is taken.
// `highest` grows to the highest global table index the frame uses.
void WriteFrame(const Canvas& target, const Canvas* base, int canvasWidth, const Rect& r, int disposal, int delay,
                const Colours& colours, std::vector<uint8_t>& out, int& highest) {
  std::vector<uint8_t> best;
  int bestTransparent = NO_TRANSPARENT_COLOR, bestHighest = 0;
  for (int keep = 0; keep < (base ? 2 : 1); ++keep) {
    std::vector<GifColorType> local;
    std::unordered_map<uint32_t, int> localIndex;
    bool needsTransparent = false;
    const size_t count = static_cast<size_t>(r.w) * r.h;
    std::vector<uint32_t> wanted(count);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const size_t at = static_cast<size_t>(r.y + y) * canvasWidth + r.x + x;
        uint32_t v = target[at];
        if (keep && (*base)[at] == v) v = kClear;  // shows through
        wanted[static_cast<size_t>(y) * r.w + x] = v;
        if (v == kClear) needsTransparent = true;
        if (v != kClear && !colours.global && localIndex.emplace(v, static_cast<int>(local.size())).second)
          local.push_back(GifColorType{static_cast<GifByteType>(v >> 16), static_cast<GifByteType>(v >> 8),
                                       static_cast<GifByteType>(v)});
      }
    const int transparent = colours.global ? colours.transparent : static_cast<int>(local.size());
    if (!colours.global && needsTransparent) local.push_back(GifColorType{0, 0, 0});
    std::vector<GifPixelType> indices(count);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t v = wanted[i];
      const int index = v == kClear ? transparent : colours.global ? colours.index.at(v) : localIndex.at(v);
      indices[i] = static_cast<GifPixelType>(index);
    }
    std::vector<uint8_t> block;
    ImageBlock(r, indices, colours.global ? nullptr : &local, block);
    if (best.empty() || block.size() < best.size()) {
      best.swap(block);
      bestTransparent = needsTransparent ? transparent : NO_TRANSPARENT_COLOR;
      bestHighest = *std::max_element(indices.begin(), indices.end());
    }
  }
  GraphicsControlBlock control{};
  control.DisposalMode = disposal;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = bestTransparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  out.push_back(0x21);
  out.push_back(GRAPHICS_EXT_FUNC_CODE);
  out.push_back(4);
  out.insert(out.end(), extension, extension + 4);
  out.push_back(0);
  out.insert(out.end(), best.begin(), best.end());
  highest = std::max(highest, bestHighest);
}

}  // namespace

int GifFrameDelay(int fps) {
  if (fps <= 0) return 0;
  return std::max(1, (200 + fps) / (2 * fps));
}

Failure EncodeAnimatedGif(const FrameList& frames, int delayHundredths, std::vector<uint8_t>& out,
                          const ProgressCallback& progress) {
  out.clear();
  if (frames.empty()) return {FileError::NoFramesToExport, {}};
  int canvasWidth = 0, canvasHeight = 0;
  for (const wxImage& frame : frames) {
    if (!frame.IsOk()) return {FileError::GifFrameMissing, {}};
    canvasWidth = std::max(canvasWidth, frame.GetWidth());
    canvasHeight = std::max(canvasHeight, frame.GetHeight());
  }
  if (canvasWidth > kMaxGifSide || canvasHeight > kMaxGifSide)
    return {FileError::GifTooLarge,
            Numbers(kMaxGifSide, static_cast<uint64_t>(canvasWidth), static_cast<uint64_t>(canvasHeight))};
  const size_t n = frames.size();

  // One global table when all the frames' exact colours fit in it together.
  Colours colours;
  colours.global = true;
  for (size_t i = 0; i < n && colours.global; ++i) {
    std::vector<GifColorType> palette;
    std::vector<int> index;
    colours.global = ExactPalette(frames[i], palette, index);
    for (const GifColorType& c : palette) {
      const uint32_t v = kShown | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      if (colours.index.emplace(v, static_cast<int>(colours.table.size())).second) colours.table.push_back(c);
    }
    colours.global = colours.global && colours.table.size() <= kMaxColours;
  }
  if (colours.global) {
    colours.transparent = static_cast<int>(colours.table.size());
  } else {
    colours.table.clear();
    colours.index.clear();
  }

  // Each frame stores only the rectangle that changed from what the canvas
  // shows before it. A frame is written once the next one is known: where
  // the next clears pixels this one shows, this one's rectangle grows to
  // them and is cleared after it (disposal to background); else it stays.
  // The first frame follows the last when the animation loops.
  struct Pending {
    Canvas target, base;  // base empty: drawn on a clear canvas
    Rect rect;
  } pending;
  Canvas first, shown;
  std::vector<uint8_t> body;
  int highest = 0;  // the highest global table index a frame uses
  const auto opaque = [](const Canvas& c) { return [&c](size_t i) { return c[i] != kClear; }; };
  const auto close = [&](const Canvas& next, Canvas& nextBase) {
    Rect clear =
        BoundingBox(canvasWidth, canvasHeight, [&](size_t i) { return next[i] == kClear && shown[i] != kClear; });
    const int disposal = clear.Empty() ? DISPOSE_DO_NOT : DISPOSE_BACKGROUND;
    pending.rect = Union(pending.rect, clear);
    WriteFrame(pending.target, pending.base.empty() ? nullptr : &pending.base, canvasWidth, pending.rect, disposal,
               delayHundredths, colours, body, highest);
    nextBase = shown;
    if (disposal == DISPOSE_BACKGROUND)
      for (int y = pending.rect.y; y < pending.rect.y + pending.rect.h; ++y)
        std::fill_n(nextBase.begin() + static_cast<std::ptrdiff_t>(y) * canvasWidth + pending.rect.x, pending.rect.w,
                    kClear);
  };
  for (size_t i = 0; i < n; ++i) {
    Failure cancelled;
    if (!ReportProgress(progress, i, n, wxString::Format("Encoding frame %zu of %zu", i + 1, n), cancelled))
      return cancelled;
    Canvas target = Shown(IndexFrame(frames[i], canvasWidth, canvasHeight));
    if (i == 0) {
      first = target;
      pending.rect = BoundingBox(canvasWidth, canvasHeight, opaque(target));
    } else {
      Canvas base;
      close(target, base);
      pending.rect = BoundingBox(canvasWidth, canvasHeight, [&](size_t k) { return target[k] != base[k]; });
      pending.base = std::move(base);
    }
    // A frame that changes nothing still takes its time: one pixel, unchanged.
    if (pending.rect.Empty()) pending.rect = Rect{0, 0, 1, 1};
    pending.target = target;
    shown = std::move(target);
  }
  Canvas unused;
  close(first, unused);

  // The global table holds only the entries the frames use: with no
  // transparent pixel in any frame, 128 colours take a table of 128.
  std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
  AppendU16(bytes, static_cast<unsigned>(canvasWidth));
  AppendU16(bytes, static_cast<unsigned>(canvasHeight));
  const int tableSize = colours.global ? TableSize(static_cast<size_t>(highest) + 1) : 0;
  bytes.push_back(static_cast<uint8_t>(0x70 | (colours.global ? 0x80 | TableBits(tableSize) : 0)));
  bytes.push_back(0);  // background: index 0, shown as transparent by viewers
  bytes.push_back(0);
  colours.table.resize(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
  for (const GifColorType& c : colours.table) bytes.insert(bytes.end(), {c.Red, c.Green, c.Blue});
  // The NETSCAPE2.0 block with loop count 0: play forever.
  static const uint8_t kLoop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  bytes.insert(bytes.end(), kLoop, kLoop + sizeof kLoop);
  bytes.insert(bytes.end(), body.begin(), body.end());
  bytes.push_back(0x3B);
  out = std::move(bytes);
  return {};
}
