// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace fixtures {

// Makes images with predictable pixels, compares images, and reads, writes and assembles files as
// plain byte vectors. Both image makers give their result an alpha channel, while the comparison
// also accepts images without one. A file that cannot be opened reads as empty, so callers can't
// tell it from an empty file.
wxImage PatternImage(int width, int height, unsigned seed) {
  wxImage image(width, height, false);
  image.InitAlpha();
  unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.GetAlpha();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Unsigned arithmetic wraps by definition, so the pixels are repeatable. With x 0, y 0 and
      // seed 1, v starts as 97 and ends as 0xCA881466: red 0x66, green 0x14, blue 0x88, alpha
      // 0xCA.
      unsigned v = (x * 2654435761u) ^ (y * 40503u) ^ (seed * 97u);
      v ^= v >> 13;
      v *= 0x5bd1e995u;
      v ^= v >> 15;
      size_t i = static_cast<size_t>(y) * width + x;
      rgb[i * 3 + 0] = static_cast<unsigned char>(v);
      rgb[i * 3 + 1] = static_cast<unsigned char>(v >> 8);
      rgb[i * 3 + 2] = static_cast<unsigned char>(v >> 16);
      alpha[i] = static_cast<unsigned char>(v >> 24);
    }
  }
  return image;
}

wxImage SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  wxImage image(width, height, false);
  image.SetRGB(wxRect(0, 0, width, height), r, g, b);
  image.InitAlpha();
  std::memset(image.GetAlpha(), a, static_cast<size_t>(width) * height);
  return image;
}

bool SameImage(const wxImage& a, const wxImage& b) {
  // Two invalid images count as the same; an invalid and a valid one do not.
  if (!a.IsOk() || !b.IsOk()) return a.IsOk() == b.IsOk();
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
  if (n == 0) return true;
  if (std::memcmp(a.GetData(), b.GetData(), n * 3) != 0) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char aa = a.HasAlpha() ? a.GetAlpha()[i] : 255;
    unsigned char ba = b.HasAlpha() ? b.GetAlpha()[i] : 255;
    if (aa != ba) return false;
  }
  return true;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void AppendPrayBlock(std::vector<uint8_t>& file, const std::string& type, const std::string& name,
                     const std::vector<uint8_t>& data) {
  file.insert(file.end(), type.begin(), type.end());
  std::string field = name;
  // Pads a short name with NULs and cuts a longer one, so the fields after it keep their place.
  field.resize(128, '\0');
  file.insert(file.end(), field.begin(), field.end());
  // Both sizes are equal because the data is not packed. Each is little-endian: 300 bytes give 2C
  // 01 00 00.
  for (int twice = 0; twice < 2; ++twice)
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
  for (int i = 0; i < 4; ++i) file.push_back(0);
  file.insert(file.end(), data.begin(), data.end());
}

}  // namespace fixtures
