// Warps small volumes and single planes by hostile matrices and boxes.
#include "tests/fuzz/sampling.h"
#include "tests/volume/warp/formula.h"

namespace vesk::fuzz {
namespace {

using namespace test;

// It tends to take the source to the destination box, wherever that lies.
WarpAffineCoeffs3D AnyMatrix(Input& input, VeskCuboid box) {
  WarpAffineCoeffs3D matrix = Shift(box.x, box.y, box.z);
  for (auto& row : matrix.c) {
    for (f64& entry : row) {
      if (input.OneIn(2)) entry += input.HostileReal<f64>(-4, 4);
      if (input.OneIn(16)) entry *= std::pow(10.0, input.Int(-320, 308));
    }
  }
  // A translation that cancels a huge entry at some column or row brings the source back into view.
  if (input.OneIn(8)) matrix.c[0][3] -= matrix.c[0][input.Int(0, 1)] * input.Int(0, 8) / 2;
  if (input.OneIn(8)) matrix.c[1][3] -= matrix.c[1][input.Int(0, 1)] * input.Int(0, 8) / 2;
  return matrix;
}

// The destination that exists is the box itself, wherever its origin lies.
template <class T>
void Warp(Input& input) {
  const StridedVolume<T> src = AnySource<T>(input);
  const VeskVolume extent = {input.Int(1, 140), input.Int(1, 8), input.Int(1, 4)};
  const StridedVolume<T> dst(extent, {input.Int(0, 5), input.OneIn(2), true, Flush{input.Int(0, 1)}});
  const auto origin = [&] { return input.HostileInt(0, 2); };
  const VeskVolume size = Spoilt(input, extent);
  const VeskCuboid box = {origin(), origin(), origin(), size.width, size.height, size.depth};

  WarpCall<T> call(src, dst, AnyMatrix(input, box), AnySamplingCode(input));
  const std::vector<T*> srcPlanes = AnyPlanes(input, src, 0);
  const std::vector<T*> dstPlanes = AnyPlanes(input, dst, -(i64{box.y} * dst.Step() + i64{box.x} * i64{sizeof(T)}));
  call.src = srcPlanes.data();
  call.srcVolume = Spoilt(input, src.Extent());
  call.srcVoi = AnySourceBox(input);
  call.dst = Displaced(dstPlanes.data(), src.Extent().depth == 1 ? 0 : -i64{box.z} * i64{sizeof(T*)});
  call.dstVoi = box;
  CheckOutcome(call.Run(), src, dst, [&] { return Warped(src, call); });
}

}  // namespace
}  // namespace vesk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesk;
  fuzz::Input input(data, size);
  constexpr std::array kTypes = {fuzz::Warp<u8>, fuzz::Warp<u16>, fuzz::Warp<f32>};
  kTypes[input.Int(0, 2)](input);
  return 0;
}
