// The image remap: each destination pixel takes the source's value at the point that two maps give for it.
#pragma once

#include "image/records.h"

namespace vesk {

// One source coordinate, relative to the whole image, for each destination pixel: floats, or doubles for a 64f image.
struct CoordinateMap {
  const void* values;
  i32 step;
};

// Remaps a one-channel image of u8, u16 or f32. `interpolation` is InterNearest, InterLinear, InterCubicLagrange,
// InterCubicCatmullRom or InterLanczos, with or without InterSmoothEdge; an image too small for it gets a simpler one.
// Returns, in this order: StatusNullPointer, StatusBadSize, StatusBadInterpolation, StatusBadStep for a step below 1,
// StatusRoiOutsideImage.
template <class T>
VeskStatus RemapImage(const SourceImage& src, ImageRect srcRoi, CoordinateMap xMap, CoordinateMap yMap, DestImage dst,
                      ImageSize dstSize, i32 interpolation);

}  // namespace vesk
