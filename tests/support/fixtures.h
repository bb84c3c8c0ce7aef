// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for building and comparing test images and files.
#pragma once

#include <wx/image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// An RGBA image whose pixels are a deterministic function of (x, y, seed).
wxImage PatternImage(int width, int height, unsigned seed = 1);

// An RGBA image filled with one colour.
wxImage SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// True when both images have the same size and identical RGB and alpha bytes
// (an image without alpha counts as fully opaque).
bool SameImage(const wxImage& a, const wxImage& b);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Appends one unpacked block of an agent (after its "PRAY"): type, 128-byte
// name, stored and unpacked size, flags 0, the data.
void AppendPrayBlock(std::vector<uint8_t>& file, const std::string& type, const std::string& name,
                     const std::vector<uint8_t>& data);

}  // namespace fixtures
