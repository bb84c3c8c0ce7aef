// SPDX-License-Identifier: GPL-3.0-or-later
// Frames and helpers shared by the format tests: a table of frames that
// exposes transparency and quantisation faults, the expected result of a
// 16-bit round trip, a little-endian byte builder and a progress recorder.
#pragma once

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.h"
#include "formats/pixels16.h"
#include "formats/sprite_file.h"
#include "platform/files.h"
#include "platform/system.h"

#ifdef _WIN32
#include <wx/msw/wrapwin.h>
#endif

namespace cases {

inline void SetPixel(wxImage& image, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  image.SetRGB(x, y, r, g, b);
  image.SetAlpha(x, y, a);
}

struct NamedFrame {
  std::string name;
  wxImage image;
};

// 1 x 1, odd widths, 129 x 7, transparent holes, alpha 127 and 128, opaque
// black and near-black.
inline std::vector<NamedFrame> SampleFrames() {
  std::vector<NamedFrame> out;
  out.push_back({"1x1", fixtures::SolidImage(1, 1, 200, 100, 50)});
  out.push_back({"odd 3x5 pattern", fixtures::PatternImage(3, 5, 2)});
  out.push_back({"129x7 pattern", fixtures::PatternImage(129, 7, 3)});
  wxImage holes = fixtures::SolidImage(17, 9, 90, 180, 240);
  for (int y = 2; y < 7; ++y)
    for (int x = 3; x < 12; ++x) holes.SetAlpha(x, y, 0);
  holes.SetAlpha(0, 0, 0);
  holes.SetAlpha(16, 8, 0);
  out.push_back({"transparent holes", holes});
  wxImage alpha = fixtures::SolidImage(4, 1, 255, 255, 255);
  SetPixel(alpha, 0, 0, 10, 200, 30, 127);
  SetPixel(alpha, 1, 0, 10, 200, 30, 128);
  SetPixel(alpha, 2, 0, 255, 255, 255, 0);
  SetPixel(alpha, 3, 0, 40, 50, 60, 255);
  out.push_back({"alpha 127 and 128", alpha});
  wxImage dark = fixtures::SolidImage(5, 2, 0, 0, 0);
  SetPixel(dark, 1, 0, 7, 3, 7, 255);
  SetPixel(dark, 2, 0, 7, 4, 7, 255);
  SetPixel(dark, 3, 0, 7, 7, 7, 255);
  SetPixel(dark, 4, 0, 8, 0, 0, 255);
  out.push_back({"opaque black and near-black", dark});
  return out;
}

inline FrameList Frames(const std::vector<NamedFrame>& named) {
  FrameList frames;
  for (const auto& f : named) frames.push_back(f.image);
  return frames;
}

// What a frame reads back as after packing to 16 bits, by the scalar rule.
inline wxImage Quantized(const wxImage& frame, PixelFormat16 format) {
  wxImage out(frame.GetWidth(), frame.GetHeight(), false);
  out.InitAlpha();
  for (int y = 0; y < frame.GetHeight(); ++y)
    for (int x = 0; x < frame.GetWidth(); ++x) {
      uint8_t a = frame.HasAlpha() ? frame.GetAlpha(x, y) : 255;
      Rgba8 c =
          UnpackPixel16(PackPixel16(frame.GetRed(x, y), frame.GetGreen(x, y), frame.GetBlue(x, y), a, format), format);
      SetPixel(out, x, y, c.r, c.g, c.b, c.a);
    }
  return out;
}

// Little-endian file images built field by field.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& u8(uint32_t v) {
    data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& raw(const std::vector<uint8_t>& v) {
    data.insert(data.end(), v.begin(), v.end());
    return *this;
  }
  size_t size() const { return data.size(); }
};

inline uint16_t U16At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// Records every progress call; answers false at call number `cancelAt`.
struct ProgressLog {
  struct Call {
    int done, total;
    std::string message;
  };
  std::vector<Call> calls;
  int cancelAt = -1;
  ProgressCallback Callback() {
    return [this](int done, int total, const wxString& message) {
      calls.push_back({done, total, message.ToStdString()});
      return static_cast<int>(calls.size()) - 1 != cancelAt;
    };
  }
  // True when the calls were (0..n-1) of n with `message`, in order.
  ::testing::AssertionResult Counted(int n, const std::string& message) const {
    if (static_cast<int>(calls.size()) != n)
      return ::testing::AssertionFailure() << calls.size() << " calls, want " << n;
    for (int i = 0; i < n; ++i)
      if (calls[i].done != i || calls[i].total != n || calls[i].message != message)
        return ::testing::AssertionFailure()
               << "call " << i << ": " << calls[i].done << "/" << calls[i].total << " " << calls[i].message;
    return ::testing::AssertionSuccess();
  }
};

inline std::string Str(const wxString& s) { return s.ToStdString(); }

// The system's words for a path that goes on below a file ("plain/x.s16"),
// and for a folder where a file is to be written.
#ifdef _WIN32
inline std::string NotAFolderText() { return Str(platform::SystemErrorText(ERROR_PATH_NOT_FOUND)); }
inline std::string IsAFolderText() {
  return Str(platform::SystemErrorText(platform::ErrorNumber(platform::Error::IsFolder)));
}
#else
inline std::string NotAFolderText() { return "Not a directory"; }
inline std::string IsAFolderText() { return "Is a directory"; }
#endif

}  // namespace cases
