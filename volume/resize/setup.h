// The resize's argument checks, and the destination region that its arguments come to.
#pragma once

#include "vesk/vesk.h"
#include "volume/resize/mapping.h"

namespace vesk {

struct AxisScale {
  f64 factor, shift;
};

struct ResizeScale {
  AxisScale x, y, z;
};

// A resize's arguments, but for the memory.
struct ResizeRequest {
  VeskVolume srcVolume;
  VeskCuboid srcVoi, dstVoi;
  ResizeScale scale;
  i32 interpolation;
};

// Fills `mapping` if it returns StatusOk.
VeskStatus ResizeSetup(const ResizeRequest& request, ResizeMapping& mapping);

// The destination voxels that a source box covers. Fills `covered` if it returns StatusOk.
VeskStatus ResizeCuboid(VeskCuboid srcVoi, const ResizeScale& scale, i32 interpolation, VeskCuboid& covered);

}  // namespace vesk
