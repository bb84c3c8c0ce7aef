#include "thumbnailer/thumbnail.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/sprite_file.h"

namespace {

// Box filter over the source pixels that fall into each target pixel, with
// colours weighted by alpha so that transparent black does not darken edges.
wxImage ShrinkAreaAverage(const wxImage& src, int tw, int th) {
  const int sw = src.GetWidth();
  const int sh = src.GetHeight();
  const unsigned char* rgb = src.GetData();
  const unsigned char* alpha = src.HasAlpha() ? src.GetAlpha() : nullptr;
  wxImage out(tw, th, false);
  out.InitAlpha();
  unsigned char* outRgb = out.GetData();
  unsigned char* outAlpha = out.GetAlpha();
  for (int ty = 0; ty < th; ++ty) {
    const int y0 = static_cast<int>(int64_t{ty} * sh / th);
    const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{ty + 1} * sh / th));
    for (int tx = 0; tx < tw; ++tx) {
      const int x0 = static_cast<int>(int64_t{tx} * sw / tw);
      const int x1 = std::max(x0 + 1, static_cast<int>(int64_t{tx + 1} * sw / tw));
      uint64_t r = 0, g = 0, b = 0, a = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const size_t i = static_cast<size_t>(y) * sw + x;
          const unsigned w = alpha ? alpha[i] : 255;
          r += uint64_t{rgb[3 * i]} * w;
          g += uint64_t{rgb[3 * i + 1]} * w;
          b += uint64_t{rgb[3 * i + 2]} * w;
          a += w;
        }
      }
      const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      const size_t o = static_cast<size_t>(ty) * tw + tx;
      if (a == 0) {
        outRgb[3 * o] = outRgb[3 * o + 1] = outRgb[3 * o + 2] = 0;
      } else {
        outRgb[3 * o] = static_cast<unsigned char>((r + a / 2) / a);
        outRgb[3 * o + 1] = static_cast<unsigned char>((g + a / 2) / a);
        outRgb[3 * o + 2] = static_cast<unsigned char>((b + a / 2) / a);
      }
      outAlpha[o] = static_cast<unsigned char>((a + count / 2) / count);
    }
  }
  return out;
}

}  // namespace

wxImage FitThumbnail(const wxImage& frame, int size) {
  if (!frame.IsOk() || size <= 0 || frame.GetWidth() <= 0 || frame.GetHeight() <= 0) return wxImage();
  const int w = frame.GetWidth();
  const int h = frame.GetHeight();
  const double scale = std::min(static_cast<double>(size) / w, static_cast<double>(size) / h);
  const int tw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, size);
  const int th = std::clamp(static_cast<int>(std::lround(h * scale)), 1, size);
  wxImage out;
  if (tw >= w && th >= h) {
    out = frame.Scale(tw, th, wxIMAGE_QUALITY_NEAREST);
  } else {
    out = ShrinkAreaAverage(frame, tw, th);
  }
  if (!out.HasAlpha()) out.InitAlpha();
  return out;
}

wxImage LoadThumbnailFrame(const wxString& path, wxString& error) {
  if (!wxFileName::Exists(path)) {
    error = "The file does not exist.";
    return wxImage();
  }
  // A pipe or a device would block or never end.
  if (!wxFileName::FileExists(path)) {
    error = "This is not a regular file.";
    return wxImage();
  }
  wxULongLong length = wxFileName::GetSize(path);
  if (length == wxInvalidSize || length.GetValue() > static_cast<wxULongLong_t>(kMaxThumbnailInputBytes)) {
    error = "The file is too large to make a thumbnail of.";
    return wxImage();
  }

  // Only the first frame is shown, so a sprite's decoding is stopped before
  // its second frame. Backgrounds report tiles and are read whole.
  bool stoppedEarly = false;
  ProgressCallback firstFrameOnly = [&stoppedEarly](int done, int, const wxString& message) {
    if (message == "Decoding frames" && done >= 1) {
      stoppedEarly = true;
      return false;
    }
    return true;
  };
  wxLogNull quiet;  // the image library's own complaints would go to stderr
  SpriteLoadResult result = LoadSpriteFile(path, firstFrameOnly);
  if (!result.ok && stoppedEarly && result.frames.empty()) {
    // A reader that keeps nothing of a cancelled read: read it all.
    result = LoadSpriteFile(path, ProgressCallback());
  }
  const bool usable = result.ok || (stoppedEarly && !result.frames.empty());
  if (!usable) {
    error = result.error.empty() ? wxString("The file could not be read.") : result.error;
    return wxImage();
  }
  if (result.frames.empty() || !result.frames.front().IsOk()) {
    error = "The file holds no frames.";
    return wxImage();
  }
  return result.frames.front();
}

bool WriteThumbnail(const wxString& inputPath, const wxString& outputPath, int size, wxString& error) {
  wxImage frame = LoadThumbnailFrame(inputPath, error);
  if (!frame.IsOk()) return false;
  wxImage thumbnail = FitThumbnail(frame, size);
  if (!thumbnail.IsOk()) {
    error = "The frame has no pixels.";
    return false;
  }

  wxMemoryOutputStream png;
  {
    wxLogNull quiet;
    if (!thumbnail.SaveFile(png, wxBITMAP_TYPE_PNG)) {
      error = "Could not encode the thumbnail as PNG.";
      return false;
    }
  }
  std::vector<uint8_t> bytes(png.GetSize());
  png.CopyTo(bytes.data(), bytes.size());
  // A failed write never leaves a partial thumbnail that would be shown as if
  // it were whole.
  wxString writeError;
  if (!WriteWholeFile(outputPath, bytes, writeError)) {
    error = "Could not write the thumbnail file. " + writeError;
    return false;
  }
  return true;
}
