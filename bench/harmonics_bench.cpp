// The spherical harmonics, in directions a second. The argument of each case is its highest band.
#include <cmath>

#include "bench/support.h"

namespace vesk::bench {
namespace {

// Unit directions, few enough for their values to stay in the second-level cache.
struct Batch {
  // The count falls as the bands grow, so that count * size stays at or just under 100,000: band 2
  // has 9 values and 11,111 directions, band 15 has 256 values and 390 directions.
  Batch(const benchmark::State& state, SHMode mode)
      : band(static_cast<u32>(state.range(0))), size((band + 1) * (band + 1)), count(static_cast<i32>(100'000 / size)) {
    test::Random random(1);
    z = random.Floats(count, -1, 1);
    for (const f32 height : z) {
      // The height lies between -1 and 1, so the root is real, and this radius brings the
      // direction to unit length.
      const f32 radius = std::sqrt(1 - height * height), azimuth = random.Float(0, 6.28);
      x.push_back(radius * std::cos(azimuth));
      y.push_back(radius * std::sin(azimuth));
    }
    i32 bytes = 0;
    // The size has to be asked for first: the block must hold the whole record before it is
    // initialised in place.
    veskSHGetSize_32f(band, mode, &bytes);
    block.resize(bytes);
    veskSHInit_32f(Record(), band, mode);
  }

  SHState_32f* Record() { return reinterpret_cast<SHState_32f*>(block.data()); }

  // Declared in the order in which the constructor derives them: size is computed from band, and
  // count from size.
  u32 band;
  size_t size;
  i32 count;
  std::vector<f32> x, y, z;
  std::vector<u8> block;
};

template <SHMode kMode>
void AllBands(benchmark::State& state) {
  Batch b(state, kMode);
  std::vector<f32> values(b.count * b.size);
  Measure(state, b.count,
          [&] { return veskSH_32f(b.x.data(), b.y.data(), b.z.data(), b.count, values.data(), b.band, b.Record()); });
}

template <SHMode kMode>
void OneDirection(benchmark::State& state) {
  Batch b(state, kMode);
  std::vector<f32> values(b.size);
  // The batch holds many directions but the count passed is 1, so the fixed cost of a call is not
  // spread over others.
  Measure(state, 1,
          [&] { return veskSH_32f(b.x.data(), b.y.data(), b.z.data(), 1, values.data(), b.band, b.Record()); });
}

void OneBand(benchmark::State& state) {
  Batch b(state, SHModeDirect);
  // Room for every band up to the highest, 49 values a direction at band 6, though that band alone
  // has 13.
  std::vector<f32> values(b.count * b.size);
  Measure(state, b.count,
          [&] { return veskSHBand_32f(b.x.data(), b.y.data(), b.z.data(), b.count, values.data(), b.band); });
}

void ForwardTransform(benchmark::State& state) {
  Batch b(state, SHModeRecurrence);
  const std::vector<f32> samples = test::Random(2).Floats(b.count, 0, 1);
  std::vector<f32> coefficients(b.size);
  Measure(state, b.count, [&] {
    return veskSHTFwd_32f_C1I(b.x.data(), b.y.data(), b.z.data(), samples.data(), b.count, coefficients.data(), b.band,
                              b.Record());
  });
}

void InverseTransform(benchmark::State& state) {
  Batch b(state, SHModeRecurrence);
  const std::vector<f32> coefficients = test::Random(2).Floats(b.size, -1, 1);
  std::vector<f32> samples(b.count);
  // At band 8 a round turns 81 coefficients into 1,234 samples; the rate counts the samples, as in
  // the forward transform.
  Measure(state, b.count, [&] {
    return veskSHTInv_32f_C1(coefficients.data(), b.band, b.x.data(), b.y.data(), b.z.data(), samples.data(), b.count,
                             b.Record());
  });
}

BENCHMARK(AllBands<SHModeDirect>)->Arg(2)->Arg(8)->Arg(15);
BENCHMARK(AllBands<SHModeRecurrence>)->Arg(2)->Arg(8)->Arg(15);
BENCHMARK(OneDirection<SHModeDirect>)->Arg(2)->Arg(15);
BENCHMARK(OneDirection<SHModeRecurrence>)->Arg(2)->Arg(15);
BENCHMARK(OneBand)->Arg(6);
BENCHMARK(ForwardTransform)->Arg(8);
BENCHMARK(InverseTransform)->Arg(8);

}  // namespace
}  // namespace vesk::bench
