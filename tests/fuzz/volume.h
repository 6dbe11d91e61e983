// Volumes for the fuzz targets.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/fuzz/input.h"
#include "tests/support/strided_volume.h"

namespace vesk::fuzz {

// It is packed, and its rows are padded by whole elements.
template <class T>
test::StridedVolume<T> AnyVolume(Input& input, VeskVolume extent) {
  return test::StridedVolume<T>(extent,
                                {input.Int(0, 3) * i32{sizeof(T)}, input.OneIn(2), true, test::Flush{input.Int(0, 1)}});
}

// Mostly `extent`; now and then one that must be refused.
inline VeskVolume Spoilt(Input& input, VeskVolume extent) {
  if (!input.OneIn(32)) return extent;
  i32* const sizes[] = {&extent.width, &extent.height, &extent.depth};
  *sizes[input.Int(0, 2)] = std::min(input.HostileInt(-1, 0), 0);
  return extent;
}

// Points outside its array, so that a far origin or anchor leads back into it.
template <class T>
T* Displaced(T* pointer, i64 bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(pointer) + bytes);
}

// The volume's plane pointers, displaced; now and then one is null.
template <class T>
std::vector<T*> AnyPlanes(Input& input, const test::StridedVolume<T>& volume, i64 displacement) {
  std::vector<T*> planes(volume.Extent().depth);
  for (size_t z = 0; z < planes.size(); ++z) planes[z] = Displaced(volume.Planes()[z], displacement);
  if (input.OneIn(16)) planes[input.Int(0, volume.Extent().depth - 1)] = nullptr;
  return planes;
}

}  // namespace vesk::fuzz
