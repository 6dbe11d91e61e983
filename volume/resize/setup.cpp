#include "volume/resize/setup.h"

#include "volume/checks.h"

namespace vesk {
namespace {

// A destination voxel is covered if its centre is, or misses by less than 1e-10 at either end.
constexpr f64 kFirstCentreBias = 0.4999999999;
constexpr f64 kLastCentreBias = 0.5000000001;

// A stretch of one axis, in continuous coordinates.
struct Interval {
  f64 low, high;
};

Interval Stretch(i32 origin, i32 extent) { return {static_cast<f64>(origin), static_cast<f64>(origin) + extent}; }

Interval Scaled(Interval source, AxisScale scale) {
  return {source.low * scale.factor + scale.shift, source.high * scale.factor + scale.shift};
}

// An end of `interval` that is NaN gives way to that of `limits`.
Interval Clipped(Interval interval, Interval limits) {
  return {std::max(limits.low, interval.low), std::min(limits.high, interval.high)};
}

// NaN passes, and is refused once it has spoilt a coordinate.
VeskStatus CheckFactorsAndCode(const ResizeScale& scale, i32 interpolation) {
  if (scale.x.factor <= 0 || scale.y.factor <= 0 || scale.z.factor <= 0) return StatusBadResizeFactor;
  return IsVolumeInterpolation(interpolation) ? StatusOk : StatusBadInterpolation;
}

// The region's count is 0 where it is empty, or where one of its ends lies beyond 32 bits.
AxisMapping MapAxis(i32 srcSize, Interval srcBox, Interval dstBox, AxisScale scale) {
  const Interval covered = Clipped(Scaled(Clipped(srcBox, Stretch(0, srcSize)), scale), dstBox);
  const i32 begin = TruncToInt32(covered.low + kFirstCentreBias);
  const i32 end = TruncToInt32(covered.high + kLastCentreBias);
  const i32 count = begin >= 0 && end > begin ? end - begin : 0;
  return {1 / scale.factor, -scale.shift / scale.factor, begin, count, srcSize};
}

// With no destination box to clip against, an end that is negative, NaN or beyond 32 bits becomes 0.
AxisSpan CoveredVoxels(Interval srcBox, AxisScale scale) {
  const Interval covered = Scaled(srcBox, scale);
  return {std::max(TruncToInt32(covered.low + kFirstCentreBias), 0),
          std::max(TruncToInt32(covered.high + kLastCentreBias), 0)};
}

}  // namespace

VeskStatus ResizeSetup(const ResizeRequest& request, ResizeMapping& mapping) {
  const auto& [volume, src, dst, scale, interpolation] = request;
  if (!IsValid(volume) || !IsValid(src) || !IsValid(dst)) return StatusBadSize;
  if (const VeskStatus status = CheckFactorsAndCode(scale, interpolation); status != StatusOk) return status;
  if (StartsOutside(src, volume)) return StatusNoIntersection;

  const AxisMapping x = MapAxis(volume.width, Stretch(src.x, src.width), Stretch(dst.x, dst.width), scale.x);
  const AxisMapping y = MapAxis(volume.height, Stretch(src.y, src.height), Stretch(dst.y, dst.height), scale.y);
  const AxisMapping z = MapAxis(volume.depth, Stretch(src.z, src.depth), Stretch(dst.z, dst.depth), scale.z);
  if (x.count == 0 || y.count == 0 || z.count == 0) return StatusNothingToDo;

  const size_t taps = TapCount(interpolation);
  if (!x.CoordinatesFit(taps) || !y.CoordinatesFit(taps) || !z.CoordinatesFit(taps)) return StatusBadResizeFactor;
  mapping = {x, y, z};
  return StatusOk;
}

VeskStatus ResizeCuboid(VeskCuboid srcVoi, const ResizeScale& scale, i32 interpolation, VeskCuboid& covered) {
  if (!IsValid(srcVoi)) return StatusBadSize;
  if (const VeskStatus status = CheckFactorsAndCode(scale, interpolation); status != StatusOk) return status;

  const AxisSpan x = CoveredVoxels(Stretch(srcVoi.x, srcVoi.width), scale.x);
  const AxisSpan y = CoveredVoxels(Stretch(srcVoi.y, srcVoi.height), scale.y);
  const AxisSpan z = CoveredVoxels(Stretch(srcVoi.z, srcVoi.depth), scale.z);
  if (x.Size() <= 0 || y.Size() <= 0 || z.Size() <= 0) return StatusNothingToDo;
  covered = {x.begin, y.begin, z.begin, x.Size(), y.Size(), z.Size()};
  return StatusOk;
}

}  // namespace vesk
