// SPDX-License-Identifier: GPL-3.0-or-later
// S32 sprite files: the S16 header and record layout with each frame stored as
// a PNG stream, the streams end to end in frame order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/registry.h"
#include "formats/sprite_file.h"

SpriteLoadResult ReadS32(const uint8_t* data, size_t size, const LoadOptions& options);

// The records only, checked as reading checks them before decoding (a C16
// line that starts past the end is found here too); false when only decoding
// can tell a frame's size.
bool ReadS32Header(const uint8_t* data, size_t size, SpriteHeader& header);

Failure WriteS32(const FrameList& frames, std::vector<uint8_t>& out, const ProgressCallback& progress);

// Its registry entry.
FileFormat S32Format();
