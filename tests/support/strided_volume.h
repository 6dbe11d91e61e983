// A volume (or, one plane deep, an image) in guarded memory, with padded, odd or negative steps.
#pragma once

#include <array>
#include <cstdlib>
#include <vector>

#include "frame/addressing.h"
#include "tests/support/guarded.h"
#include "tests/support/random.h"
#include "vesk/vesk.h"

namespace vesk::test {

constexpr std::array<i32, 6> kVolumeCodes = {InterNearest,      InterLinear,          InterCubicLagrange,
                                             InterCubicBSpline, InterCubicCatmullRom, InterCubicB05C03};

struct Strides {
  i32 rowPadding = 0;     // In bytes; one that is no multiple of the element size misaligns the rows.
  bool reversed = false;  // Rows, and the planes of a packed volume, lie at descending addresses.
  bool packed = false;    // One block for all planes, rather than a guarded block for each.
  Flush flush = Flush::kEnd;
};

// Every byte starts as the canary.
template <class T>
class StridedVolume {
 public:
  explicit StridedVolume(VeskVolume extent, Strides strides = {}) : extent_(extent) {
    const i32 rowPitch = RowBytes() + strides.rowPadding;
    const i32 planePitch = rowPitch * extent.height;
    const i32 planesPerBlock = strides.packed ? extent.depth : 1;
    step_ = strides.reversed ? -rowPitch : rowPitch;
    planeStep_ = strides.reversed ? -planePitch : planePitch;
    // The last row of a block has no padding.
    const ptrdiff_t blockBytes = ptrdiff_t{planePitch} * planesPerBlock - strides.rowPadding;
    for (i32 z = 0; z < extent.depth; ++z) {
      if (z % planesPerBlock == 0) blocks_.emplace_back(blockBytes, strides.flush);
      u8* const origin = blocks_.back().data() + (strides.reversed ? blockBytes - RowBytes() : 0);
      planes_.push_back(reinterpret_cast<T*>(origin + ptrdiff_t{planeStep_} * (z % planesPerBlock)));
    }
  }

  VeskVolume Extent() const { return extent_; }
  VeskCuboid Whole() const { return {0, 0, 0, extent_.width, extent_.height, extent_.depth}; }
  i32 Step() const { return step_; }
  // For a packed volume.
  i32 PlaneStep() const { return planeStep_; }
  T* Origin() const { return planes_[0]; }
  T* const* Planes() const { return planes_.data(); }

  T At(i32 x, i32 y, i32 z = 0) const { return Load<T>(Row(y, z) + x); }
  void Set(i32 x, i32 y, i32 z, T value) { Store(Row(y, z) + x, value); }

  // Calls visit(x, y, z) for each voxel, x fastest.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (i32 z = 0; z < extent_.depth; ++z) {
      for (i32 y = 0; y < extent_.height; ++y) {
        for (i32 x = 0; x < extent_.width; ++x) visit(x, y, z);
      }
    }
  }

  // Sets each voxel to value(x, y, z).
  template <class Value>
  void Fill(Value value) {
    ForEach([&](i32 x, i32 y, i32 z) { Set(x, y, z, static_cast<T>(value(x, y, z))); });
  }

  void FillRandom(Random& random) {
    Fill([&](i32, i32, i32) { return random.Element<T>(); });
  }

  // The voxels without padding, x fastest.
  std::vector<T> Values() const {
    std::vector<T> values;
    ForEach([&](i32 x, i32 y, i32 z) { values.push_back(At(x, y, z)); });
    return values;
  }

  // Whether the row padding and the slack around the blocks still hold the canary.
  bool Intact() const {
    const i32 pitch = std::abs(step_);
    for (const GuardedBytes& block : blocks_) {
      if (!block.Intact()) return false;
      for (size_t row = pitch; row < block.size(); row += pitch) {
        if (!IsCanary(block.data() + row - pitch + RowBytes(), block.data() + row)) return false;
      }
    }
    return true;
  }

 private:
  i32 RowBytes() const { return extent_.width * i32{sizeof(T)}; }
  T* Row(i32 y, i32 z) const { return AddBytes(planes_[z], ptrdiff_t{y} * step_); }

  VeskVolume extent_;
  i32 step_, planeStep_;
  std::vector<GuardedBytes> blocks_;
  std::vector<T*> planes_;
};

}  // namespace vesk::test
