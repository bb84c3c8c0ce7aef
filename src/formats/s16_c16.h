// SPDX-License-Identifier: GPL-3.0-or-later
// S16 and C16 sprite files: 16-bit frames, stored whole (S16) or as runs of
// transparent and coloured pixels per line (C16). One reader serves both; the
// file's flags say which it is, or that it is an S32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/registry.h"
#include "formats/sprite_file.h"

SpriteLoadResult ReadS16C16(const uint8_t* data, size_t size, const LoadOptions& options);

// The records only, checked as reading checks them before decoding (a C16
// line that starts past the end is found here too), from the first `size`
// bytes of a file of `fileSize`: false, with `needed` set, when those do not
// hold all the records (or, for a line past the end, when the frame must be
// decoded to name the line as reading would).
bool ReadS16C16Header(const uint8_t* data, size_t size, uint64_t fileSize, SpriteHeader& header, uint64_t& needed);

Failure WriteS16(const FrameList& frames, PixelFormat16 format, std::vector<uint8_t>& out,
                 const ProgressCallback& progress);

Failure WriteC16(const FrameList& frames, PixelFormat16 format, std::vector<uint8_t>& out,
                 const ProgressCallback& progress);

// Their registry entries. S16 also holds the second game's backgrounds.
FileFormat S16Format();
FileFormat C16Format();
