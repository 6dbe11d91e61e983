/*
 * Walks the destination in runs of at most kRunLength pixels, widens the coordinates of both maps
 * to doubles and passes each run to a Resampler. If ReadMap vouches for both axes, the run is
 * resampled whole; otherwise only its points inside the region are, and an edge rule then deals
 * with the others. The walk is compiled once per map type, while layout, sampler and edge rule
 * reach it as arguments. Two constant tables hold the kernels, one for hard and one for smooth
 * edges.
 */
#include "image/remap/kernels.h"

#include <utility>

#include "image/interp/resampler.h"
#include "platform/lanes.h"

namespace vesk {
namespace {

// Where a coordinate stands to the region, along one axis.
template <class Weight>
struct BandAxis {
  // SmoothEdge has already made sure that `position` is not NaN and lies at most one pixel beyond
  // the bounds. With high = 10, a position of 10.25 gives index 10 and distance 0.25; 3.7, between
  // the bounds, gives index 3 (truncated) and distance 0.
  BandAxis(f64 position, i32 low, i32 high) {
    const f64 nearest = std::clamp<f64>(position, low, high);
    index = static_cast<i32>(nearest);
    distance = static_cast<Weight>(std::abs(position - nearest));
  }

  i32 index;
  Weight distance;
};

// Fades a pixel of the region's border into the destination, for a point in the band around the region.
template <class T>
void BlendBandPixel(const SourceChannels& src, InclusiveRect roi, f64 x, f64 y, DestPixel dst) {
  using Weight = Coordinate<T>;
  const BandAxis<Weight> column(x, roi.left, roi.right);
  const BandAxis<Weight> row(y, roi.top, roi.bottom);
  const f64 cover = (1.0 - column.distance) * (1.0 - row.distance);
  const bool corner = column.distance > 0 && row.distance > 0;
  const f64 wSrc = static_cast<Weight>(cover);
  // Beside an edge one distance is 0, and the other is the weight as it stands. At a corner with
  // distances 0.25 and 0.5, cover is 0.75 * 0.5 = 0.375 and the destination keeps 0.625.
  const f64 wDst = corner ? static_cast<Weight>(1 - cover) : std::max(column.distance, row.distance);
  for (i32 c = 0; c < src.count; ++c) {
    const f64 blend = Load<T>(src.At(c, column.index, row.index)) * wSrc + Load<T>(dst.Channel(c)) * wDst;
    Store(dst.Channel(c), TruncateTo<T>(blend));
  }
}

// An edge rule deals with the points of a run that lie outside the region.
using EdgeRuleFn = void (*)(const Resampler& images, InclusiveRect roi, const PointRun& run);

void HardEdge(const Resampler& /*images*/, InclusiveRect /*roi*/, const PointRun& /*run*/) {}

template <class T>
void SmoothEdge(const Resampler& images, InclusiveRect roi, const PointRun& run) {
  // The region lies inside the image, so widening it by one cannot overflow. A point exactly one
  // pixel out gets source weight 0, and NaN fails the first test, which leaves its pixel alone.
  const InclusiveRect withBand = {roi.left - 1, roi.top - 1, roi.right + 1, roi.bottom + 1};
  for (i32 i = 0; i < run.count; ++i) {
    if (Contains(withBand, run.x[i], run.y[i]) && !Contains(roi, run.x[i], run.y[i])) {
      BlendBandPixel<T>(images.src, roi, run.x[i], run.y[i], {images.dst, run.column + i, run.row});
    }
  }
}

// Widens a run's coordinates along one axis. True promises that all of them lie from `low` to `high`: the comparisons
// are strict because a bound may have been rounded outward to the map's precision.
template <class MapValue>
bool ReadMap(const CoordinateMap& map, const PointRun& run, i32 low, i32 high, f64* coordinates) {
  const Plane<const MapValue> plane = {static_cast<const MapValue*>(map.values), map.step};
  const MapValue* const values = plane.Row(run.row) + run.column;
  i32 within = 0;
  for (i32 i = 0; i < run.count; ++i) {
    const auto value = Load<MapValue>(values + i);
    // There is no early exit, since the slow path needs every coordinate widened. As a float, a
    // `high` of 16777219 becomes 16777220, a point that `<=` would accept. A point exactly on a
    // bound, or NaN, only sends the run down the slow path, where Contains decides.
    within += Both(value > static_cast<MapValue>(low), value < static_cast<MapValue>(high));
    coordinates[i] = value;
  }
  return within == run.count;
}

template <class MapValue>
[[gnu::noinline]] void WalkMaps(const RemapJob& job, const Resampler& resample, EdgeRuleFn edgeRule) {
  const auto inRegion = [roi = job.roi](f64 x, f64 y) { return Contains(roi, x, y); };
  f64 x[kRunLength], y[kRunLength];
  for (i32 row = 0; row < job.dstSize.height; ++row) {
    for (PointRun run = {x, y, 0, 0, row}; run.column < job.dstSize.width; run.column += run.count) {
      run.count = std::min(kRunLength, job.dstSize.width - run.column);
      // Both maps are read before either result is tested: a short circuit would leave y unfilled
      // for the slow path.
      const bool xWithin = ReadMap<MapValue>(job.xMap, run, job.roi.left, job.roi.right, x);
      const bool yWithin = ReadMap<MapValue>(job.yMap, run, job.roi.top, job.roi.bottom, y);
      if (xWithin && yWithin) {
        resample(run);
      } else {
        ForEachPart(run, inRegion, resample);
        edgeRule(resample, job.roi, run);
      }
    }
  }
}

template <class T, ChannelLayoutCode kLayout, class Sampler, EdgeRuleFn kEdgeRule>
void RemapPixels(const RemapJob& job) {
  WalkMaps<Coordinate<T>>(job, MakeResampler<T, kLayout, Sampler>(job.src, job.dst), kEdgeRule);
}

template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapNearest = RemapPixels<T, kLayout, Nearest, HardEdge>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapLinear = RemapPixels<T, kLayout, Bilinear, HardEdge>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapCubic = RemapPixels<T, kLayout, Lagrange, HardEdge>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapCatmullRom = RemapPixels<T, kLayout, CatmullRom, HardEdge>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapLanczos = RemapPixels<T, kLayout, Lanczos, HardEdge>;

template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapSmoothNearest = RemapPixels<T, kLayout, Nearest, SmoothEdge<T>>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapSmoothLinear = RemapPixels<T, kLayout, Bilinear, SmoothEdge<T>>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapSmoothCubic = RemapPixels<T, kLayout, Lagrange, SmoothEdge<T>>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapSmoothCatmullRom = RemapPixels<T, kLayout, CatmullRom, SmoothEdge<T>>;
template <class T, ChannelLayoutCode kLayout>
constexpr RemapKernelFn RemapSmoothLanczos = RemapPixels<T, kLayout, Lanczos, SmoothEdge<T>>;

template <bool kSmooth, ElementTypeCode kType, ChannelLayoutCode kLayout>
constexpr void FillRow(RemapKernels& table) {
  using T = ElementOf<kType>;
  auto& row = table[RemapKernelRow(kType, kLayout)];
  if constexpr (kSmooth) {
    // Both rows list their kernels in KernelSlot order. Here even nearest keeps the signed type,
    // because the blend does arithmetic: a 16s value of -1 read as u16 would count as 65535.
    row = {RemapSmoothNearest<T, kLayout>, RemapSmoothLinear<T, kLayout>, RemapSmoothCubic<T, kLayout>,
           RemapSmoothCatmullRom<T, kLayout>, RemapSmoothLanczos<T, kLayout>};
  } else {
    // A copy does not look at the sign.
    using Copied = std::conditional_t<kType == Type16s, u16, T>;
    row = {RemapNearest<Copied, kLayout>, RemapLinear<T, kLayout>, RemapCubic<T, kLayout>, RemapCatmullRom<T, kLayout>,
           RemapLanczos<T, kLayout>};
  }
}

template <bool kSmooth, i32... kFormat>
constexpr RemapKernels MakeTable(std::integer_sequence<i32, kFormat...> /*formats*/) {
  // The sequence numbers formats as kLayoutCount * type + layout, but RemapKernelRow orders 8u and
  // 32f differently, so each row is assigned by its own index. If two formats shared a row,
  // another would stay null.
  RemapKernels table = {};
  (FillRow<kSmooth, ElementTypeCode{kFormat / kLayoutCount}, ChannelLayoutCode{kFormat % kLayoutCount}>(table), ...);
  return table;
}

}  // namespace

// The header's extern declarations give both tables external linkage, which constexpr alone would
// deny them.
constexpr RemapKernels RemapKernelTable = MakeTable<false>(std::make_integer_sequence<i32, kRemapRowCount>());
constexpr RemapKernels RemapSmoothKernelTable = MakeTable<true>(std::make_integer_sequence<i32, kRemapRowCount>());

}  // namespace vesk
