// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian reading and writing of the fixed-size fields our sprite files
// are made of. Readers check bounds themselves; these only move bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace byteio {

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
inline bool InRange(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Bounds-checked field reads: a field past the end reads as 0 and clears `ok`.
inline uint16_t U16At(const uint8_t* data, size_t size, uint64_t offset, bool& ok) {
  if (!InRange(offset, 2, size)) {
    ok = false;
    return 0;
  }
  return U16(data + offset);
}
inline uint32_t U32At(const uint8_t* data, size_t size, uint64_t offset, bool& ok) {
  if (!InRange(offset, 4, size)) {
    ok = false;
    return 0;
  }
  return U32(data + offset);
}

inline void AppendU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  AppendU16(out, value & 0xFFFFu);
  AppendU16(out, value >> 16);
}
inline void PatchU32(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends 16-bit words little-endian (the machine's own order on x86-64).
inline void AppendWords(std::vector<uint8_t>& out, const uint16_t* words, size_t count) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "sprite files are little-endian");
  size_t at = out.size();
  out.resize(at + count * 2);
  if (count) std::memcpy(out.data() + at, words, count * 2);
}

}  // namespace byteio
