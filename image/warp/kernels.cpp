/*
 * Maps each destination pixel of the row spans back to a source point and hands the points, in
 * runs, to a Resampler. WalkSpans finds the source point at which each row's span begins, and
 * WalkSpan steps on from there by the matrix's first column. A run whose two end points are near
 * the image is resampled whole; otherwise its points are tested one by one. Both walks are shared
 * by all kernels, and only the Resampler knows type, layout and sampler.
 */
#include "image/warp/kernels.h"

#include <utility>

#include "image/interp/resampler.h"

namespace vesk {
namespace {

// Source points are accumulated from pixel to pixel, and the roundings of that are part of the result.
void WalkSpan(const Resampler& resample, WarpRowSpan span, i32 row, WarpPoint point, WarpPoint step) {
  // Pixel centres are whole numbers, so an image 8 wide spans -0.5 to 7.5, both ends excluded. NaN
  // fails the test.
  const auto nearImage = [size = resample.src.size](f64 x, f64 y) {
    return x > -0.5 && x < size.width - 0.5 && y > -0.5 && y < size.height - 0.5;
  };
  f64 x[kRunLength], y[kRunLength];
  for (PointRun run = {x, y, 0, span.xStart, row}; run.column <= span.xEnd; run.column += run.count) {
    // xEnd is inclusive: a span from 3 to 7 has 5 pixels. If xStart is greater than xEnd, the loop
    // does not start.
    run.count = std::min(kRunLength, span.xEnd - run.column + 1);
    // The point carries over from one run to the next, so the place where a span is divided into
    // runs does not alter any coordinate.
    for (i32 i = 0; i < run.count; ++i, point = point + step) {
      x[i] = point.x;
      y[i] = point.y;
    }
    // Each coordinate moves one way only, so the ends of a run speak for all of it.
    if (nearImage(x[0], y[0]) && nearImage(x[run.count - 1], y[run.count - 1])) {
      resample(run);
    } else {
      ForEachPart(run, nearImage, resample);
    }
  }
}

[[gnu::noinline]] void WalkSpans(const WarpJob& job, const Resampler& resample) {
  const WarpInverseMatrix& a = job.inverse;
  // This is the source point of column 0. Only the first row gets it by multiplication; later rows
  // add a step each, even after an empty span, so no row may be skipped or taken out of order.
  WarpPoint rowOrigin = {a.a01 * job.rows.firstRow + a.a02, a.a11 * job.rows.firstRow + a.a12};
  for (i32 row = job.rows.firstRow; row <= job.rows.lastRow; ++row) {
    const WarpRowSpan span = job.rows[row];
    WalkSpan(resample, span, row, WarpPoint{a.a00 * span.xStart, a.a10 * span.xStart} + rowOrigin, {a.a00, a.a10});
    rowOrigin = rowOrigin + WarpPoint{a.a01, a.a11};
  }
}

template <class T, ChannelLayoutCode kLayout, class Sampler>
void WarpPixels(const WarpJob& job) {
  WalkSpans(job, MakeResampler<T, kLayout, Sampler>(job.src, job.dst));
}

template <class T, ChannelLayoutCode kLayout>
constexpr WarpAffineImageKernelFn WarpAffineImageNearest =
    WarpPixels<T, kLayout, std::conditional_t<std::is_same_v<T, f64>, QuietNearest, Nearest>>;
template <class T, ChannelLayoutCode kLayout>
constexpr WarpAffineImageKernelFn WarpAffineImageLinear =
    WarpPixels<T, kLayout, std::conditional_t<std::is_same_v<T, u16>, SnappedBilinear, Bilinear>>;
template <class T, ChannelLayoutCode kLayout>
constexpr WarpAffineImageKernelFn WarpAffineImageCubicLagrange = WarpPixels<T, kLayout, Lagrange>;
template <class T, ChannelLayoutCode kLayout>
constexpr WarpAffineImageKernelFn WarpAffineImageCubicCatmullRom = WarpPixels<T, kLayout, CatmullRom>;

template <class T, ChannelLayoutCode kLayout>
constexpr WarpKernels::value_type kRow = {WarpAffineImageNearest<T, kLayout>, WarpAffineImageLinear<T, kLayout>,
                                          WarpAffineImageCubicLagrange<T, kLayout>,
                                          WarpAffineImageCubicCatmullRom<T, kLayout>};

template <i32... kIndex>
constexpr WarpKernels MakeTable(std::integer_sequence<i32, kIndex...> /*rows*/) {
  // The rows can be listed straight from the sequence because WarpKernelRow numbers them the same
  // way, kLayoutCount * type + layout; the two must change together. Within a row, kRow follows
  // KernelSlot.
  return {kRow<ElementOf<ElementTypeCode{kIndex / kLayoutCount}>, ChannelLayoutCode{kIndex % kLayoutCount}>...};
}

}  // namespace

constexpr WarpKernels WarpAffineImageKernelTable = MakeTable(std::make_integer_sequence<i32, kWarpRowCount>());

}  // namespace vesk
