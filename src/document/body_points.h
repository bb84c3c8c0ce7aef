// SPDX-License-Identifier: GPL-3.0-or-later
// A sprite's attachment points as the document keeps them: one line of points
// per frame, read from the attachment file beside the sprite and written back
// in the file's own layout.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "formats/att.h"
#include "formats/sprite_file.h"

using PointTable = std::vector<AttLine>;  // one line per frame

struct BodyPoints {
  PointTable frames;  // empty when the sprite has no attachment file (or none could be read)
  AttFile layout;     // line ends, notes and the lines the file had
  wxString path;      // the file they came from; empty when none
  wxString notice;    // what was wrong with it, once; empty when nothing
};

std::vector<wxSize> FrameSizes(const FrameList& frames);

// Reads the attachment file beside the sprite, if there is one, and gives
// each frame its line (a frame of a later set shares the line of the first
// set's frame). Problems go to notice; the points that could be read stay.
BodyPoints LoadPointsBeside(const wxString& spritePath, const std::vector<wxSize>& frameSizes);

// The file's bytes: one line per frame, or the file's own sets of lines again
// when every frame still agrees with the line it shared.
std::vector<uint8_t> PointsFileBytes(const PointTable& frames, const AttFile& layout);

// Whether an attachment file stands beside files of the format: sprites of
// frames, not backgrounds.
bool FormatKeepsPoints(SpriteFormat format);

// The attachment file to write with a sprite saved to spritePath in format:
// none when there are no points, the format is no sprite, or the points are
// what the file at diskPath holds and that is where they would go.
std::vector<CompanionFile> PointsCompanion(const PointTable& points, const AttFile& layout, const PointTable& onDisk,
                                           const wxString& diskPath, const wxString& spritePath, SpriteFormat format);

// The frames whose points move with frame `frame`'s: the frames sharing its
// line in the file, or just itself.
std::vector<size_t> FramesSharingPoints(size_t frame, size_t frameCount, const AttFile& layout);

// The point clamped into a frame of that size.
AttPoint ClampToFrame(AttPoint point, wxSize frame);
