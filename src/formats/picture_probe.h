// SPDX-License-Identifier: GPL-3.0-or-later
// What an ordinary picture is, read from its own leading bytes before any
// decoder sees it: the type, which chooses the one decoder it goes to, and the
// width and height its header claims, which are checked against the budget
// first. A stream that does not hold a complete, consistent header never
// reaches a decoder.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PictureType : int32_t {
  Unknown = 0,
  PNG,
  JPEG,
  GIF,
  BMP,
  TIFF,
  WebP,
  TGA,
  PNM,
  // Recognised but refused: no decoder here is safe on hostile files.
  ICO,
  CUR,
  PCX,
  IFF,
  ANI,
  XPM,
};

struct PictureInfo {
  enum class State {
    Unknown,      // no picture type recognised
    Sized,        // a complete header; width and height are its claim
    Damaged,      // recognised, but the header or the data it announces is cut short or inconsistent
    Unsupported,  // a type this program does not decode
  };
  PictureType type = PictureType::Unknown;
  State state = State::Unknown;
  // The picture a decoder would make; also set for a damaged stream whose header got as far as its size.
  uint64_t width = 0, height = 0;
};

// Identifies the stream. TGA has no signature, so it is considered only when
// `nameSaysTga` (the file is named .tga); then a valid TGA header wins over any
// other reading of the bytes.
PictureInfo ProbePicture(const uint8_t* data, size_t size, bool nameSaysTga = false);

// "PNG", "JPEG", ... ; "" for Unknown.
const char* PictureTypeName(PictureType type);
