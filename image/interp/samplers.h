// One sampler per interpolation, for both engines. Sample<T> forms a destination pixel from the source around the
// point (x, y), which lies less than half a pixel outside the image. Along one axis, Centre places a window
// around the point, and Place, where there is one, moves that window into the image.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>

#include "image/interp/point.h"

namespace vesk {

struct Placement {
  i32 first;  // The index of the first tap.
  f64 fraction;
};

struct Nearest {
  static i32 Index(f64 position) { return static_cast<i32>(position + 0.5); }  // NOLINT(bugprone-incorrect-roundings)

  template <class T>
  static void Sample(const SourceChannels& src, f64 x, f64 y, DestPixel dst) {
    for (i32 c = 0; c < src.count; ++c) CopyElements(src.At(c, Index(x), Index(y)), dst.Channel(c), sizeof(T));
  }
};

// The warp copies a double as a number, so that a signalling NaN arrives quiet.
struct QuietNearest {
  template <std::same_as<f64> T>
  static void Sample(const SourceChannels& src, f64 x, f64 y, DestPixel dst) {
    constexpr u64 kQuietBit = u64{1} << 51;
    for (i32 c = 0; c < src.count; ++c) {
      const u64 bits = Load<u64>(src.At(c, Nearest::Index(x), Nearest::Index(y)));
      Store(dst.Channel(c), std::isnan(std::bit_cast<f64>(bits)) ? bits | kQuietBit : bits);
    }
  }
};

// Needs an image of at least 2 x 2 pixels.
template <bool kSnapsFraction>
struct BasicBilinear {
  static constexpr size_t kTaps = 2;

  static Placement Centre(f64 position) {
    const i32 base = BaseIndex(position);
    const f64 fraction = position - base;
    return {base, kSnapsFraction && fraction < kSnapBias ? 0.0 : fraction};
  }

  // On the last sample the pair moves one step inward.
  static Placement Place(f64 position, i32 extent) {
    const Placement centred = Centre(position);
    return centred.first < extent - 1 ? centred : Placement{extent - 2, 1.0};
  }

  // Only 8u is rounded; the other integers are truncated.
  template <class T, class Tap>
  static T Interpolate(f64 fx, f64 fy, Tap tap) {
    const auto alongRow = [&](i32 row) {
      const f64 left = tap(0, row);
      return left + (tap(1, row) - left) * fx;
    };
    const f64 top = alongRow(0);
    const f64 bottom = alongRow(1);
    return TruncateTo<T>((std::is_same_v<T, u8> ? 0.5 + top : top) + (bottom - top) * fy);
  }

  template <class T>
  static void Sample(const SourceChannels& src, f64 x, f64 y, DestPixel dst) {
    const Placement column = Place(x, src.size.width);
    const Placement row = Place(y, src.size.height);
    for (i32 c = 0; c < src.count; ++c) {
      const auto tap = [&](i32 k, i32 j) { return Load<T>(src.At(c, column.first + k, row.first + j)); };
      Store(dst.Channel(c), Interpolate<T>(column.fraction, row.fraction, tap));
    }
  }
};

using Bilinear = BasicBilinear<false>;
// For computed positions and a truncating store, where a fraction of rounding noise would cost a whole unit.
using SnappedBilinear = BasicBilinear<true>;

template <class Filter>
struct FilterSampler : Filter {
  // What the filter's point helper gives for one channel, from samples that are already at hand.
  template <class T, class Tap>
  static T Interpolate(f64 tx, f64 ty, Tap tap) {
    const auto wx = Filter::Horizontal(static_cast<Coordinate<T>>(tx));
    const auto wy = Filter::Vertical(static_cast<Coordinate<T>>(ty));
    return Filter::template ToElement<T>(SeparableSum(wx, wy, tap));
  }
};

// The window moves inward at an edge, so it needs an image of at least 4 x 4 pixels.
struct Lagrange : FilterSampler<LagrangeFilter> {
  static Placement From(i32 first, f64 position) { return {first, position - 1 - first}; }

  static Placement Centre(f64 position) { return From(BaseIndex(position) - kTapsBefore<kTaps>, position); }

  static Placement Place(f64 position, i32 extent) {
    return From(std::clamp(Centre(position).first, 0, extent - i32{kTaps}), position);
  }

  template <class T>
  static void Sample(const SourceChannels& src, f64 x, f64 y, DestPixel dst) {
    const Placement column = Place(x, src.size.width);
    const Placement row = Place(y, src.size.height);
    CubicLagrangePoint<T>(src, {column.first, row.first}, dst, static_cast<Coordinate<T>>(column.fraction),
                          static_cast<Coordinate<T>>(row.fraction));
  }
};

// Negative if the taps from `first` on leave the axis at either end. Bitwise or tests many of these at once.
template <size_t kTaps>
i32 Clearance(i32 first, i32 extent) {
  return first | (extent - i32{kTaps} - first);
}

template <size_t kTaps>
bool FitsInside(Window window, ImageSize image) {
  return (Clearance<kTaps>(window.left, image.width) | Clearance<kTaps>(window.top, image.height)) >= 0;
}

// The window stays centred on the point, and repeats the edge pixels where it would leave the image.
template <class T, class Sampler, auto kInteriorPoint, auto kClampedPoint, auto kClampTaps>
void SampleCentred(const SourceChannels& src, f64 x, f64 y, DestPixel dst) {
  const Placement column = Sampler::Centre(x);
  const Placement row = Sampler::Centre(y);
  const auto tx = static_cast<Coordinate<T>>(column.fraction);
  const auto ty = static_cast<Coordinate<T>>(row.fraction);
  if (const Window window = {column.first, row.first}; FitsInside<Sampler::kTaps>(window, src.size)) {
    kInteriorPoint(src, window, dst, tx, ty);
  } else {
    kClampedPoint(src, {kClampTaps(x, src.size.width), kClampTaps(y, src.size.height)}, dst, tx, ty);
  }
}

struct CatmullRom : FilterSampler<CatmullRomFilter> {
  static Placement Centre(f64 position) {
    const i32 base = BaseIndex(position);
    return {base - kTapsBefore<kTaps>, position - base};
  }

  template <class T>
  static constexpr auto Sample =
      SampleCentred<T, CatmullRom, CatmullRomPoint<T>, CatmullRomPointClamped<T>, ClampTaps4>;
};

struct Lanczos : LanczosFilter {
  static Placement Centre(f64 position) {
    const i32 first = BaseIndex(position) - kTapsBefore<kTaps>;
    return {first, first - position};
  }

  template <class T>
  static constexpr auto Sample =
      SampleCentred<T, Lanczos, RemapLanczosPoint<T>, RemapLanczosPointClamped<T>, ClampTaps6>;
};

}  // namespace vesk
