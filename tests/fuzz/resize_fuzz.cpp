// Resizes small volumes by hostile boxes, factors and shifts, and checks every voxel that was written.
#include <vector>

#include "tests/fuzz/input.h"
#include "tests/fuzz/volume.h"
#include "tests/support/bits.h"
#include "tests/volume/resize/formula.h"

namespace vesk::fuzz {
namespace {

using namespace test;

// The destination that exists is the box itself, wherever its origin lies.
ResizeCall AnyCall(Input& input, VeskVolume src, VeskVolume dst) {
  // Tame origins stay between 0 and 2; hostile ones may be negative or huge, for the source box as
  // well as the destination's.
  const auto origin = [&] { return input.HostileInt(0, 2); };
  ResizeCall call = WholeResize(src, dst, input.OneIn(16) ? input.HostileInt(0, 8) : kVolumeCodes[input.Int(0, 5)]);
  if (input.OneIn(2))
    call.srcVoi = {
        origin(), origin(), origin(), input.HostileInt(1, 48), input.HostileInt(1, 12), input.HostileInt(1, 6)};
  call.srcVolume = Spoilt(input, src);
  const VeskVolume box = Spoilt(input, dst);
  call.dstVoi = {origin(), origin(), origin(), box.width, box.height, box.depth};
  const std::array origins = {call.dstVoi.x, call.dstVoi.y, call.dstVoi.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (input.OneIn(2)) call.factor[axis] = input.HostileReal<f64>(0, input.OneIn(4) ? 40 : 3);
    // The factor shrinks almost to nothing: 3 becomes 3e-11.
    if (input.OneIn(16)) call.factor[axis] *= 1e-11;
    // Starting from the box's origin keeps the image in view. For a box at x = 2 the shift is 2
    // before any hostile offset, so source column 0 still meets the box's first column.
    call.shift[axis] = origins[axis] + (input.OneIn(2) ? input.HostileReal<f64>(-3, 3) : 0.0);
    // A tame nudge is at most 2e-10, just enough to push a position to either side of an edge or a
    // tie.
    if (input.OneIn(8)) call.shift[axis] += input.HostileReal<f64>(-2, 2) * 1e-10;
  }
  return call;
}

template <class T>
void Resize(Input& input) {
  const bool packed = input.OneIn(2);
  StridedVolume<T> src = AnyVolume<T>(input, {input.Int(1, 48), input.Int(1, 12), input.Int(1, 6)});
  const StridedVolume<T> dst = AnyVolume<T>(input, {input.Int(1, 70), input.Int(1, 12), input.Int(1, 6)});
  Random random(input.Int(0, 255));
  src.FillRandom(random);
  // Random filling is followed by one hostile voxel, which brings NaN, infinity and the like into
  // float sources.
  if constexpr (std::is_floating_point_v<T>) src.Set(0, 0, 0, input.HostileReal<f32>(-1, 1));
  const ResizeCall call = AnyCall(input, src.Extent(), dst.Extent());
  const VeskCuboid box = call.dstVoi;

  VeskCuboid covered;
  veskGetResizeCuboid(call.srcVoi, &covered, call.factor[0], call.factor[1], call.factor[2], call.shift[0],
                      call.shift[1], call.shift[2], call.code);

  // The destination memory holds only the box, so its pointers are moved back by the box's origin
  // and the call's own offset leads forward again. For u16 with a step of 40 and an origin of x =
  // 2, y = 1 this is 44 bytes.
  const i64 inPlane = i64{box.y} * dst.Step() + i64{box.x} * i64{sizeof(T)};
  const std::vector<T*> srcPlanes = AnyPlanes(input, src, 0), dstPlanes = AnyPlanes(input, dst, -inPlane);
  // Only a packed call is given an origin and can step from plane to plane; otherwise the origin
  // is null and the plane pointers remain.
  const ResizeMemory<T> from = {srcPlanes.data(), src.Step(), packed ? src.Origin() : nullptr, src.PlaneStep()};
  const ResizeMemory<T> to = {Displaced(dstPlanes.data(), -i64{box.z} * i64{sizeof(T*)}), dst.Step(),
                              packed ? Displaced(dst.Origin(), -inPlane - i64{box.z} * dst.PlaneStep()) : nullptr,
                              dst.PlaneStep()};
  const size_t misalignment = input.Int(0, 63);
  // The buffer ends exactly where the promised size does, at whatever alignment the start has.
  std::vector<u8> buffer(misalignment + call.BufferSize());
  const T canary = dst.At(0, 0, 0);
  const VeskStatus status = call.Run(from, to, buffer.data() + misalignment);

  Require(dst.Intact(), "nothing is written beside the destination");
  dst.ForEach([&](i32 x, i32 y, i32 z) {
    // Bits equal to the canary count as unwritten, since even a successful call may leave parts of
    // the box uncovered.
    if (SameBits(dst.At(x, y, z), canary)) return;
    Require(status == StatusOk, "a failed call writes nothing");
    // The formula works in the destination's own coordinates, so the box's origin is added to the
    // local index: with a box at x = 2, local column 3 is column 5.
    const VoxelFormula<T> formula = {src, {call, 0, box.x + x}, {call, 1, box.y + y}, {call, 2, box.z + z}};
    Require(SameBits(dst.At(x, y, z), formula.Value(call.code)), "a voxel has its formula's bits");
  });
}

}  // namespace
}  // namespace vesk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesk;
  fuzz::Input input(data, size);
  // One instance for each element type; the draw below has to cover exactly these entries.
  constexpr std::array kTypes = {fuzz::Resize<u8>, fuzz::Resize<u16>, fuzz::Resize<f32>};
  kTypes[input.Int(0, 2)](input);
  return 0;
}
