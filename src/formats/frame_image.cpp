#include "formats/frame_image.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <tbb/parallel_for.h>

#include "formats/file_io.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#ifdef MADV_POPULATE_WRITE
// Asks the system for every page of [begin, end) at once: the blocks there are
// written in full right away, and a request costs far less than a fault on
// each 4 KiB page (most of the time of decoding into new frames). Spans of at
// least one huge page get huge pages where the system offers them on request.
// A long span is requested in pieces on every core, since the system provides
// pages for several requests at the same time. Pages already in use are left
// as they are; where a request is refused, the pages fault in when written.
void PopulateSpan(uintptr_t begin, uintptr_t end) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  constexpr uintptr_t kHuge = uintptr_t{2} << 20, kPiece = uintptr_t{1} << 20;
  begin = (begin + page - 1) & ~(page - 1);  // the partial pages at the ends may hold other blocks
  end &= ~(page - 1);
  if (end <= begin || end - begin < 4 * page) return;
  const uintptr_t hugeBegin = (begin + kHuge - 1) & ~(kHuge - 1), hugeEnd = end & ~(kHuge - 1);
  if (hugeBegin < hugeEnd) madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
  const size_t pieces = static_cast<size_t>((end - begin + kPiece - 1) / kPiece);
  tbb::parallel_for(size_t{0}, pieces, [&](size_t i) {
    const uintptr_t from = begin + i * kPiece, to = std::min(end, from + kPiece);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  });
}
#endif

// Requests the pages of the given blocks, joining blocks that lie next to each
// other (the allocator places consecutive blocks end to end) into one span.
void PopulateBlocks(std::vector<std::pair<uintptr_t, uintptr_t>>& blocks) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kJoinGap = 4096;  // allocator headers and alignment between neighbours
  std::sort(blocks.begin(), blocks.end());
  size_t i = 0;
  while (i < blocks.size()) {
    uintptr_t begin = blocks[i].first, end = blocks[i].second;
    for (++i; i < blocks.size() && blocks[i].first <= end + kJoinGap; ++i) end = std::max(end, blocks[i].second);
    PopulateSpan(begin, end);
  }
#else
  (void)blocks;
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
  std::vector<std::pair<uintptr_t, uintptr_t>> blocks{
      {reinterpret_cast<uintptr_t>(rgb), reinterpret_cast<uintptr_t>(rgb) + pixels * 3},
      {reinterpret_cast<uintptr_t>(alpha), reinterpret_cast<uintptr_t>(alpha) + pixels}};
  PopulateBlocks(blocks);
  out = wxImage(width, height, rgb, false);  // takes ownership
  out.SetAlpha(alpha, false);
  return true;
}

}  // namespace

size_t AllocateFrames(const FrameSize* sizes, size_t count, std::vector<wxImage>& out) {
  struct Planes {
    unsigned char *rgb, *alpha;
  };
  std::vector<Planes> planes;
  std::vector<std::pair<uintptr_t, uintptr_t>> blocks;
  try {
    planes.reserve(count);
    blocks.reserve(2 * count);
    out.reserve(out.size() + count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // All blocks first, then one round of page requests, then the frames.
  for (size_t i = 0; i < count; ++i) {
    const size_t pixels = static_cast<size_t>(sizes[i].width) * static_cast<size_t>(sizes[i].height);
    auto* rgb = static_cast<unsigned char*>(std::malloc(pixels * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(pixels));
    if (!rgb || !alpha) {
      std::free(rgb);
      std::free(alpha);
      break;
    }
    planes.push_back({rgb, alpha});
    blocks.emplace_back(reinterpret_cast<uintptr_t>(rgb), reinterpret_cast<uintptr_t>(rgb) + pixels * 3);
    blocks.emplace_back(reinterpret_cast<uintptr_t>(alpha), reinterpret_cast<uintptr_t>(alpha) + pixels);
  }
  PopulateBlocks(blocks);
  for (size_t i = 0; i < planes.size(); ++i) {
    out.emplace_back(sizes[i].width, sizes[i].height, planes[i].rgb, false);  // takes ownership
    out.back().SetAlpha(planes[i].alpha, false);
  }
  return planes.size();
}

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

namespace {

bool EncodePicture(const wxImage& image, wxBitmapType type, std::vector<uint8_t>& out) {
  wxLogNull quiet;
  wxMemoryOutputStream stream;
  if (!image.IsOk() || !image.SaveFile(stream, type)) return false;
  out.resize(static_cast<size_t>(stream.GetSize()));
  if (!out.empty()) stream.CopyTo(out.data(), out.size());
  return !out.empty();
}

}  // namespace

bool EncodePng(const wxImage& frame, std::vector<uint8_t>& out) {
  wxImage image = frame;  // shallow: EnsureAlpha copies before it changes anything
  if (!EnsureAlpha(image)) return false;
  return EncodePicture(image, wxBITMAP_TYPE_PNG, out);
}

bool ExportPicture(const wxImage& frame, const wxString& path, wxBitmapType type, wxString& error) {
  if (type == wxBITMAP_TYPE_ANY) {
    wxImageHandler* handler = wxImage::FindHandler(wxFileName(path).GetExt().Lower(), wxBITMAP_TYPE_ANY);
    if (!handler) {
      error = "No picture format is known for this file name.";
      return false;
    }
    type = handler->GetType();
  }
  std::vector<uint8_t> bytes;
  try {
    if (!EncodePicture(frame, type, bytes)) {
      error = "Could not encode the frame in this picture format.";
      return false;
    }
  } catch (const std::bad_alloc&) {
    error = limits::OutOfMemoryWriting();
    return false;
  }
  return WriteWholeFile(path, bytes, error);
}
