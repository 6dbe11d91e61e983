#include "volume/samplers.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/snap.h"
#include "platform/lanes.h"
#include "volume/cubic.h"
#include "volume/element.h"
#include "volume/tap_lanes.h"

namespace vesk {
namespace {

constexpr i32 kGroup = PositionBlock::kGroup;

// The rows of the destination advance through the source, most often downward. Asks for the source a few rows below
// `voxel`, so that it is in the cache by then. The address need not exist.
template <class T>
void PrefetchBelow(const T* voxel, ptrdiff_t step) {
  constexpr size_t kRowsAhead = 4;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(voxel) + kRowsAhead * sizeof(T) * step;
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  __builtin_prefetch(reinterpret_cast<const void*>(address));
}

// ---- Nearest

struct NearestAxis {
  NearestAxis(const f64* positions, i32 count) {
    for (i32 i = 0; i < count; ++i) tap[i] = static_cast<i32>(positions[i] + kRoundingBias);
  }

  PerPosition<i32> tap;
};

template <class T>
void SampleNearest(const SampledVolume<T>& src, const PositionBlock& block, T* dst) {
  const i32 count = block.count, padded = block.PaddedCount();
  const NearestAxis x(block.x, padded), y(block.y, padded), z(block.z, padded);
  const T* const* const planes = src.planes;
  const ptrdiff_t step = src.step;
  for (i32 i = 0; i < count; ++i) CopyElements(planes[z.tap[i]] + (y.tap[i] * step + x.tap[i]), dst + i, 1);
}

// ---- Trilinear

// The second tap lies `gap` after the first. At the end of the box the pair moves back by one, where there is room.
struct LinearAxis {
  LinearAxis(const f64* positions, i32 count, i32 last) : gap(last > 0 ? 1 : 0) {
    const F64x2 end = Splat<F64x2>(static_cast<f64>(last)), lastFirstTap = end - static_cast<f64>(gap);
    for (i32 i = 0; i < count; i += kGroup) {
      const F64x2 low = Load<F64x2>(positions + i), high = Load<F64x2>(positions + i + 2);
      const I32x4 first = Truncate(Min(low + kSnapBias, lastFirstTap), Min(high + kSnapBias, lastFirstTap));
      const auto past = [&](F64x2 s, F64x2 from) { return Select(s + kSnapBias < end, s - from, Splat<F64x2>(1.0)); };
      Store(&tap[i], first);
      Store(&fraction[i], past(low, WidenLow(first)));
      Store(&fraction[i + 2], past(high, WidenHigh(first)));
    }
  }

  i32 gap;
  alignas(16) PerPosition<i32> tap;
  alignas(16) PerPosition<f64> fraction;
};

// For each position, its two taps along x in one of its four rows.
template <class T>
using TapPairs = PerPosition<std::array<T, 2>>;

// `rows` is indexed by the tap along z, then by that along y.
template <class T>
void FetchPairs(const SampledVolume<T>& src, const LinearAxis& x, const LinearAxis& y, const LinearAxis& z, i32 count,
                TapPairs<T> (&rows)[2][2]) {
  const ptrdiff_t step = src.step, down = y.gap * step;
  const T* const* const planes[2] = {src.planes, src.planes + z.gap};
  for (i32 i = 0; i < count; ++i) {
    const ptrdiff_t offset = y.tap[i] * step + x.tap[i];
    const T* const corner[2] = {planes[0][z.tap[i]] + offset, planes[1][z.tap[i]] + offset};
    for (i32 k = 0; k < 2; ++k) {
      CopyElements(corner[k], rows[k][0][i].data(), 2);
      CopyElements(corner[k] + down, rows[k][1][i].data(), 2);
    }
    PrefetchBelow(corner[1], step);
  }
  if (x.gap != 0) return;
  // The box is column 0 alone. Column 1 exists, so it could be fetched, but it must not count.
  for (auto& plane : rows) {
    for (TapPairs<T>& row : plane) {
      for (i32 i = 0; i < count; ++i) row[i][1] = row[i][0];
    }
  }
}

// A value for each position of a group.
using GroupLanes = std::array<F64x2, 2>;

// Four lanes of floats or integers, widened to doubles.
template <class V>
GroupLanes GroupLanesOf(V lanes) {
  return {WidenLow(lanes), WidenHigh(lanes)};
}

// start + rise * fraction, for the group at position i.
GroupLanes Advance(GroupLanes start, GroupLanes rise, const LinearAxis& axis, i32 i) {
  return {start[0] + rise[0] * Load<F64x2>(&axis.fraction[i]), start[1] + rise[1] * Load<F64x2>(&axis.fraction[i + 2])};
}

GroupLanes Rise(GroupLanes from, GroupLanes to) { return {to[0] - from[0], to[1] - from[1]}; }

GroupLanes Lerp(GroupLanes a, GroupLanes b, const LinearAxis& axis, i32 i) { return Advance(a, Rise(a, b), axis, i); }

// The step along x in one row. The difference of two integer taps is exact, so it is taken before they are widened.
template <class T>
GroupLanes LerpPairs(const TapPairs<T>& row, const LinearAxis& x, i32 i) {
  if constexpr (std::is_floating_point_v<T>) {
    const F32x4 low = Load<F32x4>(&row[i]), high = Load<F32x4>(&row[i + 2]);
    return Lerp(GroupLanesOf(__builtin_shufflevector(low, high, 0, 2, 4, 6)),
                GroupLanesOf(__builtin_shufflevector(low, high, 1, 3, 5, 7)), x, i);
  } else {
    const U32x4 pairs = std::bit_cast<U32x4>(ToWords(LoadLow<VoxelLanes<T>, kGroup * sizeof(T[2])>(&row[i])));
    const I32x4 left = std::bit_cast<I32x4>(pairs & 0xFFFF), right = std::bit_cast<I32x4>(pairs >> 16);
    return Advance(GroupLanesOf(left), GroupLanesOf(right - left), x, i);
  }
}

template <class T, LinearBias kBias>
[[gnu::flatten]] void SampleLinear(const SampledVolume<T>& src, const PositionBlock& block, T* dst) {
  const i32 count = block.PaddedCount();
  const LinearAxis x(block.x, count, src.bounds.x1), y(block.y, count, src.bounds.y1), z(block.z, count, src.bounds.z1);
  TapPairs<T> rows[2][2];
  FetchPairs(src, x, y, z, count, rows);

  PerPosition<T> voxels;
  for (i32 i = 0; i < count; i += kGroup) {
    const GroupLanes front = Lerp(LerpPairs(rows[0][0], x, i), LerpPairs(rows[0][1], x, i), y, i);
    const GroupLanes back = Lerp(LerpPairs(rows[1][0], x, i), LerpPairs(rows[1][1], x, i), y, i);
    if constexpr (std::is_integral_v<T> && kBias == LinearBias::kBeforeZStep) {
      const GroupLanes biased = {front[0] + kRoundingBias, front[1] + kRoundingBias};
      StoreElements</*kBiased=*/true>(&voxels[i], Advance(biased, Rise(front, back), z, i));
    } else {
      StoreElements(&voxels[i], Lerp(front, back, z, i));
    }
  }
  CopyElements(voxels.data(), dst, block.count);
}

// ---- Cubic

// A value for each tap of an axis, for two neighbouring positions: one in each lane.
using TapLanes = std::array<F64x2, kCubicTaps>;

struct CubicAxis {
  // Taps stop at the start of the volume and at the end of the box. Only those of index 0 ignore the box.
  void SetTaps(const f64* positions, i32 count, i32 last) {
    for (i32 i = 0; i < count; ++i) {
      const i32 base = BaseIndex(positions[i]);
      const i32 room = base == 0 ? 2 : last - base;
      tap[0][i] = base - (base > 0 ? 1 : 0);
      tap[1][i] = base;
      tap[2][i] = base + (room > 0 ? 1 : 0);
      tap[3][i] = tap[2][i] + (room > 1 ? 1 : 0);
    }
  }

  // CubicWeight at the four distances. The fraction t lies in [-kSnapBias, 1), so a tap rarely changes polynomial.
  template <class Kernel>
  void SetWeights(const f64* positions, i32 count) {
    for (i32 i = 0; i < count; i += 2) {
      const F64x2 t = Load<F64x2>(positions + i) - WidenLow(LoadLow<I32x4, 2 * sizeof(i32)>(&tap[1][i]));
      TapLanes w = {Kernel::Outer(t + 1), Kernel::Inner(t), Kernel::Inner(1 - t), Kernel::Outer(2 - t)};
      if (LaneBits(2 - t >= 2) != 0) [[unlikely]] {
        // On a voxel centre, or a hair before it.
        w = {Select(t + 1 < 1, Kernel::Inner(t + 1), w[0]), Kernel::Inner(Max(t, -t)),
             Select(1 - t < 1, w[2], Kernel::Outer(1 - t)), Select(2 - t < 2, w[3], F64x2{})};
      }
      for (i32 k = 0; k < i32{kCubicTaps}; ++k) Store(&weight[k][i], w[k]);
    }
  }

  bool Adjacent(i32 i) const { return tap[3][i] - tap[0][i] == i32{kCubicTaps} - 1; }

  // The weighted sum of value(0) to value(3), from left to right, for positions i and i + 1.
  template <class Value>
  [[gnu::always_inline]] F64x2 Blend(i32 i, Value value) const {
    const auto term = [&](i32 k) { return value(k) * Load<F64x2>(&weight[k][i]); };
    return term(0) + term(1) + term(2) + term(3);
  }

  PerPosition<i32> tap[kCubicTaps];
  alignas(16) PerPosition<f64> weight[kCubicTaps];
};

// The 4 x 4 x 4 taps of each position of a block. The lanes hold two positions, since each sum has a fixed order.
struct CubicWindows {
  // The values at positions i and i + 1. loadTaps(a, b) fetches their taps from a row of each one's window, given the
  // addresses of the first taps.
  template <class T, class LoadTaps>
  [[gnu::flatten]] F64x2 Blend(const SampledVolume<T>& src, i32 i, LoadTaps loadTaps) const {
    ptrdiff_t rowA[kCubicTaps], rowB[kCubicTaps];
    for (i32 j = 0; j < i32{kCubicTaps}; ++j) {
      rowA[j] = y.tap[j][i] * src.step + x.tap[0][i];
      rowB[j] = y.tap[j][i + 1] * src.step + x.tap[0][i + 1];
    }
    PrefetchBelow(src.planes[z.tap[3][i]] + rowA[3], src.step);
    return z.Blend(i, [&](i32 k) {
      const T *planeA = src.planes[z.tap[k][i]], *planeB = src.planes[z.tap[k][i + 1]];
      return y.Blend(i, [&](i32 j) {
        const TapLanes taps = loadTaps(planeA + rowA[j], planeB + rowB[j]);
        return x.Blend(i, [&](i32 tap) { return taps[tap]; });
      });
    });
  }

  CubicAxis x, y, z;
};

// The part of the work that the four kernels share.
template <class T>
[[gnu::noinline]] void BlendWindows(const SampledVolume<T>& src, const CubicWindows& windows, i32 count, T* dst) {
  const CubicAxis& x = windows.x;
  PerPosition<T> voxels;
  for (i32 i = 0; i < count; i += 2) {
    const auto adjacent = [](const T* a, const T* b) { return LoadAdjacentTaps<kCubicTaps>(a, b); };
    // Near either end of a row, some taps repeat.
    const auto repeated = [&](const T* a, const T* b) {
      const auto at = [&](const T* first, i32 k, i32 n) -> f64 { return Load<T>(first + (x.tap[k][n] - x.tap[0][n])); };
      TapLanes taps;
      for (i32 k = 0; k < i32{kCubicTaps}; ++k) taps[k] = F64x2{at(a, k, i), at(b, k, i + 1)};
      return taps;
    };
    const F64x2 values =
        x.Adjacent(i) && x.Adjacent(i + 1) ? windows.Blend(src, i, adjacent) : windows.Blend(src, i, repeated);
    StoreElements(&voxels[i], std::array{values});
  }
  CopyElements(voxels.data(), dst, count);
}

template <class Kernel>
[[gnu::noinline, gnu::flatten]] void PrepareAxis(CubicAxis& axis, const f64* __restrict positions, i32 count,
                                                 i32 last) {
  axis.SetTaps(positions, count, last);
  axis.SetWeights<Kernel>(positions, count);
}

template <class T, class Kernel>
void SampleCubic(const SampledVolume<T>& src, const PositionBlock& block, T* dst) {
  CubicWindows windows;
  PrepareAxis<Kernel>(windows.x, block.x, block.PaddedCount(), src.bounds.x1);
  PrepareAxis<Kernel>(windows.y, block.y, block.PaddedCount(), src.bounds.y1);
  PrepareAxis<Kernel>(windows.z, block.z, block.PaddedCount(), src.bounds.z1);
  BlendWindows(src, windows, block.count, dst);
}

}  // namespace

template <class T>
SamplerFn<T> SamplerFor(i32 code, LinearBias bias) {
  switch (code) {
    case InterNearest: return SampleNearest<T>;
    case InterLinear:
      return bias == LinearBias::kAfterZStep ? SampleLinear<T, LinearBias::kAfterZStep>
                                             : SampleLinear<T, LinearBias::kBeforeZStep>;
    case InterCubicLagrange: return SampleCubic<T, CubicLagrange>;
    case InterCubicBSpline: return SampleCubic<T, CubicBSpline>;
    case InterCubicCatmullRom: return SampleCubic<T, CubicCatmullRom>;
    default: return SampleCubic<T, CubicB05C03>;
  }
}

template SamplerFn<u8> SamplerFor(i32, LinearBias);
template SamplerFn<u16> SamplerFor(i32, LinearBias);
template SamplerFn<f32> SamplerFor(i32, LinearBias);

}  // namespace vesk
