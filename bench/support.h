// What the benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/random.h"
#include "vesk/vesk.h"

namespace vesk::bench {

// About the size of a head scan.
constexpr VeskVolume kScan = {192, 224, 192};

// A packed volume of noise, with its table of plane pointers.
template <class T>
struct Volume {
  explicit Volume(VeskVolume size) : extent(size), voxels(static_cast<size_t>(size.width) * size.height * size.depth) {
    test::Random random(1);
    for (T& voxel : voxels) voxel = random.Element<T>();
    for (ptrdiff_t z = 0; z < size.depth; ++z) planes.push_back(&voxels[z * size.width * size.height]);
  }
  Volume(const Volume&) = delete;

  VeskCuboid Whole() const { return {0, 0, 0, extent.width, extent.height, extent.depth}; }
  i32 Step() const { return extent.width * i32{sizeof(T)}; }
  i32 PlaneStep() const { return Step() * extent.height; }

  VeskVolume extent;
  std::vector<T> voxels;
  std::vector<T*> planes;
};

// Times `call`, which returns a status and produces `items` voxels, rays or directions.
template <class Call>
void Measure(benchmark::State& state, size_t items, Call call) {
  for ([[maybe_unused]] auto round : state) {
    if (call() != StatusOk) return state.SkipWithError("the call failed");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<i64>(items));
}

}  // namespace vesk::bench
