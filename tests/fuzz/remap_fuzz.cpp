// Remaps small volumes and single planes through hostile maps and boxes.
#include "tests/fuzz/sampling.h"

namespace vesk::fuzz {
namespace {

using namespace test;

template <class T>
void Remap(Input& input) {
  const StridedVolume<T> src = AnySource<T>(input);
  const VeskVolume extent = {input.Int(1, 140), input.Int(1, 2), input.Int(1, 2)};
  // The padding is in bytes, so for wider types the step need not be a multiple of the element: 3
  // bytes after rows of u16 make it odd.
  const StridedVolume<T> dst(extent, {input.Int(0, 5), input.OneIn(4), true, Flush{input.Int(0, 1)}});
  const Strides mapStrides = {input.Int(0, 5), input.OneIn(4), true, Flush{input.Int(0, 1)}};
  const VeskCuboid voi = AnySourceBox(input);
  const i32 code = AnySamplingCode(input);
  const VeskVolume srcVolume = Spoilt(input, src.Extent()), dstVolume = Spoilt(input, extent);
  const std::vector<T*> srcPlanes = AnyPlanes(input, src, 0), dstPlanes = AnyPlanes(input, dst, 0);

  // The upper end is the size itself, one past the last voxel: a width of 20 gives coordinates up
  // to 20, while the last column is 19.
  const auto coordinate = [&](i32 size) { return input.HostileReal<f32>(0, size); };
  const auto position = [&](i32, i32, i32) {
    return Xyz{coordinate(src.Extent().width), coordinate(src.Extent().height), coordinate(src.Extent().depth)};
  };
  const auto maps = MakeMaps(extent, position, mapStrides);

  RemapCall<T> call(src, maps, dst, code);
  call.src = srcPlanes.data();
  call.srcVolume = srcVolume;
  call.srcVoi = voi;
  call.dst = dstPlanes.data();
  call.dstVolume = dstVolume;
  // The formula gets the real source extent, not the possibly spoilt one. It is passed as a
  // function so that it is worked out only after a successful call on a volume.
  CheckOutcome(call.Run(), src, dst, [&] { return Remapped<T>({src, voi, code}, maps); });
}

}  // namespace
}  // namespace vesk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesk;
  fuzz::Input input(data, size);
  // The index drawn below must stay within this table.
  constexpr std::array kTypes = {fuzz::Remap<u8>, fuzz::Remap<u16>, fuzz::Remap<f32>};
  kTypes[input.Int(0, 2)](input);
  return 0;
}
