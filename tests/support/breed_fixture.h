// SPDX-License-Identifier: GPL-3.0-or-later
// A small made-up breed for the tests: a body, a head and the four upper
// limbs, 16 frames each (four facings of four angles), as C16 files with
// attachment files written out by hand.
#pragma once

#include <wx/image.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "formats/sprite_file.h"

namespace breed {

struct PartSpec {
  char letter;
  int width, height;
  unsigned char r, g, b;
};

inline const std::vector<PartSpec>& Parts() {
  static const std::vector<PartSpec> parts = {
      {'b', 24, 16, 200, 120, 40}, {'a', 14, 14, 230, 200, 160}, {'c', 6, 12, 40, 160, 60},
      {'f', 6, 12, 60, 200, 90},   {'i', 5, 10, 40, 80, 200},    {'k', 5, 10, 90, 120, 230},
  };
  return parts;
}

// The points of frame f of a part: x y pairs as the file lists them.
inline std::vector<int> PointsOf(char letter, int f) {
  const int v = f % 4;  // the angle moves the joints a little
  switch (letter) {
    case 'b': return {19 + v, 2, 6, 13, 9, 14, 15, 5 + v, 17, 6, 1, 4};
    case 'a': return {7, 12 - v, 10, 8};
    default: return {2, v, 3, 9};
  }
}

// Frame f of a part: its colour, darker by facing, with a marker pixel at
// the top left so mirrored or misplaced frames show.
inline wxImage FrameOf(const PartSpec& part, int f) {
  const unsigned char shade = static_cast<unsigned char>(20 * (f / 4));
  wxImage frame = fixtures::SolidImage(part.width, part.height, part.r - shade / 2, part.g - shade / 2, part.b, 255);
  frame.SetRGB(0, 0, 255, 255, 255);
  frame.GetAlpha()[part.width - 1] = 0;  // a transparent corner
  return frame;
}

inline std::string AttText(char letter, int frames) {
  std::string text;
  for (int f = 0; f < frames; ++f) {
    for (int n : PointsOf(letter, f)) text += std::to_string(n) + " ";
    text += "\r\n";
  }
  return text;
}

// Writes the breed's C16 and ATT files into dir as <letter>04a; returns the
// path of the body.
inline std::string Write(const std::string& dir) {
  for (const PartSpec& part : Parts()) {
    FrameList frames;
    for (int f = 0; f < 16; ++f) frames.push_back(FrameOf(part, f));
    const std::string stem = dir + "/" + part.letter + "04a";
    SpriteSaveOptions options;
    if (SaveSpriteFile(stem + ".c16", SpriteFormat::C16, frames, options, {})) return std::string();
    std::ofstream(stem + ".att", std::ios::binary) << AttText(part.letter, 16);
  }
  return dir + "/b04a.c16";
}

}  // namespace breed
