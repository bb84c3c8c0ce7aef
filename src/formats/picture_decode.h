// SPDX-License-Identifier: GPL-3.0-or-later
// Ordinary pictures decoded through exactly one decoder, chosen by the type
// their leading bytes name (picture_probe.h): the PNG, JPEG, GIF, TIFF and
// WebP libraries, stb_image for BMP, TGA and binary PNM. No decoder is ever tried in turn, and none sees a stream whose
// header is incomplete or claims more pixels than the budget allows.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

#include "formats/limits.h"
#include "formats/picture_probe.h"
#include "formats/registry.h"
#include "formats/sprite_file.h"

// Registers the toolkit's image handlers the decoders use and routes the
// toolkit's assertions to standard error: they are process-wide state, set
// here once at start-up, and a damaged picture must never raise a dialog.
void SetUpPictureDecoding();

// Decodes the stream that `info` (ProbePicture of the same bytes) describes and
// gives it an alpha channel. The header's size, and after decoding the
// picture's own, is charged to `budget` under the name `what`. On failure
// `failure` is set when the picture was refused (its size, its type, memory);
// it stays empty when the stream could not be decoded, so the caller names
// that failure for what the stream was (a frame's PNG, a sheet).
bool DecodePicture(const uint8_t* data, size_t size, const PictureInfo& info, const wxString& what,
                   limits::PixelBudget& budget, wxImage& out, Failure& failure);

// What a document opened from an ordinary picture is: the game format that
// keeps its 32-bit colours and alpha.
constexpr SpriteFormat kPictureDocumentFormat = SpriteFormat::S32;

// An ordinary picture file's bytes as a one-frame result (kPictureDocumentFormat,
// the picture's own type in `picture`), its size checked against the options
// before it is decoded.
SpriteLoadResult ReadPicture(const uint8_t* data, size_t size, bool nameSaysTga, const LoadOptions& options);

// The registry entries of the ordinary pictures, each read through the one
// decoder of its type: known by their leading bytes, TGA, which has none, by
// its name. GIF also writes a whole animation (animated_gif.h).
std::vector<FileFormat> PictureFormats();
