// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Explorer thumbnail provider (an in-process COM server,
// thumbnail_provider_msw.cpp): the shell hands it a file as a stream and asks
// for a bitmap of a given size. What the bitmap shows is the program's: the
// DLL that links the provider defines the two functions below.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Straight (not premultiplied) RGBA, rows from the top.
struct ThumbnailPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The most bytes a thumbnail reads of its stream; a longer stream fails.
uint64_t ThumbnailInputLimit();

// The picture of a file's bytes fitting side x side. name is the stream's
// own (a file name, or empty when it has none). False on any failure. May be
// called from several threads at once.
bool MakeThumbnailPicture(const uint8_t* data, size_t size, const wxString& name, int side,
                          ThumbnailPicture& picture);

}  // namespace platform
