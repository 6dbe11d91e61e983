// A plain memory copy of a volume: the pace that no volume operation can beat.
#include <cstring>

#include "bench/support.h"

namespace vesk::bench {
namespace {

template <class T>
void Copy(benchmark::State& state) {
  const Volume<T> src(kScan);
  Volume<T> dst(kScan);
  Measure(state, dst.voxels.size(), [&] {
    std::memcpy(dst.voxels.data(), src.voxels.data(), src.voxels.size() * sizeof(T));
    return StatusOk;
  });
}

BENCHMARK(Copy<u8>);
BENCHMARK(Copy<u16>);
BENCHMARK(Copy<f32>);

}  // namespace
}  // namespace vesk::bench
