// Where the engines' walks meet the samplers. A walk finds source points and knows nothing of elements, layouts or
// taps; it hands them over in runs.
#pragma once

#include "image/interp/samplers.h"

namespace vesk {

// Long enough to spread the cost of a call, short enough to stay in the nearest cache and on a small stack.
constexpr i32 kRunLength = 64;

// The source points of up to kRunLength consecutive destination pixels, from (column, row) on.
struct PointRun {
  const f64* x;
  const f64* y;
  i32 count;
  i32 column, row;

  PointRun Part(i32 first, i32 end) const { return {x + first, y + first, end - first, column + first, row}; }
};

// Calls visit(part) for each longest part of `run` whose points all pass accepts(x, y).
template <class Accepts, class Visit>
void ForEachPart(const PointRun& run, Accepts accepts, Visit visit) {
  for (i32 first = 0, end = 0; first < run.count; first = ++end) {
    while (end < run.count && accepts(run.x[end], run.y[end])) ++end;
    if (end > first) visit(run.Part(first, end));
  }
}

using RunSamplerFn = void (*)(const SourceChannels& src, const DestChannels& dst, const PointRun& run);

template <class T, class Sampler>
void SampleEachPoint(const SourceChannels& src, const DestChannels& dst, const PointRun& run) {
  for (i32 i = 0; i < run.count; ++i) {
    Sampler::template Sample<T>(src, run.x[i], run.y[i], {dst, run.column + i, run.row});
  }
}

struct Resampler {
  SourceChannels src;
  DestChannels dst;
  RunSamplerFn sampleRun;

  void operator()(const PointRun& run) const { sampleRun(src, dst, run); }
};

template <class T, ChannelLayoutCode kLayout, class Sampler>
Resampler MakeResampler(const SourceImage& src, const DestImage& dst) {
  return {ChannelsOf(src, kLayout, sizeof(T)), ChannelsOf(dst, kLayout, sizeof(T)), SampleEachPoint<T, Sampler>};
}

}  // namespace vesk
