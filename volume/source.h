// The source of a remap or a warp: as the caller describes it, and as the samplers read it.
#pragma once

#include <algorithm>

#include "frame/addressing.h"
#include "frame/checked.h"
#include "volume/bounds.h"
#include "volume/checks.h"

namespace vesk {

template <class T>
struct PlaneArray {
  T* const* planes;
  i32 step;

  T* Row(i32 y, i32 z) const { return Plane<T>{planes[z], step}.Row(y); }
};

// Positions lie inside `bounds`. Taps may lie a little outside, but never outside the volume.
template <class T>
struct SampledVolume {
  const T* const* planes;
  ptrdiff_t step;  // In elements.
  VoxelBounds bounds;
};

template <class T>
struct SourceVolume {
  const T* const* planes;
  VeskVolume extent;
  i32 step;
  VeskCuboid voi;

  // The box starts inside the volume.
  SampledVolume<T> Sampled() const { return {planes, ElementStep<T>(step), BoundsOf(CutToVolume(voi, extent))}; }
};

// A volume too small for a kernel's taps gets a simpler kernel.
constexpr i32 ReduceInterpolation(i32 code, VeskVolume extent) {
  const i32 shortest = std::min({extent.width, extent.height, extent.depth});
  if (shortest < 2) return InterNearest;
  return shortest < 4 && IsCubic(code) ? InterLinear : code;
}

// Whether a plane that the taps of a reduced code can reach is null.
template <class T>
bool AnyNullTapPlane(const SampledVolume<T>& src, i32 code) {
  const i32 first = src.bounds.z0, last = src.bounds.z1;
  const i32 before = std::max(first - 1, 0);
  if (IsCubic(code)) return AnyNullPlane(src.planes, before, first == 0 ? std::max(last, 2) : last);
  return AnyNullPlane(src.planes, code == InterLinear && first == last ? before : first, last);
}

}  // namespace vesk
