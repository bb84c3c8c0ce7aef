// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture_probe.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_io.h"

namespace {

using State = PictureInfo::State;

// Little-endian fields are read as the sprite files' are.
uint16_t Le16(const uint8_t* p) { return byteio::U16(p); }
uint32_t Le32(const uint8_t* p) { return byteio::U32(p); }
uint32_t Le24(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16); }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// [offset, offset + length) inside a stream of `size` bytes.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

PictureInfo Make(PictureType type, State state, uint64_t width = 0, uint64_t height = 0) {
  PictureInfo info;
  info.type = type;
  info.state = state;
  info.width = width;
  info.height = height;
  return info;
}

PictureInfo Sized(PictureType type, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return Make(type, State::Damaged);
  return Make(type, State::Sized, width, height);
}

// PNG: IHDR first, and every chunk up to IEND inside the stream (the PNG
// decoder's stream reading does not notice the end and can loop on stale bytes).
PictureInfo ProbePng(const uint8_t* data, size_t size) {
  if (size < 33 || Be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return Make(PictureType::PNG, State::Damaged);
  const uint32_t width = Be32(data + 16), height = Be32(data + 20);
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return Make(PictureType::PNG, State::Damaged);
  size_t pos = 8;
  while (size - pos >= 12) {
    const uint64_t length = Be32(data + pos);
    if (length > size - pos - 12) break;
    const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
    pos += 12 + static_cast<size_t>(length);
    if (end) return Sized(PictureType::PNG, width, height);
  }
  return Make(PictureType::PNG, State::Damaged, width, height);
}

// JPEG: markers up to the frame header (SOFn), which holds the size, and an
// end-of-image marker after it (a stream cut short would decode as grey).
PictureInfo ProbeJpeg(const uint8_t* data, size_t size) {
  size_t pos = 2;
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) break;
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
      pos += 2;
      continue;
    }
    const size_t length = Be16(data + pos + 2);
    if (length < 2 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) break;
    const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (length < 8 || !Fits(pos + 2, length, size)) break;
      const uint16_t height = Be16(data + pos + 5), width = Be16(data + pos + 7);
      const uint8_t* rest = data + pos + 2 + length;
      const uint8_t* end = data + size;
      const uint8_t eoi[2] = {0xFF, 0xD9};
      if (std::search(rest, end, eoi, eoi + 2) == end) break;
      return Sized(PictureType::JPEG, width, height);
    }
    pos += 2 + length;
  }
  return Make(PictureType::JPEG, State::Damaged);
}

// Skips GIF data sub-blocks from pos; false when they run past the end.
bool SkipGifBlocks(const uint8_t* data, size_t size, size_t& pos) {
  while (pos < size) {
    const size_t length = data[pos++];
    if (length == 0) return true;
    if (!Fits(pos, length, size)) return false;
    pos += length;
  }
  return false;
}

// GIF: the logical screen (the decoder's canvas) and the first frame, which
// must lie inside it and be complete.
PictureInfo ProbeGif(const uint8_t* data, size_t size) {
  const PictureInfo damaged = Make(PictureType::GIF, State::Damaged);
  if (size < 13) return damaged;
  const uint16_t width = Le16(data + 6), height = Le16(data + 8);
  const PictureInfo cut = Make(PictureType::GIF, State::Damaged, width, height);
  size_t pos = 13;
  if (data[10] & 0x80) pos += 3u << ((data[10] & 7) + 1);
  while (pos < size) {
    const uint8_t block = data[pos++];
    if (block == 0x21) {  // extension: label, then sub-blocks
      if (pos >= size) return cut;
      ++pos;
      if (!SkipGifBlocks(data, size, pos)) return cut;
    } else if (block == 0x2C) {  // image descriptor
      if (!Fits(pos, 9, size)) return cut;
      const uint32_t left = Le16(data + pos), top = Le16(data + pos + 2);
      const uint32_t w = Le16(data + pos + 4), h = Le16(data + pos + 6);
      const uint8_t flags = data[pos + 8];
      pos += 9;
      if (w == 0 || h == 0 || left + w > width || top + h > height) return cut;
      if (flags & 0x80) pos += 3u << ((flags & 7) + 1);
      if (pos >= size || data[pos] < 2 || data[pos] > 11) return cut;  // LZW minimum code size
      ++pos;
      if (!SkipGifBlocks(data, size, pos)) return cut;
      return Sized(PictureType::GIF, width, height);
    } else {
      return cut;  // the trailer or garbage before any frame
    }
  }
  return cut;
}

// A device-independent bitmap header at `dib` (BMP after its file header, or
// an icon entry). `pixels` is where the pixel array starts, 0 when it follows
// the header and palette; `inIcon` doubles the stored height (colour + mask).
PictureInfo ProbeDib(PictureType type, const uint8_t* data, size_t size, size_t dib, size_t pixels, bool inIcon) {
  const PictureInfo damaged = Make(type, State::Damaged);
  if (!Fits(dib, 12, size)) return damaged;
  const uint32_t headerSize = Le32(data + dib);
  uint64_t width, height;
  unsigned bpp, compression = 0, colours = 0;
  bool topDown = false;
  if (headerSize == 12) {
    width = Le16(data + dib + 4);
    height = Le16(data + dib + 6);
    bpp = Le16(data + dib + 10);
    if (Le16(data + dib + 8) != 1) return damaged;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    if (!Fits(dib, headerSize, size)) return damaged;
    const int32_t w = static_cast<int32_t>(Le32(data + dib + 4)), h = static_cast<int32_t>(Le32(data + dib + 8));
    if (w <= 0 || h == 0 || h == INT32_MIN || Le16(data + dib + 12) != 1) return damaged;
    width = static_cast<uint64_t>(w);
    topDown = h < 0;
    height = static_cast<uint64_t>(h < 0 ? -int64_t{h} : int64_t{h});
    bpp = Le16(data + dib + 14);
    compression = Le32(data + dib + 16);
    colours = Le32(data + dib + 32);
  } else {
    return damaged;
  }
  const PictureInfo cut = Make(type, State::Damaged, width, height);
  if (inIcon) {
    if (topDown || height % 2 != 0) return cut;
    height /= 2;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return cut;
  // Uncompressed, run-length 8 or 4 (bottom-up only), or bit fields.
  const bool rle = (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4);
  if (!(compression == 0 || rle || (compression == 3 && (bpp == 16 || bpp == 32)))) return cut;
  if (rle && (topDown || inIcon)) return cut;
  // The decoder of run-length bitmaps wrote past its picture under fuzzing;
  // no safe one is at hand.
  if (rle) return Make(type, State::Unsupported, width, height);
  if (bpp <= 8 && colours > (1u << bpp)) return cut;
  const uint64_t paletteEntries = bpp <= 8 ? (colours ? colours : (1u << bpp)) : colours;
  const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
  const uint64_t headerEnd = dib + headerSize + masks + paletteEntries * (headerSize == 12 ? 3 : 4);
  if (headerEnd > size) return cut;
  if (pixels == 0) pixels = headerEnd;
  if (pixels > size) return cut;
  if (!rle) {
    // Every row is present (plus, in an icon, the 1-bit mask rows).
    const uint64_t stride = (width * bpp + 31) / 32 * 4;
    const uint64_t maskStride = inIcon ? (width + 31) / 32 * 4 : 0;
    if (width > 0xFFFFFFu || height > 0xFFFFFFu || !Fits(pixels, (stride + maskStride) * height, size)) return cut;
  }
  return Sized(type, width, height);
}

PictureInfo ProbeBmp(const uint8_t* data, size_t size) {
  if (size < 18) return Make(PictureType::BMP, State::Damaged);
  return ProbeDib(PictureType::BMP, data, size, 14, Le32(data + 10), false);
}

// TIFF: the first directory's ImageWidth and ImageLength. The decoder checks
// the same values again through the TIFF library.
PictureInfo ProbeTiff(const uint8_t* data, size_t size) {
  const PictureInfo damaged = Make(PictureType::TIFF, State::Damaged);
  if (size < 8) return damaged;
  const bool big = data[0] == 'M';
  auto u16 = [&](size_t at) { return big ? Be16(data + at) : Le16(data + at); };
  auto u32 = [&](size_t at) { return big ? Be32(data + at) : Le32(data + at); };
  const uint32_t ifd = u32(4);
  if (!Fits(ifd, 2, size)) return damaged;
  const unsigned entries = u16(ifd);
  if (entries == 0 || !Fits(ifd + 2, 12ull * entries, size)) return damaged;
  uint64_t width = 0, height = 0;
  for (unsigned i = 0; i < entries; ++i) {
    const size_t at = ifd + 2 + 12 * i;
    const unsigned tag = u16(at), kind = u16(at + 2);
    if ((tag != 256 && tag != 257) || u32(at + 4) != 1) continue;
    const uint64_t value = kind == 3 ? u16(at + 8) : kind == 4 ? u32(at + 8) : 0;
    (tag == 256 ? width : height) = value;
  }
  return Sized(PictureType::TIFF, width, height);
}

// WebP: the canvas of an extended file, or the frame size of a plain lossy
// or lossless one.
PictureInfo ProbeWebp(const uint8_t* data, size_t size) {
  const PictureInfo damaged = Make(PictureType::WebP, State::Damaged);
  if (size < 30 || uint64_t{Le32(data + 4)} + 8 > size) return damaged;
  const uint8_t* chunk = data + 12;
  const uint8_t* body = data + 20;
  if (std::memcmp(chunk, "VP8X", 4) == 0)
    return Sized(PictureType::WebP, uint64_t{Le24(body + 4)} + 1, uint64_t{Le24(body + 7)} + 1);
  if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    if (body[3] != 0x9D || body[4] != 0x01 || body[5] != 0x2A) return damaged;
    return Sized(PictureType::WebP, Le16(body + 6) & 0x3FFF, Le16(body + 8) & 0x3FFF);
  }
  if (std::memcmp(chunk, "VP8L", 4) == 0) {
    if (body[0] != 0x2F) return damaged;
    const uint32_t bits = Le32(body + 1);
    return Sized(PictureType::WebP, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  return damaged;
}

// Binary PNM (P5 grey, P6 colour) of 8-bit samples: header fields separated by blanks and
// "#" comment lines, then exactly the sample bytes they announce.
PictureInfo ProbePnm(const uint8_t* data, size_t size) {
  const PictureInfo damaged = Make(PictureType::PNM, State::Damaged);
  if (data[1] != '5' && data[1] != '6') return Make(PictureType::PNM, State::Unsupported);
  size_t pos = 2;
  uint64_t values[3] = {0, 0, 0};
  auto blank = [](uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  for (uint64_t& value : values) {
    for (;;) {
      if (pos < size && blank(data[pos])) {
        ++pos;
      } else if (pos < size && data[pos] == '#') {
        while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
      } else {
        break;
      }
    }
    size_t digits = 0;
    for (; pos < size && data[pos] >= '0' && data[pos] <= '9'; ++pos, ++digits) {
      if (digits == 9) return damaged;
      value = value * 10 + (data[pos] - '0');
    }
    if (digits == 0 || pos >= size || !blank(data[pos])) return damaged;
  }
  ++pos;  // the one blank after the largest sample value
  if (values[2] == 0 || values[2] > 65535) return damaged;
  // 16-bit samples overrun stb_image's buffer (found by fuzzing).
  if (values[2] > 255) return Make(PictureType::PNM, State::Unsupported);
  const uint64_t channels = data[1] == '6' ? 3 : 1;
  if (values[0] > 0xFFFFFF || values[1] > 0xFFFFFF || !Fits(pos, values[0] * values[1] * channels, size))
    return damaged;
  return Sized(PictureType::PNM, values[0], values[1]);
}

// TGA: a header the decoder accepts, and pixel data for every pixel it
// announces, walked packet by packet when run-length encoded.
PictureInfo ProbeTga(const uint8_t* data, size_t size) {
  const PictureInfo damaged = Make(PictureType::TGA, State::Damaged);
  if (size < 18) return damaged;
  const unsigned idLength = data[0], mapType = data[1], imageType = data[2];
  const unsigned mapStart = Le16(data + 3), mapLength = Le16(data + 5), mapBits = data[7];
  const uint64_t width = Le16(data + 12), height = Le16(data + 14);
  const unsigned bpp = data[16];
  const unsigned kind = imageType & 7;  // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length
  if (mapType > 1 || (imageType & ~8u) == 0 || kind > 3 || (mapType == 1) != (kind == 1)) return damaged;
  if (width == 0 || height == 0) return damaged;
  uint64_t pos = 18 + idLength;
  if (kind == 1) {
    if ((bpp != 8 && bpp != 16) || mapLength == 0) return damaged;
    if (mapBits != 8 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return damaged;
    // The decoder skips the first-entry index as bytes before the palette.
    pos += mapStart + uint64_t{mapLength} * ((mapBits + 7) / 8);
  } else if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) {
    return damaged;
  } else if (kind == 3 && bpp != 8 && bpp != 16) {
    return damaged;
  }
  const uint64_t pixelBytes = (bpp + 7) / 8, pixels = width * height;
  if (!(imageType & 8)) {
    if (!Fits(pos, pixels * pixelBytes, size)) return damaged;
    return Sized(PictureType::TGA, width, height);
  }
  for (uint64_t done = 0; done < pixels;) {
    if (pos >= size) return damaged;
    const uint8_t packet = data[pos++];
    const uint64_t count = (packet & 0x7F) + 1u;
    const uint64_t bytes = (packet & 0x80) ? pixelBytes : count * pixelBytes;
    if (!Fits(pos, bytes, size)) return damaged;
    pos += bytes;
    done += count;
  }
  return Sized(PictureType::TGA, width, height);
}

// Formats this program recognises only to refuse them by name.
bool IsPcx(const uint8_t* data, size_t size) {
  return size >= 128 && data[0] == 0x0A && (data[1] <= 5 && data[1] != 1) && data[2] <= 1 &&
         (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8);
}

}  // namespace

PictureInfo ProbePicture(const uint8_t* data, size_t size, bool nameSaysTga) {
  if (nameSaysTga) {
    PictureInfo tga = ProbeTga(data, size);
    if (tga.state == State::Sized) return tga;
  }
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return ProbePng(data, size);
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ProbeJpeg(data, size);
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return ProbeGif(data, size);
  if (StartsWith(data, size, "BM", 2)) return ProbeBmp(data, size);
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return ProbeTiff(data, size);
  if (size >= 12 && StartsWith(data, size, "RIFF", 4)) {
    if (std::memcmp(data + 8, "WEBP", 4) == 0) return ProbeWebp(data, size);
    if (std::memcmp(data + 8, "ACON", 4) == 0) return Make(PictureType::ANI, State::Unsupported);
  }
  if (size >= 6 && (StartsWith(data, size, "\0\0\1\0", 4) || StartsWith(data, size, "\0\0\2\0", 4)) &&
      Le16(data + 4) > 0)
    return Make(data[2] == 1 ? PictureType::ICO : PictureType::CUR, State::Unsupported);
  if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
      (data[2] == ' ' || data[2] == '\t' || data[2] == '\r' || data[2] == '\n' || data[2] == '#'))
    return ProbePnm(data, size);
  if (size >= 12 && StartsWith(data, size, "FORM", 4) &&
      (std::memcmp(data + 8, "ILBM", 4) == 0 || std::memcmp(data + 8, "PBM ", 4) == 0))
    return Make(PictureType::IFF, State::Unsupported);
  if (StartsWith(data, size, "/* XPM */", 9)) return Make(PictureType::XPM, State::Unsupported);
  if (IsPcx(data, size)) return Make(PictureType::PCX, State::Unsupported);
  if (nameSaysTga) return Make(PictureType::TGA, State::Damaged);
  return PictureInfo();
}

const char* PictureTypeName(PictureType type) {
  switch (type) {
    case PictureType::PNG: return "PNG";
    case PictureType::JPEG: return "JPEG";
    case PictureType::GIF: return "GIF";
    case PictureType::BMP: return "BMP";
    case PictureType::TIFF: return "TIFF";
    case PictureType::WebP: return "WebP";
    case PictureType::TGA: return "TGA";
    case PictureType::PNM: return "PNM";
    case PictureType::ICO: return "ICO";
    case PictureType::CUR: return "CUR";
    case PictureType::PCX: return "PCX";
    case PictureType::IFF: return "IFF";
    case PictureType::ANI: return "ANI";
    case PictureType::XPM: return "XPM";
    case PictureType::Unknown: break;
  }
  return "";
}
