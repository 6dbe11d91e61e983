// The convolution of a 16s volume, once its arguments have been checked. It cannot fail.
#pragma once

#include "platform/types.h"
#include "vesk/vesk.h"
#include "volume/filter/kernel.h"

namespace vesk {

// The source voxels under the kernel, for the first voxel of a destination row.
struct FilterWindow {
  const i16* const* planes;  // From the first plane under the kernel.
  ptrdiff_t offset;          // In elements, from a plane's pointer to its first voxel under the kernel.
  ptrdiff_t step;            // In elements.
};

struct FilterJob {
  FilterWindow src;  // For the destination's first voxel.
  i16* const* dstPlanes;
  ptrdiff_t dstStep;  // In elements.
  VeskVolume dstVolume;
  FilterKernel kernel;
  u8* buffer;
};

// The fast path keeps a float for each destination column in the work buffer, from an address that is a multiple of
// this.
constexpr i32 kFilterBufferAlignment = 64;

void Convolve(const FilterJob& job);

}  // namespace vesk
