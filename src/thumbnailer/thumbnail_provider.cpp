// SPDX-License-Identifier: GPL-3.0-or-later
// What the Explorer thumbnail provider shows (platform/thumbnail_provider.h):
// the Linux thumbnailer's picture, made from the stream's bytes by the same
// core within the same budgets.
#include "platform/thumbnail_provider.h"

#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>

#include <mutex>

#include "formats/picture_decode.h"
#include "thumbnailer/thumbnail.h"

namespace {

// The toolkit, started on the first thumbnail: a DLL has no application
// object, and DllMain may start nothing. It is never ended; the provider
// keeps its DLL loaded once it has run.
bool StartToolkit() {
  wxInitializer* toolkit = new wxInitializer;
  if (!toolkit->IsOk()) return false;
  // An assertion's message box would stop Explorer's thread behind it.
  wxSetAssertHandler(nullptr);
  SetUpPictureDecoding();
  return true;
}

}  // namespace

uint64_t platform::ThumbnailInputLimit() { return static_cast<uint64_t>(kMaxThumbnailInputBytes); }

bool platform::MakeThumbnailPicture(const uint8_t* data, size_t size, const wxString& name, int side,
                                    ThumbnailPicture& picture) {
  // Explorer asks from many threads; the toolkit's objects and tables are
  // not shared between threads, so one thumbnail is made at a time (each
  // still decodes on every core).
  static std::mutex oneAtATime;
  std::lock_guard<std::mutex> hold(oneAtATime);
  static const bool started = StartToolkit();
  if (!started) return false;

  wxString error;
  const wxImage frame = ThumbnailFrameOfBytes(data, size, name, error);
  if (!frame.IsOk()) return false;
  const wxImage fit = FitThumbnail(frame, side);
  if (!fit.IsOk() || !fit.HasAlpha()) return false;
  picture.width = fit.GetWidth();
  picture.height = fit.GetHeight();
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  picture.rgba.resize(pixels * 4);
  const unsigned char* rgb = fit.GetData();
  const unsigned char* alpha = fit.GetAlpha();
  for (size_t i = 0; i < pixels; ++i) {
    picture.rgba[i * 4] = rgb[i * 3];
    picture.rgba[i * 4 + 1] = rgb[i * 3 + 1];
    picture.rgba[i * 4 + 2] = rgb[i * 3 + 2];
    picture.rgba[i * 4 + 3] = alpha[i];
  }
  return true;
}
