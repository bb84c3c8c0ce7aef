// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/frame_image.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include "formats/file_io.h"
#include "formats/picture_probe.h"
#include "parallel/parallel.h"
#include "platform/memory.h"

namespace {

// Asks the system for every page of [begin, end) at once: the blocks there are
// written in full right away, and a request costs far less than a fault on
// each 4 KiB page (most of the time of decoding into new frames). Spans of at
// least one huge page get huge pages where the system offers them on request.
// A long span is requested in pieces on every core, since the system provides
// pages for several requests at the same time. Pages already in use are left
// as they are; where a request is refused, the pages fault in when written.
void PopulateSpan(uintptr_t begin, uintptr_t end) {
  const uintptr_t page = platform::PageSize();
  constexpr uintptr_t kHuge = uintptr_t{2} << 20, kPiece = uintptr_t{1} << 20;
  begin = (begin + page - 1) & ~(page - 1);  // the partial pages at the ends may hold other blocks
  end &= ~(page - 1);
  if (end <= begin || end - begin < 4 * page) return;
  const uintptr_t hugeBegin = (begin + kHuge - 1) & ~(kHuge - 1), hugeEnd = end & ~(kHuge - 1);
  if (hugeBegin < hugeEnd) platform::AskForHugePages(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin);
  const size_t pieces = static_cast<size_t>((end - begin + kPiece - 1) / kPiece);
  parallel::ForEach(0, pieces, [&](size_t i) {
    const uintptr_t from = begin + i * kPiece, to = std::min(end, from + kPiece);
    platform::PopulatePages(reinterpret_cast<void*>(from), to - from);
  });
}

// Requests the pages of the given blocks, joining blocks that lie next to each
// other (the allocator places consecutive blocks end to end) into one span.
void PopulateBlocks(std::vector<std::pair<uintptr_t, uintptr_t>>& blocks) {
  if (!platform::PagesCanBePopulated()) return;
  constexpr uintptr_t kJoinGap = 4096;  // allocator headers and alignment between neighbours
  std::sort(blocks.begin(), blocks.end());
  size_t i = 0;
  while (i < blocks.size()) {
    uintptr_t begin = blocks[i].first, end = blocks[i].second;
    for (++i; i < blocks.size() && blocks[i].first <= end + kJoinGap; ++i) end = std::max(end, blocks[i].second);
    PopulateSpan(begin, end);
  }
}

bool MakeBlankFrame(int width, int height, wxImage& out) {
  if (width <= 0 || height <= 0) return false;
  size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* rgb = static_cast<unsigned char*>(std::calloc(pixels, 3));
  auto* alpha = static_cast<unsigned char*>(std::calloc(pixels, 1));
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

// Below this a batch's frames are ordinary blocks: a shared block pays off
// only with whole huge pages.
constexpr uint64_t kSharedBlockMin = uint64_t{2} << 20;
// Under AddressSanitizer the planes of a shared block are kept apart by
// poisoned bytes, so that a decoder writing past a frame is still caught as
// it is past a block of its own.
#if defined(__SANITIZE_ADDRESS__)
#define TESSALOOM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALOOM_ASAN 1
#endif
#endif
#ifdef TESSALOOM_ASAN
constexpr uint64_t kRedZone = 64;
inline void Poison(const unsigned char* begin, uint64_t bytes) { __asan_poison_memory_region(begin, bytes); }
inline void Unpoison(const void* begin, uint64_t bytes) { __asan_unpoison_memory_region(begin, bytes); }
#else
constexpr uint64_t kRedZone = 0;
inline void Poison(const unsigned char*, uint64_t) {}
inline void Unpoison(const void*, uint64_t) {}
#endif

// Each plane starts on a cache line of its own.
inline uint64_t PlaneBytes(uint64_t bytes) { return (bytes + kRedZone + 63) & ~uint64_t{63}; }

// The frames of one batch in one block from the system. In one block the
// system provides the memory in huge pages, which costs a small part of what
// the same memory in 4 KiB pages costs (most of the time of decoding into
// new frames). Each frame is a wxImage over its part of the block (static
// data: the image library never frees it), and the block keeps one
// reference to each; the block goes back to the system once no other
// reference to any of its frames is left. A frame that is changed through
// the image library is copied first, since the block's reference shares it.
struct SharedBlock {
  void* base;
  size_t length;
  std::vector<wxImage> frames;
};

std::mutex sharedBlocksMutex;
std::vector<SharedBlock>& SharedBlocks() {
  static std::vector<SharedBlock>* blocks = new std::vector<SharedBlock>;  // never destroyed: frames may outlive it
  return *blocks;
}

bool Unused(const SharedBlock& block) {
  for (const wxImage& frame : block.frames)
    if (frame.GetRefData()->GetRefCount() > 1) return false;
  return true;
}

// Makes the frames in one block; false, with nothing made, when the system
// refuses the block.
bool AllocateSharedFrames(const FrameSize* sizes, size_t count, uint64_t bytes, std::vector<wxImage>& out) {
  constexpr size_t kHuge = size_t{2} << 20;
  const size_t length = (static_cast<size_t>(bytes) + kHuge - 1) & ~(kHuge - 1);
  // Starting on a huge page (where the system maps no such blocks, the frames
  // are ordinary blocks).
  void* mapped = platform::MapMemory(length, kHuge);
  if (!mapped) return false;
  const uintptr_t aligned = reinterpret_cast<uintptr_t>(mapped);
  SharedBlock block{mapped, length, {}};
  std::lock_guard<std::mutex> lock(sharedBlocksMutex);
  try {
    SharedBlocks().reserve(SharedBlocks().size() + 1);
    block.frames.reserve(count);
    out.reserve(out.size() + count);
    auto* at = static_cast<unsigned char*>(block.base);
    for (size_t i = 0; i < count; ++i) {
      const uint64_t pixels = uint64_t(sizes[i].width) * uint64_t(sizes[i].height);
      unsigned char* rgb = at;
      unsigned char* alpha = rgb + PlaneBytes(3 * pixels);
      at = alpha + PlaneBytes(pixels);
      Poison(rgb + 3 * pixels, PlaneBytes(3 * pixels) - 3 * pixels);
      Poison(alpha + pixels, PlaneBytes(pixels) - pixels);
      block.frames.emplace_back(sizes[i].width, sizes[i].height, rgb, true);
      block.frames.back().SetAlpha(alpha, true);
    }
  } catch (const std::bad_alloc&) {
    // Caught here, not at the load door: the block is mapped by hand, so only
    // this function can unmap it, and the frames are then made one by one.
    block.frames.clear();
    Unpoison(block.base, block.length);
    platform::UnmapMemory(block.base, block.length);
    return false;
  }
  // With huge pages each first write brings in 2 MiB, on whichever core
  // decodes there; without them the pages are requested at once.
  const bool huge = platform::AskForHugePages(block.base, length);
  if (!huge && platform::PagesCanBePopulated()) PopulateSpan(aligned, aligned + length);
  // Nothing below allocates: the room was reserved above.
  out.insert(out.end(), block.frames.begin(), block.frames.end());
  SharedBlocks().push_back(std::move(block));
  return true;
}

}  // namespace

void ReleaseUnusedFrameMemory() {
  std::lock_guard<std::mutex> lock(sharedBlocksMutex);
  std::vector<SharedBlock>& blocks = SharedBlocks();
  for (size_t i = 0; i < blocks.size();) {
    if (!Unused(blocks[i])) {
      ++i;
      continue;
    }
    blocks[i].frames.clear();
    Unpoison(blocks[i].base, blocks[i].length);  // the addresses may be mapped again
    platform::UnmapMemory(blocks[i].base, blocks[i].length);
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

size_t AllocateFrames(const FrameSize* sizes, size_t count, std::vector<wxImage>& out) {
  ReleaseUnusedFrameMemory();
  uint64_t bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t pixels = uint64_t(sizes[i].width) * uint64_t(sizes[i].height);
    bytes += PlaneBytes(3 * pixels) + PlaneBytes(pixels);
  }
  if (bytes >= kSharedBlockMin && AllocateSharedFrames(sizes, count, bytes, out)) return count;
  struct Planes {
    unsigned char *rgb, *alpha;
  };
  std::vector<Planes> planes;
  std::vector<std::pair<uintptr_t, uintptr_t>> blocks;
  planes.reserve(count);
  blocks.reserve(2 * count);
  out.reserve(out.size() + count);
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

bool CreateBlankFrame(int width, int height, wxImage& out) { return MakeBlankFrame(width, height, out); }

bool AllocateFrame(int width, int height, wxImage& out) {
  if (width <= 0 || height <= 0) return false;
  const FrameSize size{width, height};
  std::vector<wxImage> made;
  if (AllocateFrames(&size, 1, made) != 1) return false;
  out = made.front();
  return true;
}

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

bool ProbePngSize(const uint8_t* data, size_t size, const char* namePattern, unsigned index, uint64_t& width,
                  uint64_t& height, Failure& failure) {
  const PictureInfo png = ProbePicture(data, size);
  if (png.type != PictureType::PNG || png.state != PictureInfo::State::Sized) return false;
  width = png.width;
  height = png.height;
  return limits::CheckPictureSize(width, height, wxString::Format(namePattern, index), failure);
}

bool EncodePng(const wxImage& frame, std::vector<uint8_t>& out, PngColour colour) {
  if (!frame.IsOk()) return false;
  PngSource source;
  source.rgb = frame.GetData();
  source.alpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
  source.frameWidth = source.width = frame.GetWidth();
  source.frameHeight = source.height = frame.GetHeight();
  if (!frame.HasAlpha() && frame.HasMask()) {
    // A mask colour is transparency the planes do not hold; give it an alpha plane.
    wxImage image = frame;
    if (!EnsureAlpha(image)) return false;
    return EncodePng(image, out, colour);
  }
  return EncodePngPicture(source, colour, out);
}

Failure ExportPicture(const wxImage& frame, const wxString& path, wxBitmapType type) {
  if (type == wxBITMAP_TYPE_ANY) {
    wxImageHandler* handler = wxImage::FindHandler(wxFileName(path).GetExt().Lower(), wxBITMAP_TYPE_ANY);
    if (!handler) return {FileError::PictureTypeUnknown, {}};
    type = handler->GetType();
  }
  // The door of a picture export: running out of memory is caught here.
  try {
    std::vector<uint8_t> bytes;
    if (type == wxBITMAP_TYPE_PNG ? !EncodePng(frame, bytes) : !EncodePicture(frame, type, bytes))
      return {FileError::PictureUnencodable, {}};
    return WriteWholeFile(path, bytes);
  } catch (const std::bad_alloc&) {
    return {FileError::OutOfMemoryWriting, {}};
  }
}
