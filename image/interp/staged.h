// The quick way through a run, for one-channel images. The samplers' own formulas are applied in stages, each a loop
// over the whole run, so that the compiler can work on several pixels at once.
#pragma once

#include "image/interp/run.h"
#include "image/interp/samplers.h"

namespace vesk {

// The centred windows of a run, along one axis.
template <class Sampler>
struct CentredAxis {
  CentredAxis(const f64* positions, i32 count, i32 extent) {
    for (i32 i = 0; i < count; ++i) {
      const Placement placement = Sampler::Centre(positions[i]);
      first[i] = placement.first;
      fraction[i] = placement.fraction;
      clearance |= Clearance<Sampler::kTaps>(placement.first, extent);
    }
  }

  i32 first[kRunLength];
  f64 fraction[kRunLength];
  i32 clearance = 0;  // Negative if any of them leaves the image.
};

// Forms out[begin] to out[end - 1], whose windows lie inside the image.
template <class T, class Sampler>
void SampleInterior(Plane<const T> image, const CentredAxis<Sampler>& columns, const CentredAxis<Sampler>& rows,
                    i32 begin, i32 end, T* out) {
  constexpr i32 kTaps = Sampler::kTaps;
  // By tap row, pixel and tap column, so that a row of a window is copied in one piece.
  T windows[kTaps][kRunLength][kTaps];
#pragma GCC unroll 2
  for (i32 i = begin; i < end; ++i) {
    const Plane<const T> window = {image.Row(rows.first[i]) + columns.first[i], image.step};
    for (i32 j = 0; j < kTaps; ++j) CopyElements(window.Row(j), windows[j][i], kTaps);
  }
  for (i32 i = begin; i < end; ++i) {
    const auto tap = [&](i32 k, i32 j) { return windows[j][i][k]; };
    Store(out + i, Sampler::template Interpolate<T>(columns.fraction[i], rows.fraction[i], tap));
  }
}

// The stages know nothing of the image's edges: the few pixels there are sampled one by one.
template <class T, class Sampler>
void SampleInStages(const SourceChannels& src, const DestChannels& dst, const PointRun& run) {
  const CentredAxis<Sampler> columns(run.x, run.count, src.size.width), rows(run.y, run.count, src.size.height);
  const auto interior = [&](i32 i) { return FitsInside<Sampler::kTaps>({columns.first[i], rows.first[i]}, src.size); };
  T* const out = PlaneOf<T>(dst).Row(run.row) + run.column;
  const bool allInterior = (columns.clearance | rows.clearance) >= 0;
  for (i32 begin = 0, end = allInterior ? run.count : 0; begin < run.count; begin = ++end) {
    while (end < run.count && interior(end)) ++end;
    if (end > begin) SampleInterior(PlaneOf<const T>(src), columns, rows, begin, end, out);
    if (end < run.count) Sampler::template Sample<T>(src, run.x[end], run.y[end], {dst, run.column + end, run.row});
  }
}

template <class T>
void CopyInStages(const SourceChannels& src, const DestChannels& dst, const PointRun& run) {
  const i32 count = run.count;
  i32 columns[kRunLength], rows[kRunLength];
  for (i32 i = 0; i < count; ++i) {
    columns[i] = Nearest::Index(run.x[i]);
    rows[i] = Nearest::Index(run.y[i]);
  }
  const Plane<const T> image = PlaneOf<const T>(src);
  T* const out = PlaneOf<T>(dst).Row(run.row) + run.column;
  for (i32 i = 0; i < count; ++i) CopyElements(image.Row(rows[i]) + columns[i], out + i, 1);
}

}  // namespace vesk
