// The quick way through a run, for one-channel images. The samplers' own formulas are applied in stages, each a loop
// over the whole run, so that the compiler can work on several pixels at once.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>

#include "image/interp/run.h"
#include "image/interp/samplers.h"

namespace vesk {

// The centred windows of a run, along one axis.
struct RunPlacement {
  i32 first[kRunLength];
  f64 fraction[kRunLength];
};

template <class Sampler>
RunPlacement CentreRun(const f64* positions, i32 count) {
  RunPlacement placed;
  for (i32 i = 0; i < count; ++i) {
    const Placement placement = Sampler::Centre(positions[i]);
    placed.first[i] = placement.first;
    placed.fraction[i] = placement.fraction;
  }
  return placed;
}

// Indexed by tap row, pixel and tap column, so that a row of a window is copied in one piece.
template <class T, size_t kTaps>
using RunWindows = T[kTaps][kRunLength][kTaps];

// Returns a bit for each pixel whose window would leave the image; that window holds zeros.
template <class T, size_t kTaps>
u64 GatherWindows(const SourceChannels& src, const i32* lefts, const i32* tops, i32 count,
                  RunWindows<T, kTaps>& windows) {
  static_assert(kRunLength <= 64);
  const Plane<const T> image = PlaneOf<const T>(src);
  const ImageSize size = src.size;
  u64 atEdge = 0;
  for (i32 i = 0; i < count; ++i) {
    if (FitsInside<kTaps>({lefts[i], tops[i]}, size)) [[likely]] {
      const Plane<const T> taps = {image.Row(tops[i]) + lefts[i], image.step};
      for (i32 j = 0; j < i32{kTaps}; ++j) std::memcpy(windows[j][i], taps.Row(j), sizeof windows[j][i]);
    } else {
      for (auto& tapRow : windows) std::fill_n(tapRow[i], kTaps, T{});
      atEdge |= u64{1} << i;
    }
  }
  return atEdge;
}

// The stages know nothing of the image's edges: the few pixels there are done again, one by one.
template <class T, class Sampler>
void SampleInStages(const SourceChannels& src, const DestChannels& dst, const PointRun& run) {
  const i32 count = run.count;
  if (count < 1) return;
  const RunPlacement columns = CentreRun<Sampler>(run.x, count);
  const RunPlacement rows = CentreRun<Sampler>(run.y, count);
  RunWindows<T, Sampler::kTaps> windows;
  u64 atEdge = GatherWindows<T, Sampler::kTaps>(src, columns.first, rows.first, count, windows);
  T* const out = PlaneOf<T>(dst).Row(run.row) + run.column;
  for (i32 i = 0; i < count; ++i) {
    const auto tap = [&](i32 k, i32 j) { return windows[j][i][k]; };
    Store(out + i, Sampler::template Interpolate<T>(columns.fraction[i], rows.fraction[i], tap));
  }
  for (; atEdge != 0; atEdge &= atEdge - 1) {
    const i32 i = std::countr_zero(atEdge);
    Sampler::template Sample<T>(src, run.x[i], run.y[i], {dst, run.column + i, run.row});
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
  for (i32 i = 0; i < count; ++i) std::memmove(out + i, image.Row(rows[i]) + columns[i], sizeof(T));
}

}  // namespace vesk
