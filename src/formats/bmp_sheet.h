// SPDX-License-Identifier: GPL-3.0-or-later
// BMP sprite sheets: all frames side by side in a grid of equal cells, black
// for transparency and colours at RGB565 precision, with a companion HED file
// (cell width, cell height, frame count) that tells the reader how to cut it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/registry.h"
#include "formats/sprite_file.h"

// walk.bmp -> walk.hed; a name without extension gets ".hed" added.
wxString HedPathFor(const wxString& path);

// The sheet from its bytes and its HED file's (empty when there is none):
// one frame per HED cell, or the whole sheet as one frame.
SpriteLoadResult DecodeBmpSheet(const uint8_t* data, size_t size, const std::vector<uint8_t>& hed,
                                const LoadOptions& options);

// The BMP and HED files' bytes. Sets options.padded when frames differ in size.
Failure EncodeBmpSheet(const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& bmp,
                       std::vector<uint8_t>& hed, const ProgressCallback& progress);

// Reads the BMP at path and the HED beside it.
SpriteLoadResult ReadBmpSheet(const wxString& path, const LoadOptions& options);

// Writes the BMP and its HED as one save: neither file changes unless both
// could be written out. Sets options.padded when frames differ in size.
Failure WriteBmpSheet(const wxString& path, const FrameList& frames, SpriteSaveOptions& options,
                      const ProgressCallback& progress);

// Its registry entry. The sheet is an ordinary BMP whose frames come from the
// HED file beside it, so it has no type of its own on the desktop.
FileFormat BmpSheetFormat();
