// The remap's arguments as a record, and the sampling rules of the remap and the warp, one voxel at a time.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "tests/support/strided_volume.h"
#include "tests/volume/cubic_forms.h"
#include "vesk/vesk.h"

namespace vesk::test {

using Xyz = std::array<f64, 3>;

// Runs one remap from a record of its arguments and works out by plain arithmetic what it should
// give. RemapCall borrows the plane arrays of the volumes it is built from, so they must outlive
// Run, and its fields can be altered before the call. MakeMaps turns a position function into
// coordinate maps. SamplingFormula samples the source at one position, and Remapped applies it to
// each voxel of the maps, keeping the fresh destination's filler where a position lies outside the
// box.
template <class T>
struct RemapCall {
  RemapCall(const StridedVolume<T>& from, const std::array<StridedVolume<f32>, 3>& by, const StridedVolume<T>& to,
            i32 interpolation)
      : src(from.Planes()),
        srcVolume(from.Extent()),
        srcStep(from.Step()),
        srcVoi(from.Whole()),
        maps{by[0].Planes(), by[1].Planes(), by[2].Planes()},
        mapStep(by[0].Step()),
        dst(to.Planes()),
        dstStep(to.Step()),
        dstVolume(to.Extent()),
        code(interpolation) {}

  VeskStatus Run() const {
    // sizeof(T) / 2 takes sizes 1, 2 and 4 to indices 0, 1 and 2, so the order of this tuple
    // matters.
    constexpr std::tuple kExports = {&veskRemap_8u_C1PV, &veskRemap_16u_C1PV, &veskRemap_32f_C1PV};
    return std::get<sizeof(T) / 2>(kExports)(src, srcVolume, srcStep, srcVoi, maps[0], maps[1], maps[2], mapStep, dst,
                                             dstStep, dstVolume, code);
  }

  const T* const* src;
  VeskVolume srcVolume;
  i32 srcStep;
  VeskCuboid srcVoi;
  std::array<const f32* const*, 3> maps;
  i32 mapStep;
  T* const* dst;
  i32 dstStep;
  VeskVolume dstVolume;
  i32 code;
};

// Rounded to float, but a signalling NaN stays one, which a conversion would quieten.
inline f32 ToFloat(f64 value) {
  // Bit 51 is the quiet bit of an f64 NaN. A NaN with it clear takes the second return, which
  // drops its sign and payload.
  if (!std::isnan(value) || (std::bit_cast<u64>(value) & (u64{1} << 51)) != 0) return static_cast<f32>(value);
  return std::bit_cast<f32>(u32{0x7FA00000});
}

// position(x, y, z) gives the Xyz of each voxel.
template <class PositionOf>
std::array<StridedVolume<f32>, 3> MakeMaps(VeskVolume extent, PositionOf position, Strides strides = {}) {
  std::array maps = {StridedVolume<f32>(extent, strides), StridedVolume<f32>(extent, strides),
                     StridedVolume<f32>(extent, strides)};
  // One call per voxel feeds all three maps, so a position function that draws random numbers
  // stays consistent across them.
  maps[0].ForEach([&](i32 x, i32 y, i32 z) {
    const auto p = position(x, y, z);
    for (int axis = 0; axis < 3; ++axis) maps[axis].Set(x, y, z, ToFloat(p[axis]));
  });
  return maps;
}

template <class T>
class SamplingFormula {
 public:
  SamplingFormula(const StridedVolume<T>& src, VeskCuboid voi, i32 code, bool biasBeforeZ = false)
      : src_(src), first_{voi.x, voi.y, voi.z}, code_(code), biasBeforeZ_(biasBeforeZ) {
    const auto [width, height, depth] = src.Extent();
    // The sum is taken in i64 because an origin of 1 with a size of 2^31 - 1 would overflow i32.
    // Origin 0, size 9 and end 5 give 4.
    const auto last = [](i64 origin, i64 size, i64 end) { return static_cast<i32>(std::min(origin + size, end) - 1); };
    last_ = {last(voi.x, voi.width, width), last(voi.y, voi.height, height), last(voi.z, voi.depth, depth)};
    // A cubic needs 4 voxels on each axis and otherwise becomes trilinear, while min leaves
    // nearest alone. Depth 1 can stay trilinear, as Linear then uses plane 0 twice.
    if (width < 4 || height < 4 || depth < 4) code_ = std::min<i32>(code_, InterLinear);
    if (width < 2 || height < 2) code_ = InterNearest;
  }

  // Nothing for a position outside the box.
  std::optional<T> At(Xyz p) const {
    for (int axis = 0; axis < 3; ++axis) {
      // Written as a negation so that NaN, which fails both comparisons, counts as outside.
      if (!(p[axis] >= first_[axis] && p[axis] <= last_[axis])) return std::nullopt;
    }
    switch (code_) {
      case InterNearest: return src_.At(Nearest(p[0]), Nearest(p[1]), Nearest(p[2]));
      case InterLinear: return Linear(p);
      default: return Cubic(p);
    }
  }

 private:
  // Adding -0.0 changes no float, not even -0, which +0.0 would turn into +0.
  static constexpr f64 kBias = std::is_integral_v<T> ? 0.5000001 : -0.0;

  static i32 Nearest(f64 s) { return static_cast<i32>(s + 0.5000001); }

  static T Saturate(f64 biased) {
    // The clamp comes before the cast, since converting an f64 outside the range of T is
    // undefined.
    return static_cast<T>(std::is_integral_v<T> ? std::clamp<f64>(biased, 0, std::numeric_limits<T>::max()) : biased);
  }

  T Linear(Xyz p) const {
    i32 left[3], right[3];
    f64 f[3];
    for (int axis = 0; axis < 3; ++axis) {
      const i32 i = static_cast<i32>(p[axis] + 1e-7), last = last_[axis];
      // At the last voxel the pair steps back and f is 1: with last = 4, position 4 uses voxels 3
      // and 4.
      left[axis] = i < last ? i : std::max(last - 1, 0);
      right[axis] = i < last ? i + 1 : last;
      f[axis] = i < last ? p[axis] - i : 1.0;
    }
    const auto lerp = [](f64 a, f64 b, f64 t) { return a + (b - a) * t; };
    const auto row = [&](i32 y, i32 z) { return lerp(src_.At(left[0], y, z), src_.At(right[0], y, z), f[0]); };
    const auto plane = [&](i32 z) { return lerp(row(left[1], z), row(right[1], z), f[1]); };
    const f64 b0 = plane(left[2]), b1 = plane(right[2]);
    // The two orders round differently, which shows when the biased sum lies close to an integer.
    return Saturate(biasBeforeZ_ ? (b0 + kBias) + (b1 - b0) * f[2] : lerp(b0, b1, f[2]) + kBias);
  }

  T Cubic(Xyz p) const {
    std::array<i32, 4> taps[3];
    f64 w[3][4];
    for (int axis = 0; axis < 3; ++axis) {
      const i32 i = static_cast<i32>(p[axis] + 1e-7), last = last_[axis];
      taps[axis] = {i - 1, i, std::min(i + 1, last), std::min(i + 2, last)};
      // Index -1 does not exist, so voxel 0 is used twice. Index 2 does exist, as the constructor
      // leaves cubic only where each extent is at least 4.
      if (i == 0) taps[axis] = {0, 0, 1, 2};
      for (int k = 0; k < 4; ++k) w[axis][k] = CubicKernel(code_, std::abs((p[axis] - i) - (k - 1)));
    }
    const auto sum = [&](int axis, auto value) {
      // Starting from -0.0 keeps the first term exact, sign of zero included.
      f64 total = -0.0;
      for (int k = 0; k < 4; ++k) total += value(taps[axis][k]) * w[axis][k];
      return total;
    };
    const auto row = [&](i32 y, i32 z) { return sum(0, [&](i32 x) { return src_.At(x, y, z); }); };
    return Saturate(sum(2, [&](i32 z) { return sum(1, [&](i32 y) { return row(y, z); }); }) + kBias);
  }

  const StridedVolume<T>& src_;
  std::array<i32, 3> first_, last_;
  i32 code_;
  bool biasBeforeZ_;
};

// What a voxel of a fresh StridedVolume holds.
template <class T>
T Unwritten() {
  const u32 bytes = kCanary * 0x01010101U;
  return Load<T>(&bytes);
}

// What a fresh destination holds after a remap.
template <class T>
std::vector<T> Remapped(const SamplingFormula<T>& formula, const std::array<StridedVolume<f32>, 3>& maps) {
  std::vector<T> voxels;
  maps[0].ForEach([&](i32 x, i32 y, i32 z) {
    const Xyz p = {maps[0].At(x, y, z), maps[1].At(x, y, z), maps[2].At(x, y, z)};
    voxels.push_back(formula.At(p).value_or(Unwritten<T>()));
  });
  return voxels;
}

template <class T>
bool IsUnwritten(const StridedVolume<T>& volume) {
  const std::vector<T> voxels = volume.Values();
  return IsCanary(voxels.data(), voxels.data() + voxels.size());
}

}  // namespace vesk::test
