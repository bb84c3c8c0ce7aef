#include "formats/frame_image.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Asks the system for every page of a new pixel block in one request: the block
// is written in full right away, and a request costs far less than taking a
// fault on each 4 KiB page (much of the time of decoding into new frames).
// Pages already in use are left as they are; where the request is not known,
// the pages simply fault in when written.
void Prefault(void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (!block || bytes < 4 * page) return;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

bool MakeFrame(int width, int height, bool clear, wxImage& out) {
  if (width <= 0 || height <= 0) return false;
  size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* rgb = static_cast<unsigned char*>(clear ? std::calloc(pixels, 3) : std::malloc(pixels * 3));
  auto* alpha = static_cast<unsigned char*>(clear ? std::calloc(pixels, 1) : std::malloc(pixels));
  if (!rgb || !alpha) {
    std::free(rgb);
    std::free(alpha);
    return false;
  }
  Prefault(rgb, pixels * 3);
  Prefault(alpha, pixels);
  out = wxImage(width, height, rgb, false);  // takes ownership
  out.SetAlpha(alpha, false);
  return true;
}

}  // namespace

bool CreateBlankFrame(int width, int height, wxImage& out) { return MakeFrame(width, height, true, out); }

bool AllocateFrame(int width, int height, wxImage& out) { return MakeFrame(width, height, false, out); }

bool EnsureAlpha(wxImage& image) {
  if (!image.IsOk() || image.HasAlpha()) return image.IsOk();
  size_t pixels = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
  auto* alpha = static_cast<unsigned char*>(std::malloc(pixels ? pixels : 1));
  if (!alpha) return false;
  if (image.HasMask()) {
    const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
    const unsigned char* rgb = image.GetData();
    for (size_t i = 0; i < pixels; ++i, rgb += 3)
      alpha[i] = (rgb[0] == mr && rgb[1] == mg && rgb[2] == mb) ? wxIMAGE_ALPHA_TRANSPARENT : wxIMAGE_ALPHA_OPAQUE;
    image.SetMask(false);
  } else {
    std::memset(alpha, wxIMAGE_ALPHA_OPAQUE, pixels);
  }
  image.SetAlpha(alpha, false);
  return true;
}

void CopyPixels(const wxImage& source, int64_t sx, int64_t sy, wxImage& target, int64_t dx, int64_t dy, int64_t w,
                int64_t h) {
  const int64_t sw = source.GetWidth(), sh = source.GetHeight();
  const int64_t tw = target.GetWidth(), th = target.GetHeight();
  // Clip against both pictures; a negative coordinate moves both corners.
  int64_t left = std::max<int64_t>({0, -sx, -dx}), top = std::max<int64_t>({0, -sy, -dy});
  int64_t right = std::min({w, sw - sx, tw - dx}), bottom = std::min({h, sh - sy, th - dy});
  if (left >= right || top >= bottom) return;
  const unsigned char* srgb = source.GetData();
  const unsigned char* salpha = source.HasAlpha() ? source.GetAlpha() : nullptr;
  unsigned char* trgb = target.GetData();
  unsigned char* talpha = target.GetAlpha();
  const size_t run = static_cast<size_t>(right - left);
  for (int64_t y = top; y < bottom; ++y) {
    size_t s = static_cast<size_t>((sy + y) * sw + sx + left);
    size_t t = static_cast<size_t>((dy + y) * tw + dx + left);
    std::memcpy(trgb + t * 3, srgb + s * 3, run * 3);
    if (salpha)
      std::memcpy(talpha + t, salpha + s, run);
    else
      std::memset(talpha + t, wxIMAGE_ALPHA_OPAQUE, run);
  }
}

wxImage CropFrame(const wxImage& source, int x, int y, int width, int height) {
  wxImage frame;
  if (!CreateBlankFrame(width, height, frame)) return wxImage();
  CopyPixels(source, x, y, frame, 0, 0, width, height);
  return frame;
}

bool DecodePicture(const uint8_t* data, size_t size, wxBitmapType type, const wxString& what,
                   limits::PixelBudget& budget, wxImage& out, wxString& error) {
  error.clear();
  // A stream that must be a PNG and does not start like one is simply not a
  // PNG; the size another format's header claims is no reason to name.
  if (type == wxBITMAP_TYPE_PNG && !limits::HasPngSignature(data, size)) return false;
  uint64_t width = 0, height = 0;
  limits::PictureHeader header = limits::ProbePictureSize(data, size, width, height);
  if (type == wxBITMAP_TYPE_ANY || type == wxBITMAP_TYPE_PNM) {
    // Whatever the PNM reader would take must pass the strict reading too.
    wxImageHandler* pnm = wxImage::FindHandler(wxBITMAP_TYPE_PNM);
    wxMemoryInputStream probe(data, size);
    if (pnm && pnm->CanRead(probe)) header = limits::ProbePnmHeader(data, size, width, height);
  }
  switch (header) {
    case limits::PictureHeader::Damaged: return false;
    case limits::PictureHeader::Sized: {
      // Check without charging: the decoded size is charged below.
      limits::PixelBudget probe = budget;
      if (!probe.Take(width, height, what, error)) return false;
      break;
    }
    case limits::PictureHeader::Unknown: break;
  }
  wxImage image;
  {
    // The library logs its complaints and asserts on some damaged pictures
    // (it then fails cleanly); readers never show anything.
    wxLogNull quiet;
    wxAssertHandler_t assertHandler = wxSetAssertHandler(nullptr);
    wxMemoryInputStream stream(data, size);
    bool loaded = image.LoadFile(stream, type) && image.IsOk();
    wxSetAssertHandler(assertHandler);
    if (!loaded) return false;
  }
  if (!budget.Take(static_cast<uint64_t>(image.GetWidth()), static_cast<uint64_t>(image.GetHeight()), what, error))
    return false;
  if (!EnsureAlpha(image)) {
    error = limits::OutOfMemoryReading();
    return false;
  }
  out = image;
  return true;
}

bool EncodePng(const wxImage& frame, std::vector<uint8_t>& out) {
  wxImage image = frame;  // shallow: EnsureAlpha copies before it changes anything
  if (!EnsureAlpha(image)) return false;
  wxLogNull quiet;
  wxMemoryOutputStream stream;
  if (!image.SaveFile(stream, wxBITMAP_TYPE_PNG)) return false;
  out.resize(static_cast<size_t>(stream.GetSize()));
  if (!out.empty()) stream.CopyTo(out.data(), out.size());
  return !out.empty();
}
