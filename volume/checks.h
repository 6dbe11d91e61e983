// Argument tests that the volume functions share.
#pragma once

#include "frame/checked.h"
#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk {

constexpr bool IsValid(VeskVolume extent) { return extent.width > 0 && extent.height > 0 && extent.depth > 0; }

constexpr bool IsValid(VeskCuboid box) {
  return box.x >= 0 && box.y >= 0 && box.z >= 0 && IsValid(VeskVolume{box.width, box.height, box.depth});
}

constexpr bool StartsOutside(VeskCuboid box, VeskVolume volume) {
  return box.x >= volume.width || box.y >= volume.height || box.z >= volume.depth;
}

constexpr bool IsCubic(i32 code) { return code >= InterCubicLagrange && code <= InterCubicB05C03; }

constexpr bool IsVolumeInterpolation(i32 code) { return code == InterNearest || code == InterLinear || IsCubic(code); }

// What a buffer-size query checks, in this order: the pointer to the size, the two boxes or volumes, the channel count.
template <class Extent>
constexpr VeskStatus CheckSizeQuery(const i32* size, Extent first, Extent second, i32 channels) {
  if (size == nullptr) return StatusNullPointer;
  if (!IsValid(first) || !IsValid(second)) return StatusBadSize;
  return channels == 1 ? StatusOk : StatusBadChannelCount;
}

// Then, for a query that takes one, the interpolation code.
template <class Extent>
constexpr VeskStatus CheckSizeQuery(const i32* size, Extent first, Extent second, i32 channels, i32 interpolation) {
  if (const VeskStatus status = CheckSizeQuery(size, first, second, channels)) return status;
  return IsVolumeInterpolation(interpolation) ? StatusOk : StatusBadInterpolation;
}

}  // namespace vesk
