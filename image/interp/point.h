// The point helpers: every channel of one destination pixel from a square window of source samples. They check
// nothing; each tap must lie inside the image.
#pragma once

#include <array>

#include "frame/snap.h"
#include "frame/taps.h"
#include "image/channels.h"
#include "image/interp/store.h"
#include "image/interp/weights.h"

namespace vesk {

// Consecutive columns and rows, from this top-left tap on.
struct Window {
  i32 left, top;

  i32 Column(i32 k) const { return left + k; }
  i32 Row(i32 k) const { return top + k; }
};

// A window that repeats the image's edge columns and rows: the offset of each from the image's origin, in pixels.
template <size_t kTaps>
struct TapOffsetTables {
  std::array<i32, kTaps> xOffs, yOffs;

  i32 Column(i32 k) const { return xOffs[k]; }
  i32 Row(i32 k) const { return yOffs[k]; }
};

// The taps of a window centred on `position`, on an axis of `extent` samples.
template <size_t kTaps>
std::array<i32, kTaps> ClampTaps(f64 position, i32 extent) {
  return TapsAround<kTaps>(BaseIndex(position), extent);
}

constexpr auto ClampTaps4 = ClampTaps<4>;
constexpr auto ClampTaps6 = ClampTaps<6>;

// A filter is its weights along each axis and its way of storing the sum. The cubics measure the fraction t from
// their second tap to the point.
struct LagrangeFilter {
  static constexpr size_t kTaps = 4;
  static Weights<kTaps> Horizontal(f64 t) { return LagrangeWeights(t); }
  static Weights<kTaps> Vertical(f64 t) { return LagrangeWeights(t); }
  template <class T>
  static T ToElement(f64 sum) {
    return RoundTo<T>(sum);
  }
};

struct FlushingFilter {
  template <class T>
  static T ToElement(f64 sum) {
    return RoundAndFlushTo<T>(sum);
  }
};

struct CatmullRomFilter : FlushingFilter {
  static constexpr size_t kTaps = 4;
  static Weights<kTaps> Horizontal(f64 t) { return CatmullRomWeights(t); }
  static Weights<kTaps> Vertical(f64 t) { return CatmullRomWeights(t); }
};

// Its fraction runs from the point to the first tap, and only the vertical weights keep to that fraction's precision.
struct LanczosFilter : FlushingFilter {
  static constexpr size_t kTaps = 6;
  static Weights<kTaps> Horizontal(f64 first) { return LanczosWeights<f64>(first); }
  template <class Fraction>
  static Weights<kTaps> Vertical(Fraction first) {
    return LanczosWeights<Fraction>(first);
  }
};

// Taps is a Window or TapOffsetTables.
template <class T, class Filter, class Taps>
void FilterPoint(const SourceChannels& src, const Taps& taps, DestPixel dst, Coordinate<T> tx, Coordinate<T> ty) {
  const auto wx = Filter::Horizontal(tx);
  const auto wy = Filter::Vertical(ty);
  for (i32 c = 0; c < src.count; ++c) {
    const f64 sum = SeparableSum(wx, wy, [&](i32 k, i32 j) { return Load<T>(src.At(c, taps.Column(k), taps.Row(j))); });
    Store(dst.Channel(c), Filter::template ToElement<T>(sum));
  }
}

template <class T>
constexpr auto CubicLagrangePoint = FilterPoint<T, LagrangeFilter, Window>;
template <class T>
constexpr auto CatmullRomPoint = FilterPoint<T, CatmullRomFilter, Window>;
template <class T>
constexpr auto CatmullRomPointClamped = FilterPoint<T, CatmullRomFilter, TapOffsetTables<4>>;
template <class T>
constexpr auto RemapLanczosPoint = FilterPoint<T, LanczosFilter, Window>;
template <class T>
constexpr auto RemapLanczosPointClamped = FilterPoint<T, LanczosFilter, TapOffsetTables<6>>;

}  // namespace vesk
