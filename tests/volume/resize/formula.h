// The value of one destination voxel, straight from the source: no tables, caches or vectors. The kernels' pieces and
// the conversion to an element are the library's own; tests/volume/cubic_test.cpp holds them to their stated forms.
#pragma once

#include <algorithm>
#include <cmath>

#include "tests/support/strided_volume.h"
#include "tests/volume/resize/call.h"
#include "volume/cubic.h"
#include "volume/element.h"

namespace vesk::test {

// Where a destination coordinate falls along one axis of the source.
struct SourcePosition {
  SourcePosition(const ResizeCall& call, int axis, i32 d)
      : size(std::array{call.srcVolume.width, call.srcVolume.height, call.srcVolume.depth}[axis]) {
    const f64 scaled = (d + 0.5) * (1 / call.factor[axis]), offset = -call.shift[axis] / call.factor[axis];
    // The 1e-10 settles ties: a centre on the boundary between two voxels takes the lower one.
    // Halving four voxels puts d = 0 at 1, which becomes 0.9999999999 and then 0. It is subtracted
    // from the offset first, and that grouping decides how the sum rounds.
    nearest = std::clamp(static_cast<i32>(scaled + (offset - 1e-10)), 0, size - 1);
    t = scaled + (offset - 0.5);
    f = static_cast<f32>(t - std::floor(t));
    // Units of 1/16384, cut down after a nudge of 1e-7: one third gives 5461. A fraction a hair
    // below 1 gives 16384 itself, so both ends of the range occur.
    q14 = static_cast<u32>((t - std::floor(t)) * 16384 + 1e-7);
    // The code's remainder by 4 picks the kernel, so this order has to follow the codes.
    const std::array kernels = {CubicWeight<CubicLagrange>, CubicWeight<CubicBSpline>, CubicWeight<CubicCatmullRom>,
                                CubicWeight<CubicB05C03>};
    // Distances from the four taps to the position: for f = 0.25 they are 1.25, 0.25, 0.75 and
    // 1.75.
    f64 x = -1.0 - f;
    for (int k = 0; k < 4; ++k, x += 1) w[k] = static_cast<f32>(kernels[call.code % 4](std::abs(x)));
  }

  // The sample `k` after the one below.
  i32 Tap(int k) const {
    // The inner clamp keeps the last tap within reach of voxel 1 however far below the source t
    // lies: at t = -50 the taps -1 to 2 are voxels 0, 0, 0 and 1.
    return std::clamp(std::clamp(static_cast<i32>(std::floor(t)), -1, size - 1) + k, 0, size - 1);
  }
  // Here both linear taps are the same voxel, so the axis has nothing to blend.
  bool OnFace() const { return t < 0 || t >= size - 1; }
  // Here at least one of the four cubic taps is clamped; with three voxels or fewer that is
  // everywhere.
  bool NearFace() const { return t < 1 || t >= size - 2; }

  // The cubic sums of value(tap).
  template <class Value>
  f64 InOrder(Value v) const {
    return ((v(Tap(-1)) * w[0] + v(Tap(0)) * w[1]) + v(Tap(1)) * w[2]) + v(Tap(2)) * w[3];
  }
  template <class Value>
  f64 CentreFirst(Value v) const {
    return ((v(Tap(1)) * w[2] + v(Tap(0)) * w[1]) + v(Tap(2)) * w[3]) + v(Tap(-1)) * w[0];
  }
  template <class Value>
  f64 Merged(Value v) const {
    // Taps clamped to one sample have their weights added, as doubles, before the product. Valid
    // only near a face. The index size - 3 cannot be negative: reaching it takes 1 <= t < size -
    // 1, hence three voxels.
    if (t < 0) return v(0) * ((f64{w[0]} + w[1]) + w[2]) + v(Tap(2)) * w[3];
    if (t < 1) return (v(0) * (f64{w[0]} + w[1]) + v(Tap(1)) * w[2]) + v(Tap(2)) * w[3];
    if (t < size - 1) return (v(size - 3) * w[0] + v(size - 2) * w[1]) + v(size - 1) * (f64{w[2]} + w[3]);
    return v(Tap(-1)) * w[0] + v(size - 1) * ((f64{w[1]} + w[2]) + w[3]);
  }

  i32 size, nearest;
  f64 t;
  f32 f;
  u32 q14;
  std::array<f32, 4> w;
};

template <class T>
struct VoxelFormula {
  const StridedVolume<T>& src;
  SourcePosition x, y, z;

  T Value(i32 code) const {
    if (code == InterNearest) return src.At(x.nearest, y.nearest, z.nearest);
    if (code != InterLinear) return ToElement<T>(z.InOrder([&](i32 k) { return Single(CubicPlane(k)); }));
    if constexpr (std::is_same_v<T, u8>) {
      return static_cast<u8>(FixedLinear());
    } else {
      return ToElement<T>(FloatingLinear());
    }
  }

  // Rounds an intermediate to single precision; the tests compare bits, so where this is applied
  // matters.
  static f64 Single(f64 value) { return static_cast<f32>(value); }

  f64 CubicPlane(i32 k) const {
    const auto row = [&](i32 j) { return [this, j, k](i32 i) -> f64 { return src.At(i, j, k); }; };
    if (y.NearFace()) {
      const auto sum = [&](i32 j) { return x.CentreFirst(row(j)); };
      return y.t < 1 ? y.Merged(sum) : y.InOrder(sum);
    }
    if (x.NearFace()) return y.CentreFirst([&](i32 j) { return x.Merged(row(j)); });
    return y.InOrder([&](i32 j) { return Single(x.InOrder(row(j))); });
  }

  // The two samples of a linear border voxel in plane k, and the axis that blends them.
  std::tuple<T, T, SourcePosition> BorderPair(i32 k) const {
    // With y on a face its two taps are one row, and only x can blend. Otherwise x must be on a
    // face, which both callers check.
    if (y.OnFace()) return {src.At(x.Tap(0), y.Tap(0), k), src.At(x.Tap(1), y.Tap(0), k), x};
    return {src.At(x.Tap(0), y.Tap(0), k), src.At(x.Tap(0), y.Tap(1), k), y};
  }

  f64 FloatingLinear() const {
    const auto lerp = [](f64 a, f64 b, f64 w) { return a + (b - a) * w; };
    if (x.OnFace() || y.OnFace()) {
      const auto plane = [&](i32 k) {
        const auto [a, b, axis] = BorderPair(k);
        return z.OnFace() ? lerp(a, b, axis.f) : Single(f64{axis.f} * b + (1.0 - axis.f) * a);
      };
      const f64 rest = std::is_same_v<T, u16> ? Single(1.0 - z.f) : 1.0 - z.f;
      return z.OnFace() ? plane(z.Tap(0)) : plane(z.Tap(1)) * z.f + plane(z.Tap(0)) * rest;
    }
    const auto row = [&](i32 j, i32 k) { return Single(lerp(src.At(x.Tap(0), j, k), src.At(x.Tap(1), j, k), x.f)); };
    const auto plane = [&](i32 k) { return lerp(row(y.Tap(0), k), row(y.Tap(1), k), y.f); };
    return z.OnFace() ? plane(z.Tap(0)) : lerp(Single(plane(z.Tap(0))), Single(plane(z.Tap(1))), z.f);
  }

  u32 FixedLinear() const {
    const auto blend = [](u32 a, u32 b, u32 w, int shift) {
      return (a * (16384 - w) + b * w + (1 << (shift - 1))) >> shift;
    };
    if (x.OnFace() || y.OnFace()) {
      const auto plane = [&](i32 k) {
        const auto [a, b, axis] = BorderPair(k);
        return blend(a, b, axis.q14, 14);
      };
      return z.OnFace() ? plane(z.Tap(0)) : blend(plane(z.Tap(0)), plane(z.Tap(1)), z.q14, 14);
    }
    // The shift of 8 keeps 6 fraction bits: 255 weighed by 4096 becomes 4080, or 63.75 * 64. The
    // last shift, 20, drops them. The largest product, 16320 * 16384, fits a u32.
    const auto row = [&](i32 j, i32 k) { return blend(src.At(x.Tap(0), j, k), src.At(x.Tap(1), j, k), x.q14, 8); };
    const auto plane = [&](i32 k, int shift) { return blend(row(y.Tap(0), k), row(y.Tap(1), k), y.q14, shift); };
    return z.OnFace() ? plane(z.Tap(0), 20) : blend(plane(z.Tap(0), 14), plane(z.Tap(1), 14), z.q14, 20);
  }
};

}  // namespace vesk::test
