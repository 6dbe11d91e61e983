#include "volume/samplers.h"

#include <cmath>
#include <cstring>

#include "image/snap.h"
#include "platform/lanes.h"
#include "volume/cubic.h"
#include "volume/element.h"

namespace vesk {
namespace {

// Bit for bit, between addresses of any alignment.
template <size_t kCount, class T>
void CopyElements(const T* from, T* to) {
  std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), kCount * sizeof(T));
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
  const auto [planes, step, bounds] = src;
  for (i32 i = 0; i < count; ++i) {
    const T* const voxel = planes[z.tap[i]] + (y.tap[i] * step + x.tap[i]);
    CopyElements<1>(voxel, dst + i);
  }
}

// ---- Trilinear

// The second tap lies `gap` after the first. At the end of the box the pair moves back by one, where there is room.
struct LinearAxis {
  LinearAxis(const f64* positions, i32 count, i32 last) : gap(last > 0 ? 1 : 0) {
    const f64 lastFirstTap = last - gap;
    for (i32 i = 0; i < count; ++i) {
      const f64 snapped = positions[i] + kSnapBias;
      tap[i] = static_cast<i32>(Min(snapped, lastFirstTap));
      fraction[i] = snapped < last ? positions[i] - tap[i] : 1.0;
    }
  }

  i32 gap;
  PerPosition<i32> tap;
  PerPosition<f64> fraction;
};

// For each position, its two taps along x in one of its four rows.
template <class T>
using TapPairs = PerPosition<std::array<T, 2>>;

template <class T>
void FetchPairs(const SampledVolume<T>& src, const LinearAxis& x, const LinearAxis& y, const LinearAxis& z, i32 count,
                TapPairs<T> (&rows)[2][2]) {
  const ptrdiff_t step = src.step, down = y.gap * step;
  const T* const* const planes[2] = {src.planes, src.planes + z.gap};
  for (i32 i = 0; i < count; ++i) {
    const ptrdiff_t offset = y.tap[i] * step + x.tap[i];
    const T* const corner[2] = {planes[0][z.tap[i]] + offset, planes[1][z.tap[i]] + offset};
    for (i32 k = 0; k < 2; ++k) {
      CopyElements<2>(corner[k], rows[k][0][i].data());
      CopyElements<2>(corner[k] + down, rows[k][1][i].data());
    }
  }
  if (x.gap != 0) return;
  // The box is column 0 alone. Column 1 exists, so it could be fetched, but it must not count.
  for (auto& plane : rows) {
    for (TapPairs<T>& row : plane) {
      for (i32 i = 0; i < count; ++i) row[i][1] = row[i][0];
    }
  }
}

constexpr f64 Lerp(f64 a, f64 b, f64 fraction) { return a + (b - a) * fraction; }

template <class T, LinearBias kBias>
void SampleLinear(const SampledVolume<T>& src, const PositionBlock& block, T* dst) {
  const i32 count = block.PaddedCount();
  const LinearAxis x(block.x, count, src.bounds.x1), y(block.y, count, src.bounds.y1), z(block.z, count, src.bounds.z1);
  TapPairs<T> rows[2][2];
  FetchPairs(src, x, y, z, count, rows);

  PerPosition<T> voxels;
  for (i32 i = 0; i < count; ++i) {
    const auto alongX = [&](const TapPairs<T>& row) { return Lerp(row[i][0], row[i][1], x.fraction[i]); };
    const f64 front = Lerp(alongX(rows[0][0]), alongX(rows[0][1]), y.fraction[i]);
    const f64 back = Lerp(alongX(rows[1][0]), alongX(rows[1][1]), y.fraction[i]);
    if constexpr (std::is_integral_v<T> && kBias == LinearBias::kBeforeZStep) {
      voxels[i] = BiasedToElement<T>((front + kRoundingBias) + (back - front) * z.fraction[i]);
    } else {
      voxels[i] = ToElement<T>(Lerp(front, back, z.fraction[i]));
    }
  }
  std::memcpy(static_cast<void*>(dst), voxels.data(), block.count * sizeof(T));
}

// ---- Cubic

constexpr i32 kCubicTaps = 4;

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

  // CubicWeight at the four distances, less the cases that a fraction in [-kSnapBias, 1) cannot meet.
  template <class Kernel>
  void SetWeights(const f64* positions, i32 count) {
    const auto belowTwo = [](f64 d) { return d < 1 ? Kernel::Inner(d) : Kernel::Outer(d); };
    const auto fromOne = [](f64 d) { return d < 2 ? Kernel::Outer(d) : 0.0; };
    for (i32 i = 0; i < count; ++i) {
      const f64 t = positions[i] - tap[1][i];
      weight[0][i] = belowTwo(t + 1);
      weight[1][i] = Kernel::Inner(std::abs(t));
      weight[2][i] = belowTwo(1 - t);
      weight[3][i] = fromOne(2 - t);
    }
  }

  bool Adjacent(i32 i) const { return tap[3][i] - tap[0][i] == kCubicTaps - 1; }

  // The weighted sum of value(0) to value(3), from left to right, for positions i and i + 1.
  template <class Value>
  [[gnu::always_inline]] F64x2 Blend(i32 i, Value value) const {
    const auto term = [&](i32 k) { return value(k) * Load<F64x2>(&weight[k][i]); };
    return term(0) + term(1) + term(2) + term(3);
  }

  PerPosition<i32> tap[kCubicTaps];
  alignas(16) PerPosition<f64> weight[kCubicTaps];
};

// Four adjacent elements from each of two addresses.
template <class T>
TapLanes LoadAdjacentTaps(const T* a, const T* b) {
  const auto interleaved = [&]<class V>(V /*lanes*/) {
    return InterleaveLow(LoadLow<V, kCubicTaps * sizeof(T)>(a), LoadLow<V, kCubicTaps * sizeof(T)>(b));
  };
  const auto widen = [](auto low, auto high) -> TapLanes {
    return {WidenLow(low), WidenHigh(low), WidenLow(high), WidenHigh(high)};
  };
  if constexpr (std::is_floating_point_v<T>) {
    return widen(interleaved(F32x4{}), InterleaveHigh(Load<F32x4>(a), Load<F32x4>(b)));
  } else {
    const U16x8 words =
        sizeof(T) == 2 ? interleaved(U16x8{}) : std::bit_cast<U16x8>(InterleaveLow(interleaved(U8x16{}), U8x16{}));
    return widen(std::bit_cast<I32x4>(InterleaveLow(words, U16x8{})),
                 std::bit_cast<I32x4>(InterleaveHigh(words, U16x8{})));
  }
}

struct CubicWindows {
  // The values at positions i and i + 1. loadTaps(a, b) fetches their taps from a row of each one's window, given the
  // addresses of the first taps.
  template <class T, class LoadTaps>
  [[gnu::flatten]] F64x2 Blend(const SampledVolume<T>& src, i32 i, LoadTaps loadTaps) const {
    ptrdiff_t rowA[kCubicTaps], rowB[kCubicTaps];
    for (i32 j = 0; j < kCubicTaps; ++j) {
      rowA[j] = y.tap[j][i] * src.step + x.tap[0][i];
      rowB[j] = y.tap[j][i + 1] * src.step + x.tap[0][i + 1];
    }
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
    const auto adjacent = [](const T* a, const T* b) { return LoadAdjacentTaps(a, b); };
    const auto repeated = [&](const T* a, const T* b) {
      const auto at = [&](const T* first, i32 k, i32 n) -> f64 { return Load<T>(first + (x.tap[k][n] - x.tap[0][n])); };
      TapLanes taps;
      for (i32 k = 0; k < kCubicTaps; ++k) taps[k] = F64x2{at(a, k, i), at(b, k, i + 1)};
      return taps;
    };
    const F64x2 values =
        x.Adjacent(i) && x.Adjacent(i + 1) ? windows.Blend(src, i, adjacent) : windows.Blend(src, i, repeated);
    StoreElements(&voxels[i], std::array{values});
  }
  std::memcpy(static_cast<void*>(dst), voxels.data(), count * sizeof(T));
}

template <class Kernel>
[[gnu::noinline]] void PrepareAxis(CubicAxis& axis, const f64* __restrict positions, i32 count, i32 last) {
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
