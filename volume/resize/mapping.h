// Where the voxels of the destination region come from. A source coordinate u lands at u * factor + shift, and voxel i
// covers [i, i + 1).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/checked.h"
#include "frame/taps.h"
#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk {

constexpr size_t TapCount(i32 interpolation) {
  if (interpolation == InterNearest) return kNearestTaps;
  return interpolation == InterLinear ? kLinearTaps : kCubicTaps;
}

// Consecutive positions, from `begin` up to but not including `end`.
struct AxisSpan {
  i32 begin, end;

  i32 Size() const { return end - begin; }
  bool Contains(i32 position) const { return position >= begin && position < end; }
};

// A source coordinate, as the sample at or below it and the distance from that sample's centre.
struct AxisLocation {
  i32 index;
  f64 fraction;
};

// One axis of the region. Its positions count from 0, which is destination coordinate `dstOrigin`.
struct AxisMapping {
  f64 invFactor, offset;
  i32 dstOrigin, count;
  i32 srcSize;

  // Never decreases from one position to the next. One tap looks for the voxel that covers it, and several taps for
  // the voxel centres around it.
  f64 Coordinate(i32 position, size_t taps) const {
    // A centre that falls on the boundary between two voxels takes the lower one.
    constexpr f64 kTieBias = 1e-10;
    return (dstOrigin + position + 0.5) * invFactor + (offset - (taps == kNearestTaps ? kTieBias : 0.5));
  }

  // The functions below are only for an axis where this holds.
  bool CoordinatesFit(size_t taps) const {
    return FitsInt32(Coordinate(0, taps)) && FitsInt32(Coordinate(count - 1, taps));
  }

  // With a tiny factor a coordinate can lie well outside the source. Its index then stops at -1 or at the last sample.
  AxisLocation Locate(i32 position, size_t taps) const {
    const f64 coordinate = Coordinate(position, taps);
    const f64 below = std::floor(coordinate);
    return {static_cast<i32>(std::clamp(below, -1.0, srcSize - 1.0)), coordinate - below};
  }
};

template <size_t kTaps>
std::array<i32, kTaps> TapsAt(const AxisMapping& axis, i32 position) {
  return TapsAround<kTaps>(axis.Locate(position, kTaps).index, axis.srcSize);
}

// Whether none of a location's taps had to move onto a face.
template <size_t kTaps>
bool IsInner(i32 index, i32 srcSize) {
  return index >= kTapsBefore<kTaps> && index < srcSize - i32{kTaps / 2};
}

struct ResizeMapping {
  AxisMapping x, y, z;
};

}  // namespace vesk
