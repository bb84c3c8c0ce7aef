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

int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    EGifCloseFile(gif, &ignored);
  }
};

}  // namespace

int GifFrameDelay(int fps) {
  if (fps <= 0) return 0;
  return std::max(1, (200 + fps) / (2 * fps));
}

bool EncodeAnimatedGif(const FrameList& frames, int delayHundredths, std::vector<uint8_t>& out, wxString& error,
                       const ProgressCallback& progress) {
  out.clear();
  if (frames.empty()) {
    error = "There are no frames to export.";
    return false;
  }
  int canvasWidth = 0, canvasHeight = 0;
  for (const wxImage& frame : frames) {
    if (!frame.IsOk()) {
      error = "A frame has no picture.";
      return false;
    }
    canvasWidth = std::max(canvasWidth, frame.GetWidth());
    canvasHeight = std::max(canvasHeight, frame.GetHeight());
  }
  if (canvasWidth > kMaxGifSide || canvasHeight > kMaxGifSide) {
    error = wxString::Format("A GIF is at most %d pixels wide and high; the largest frame is %d x %d.", kMaxGifSide,
                             canvasWidth, canvasHeight);
    return false;
  }

  std::vector<uint8_t> bytes;
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, AppendBytes, &code));
  const auto failed = [&error](const char* what) {
    error = wxString::Format("Could not encode the GIF (%s).", what);
    return false;
  };
  if (!gif) return failed("no memory");
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), canvasWidth, canvasHeight, 8, 0, nullptr) != GIF_OK) return failed("screen");
  // The NETSCAPE2.0 block with loop count 0: play forever.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif.get(), sizeof kLoopName, kLoopName) != GIF_OK ||
      EGifPutExtensionBlock(gif.get(), sizeof kLoopForever, kLoopForever) != GIF_OK ||
      EGifPutExtensionTrailer(gif.get()) != GIF_OK)
    return failed("loop");

  const size_t n = frames.size();
  for (size_t i = 0; i < n; ++i) {
    if (!ReportProgress(progress, i, n, wxString::Format("Encoding frame %zu of %zu", i + 1, n), error)) return false;
    const IndexedFrame indexed = IndexFrame(frames[i], canvasWidth, canvasHeight);

    GraphicsControlBlock control{};
    // Each frame covers the whole canvas, and the canvas is cleared between
    // frames so that transparent pixels do not show the frame before.
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = delayHundredths;
    control.TransparentColor = indexed.transparent >= 0 ? indexed.transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK)
      return failed("frame control");

    const int used = static_cast<int>(indexed.palette.size()) + (indexed.transparent >= 0 ? 1 : 0);
    int mapSize = 2;
    while (mapSize < used) mapSize *= 2;
    std::vector<GifColorType> colours(mapSize, GifColorType{0, 0, 0});
    std::copy(indexed.palette.begin(), indexed.palette.end(), colours.begin());
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    if (!map) return failed("no memory");
    const int described = EGifPutImageDesc(gif.get(), 0, 0, canvasWidth, canvasHeight, false, map);
    GifFreeMapObject(map);
    if (described != GIF_OK) return failed("frame");
    for (int y = 0; y < canvasHeight; ++y) {
      auto* row = const_cast<GifPixelType*>(indexed.pixels.data() + static_cast<size_t>(y) * canvasWidth);
      if (EGifPutLine(gif.get(), row, canvasWidth) != GIF_OK) return failed("pixels");
    }
  }
  GifFileType* closing = gif.release();
  if (EGifCloseFile(closing, &code) != GIF_OK) return failed("end");
  out = std::move(bytes);
  return true;
}
