#include "formats/limits.h"

#include <cctype>
#include <cstring>

#include "formats/byte_io.h"

namespace limits {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// Little-endian fields are read as the sprite files' are.
uint16_t Le16(const uint8_t* p) { return byteio::U16(p); }
uint32_t Le32(const uint8_t* p) { return byteio::U32(p); }

PictureHeader ProbeJpeg(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height) {
  size_t pos = 2;
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) return PictureHeader::Unknown;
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
      if (pos + 9 > size) return PictureHeader::Unknown;
      height = Be16(data + pos + 5);
      width = Be16(data + pos + 7);
      return PictureHeader::Sized;
    }
    if (marker == 0xD9 || marker == 0xDA || length < 2) return PictureHeader::Unknown;
    pos += 2 + length;
  }
  return PictureHeader::Unknown;
}

}  // namespace

bool CheckPictureSize(uint64_t width, uint64_t height, const wxString& what, Failure& failure) {
  // Both sides are at most 2^32 here, so the product cannot overflow.
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || width * height > kMaxPicturePixels) {
    failure = {FileError::PictureTooLarge, {what, {width, height, kMaxPicturePixels}}};
    return false;
  }
  return true;
}

bool CheckPictureSize(uint64_t width, uint64_t height, const wxString& what, wxString& error) {
  Failure failure;
  if (CheckPictureSize(width, height, what, failure)) return true;
  error = failure.Text();
  return false;
}

bool PixelBudget::Take(uint64_t width, uint64_t height, const wxString& what, Failure& failure) {
  if (!CheckPictureSize(width, height, what, failure)) return false;
  uint64_t pixels = width * height;
  if (pixels > kMaxTotalPixels - used_) {
    failure = {FileError::TotalTooLarge, {what, {kMaxTotalPixels, 0, 0}}};
    return false;
  }
  used_ += pixels;
  return true;
}

bool PixelBudget::Take(uint64_t width, uint64_t height, const wxString& what, wxString& error) {
  Failure failure;
  if (Take(width, height, what, failure)) return true;
  error = failure.Text();
  return false;
}

bool CheckStoredSides(const std::vector<wxImage>& frames, wxString& error) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const wxImage& frame = frames[i];
    if (!frame.IsOk()) continue;
    if (frame.GetWidth() > kMaxStoredSide || frame.GetHeight() > kMaxStoredSide) {
      error = ErrorText(FileError::StoredSideTooLarge,
                        Numbers(i, static_cast<uint64_t>(frame.GetWidth()), static_cast<uint64_t>(frame.GetHeight())));
      return false;
    }
  }
  return true;
}

// True when every chunk up to IEND lies inside the stream. The library's PNG
// reader does not notice the end of its stream and can loop on stale bytes.
bool PngChunksComplete(const uint8_t* data, size_t size) {
  size_t pos = 8;
  while (size - pos >= 12) {
    const uint64_t length = Be32(data + pos);
    if (length > size - pos - 12) return false;
    const bool end = std::equal(data + pos + 4, data + pos + 8, "IEND");
    pos += 12 + static_cast<size_t>(length);
    if (end) return true;
  }
  return false;
}

// PNM as the library reads it: "#" comment lines, "P2", "P3", "P5" or "P6",
// the rest of that line skipped, then width, height and the largest sample
// value. The library divides by that value (held in 16 bits), so a header it
// would misread must never reach it.
PictureHeader ProbePnm(const uint8_t* data, size_t size, size_t pos, uint64_t& width, uint64_t& height) {
  pos += 2;
  while (pos < size && data[pos] != '\n') ++pos;
  if (pos++ >= size) return PictureHeader::Damaged;
  while (pos < size && data[pos] == '#') {
    while (pos < size && data[pos] != '\n') ++pos;
    ++pos;
  }
  // Numbers stand between blanks, tabs and line ends only, as the library's
  // text reader separates them.
  auto blank = [&](size_t at) { return at < size && std::strchr(" \t\r\n", data[at]) && data[at] != 0; };
  uint64_t values[3] = {0, 0, 0};
  for (uint64_t& value : values) {
    while (blank(pos)) ++pos;
    size_t digits = 0;
    for (; pos < size && std::isdigit(data[pos]) && digits < 10; ++pos, ++digits)
      value = value * 10 + (data[pos] - '0');
    if (digits == 0 || digits == 10 || !blank(pos)) return PictureHeader::Damaged;
  }
  if (values[0] == 0 || values[1] == 0 || values[2] == 0 || values[2] > 65535) return PictureHeader::Damaged;
  width = values[0];
  height = values[1];
  return PictureHeader::Sized;
}

PictureHeader ProbePnmHeader(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height) {
  // Comment lines first, plain text only: the library's text decoder ends a
  // line early at bytes it cannot decode.
  size_t pos = 0;
  while (pos < size && data[pos] == '#') {
    for (; pos < size && data[pos] != '\n'; ++pos)
      if (data[pos] < 0x20 && data[pos] != '\t' && data[pos] != '\r') return PictureHeader::Damaged;
    ++pos;
    for (size_t i = 0; i < pos && i < size; ++i)
      if (data[i] >= 0x80) return PictureHeader::Damaged;
  }
  if (pos + 2 > size || data[pos] != 'P' || !std::strchr("2356", data[pos + 1]) || data[pos + 1] == 0)
    return PictureHeader::Damaged;
  return ProbePnm(data, size, pos, width, height);
}

bool HasPngSignature(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::equal(kPng, kPng + 8, data);
}

PictureHeader ProbePictureSize(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height) {
  if (HasPngSignature(data, size)) {
    if (size < 24 || !std::equal(data + 12, data + 16, "IHDR") || !PngChunksComplete(data, size))
      return PictureHeader::Damaged;
    width = Be32(data + 16);
    height = Be32(data + 20);
    return PictureHeader::Sized;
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
    return PictureHeader::Sized;
  }
  if (size >= 10 && (std::equal(data, data + 6, "GIF87a") || std::equal(data, data + 6, "GIF89a"))) {
    width = Le16(data + 6);
    height = Le16(data + 8);
    return PictureHeader::Sized;
  }
  if (size >= 2 && (data[0] == '#' || (data[0] == 'P' && std::strchr("2356", data[1]) && data[1] != 0)))
    return ProbePnmHeader(data, size, width, height);
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) return ProbeJpeg(data, size, width, height);
  if (size >= 1 && data[0] == 0x0A) {
    // PCX, which the library recognises by its first byte alone and decodes
    // only as 8-bit run-length data in one or three planes.
    if (size < 128 || data[2] != 1 || data[3] != 8 || (data[65] != 1 && data[65] != 3)) return PictureHeader::Damaged;
    uint16_t xmin = Le16(data + 4), ymin = Le16(data + 6), xmax = Le16(data + 8), ymax = Le16(data + 10);
    if (xmax < xmin || ymax < ymin) return PictureHeader::Damaged;
    width = uint64_t{xmax} - xmin + 1;
    height = uint64_t{ymax} - ymin + 1;
    if (Le16(data + 66) < width) return PictureHeader::Damaged;  // bytes per line
    return PictureHeader::Sized;
  }
  // TGA has no signature; its handler accepts colour-map types 0 and 1 with
  // image types 1-3 and 9-11.
  if (size >= 18 && data[1] <= 1 && ((data[2] >= 1 && data[2] <= 3) || (data[2] >= 9 && data[2] <= 11))) {
    width = Le16(data + 12);
    height = Le16(data + 14);
    return PictureHeader::Sized;
  }
  return PictureHeader::Unknown;
}

wxString OutOfMemoryReading() { return ErrorText(FileError::OutOfMemoryReading); }
wxString OutOfMemoryWriting() { return ErrorText(FileError::OutOfMemoryWriting); }

}  // namespace limits
