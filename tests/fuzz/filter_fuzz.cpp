// Filters small volumes with hostile weights, divisors and anchors, and checks every voxel.
#include <vector>

#include "tests/fuzz/input.h"
#include "tests/fuzz/volume.h"
#include "tests/volume/filter/formula.h"

namespace vesk::fuzz {
namespace {

using namespace test;

Kernel AnyKernel(Input& input, Random& random) {
  // The cube's edge is 3 or 5, and half of all kernels take it instead of free sizes.
  const i32 cube = 3 + 2 * input.Int(0, 1);
  const VeskVolume extent =
      input.OneIn(2) ? VeskVolume{input.Int(1, 8), input.Int(1, 5), input.Int(1, 5)} : VeskVolume{cube, cube, cube};
  Kernel kernel = {extent, std::vector<i32>(extent.width * extent.height * extent.depth), input.HostileInt(-20, 3000)};
  // A drawn 15 gives weights from 0 to 32767, or from -32768 when negative ones are allowed; 16
  // and 17 go beyond 16 bits.
  const i32 largest = (1 << input.Int(0, 17)) - 1, lowest = input.OneIn(2) ? -largest - 1 : 0;
  for (i32& weight : kernel.weights) weight = random.Int(lowest, largest);
  for (i32 n = input.Int(0, 3); n > 0; --n) {
    kernel.weights[random.Next() % kernel.weights.size()] = input.HostileInt(-32769, 32768);
  }
  return kernel;
}

void Filter(Input& input) {
  Random random(input.Int(0, 255));
  const Kernel kernel = AnyKernel(input, random);
  const VeskVolume extent = {input.Int(1, 50), input.Int(1, 3), input.Int(1, 3)};
  // The source is larger than the destination by this much, so each destination voxel has a whole
  // kernel of source voxels: 50 columns under a kernel 5 wide need 54.
  const VeskPoint reach = {kernel.extent.width - 1, kernel.extent.height - 1, kernel.extent.depth - 1};
  StridedVolume<i16> src =
      AnyVolume<i16>(input, {extent.width + reach.x, extent.height + reach.y, extent.depth + reach.z});
  const StridedVolume<i16> dst = AnyVolume<i16>(input, extent);
  const i32 base = input.HostileInt(-32768, 32767), noise = (1 << input.Int(0, 16)) - 1;
  // Only the low bits of the base are disturbed; with no noise the whole source has one value.
  src.Fill([&](i32, i32, i32) { return base ^ random.Int(0, noise); });

  const VeskPoint anchor = {input.HostileInt(0, 7), input.HostileInt(0, 4), input.HostileInt(0, 4)};
  // Moving the source by reach minus anchor cancels the anchor, so the formula below can leave it
  // out. With a reach of 4 and an anchor of 1, the row pointer moves on by 3 elements. The z part
  // is applied to the array of plane pointers in the call.
  const i64 inPlane = (i64{reach.y} - anchor.y) * src.Step() + (i64{reach.x} - anchor.x) * i64{sizeof(i16)};
  const std::vector<i16*> srcPlanes = AnyPlanes(input, src, inPlane), dstPlanes = AnyPlanes(input, dst, 0);
  const VeskVolume dstVolume = Spoilt(input, extent), kernelVolume = Spoilt(input, kernel.extent);
  i32 bytes = 0;
  veskFilterGetBufSize(dstVolume, kernelVolume, 1, &bytes);
  const size_t misalignment = input.Int(0, 63);
  std::vector<u8> buffer(misalignment + bytes);
  u8* const start = input.OneIn(16) ? nullptr : buffer.data() + misalignment;
  // An odd value makes neither step a multiple of the two-byte element when the volume's own step
  // is one.
  const i32 odd = input.Int(0, 1);

  // Taken before the call, because on failure each destination voxel is compared with it.
  const i16 canary = dst.At(0, 0, 0);
  const VeskStatus status = veskFilter_16s_C1PV(
      Displaced(srcPlanes.data(), (i64{reach.z} - anchor.z) * i64{sizeof(i16*)}), src.Step() + odd, dstPlanes.data(),
      dst.Step() + odd, dstVolume, kernel.weights.data(), kernelVolume, anchor, kernel.divisor, start);

  Require(dst.Intact(), "nothing is written beside the destination");
  dst.ForEach([&](i32 x, i32 y, i32 z) {
    if (status != StatusOk) return Require(dst.At(x, y, z) == canary, "a failed call writes nothing");
    const i16 expected = kernel.Apply([&](i32 i, i32 j, i32 k) { return src.At(x + i, y + j, z + k); });
    Require(dst.At(x, y, z) == expected, "a voxel has its formula's value");
  });
}

}  // namespace
}  // namespace vesk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::fuzz::Input input(data, size);
  vesk::fuzz::Filter(input);
  return 0;
}
