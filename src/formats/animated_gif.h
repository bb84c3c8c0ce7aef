// SPDX-License-Identifier: GPL-3.0-or-later
// Animated GIF output for showing sprites on forums and wikis: every frame at
// the top-left of one canvas the size of the largest frame, looping forever.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "formats/sprite_file.h"

// Hundredths of a second between frames at fps, rounded: 20 fps gives 5.
int GifFrameDelay(int fps);

// Encodes the frames as one looping GIF. A frame shows its colours exactly
// when it has 255 or fewer, else 255 chosen by the image library's quantiser
// (one table for the whole GIF when all the frames' colours fit in it, else
// one per frame); pixels with alpha below 128 and the canvas outside a
// smaller frame are transparent. Each frame after the first stores only the
// rectangle that changed, with unchanged pixels left transparent where that
// is smaller. Fails when there are no frames, the canvas is too large for a
// GIF, progress cancels, or the encoder fails.
Failure EncodeAnimatedGif(const FrameList& frames, int delayHundredths, std::vector<uint8_t>& out,
                          const ProgressCallback& progress);
