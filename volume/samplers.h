// The samplers that the remap and the warp share. They take a block of positions at a time, which lets each stage of
// the work (indices and weights, fetching, blending) run as a tight loop of its own, several voxels abreast.
#pragma once

#include <array>

#include "volume/source.h"

namespace vesk {

// Source positions, all inside the box, for a run of destination voxels.
struct PositionBlock {
  static constexpr i32 kCapacity = 64;
  // The samplers work on whole groups of this many voxels.
  static constexpr i32 kGroup = 4;

  Position At(i32 i) const { return {x[i], y[i], z[i]}; }

  void Set(i32 i, Position p) {
    x[i] = p.x;
    y[i] = p.y;
    z[i] = p.z;
  }

  // Ends the block after one or more positions, and fills up its last group with copies of the last.
  void Close(i32 positions) {
    count = positions;
    for (i32 i = count; i < PaddedCount(); ++i) Set(i, At(count - 1));
  }

  i32 PaddedCount() const { return (count + kGroup - 1) & -kGroup; }

  alignas(16) f64 x[kCapacity], y[kCapacity], z[kCapacity];
  i32 count;
};

// One value for each position of a block.
template <class Value>
using PerPosition = std::array<Value, PositionBlock::kCapacity>;

// Writes one voxel for each position to `dst`, which may have any alignment.
template <class T>
using SamplerFn = void (*)(const SampledVolume<T>& src, const PositionBlock& block, T* dst);

// When the trilinear sampler adds kRoundingBias for an integer type. The two can round a value differently.
enum class LinearBias { kAfterZStep, kBeforeZStep };

// The sampler for an interpolation code that ReduceInterpolation has fitted to the source. T is u8, u16 or f32.
template <class T>
SamplerFn<T> SamplerFor(i32 code, LinearBias bias);

}  // namespace vesk
