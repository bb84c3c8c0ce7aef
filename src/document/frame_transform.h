// SPDX-License-Identifier: GPL-3.0-or-later
// Flip, rotate and trim: whole-frame geometry changes shared by the editor's
// Frame menu and tessaloom-cli's transform command.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <cstddef>
#include <vector>

#include "formats/att.h"
#include "formats/sprite_file.h"

enum class FrameTransform {
  FlipHorizontal,
  FlipVertical,
  RotateClockwise,
  RotateAnticlockwise,
  Trim,        // each frame to its own content
  TrimCommon,  // every frame to the union of their content (frames placed at one top-left), so all end one size
};

// The smallest rectangle holding every pixel whose alpha is not 0; empty
// (width 0) for a fully transparent or invalid frame.
wxRect ContentBounds(const wxImage& frame);

// The frames after the transform, in order. A frame with nothing to trim to
// (fully transparent) is kept as it is. An invalid image in the result means
// memory ran out.
FrameList TransformFrameList(const FrameList& frames, FrameTransform transform);

// The union of every frame's content: where TrimCommon cuts.
wxRect CommonContentBounds(const FrameList& frames);

// A frame's attachment points after the transform, so they stay on the same
// pixels: `before` is the frame as it was, `common` what CommonContentBounds
// gave for TrimCommon. Points end inside the new frame.
AttLine TransformFramePoints(const AttLine& points, const wxImage& before, FrameTransform transform,
                             const wxRect& common);
