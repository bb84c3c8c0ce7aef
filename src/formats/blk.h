// SPDX-License-Identifier: GPL-3.0-or-later
// BLK and BLK32 backgrounds: one picture cut into 128 x 128 tiles, stored
// column by column as 16-bit words (BLK) or PNG streams (BLK32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/registry.h"
#include "formats/sprite_file.h"

constexpr int kBlkTileSide = 128;

// One frame: the whole background.
SpriteLoadResult ReadBlk(const uint8_t* data, size_t size, const LoadOptions& options);

// The records only, checked as reading checks them before decoding (a C16
// line that starts past the end is found here too); false when only decoding
// can tell a frame's size.
bool ReadBlkHeader(const uint8_t* data, size_t size, SpriteHeader& header);

// Sets options.padded when the frame is not whole tiles.
Failure WriteBlk(bool blk32, const FrameList& frames, PixelFormat16 format, SpriteSaveOptions& options,
                 std::vector<uint8_t>& out, const ProgressCallback& progress);

// Their registry entries.
FileFormat BlkFormat();
FileFormat Blk32Format();
