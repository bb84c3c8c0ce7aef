// SPDX-License-Identifier: GPL-3.0-or-later
// The picture the HSL to TINT tools look at: the search samples it, the
// previews show it. Shared so that the dialog and the command line find the
// same values for the same frame.
#pragma once

#include <wx/image.h>

// Pictures larger than this many pixels per side are reduced.
inline constexpr int kTintPreviewMaxSide = 640;

// The frame itself when it fits; otherwise a nearest-neighbour reduction to
// at most 640 pixels per side, keeping the aspect ratio (each side at least 1).
wxImage TintPreviewPicture(const wxImage& frame);
