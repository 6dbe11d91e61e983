// What the resize's passes are given. They cannot fail.
#pragma once

#include "frame/addressing.h"
#include "volume/resize/mapping.h"
#include "volume/resize/work_buffer.h"

namespace vesk {

// A volume in either form: one pointer per plane, or one packed block.
template <class T>
class ResizeVolume {
 public:
  ResizeVolume(T* const* planes, i32 step) : planes_(planes), step_(WholeElements(step)) {}
  ResizeVolume(T* block, i32 step, i32 planeStep)
      : block_(block), step_(WholeElements(step)), planeStep_(WholeElements(planeStep)) {}

  bool IsNull() const { return planes_ == nullptr && block_ == nullptr; }
  bool IsNullPlane(i32 z) const { return planes_ != nullptr && planes_[z] == nullptr; }
  Plane<T> PlaneAt(i32 z) const { return {planes_ != nullptr ? planes_[z] : AddBytes(block_, z * planeStep_), step_}; }

 private:
  static ptrdiff_t WholeElements(i32 step) { return ElementStep<T>(step) * ptrdiff_t{sizeof(T)}; }

  T* const* planes_ = nullptr;
  T* block_ = nullptr;
  ptrdiff_t step_, planeStep_ = 0;
};

template <class T>
struct ResizeJob {
  ResizeVolume<const T> src;
  ResizeVolume<T> dst;
  ResizeMapping mapping;

  // Plane k of the destination region, from the region's first voxel.
  Plane<T> RegionPlane(i32 k) const {
    const Plane<T> plane = dst.PlaneAt(mapping.z.dstOrigin + k);
    return {plane.Row(mapping.y.dstOrigin) + mapping.x.dstOrigin, plane.step};
  }
};

// T is u8, u16 or f32.
template <class T>
void ResizeNearest(const ResizeJob<T>& job, WorkBuffer buffer);
template <class T>
void ResizeLinear(const ResizeJob<T>& job, WorkBuffer buffer);
template <class T>
void ResizeCubic(const ResizeJob<T>& job, i32 interpolation, WorkBuffer buffer);

}  // namespace vesk
