// The volume resize and the volume filter, on a volume the size of a head scan.
#include <numeric>

#include "bench/support.h"
#include "tests/volume/resize/call.h"

namespace vesk::bench {
namespace {

template <class T, i32 kCode>
void Resize(benchmark::State& state) {
  // Rounds down: 60 percent of 192 x 224 x 192 is 115 x 134 x 115, and 170 percent is 326 x 380 x
  // 326.
  const auto scaled = [&](i32 size) { return static_cast<i32>(size * state.range(0) / 100); };
  Volume<T> src(kScan), dst({scaled(kScan.width), scaled(kScan.height), scaled(kScan.depth)});
  const test::ResizeCall call = test::WholeResize(src.extent, dst.extent, kCode);
  std::vector<u8> buffer(call.BufferSize());
  // The rate counts voxels of the result, not of the source, so a shrinking case has far fewer
  // items a round than an enlarging one.
  Measure(state, dst.voxels.size(), [&] {
    return call.Run<T>({src.planes.data(), src.Step()}, {dst.planes.data(), dst.Step()}, buffer.data());
  });
}

void ShrunkAndEnlarged(benchmark::internal::Benchmark* cases) { cases->ArgName("percent")->Arg(60)->Arg(170); }

BENCHMARK(Resize<u8, InterNearest>)->Apply(ShrunkAndEnlarged);
BENCHMARK(Resize<u8, InterLinear>)->Apply(ShrunkAndEnlarged);
BENCHMARK(Resize<u16, InterLinear>)->Apply(ShrunkAndEnlarged);
BENCHMARK(Resize<f32, InterLinear>)->Apply(ShrunkAndEnlarged);
BENCHMARK(Resize<u8, InterCubicCatmullRom>)->Apply(ShrunkAndEnlarged);
BENCHMARK(Resize<u16, InterCubicCatmullRom>)->Apply(ShrunkAndEnlarged);
BENCHMARK(Resize<f32, InterCubicCatmullRom>)->Apply(ShrunkAndEnlarged);

// A cubic kernel of random weights from 1 to `largest`, whose sum is the divisor.
void Filter(benchmark::State& state) {
  const auto size = static_cast<i32>(state.range(0)), largest = static_cast<i32>(state.range(1));
  const VeskVolume kernel = {size, size, size};
  // The anchor is the kernel's last cell. Together with the smaller result below, it lets the
  // source pointers start at the first voxel.
  const VeskPoint anchor = {size - 1, size - 1, size - 1};
  test::Random random(1);
  std::vector<i32> weights(size * size * size);
  for (i32& weight : weights) weight = random.Int(1, largest);
  // Every weight is at least 1, so the divisor is never zero, and the largest possible sum, 125 *
  // 40,000 = 5,000,000, fits in 32 bits.
  const i32 divisor = std::accumulate(weights.begin(), weights.end(), 0);

  // The result loses size - 1 voxels each way, so that the kernel never leaves the source: size 5
  // leaves 188 x 220 x 188.
  Volume<i16> src(kScan), dst({kScan.width - anchor.x, kScan.height - anchor.y, kScan.depth - anchor.z});
  i32 bytes = 0;
  veskFilterGetBufSize(dst.extent, kernel, 1, &bytes);
  std::vector<u8> buffer(bytes);
  Measure(state, dst.voxels.size(), [&] {
    return veskFilter_16s_C1PV(src.planes.data(), src.Step(), dst.planes.data(), dst.Step(), dst.extent, weights.data(),
                               kernel, anchor, divisor, buffer.data());
  });
}

// Nine cases. The weighted sum of 16-bit voxels stays within 32 bits for size 3 and weights up to
// 9, but can far exceed them for size 5 and weights up to 40,000.
BENCHMARK(Filter)->ArgNames({"size", "largest"})->ArgsProduct({{3, 4, 5}, {9, 2000, 40000}});

}  // namespace
}  // namespace vesk::bench
