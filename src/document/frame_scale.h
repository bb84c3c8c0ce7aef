// SPDX-License-Identifier: GPL-3.0-or-later
// The one scaler of whole frames for small views (the grid's thumbnails and
// the file managers'): sharp when enlarging, alpha-weighted when shrinking.
#pragma once

#include <wx/image.h>

// The frame at width x height. Enlarging on both sides repeats pixels
// (nearest neighbour, so pixel art stays sharp); otherwise each target pixel
// averages the source pixels it covers, colours weighted by alpha so that
// transparent pixels leave no dark fringe. The result always has alpha; an
// invalid frame or a size below 1 gives an invalid image.
wxImage ScaleFrame(const wxImage& frame, int width, int height);
