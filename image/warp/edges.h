// The pass that softens the staircase along the slanted edges of a warped region.
#pragma once

#include "image/warp/quad.h"

namespace vesk {

// Blends each pixel just outside a slanted edge of `quad` with its neighbour just inside, by their distances from the
// edge. It touches only pixels of `rect`. Unlike the kernels, it knows 16s and blends the alpha channel of AC4.
void SmoothWarpEdges(DestImage dst, WarpImageFormat format, const WarpQuad& quad, InclusiveRect rect,
                     Orientation orientation);

}  // namespace vesk
