// The arguments of the six resize exports as one record, for the tests, the fuzz target and the benchmarks.
#pragma once

#include <array>
#include <tuple>

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk::test {

// Packed if `block` is set.
template <class T>
struct ResizeMemory {
  T* const* planes = nullptr;
  i32 step = 0;
  T* block = nullptr;
  i32 planeStep = 0;
};

struct ResizeCall {
  // 8u, 16u, 32f.
  template <class T>
  static constexpr size_t kType = sizeof(T) / 2;

  VeskVolume srcVolume;
  VeskCuboid srcVoi, dstVoi;
  std::array<f64, 3> factor, shift;
  i32 code;

  template <class T>
  VeskStatus Run(ResizeMemory<T> src, ResizeMemory<T> dst, u8* buffer) const {
    return src.block != nullptr || dst.block != nullptr ? RunPacked(src, dst, buffer) : RunPlanes(src, dst, buffer);
  }

  template <class T>
  VeskStatus RunPacked(ResizeMemory<T> src, ResizeMemory<T> dst, u8* buffer) const {
    const auto resize = std::get<kType<T>>(std::make_tuple(veskResize_8u_C1V, veskResize_16u_C1V, veskResize_32f_C1V));
    return resize(src.block, srcVolume, src.step, src.planeStep, srcVoi, dst.block, dst.step, dst.planeStep, dstVoi,
                  factor[0], factor[1], factor[2], shift[0], shift[1], shift[2], code, buffer);
  }

  template <class T>
  VeskStatus RunPlanes(ResizeMemory<T> src, ResizeMemory<T> dst, u8* buffer) const {
    const auto resize =
        std::get<kType<T>>(std::make_tuple(veskResize_8u_C1PV, veskResize_16u_C1PV, veskResize_32f_C1PV));
    return resize(src.planes, srcVolume, src.step, srcVoi, dst.planes, dst.step, dstVoi, factor[0], factor[1],
                  factor[2], shift[0], shift[1], shift[2], code, buffer);
  }

  // 0 if the query fails.
  i32 BufferSize() const {
    i32 size = 0;
    veskResizeGetBufSize(srcVoi, dstVoi, 1, code, &size);
    return size;
  }
};

// From all of one volume into all of another.
inline ResizeCall WholeResize(VeskVolume src, VeskVolume dst, i32 code) {
  return {src,
          {0, 0, 0, src.width, src.height, src.depth},
          {0, 0, 0, dst.width, dst.height, dst.depth},
          {1.0 * dst.width / src.width, 1.0 * dst.height / src.height, 1.0 * dst.depth / src.depth},
          {0, 0, 0},
          code};
}

}  // namespace vesk::test
