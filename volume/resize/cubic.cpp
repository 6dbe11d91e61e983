// The cubic resizes. Each source plane is resized along x and y into a cached plane, and four of those combine into a
// destination plane. The columns and rows whose taps reach beyond a face of the source are a plane's border. It is not
// rounded between x and y, and its sums run in other orders.
#include "volume/cubic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "volume/resize/axis_table.h"
#include "volume/resize/columns.h"
#include "volume/resize/job.h"
#include "volume/resize/slice_cache.h"

namespace vesk {
namespace {

template <class V>
using Four = std::array<V, kCubicTaps>;

using WeighFn = Four<f64> (*)(f64 fraction);

// Both the fraction and the weights have a float's precision.
template <class Kernel>
Four<f64> CubicWeights(f64 fraction) {
  Four<f64> weights;
  f64 distance = -1 - RoundToFloat(fraction);
  for (f64& weight : weights) {
    weight = RoundToFloat(CubicWeight<Kernel>(std::abs(distance)));
    distance += 1;
  }
  return weights;
}

WeighFn CubicWeightsOf(i32 interpolation) {
  switch (interpolation) {
    case InterCubicLagrange: return CubicWeights<CubicLagrange>;
    case InterCubicBSpline: return CubicWeights<CubicBSpline>;
    case InterCubicCatmullRom: return CubicWeights<CubicCatmullRom>;
    default: return CubicWeights<CubicB05C03>;
  }
}

// ---- The three ways to sum four samples s with weights w

constexpr auto kInOrder = [](const auto& s, const auto& w) {
  return s[0] * w[0] + s[1] * w[1] + s[2] * w[2] + s[3] * w[3];
};

constexpr auto kCentreFirst = [](const auto& s, const auto& w) {
  return s[2] * w[2] + s[1] * w[1] + s[3] * w[3] + s[0] * w[0];
};

// For a border position: the weights of the taps on the face are added up first.
template <class V>
V SumMerged(const Four<V>& s, const Four<f64>& w, i32 index, i32 srcSize) {
  if (index < 0) return s[0] * (w[0] + w[1] + w[2]) + s[3] * w[3];
  if (index == 0) return s[0] * (w[0] + w[1]) + s[2] * w[2] + s[3] * w[3];
  if (index == srcSize - 2) return s[0] * w[0] + s[1] * w[1] + s[2] * (w[2] + w[3]);
  return s[0] * w[0] + s[1] * (w[1] + w[2] + w[3]);
}

// Cached rows and planes hold doubles, but mostly with a float's precision.
template <class Sum>
auto Rounded(Sum sum) {
  return [sum](const auto& s, const auto& w) { return RoundToFloat(sum(s, w)); };
}

template <class Cursor, class Sample>
auto ReadFour(Cursor at, const Four<Sample*>& rows) {
  return std::array{at(rows[0]), at(rows[1]), at(rows[2]), at(rows[3])};
}

template <class Out, class In, class Sum>
void CombineRows4(Out* out, AxisSpan span, Four<In*> rows, Four<f64> w, Sum sum) {
  ComputeFloating(out, span, [=](auto at) { return sum(ReadFour(at, rows), w); });
}

template <class T>
class CubicResizer {
  using Table = AxisTable<kCubicTaps, f64>;

 public:
  CubicResizer(const ResizeJob<T>& job, WeighFn weigh, WorkBuffer buffer)
      : job_(job),
        weigh_(weigh),
        x_(job.mapping.x, buffer, weigh),
        y_(job.mapping.y, buffer, weigh),
        rows_([&] { return buffer.Take<f64>(x_.count, x_.inner.begin); }),
        planes_([&] { return TakePlane<f64>(buffer, x_.count, y_.count, 0); }) {}

  void WritePlane(i32 k) {
    const AxisMapping& z = job_.mapping.z;
    const AxisLocation location = z.Locate(k, kCubicTaps);
    const auto taps = planes_.Fetch(TapsAround<kCubicTaps>(location.index, z.srcSize), [&](i32 tap, Plane<f64> plane) {
      ResizeCubicPlaneInner(job_.src.PlaneAt(tap), plane);
      ResizeCubicPlaneBorder(job_.src.PlaneAt(tap), plane);
    });
    ResizeCubicZ(taps, weigh_(location.fraction), job_.RegionPlane(k));
  }

 private:
  static Four<f64> WeightsAt(const Table& table, i32 position) {
    return ReadFour(Column<f64>{position}, table.weights);
  }

  Four<f64> BorderTaps(const T* src, i32 i) const {
    const auto taps = x_.Taps(i);
    return {static_cast<f64>(Load<T>(src + taps[0])), static_cast<f64>(Load<T>(src + taps[1])),
            static_cast<f64>(Load<T>(src + taps[2])), static_cast<f64>(Load<T>(src + taps[3]))};
  }

  // The x pass of a source row, over the inner columns.
  template <class Sum>
  void CubicRow(const T* src, f64* out, Sum sum) const {
    ComputeFloating(out, x_.inner, [src, sum, index = x_.index, weights = x_.weights](auto at) {
      return sum(at.template Taps<kCubicTaps>(src, index), ReadFour(at, weights));
    });
  }

  // The inner rows, with their left and right columns.
  [[gnu::flatten]] void ResizeCubicPlaneInner(Plane<const T> src, Plane<f64> out) {
    const auto fill = [&](i32 tap, f64* row) {
      const T* const from = src.Row(tap);
      CubicRow(from, row, Rounded(kInOrder));
      x_.ForEachBorderPosition(
          [&](i32 i) { row[i] = SumMerged(BorderTaps(from, i), WeightsAt(x_, i), x_.index[i], x_.srcSize); });
    };
    rows_.Clear();
    for (i32 j = y_.inner.begin; j < y_.inner.end; ++j) {
      const Four<f64*> rows = rows_.Fetch(y_.Taps(j), fill);
      const Four<f64> w = WeightsAt(y_, j);
      CombineRows4(out.Row(j), x_.inner, rows, w, Rounded(kInOrder));
      for (const AxisSpan columns : x_.Borders()) CombineRows4(out.Row(j), columns, rows, w, Rounded(kCentreFirst));
    }
  }

  // The top and bottom rows. Only the top ones merge their weights.
  [[gnu::flatten]] void ResizeCubicPlaneBorder(Plane<const T> src, Plane<f64> out) {
    const auto fill = [&](i32 tap, f64* row) {
      const T* const from = src.Row(tap);
      CubicRow(from, row, kCentreFirst);
      x_.ForEachBorderPosition([&](i32 i) { row[i] = kCentreFirst(BorderTaps(from, i), WeightsAt(x_, i)); });
    };
    const auto combine = [&](i32 j, auto sum) {
      CombineRows4(out.Row(j), x_.All(), rows_.Fetch(y_.Taps(j), fill), WeightsAt(y_, j), Rounded(sum));
    };
    rows_.Clear();
    for (i32 j = 0; j < y_.inner.begin; ++j) {
      combine(j, [index = y_.index[j], size = y_.srcSize](const auto& s, const auto& w) {
        return SumMerged(s, w, index, size);
      });
    }
    for (i32 j = y_.inner.end; j < y_.count; ++j) combine(j, kInOrder);
  }

  [[gnu::flatten]] void ResizeCubicZ(const Four<Plane<f64>>& planes, Four<f64> w, Plane<T> dst) const {
    for (i32 j = 0; j < y_.count; ++j) {
      const Four<f64*> rows = {planes[0].Row(j), planes[1].Row(j), planes[2].Row(j), planes[3].Row(j)};
      CombineRows4(dst.Row(j), x_.All(), rows, w, kInOrder);
    }
  }

  const ResizeJob<T>& job_;
  const WeighFn weigh_;
  const Table x_, y_;
  SliceCache<f64*, kCubicTaps> rows_;
  SliceCache<Plane<f64>, kCubicTaps> planes_;
};

// Cached planes hold doubles, which spares the z pass nearly half its work. The work buffer has room for half the
// region's rows in that form, and they should stay in the processor's cache. But each band repeats the x pass of three
// rows, so bands must not be thin.
i32 BandRows(i32 width, i32 height) {
  constexpr i32 kCachedBytes = 640 * 1024, kFewestRows = 32;
  const auto divideUp = [](i32 a, i32 b) { return (a - 1) / b + 1; };
  const i32 mostRows = std::max(kFewestRows, kCachedBytes / i32{kCubicTaps * sizeof(f64)} / width);
  return divideUp(height, std::max(2, divideUp(height, mostRows)));
}

}  // namespace

// The region is resized in bands of rows, each a job of its own.
template <class T>
void ResizeCubic(const ResizeJob<T>& job, i32 interpolation, WorkBuffer buffer) {
  const auto& [x, y, z] = job.mapping;
  const i32 bandRows = BandRows(x.count, y.count);
  ResizeJob<T> band = job;
  for (i32 done = 0; done < y.count; done += band.mapping.y.count) {
    band.mapping.y.dstOrigin = y.dstOrigin + done;
    band.mapping.y.count = std::min(bandRows, y.count - done);
    CubicResizer<T> resizer(band, CubicWeightsOf(interpolation), buffer);
    for (i32 k = 0; k < z.count; ++k) resizer.WritePlane(k);
  }
}

template void ResizeCubic(const ResizeJob<u8>&, i32, WorkBuffer);
template void ResizeCubic(const ResizeJob<u16>&, i32, WorkBuffer);
template void ResizeCubic(const ResizeJob<f32>&, i32, WorkBuffer);

}  // namespace vesk
