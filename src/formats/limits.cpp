#include "formats/limits.h"

namespace limits {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

bool ProbeJpeg(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height) {
  size_t pos = 2;
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) return false;
    uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
      pos += 2;
      continue;
    }
    size_t length = Be16(data + pos + 2);
    bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (pos + 9 > size) return false;
      height = Be16(data + pos + 5);
      width = Be16(data + pos + 7);
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA || length < 2) return false;
    pos += 2 + length;
  }
  return false;
}

}  // namespace

bool CheckPictureSize(uint64_t width, uint64_t height, const wxString& what, wxString& error) {
  // Both sides are at most 2^32 here, so the product cannot overflow.
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || width * height > kMaxPicturePixels) {
    error = wxString::Format("%s is %llu x %llu pixels, more than the %llu pixels this program can hold in one picture.",
                             what, static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                             static_cast<unsigned long long>(kMaxPicturePixels));
    return false;
  }
  return true;
}

bool PixelBudget::Take(uint64_t width, uint64_t height, const wxString& what, wxString& error) {
  if (!CheckPictureSize(width, height, what, error)) return false;
  uint64_t pixels = width * height;
  if (pixels > kMaxTotalPixels - used_) {
    error = wxString::Format("%s would bring this file above %llu pixels in all, more than this program can hold in memory.",
                             what, static_cast<unsigned long long>(kMaxTotalPixels));
    return false;
  }
  used_ += pixels;
  return true;
}

bool CheckStoredSides(const std::vector<wxImage>& frames, wxString& error) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const wxImage& frame = frames[i];
    if (!frame.IsOk()) continue;
    if (frame.GetWidth() > kMaxStoredSide || frame.GetHeight() > kMaxStoredSide) {
      error = wxString::Format("Frame %zu is %d x %d pixels; this file format holds frames of at most %d x %d pixels.", i,
                               frame.GetWidth(), frame.GetHeight(), kMaxStoredSide, kMaxStoredSide);
      return false;
    }
  }
  return true;
}

bool ProbePictureSize(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 24 && std::equal(kPng, kPng + 8, data) && std::equal(data + 12, data + 16, "IHDR")) {
    width = Be32(data + 16);
    height = Be32(data + 20);
    return true;
  }
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    uint32_t headerSize = Le32(data + 14);
    if (headerSize == 12) {
      width = Le16(data + 18);
      height = Le16(data + 20);
    } else {
      // Height is negative for top-down pictures.
      int64_t w = static_cast<int32_t>(Le32(data + 18));
      int64_t h = static_cast<int32_t>(Le32(data + 22));
      width = static_cast<uint64_t>(w < 0 ? -w : w);
      height = static_cast<uint64_t>(h < 0 ? -h : h);
    }
    return true;
  }
  if (size >= 10 && (std::equal(data, data + 6, "GIF87a") || std::equal(data, data + 6, "GIF89a"))) {
    width = Le16(data + 6);
    height = Le16(data + 8);
    return true;
  }
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) return ProbeJpeg(data, size, width, height);
  if (size >= 12 && data[0] == 0x0A && data[2] == 1) {  // PCX: inclusive window
    uint16_t xmin = Le16(data + 4), ymin = Le16(data + 6), xmax = Le16(data + 8), ymax = Le16(data + 10);
    width = xmax >= xmin ? uint64_t{xmax} - xmin + 1 : 0;
    height = ymax >= ymin ? uint64_t{ymax} - ymin + 1 : 0;
    return true;
  }
  // TGA has no signature; its handler accepts colour-map types 0 and 1 with
  // image types 1-3 and 9-11.
  if (size >= 18 && data[1] <= 1 && ((data[2] >= 1 && data[2] <= 3) || (data[2] >= 9 && data[2] <= 11))) {
    width = Le16(data + 12);
    height = Le16(data + 14);
    return true;
  }
  return false;
}

wxString OutOfMemoryReading() { return "There is not enough memory to open this file."; }
wxString OutOfMemoryWriting() { return "There is not enough memory to build the file."; }

}  // namespace limits
