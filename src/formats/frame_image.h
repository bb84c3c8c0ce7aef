// SPDX-License-Identifier: GPL-3.0-or-later
// Frame images: making them without crashing when memory runs out, copying
// rectangles between them, and the picture streams the image library decodes.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/limits.h"
#include "formats/png_encode.h"

// A width x height frame, black and fully transparent. False when memory runs
// out (wxImage itself does not check its alpha allocation).
bool CreateBlankFrame(int width, int height, wxImage& out);

// A width x height frame whose pixels are left as they are, for decoders that
// write every pixel. False when memory runs out.
bool AllocateFrame(int width, int height, wxImage& out);

struct FrameSize {
  int width, height;  // both above 0
};

// Appends `count` frames of the given sizes to `out`, their pixels left as
// they are. The frames of a large batch share one block of memory obtained
// from the system at once, in huge pages where it offers them; the block is
// returned by ReleaseUnusedFrameMemory once no frame of it is in use. Smaller
// batches are blocks of their own, their pages requested together. Returns
// how many frames were made: fewer than `count` when memory ran out.
size_t AllocateFrames(const FrameSize* sizes, size_t count, std::vector<wxImage>& out);

// Returns to the system the shared blocks none of whose frames is referenced
// any more. AllocateFrames calls it, and so does whatever drops many frames
// (a document that is replaced, or an undo history that is trimmed).
void ReleaseUnusedFrameMemory();

// Gives `image` an alpha channel if it has none, as wxImage::InitAlpha does (a
// mask colour becomes transparent, else all opaque). False when memory runs out.
bool EnsureAlpha(wxImage& image);

// Copies the w x h rectangle at (sx, sy) of `source` to (dx, dy) of `target`,
// both clipped. Alpha is copied; a source without alpha counts as opaque.
// `target` must have an alpha channel.
void CopyPixels(const wxImage& source, int64_t sx, int64_t sy, wxImage& target, int64_t dx, int64_t dy, int64_t w,
                int64_t h);

// A new width x height frame showing `source` from (x, y): the part that lies
// inside the source is copied with its alpha, the rest is transparent. An
// invalid image when memory runs out.
wxImage CropFrame(const wxImage& source, int x, int y, int width, int height);

// The size a PNG stream's own header gives, as the PNG readers check it
// before decoding: false when the stream is not a PNG with a complete header
// (`failure` left as it is), or, with `failure` naming the picture as
// `namePattern` with `index` ("Frame %u"), when the size is too large.
bool ProbePngSize(const uint8_t* data, size_t size, const char* namePattern, unsigned index, uint64_t& width,
                  uint64_t& height, Failure& failure);

// Encodes `frame` as PNG through the one encoder (formats/png_encode.h):
// with `colour` kFitted, as RGB when every pixel is opaque (a frame without an
// alpha channel counts as opaque). Reads the frame only, so any number of
// threads may encode frames at once.
bool EncodePng(const wxImage& frame, std::vector<uint8_t>& out, PngColour colour = PngColour::kFitted);

// Saves `frame` as an ordinary picture file of `type` (wxBITMAP_TYPE_ANY: the
// type the file name's extension names): encoded in memory (a PNG by
// EncodePng), then written through WriteWholeFile.
Failure ExportPicture(const wxImage& frame, const wxString& path, wxBitmapType type);
