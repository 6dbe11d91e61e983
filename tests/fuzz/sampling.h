// What the remap and warp targets share.
#pragma once

#include "tests/fuzz/volume.h"
#include "tests/support/bits.h"
#include "tests/volume/remap/formula.h"

namespace vesk::fuzz {

// Often one plane deep, and then now and again with an odd step, which only that route takes as it is.
template <class T>
test::StridedVolume<T> AnySource(Input& input) {
  const VeskVolume extent = {input.Int(1, 20), input.Int(1, 8), input.OneIn(3) ? 1 : input.Int(2, 6)};
  test::StridedVolume<T> src =
      extent.depth == 1 && input.OneIn(4) ? test::StridedVolume<T>(extent, {1}) : AnyVolume<T>(input, extent);
  test::Random random(input.Int(0, 255));
  src.FillRandom(random);
  if constexpr (std::is_floating_point_v<T>) src.Set(0, 0, 0, input.HostileReal<f32>(-1, 1));
  return src;
}

inline VeskCuboid AnySourceBox(Input& input) {
  if (!input.OneIn(2)) return {0, 0, 0, kInt32Max, kInt32Max, kInt32Max};
  return {input.HostileInt(0, 3),  input.HostileInt(0, 3), input.HostileInt(0, 3),
          input.HostileInt(1, 20), input.HostileInt(1, 8), input.HostileInt(1, 6)};
}

inline i32 AnySamplingCode(Input& input) {
  return input.OneIn(16) ? input.HostileInt(0, 16) : test::kVolumeCodes[input.Int(0, 5)];
}

// `expected` gives the voxels of a successful call on a volume. The image engines have their own formula tests.
template <class T, class Expected>
void CheckOutcome(VeskStatus status, const test::StridedVolume<T>& src, const test::StridedVolume<T>& dst,
                  Expected expected) {
  Require(dst.Intact(), "nothing is written beside the destination");
  if (status != StatusOk) return Require(test::IsUnwritten(dst), "a failed call writes nothing");
  if (src.Extent().depth == 1) return;
  const std::vector<T> actual = dst.Values(), wanted = expected();
  Require(std::equal(actual.begin(), actual.end(), wanted.begin(), [](T a, T b) { return test::SameBits(a, b); }),
          "each voxel has its formula's bits");
}

}  // namespace vesk::fuzz
