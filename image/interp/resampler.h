// Where the engines' walks meet the samplers. A walk finds source points and knows nothing of elements, layouts or
// taps; it hands them over in runs.
#pragma once

#include "image/interp/run.h"
#include "image/interp/samplers.h"
#include "image/interp/staged.h"

namespace vesk {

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

// Only what the volume functions reach is worth the larger code of the stages.
template <class T, ChannelLayoutCode kLayout, class Sampler>
constexpr RunSamplerFn ChooseRunSampler() {
  if constexpr (kLayout != C1 || TypeCodeOf<T>() > Type16u || std::is_same_v<Sampler, Lanczos>) {
    return SampleEachPoint<T, Sampler>;
  } else if constexpr (std::is_same_v<Sampler, Nearest>) {
    return CopyInStages<T>;
  } else {
    return SampleInStages<T, Sampler>;
  }
}

template <class T, ChannelLayoutCode kLayout, class Sampler>
Resampler MakeResampler(const SourceImage& src, const DestImage& dst) {
  return {ChannelsOf(src, kLayout, sizeof(T)), ChannelsOf(dst, kLayout, sizeof(T)),
          ChooseRunSampler<T, kLayout, Sampler>()};
}

}  // namespace vesk
