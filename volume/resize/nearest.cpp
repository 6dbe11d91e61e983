// The nearest-voxel resize. It only moves bits, and a row or plane that repeats the one before is copied from it.
#include <cstring>

#include "volume/resize/job.h"

namespace vesk {
namespace {

// The source column of each column of the region, and the source row of each row.
struct NearestTables {
  const i32 *columns, *rows;
  i32 width, height;
};

const i32* NearestIndices(const AxisMapping& axis, WorkBuffer& buffer) {
  i32* const indices = buffer.Take<i32>(axis.count);
  for (i32 position = 0; position < axis.count; ++position) indices[position] = TapsAt<kNearestTaps>(axis, position)[0];
  return indices;
}

// Voxels are gathered into whole words, since stores are scarcer than loads.
template <class T>
void GatherRow(const T* src, T* dst, const i32* columns, i32 width) {
  using Bits = std::conditional_t<std::is_floating_point_v<T>, u32, T>;
  constexpr i32 kPerWord = sizeof(size_t) / sizeof(T);
  ptrdiff_t i = 0;
  for (; i <= width - kPerWord; i += kPerWord) {
    size_t word = 0;
    for (i32 k = 0; k < kPerWord; ++k) word |= size_t{Load<Bits>(src + columns[i + k])} << (8 * sizeof(T) * k);
    Store(dst + i, word);
  }
  for (; i < width; ++i) Store(dst + i, Load<Bits>(src + columns[i]));
}

// A step of zero makes the two rows one.
template <class T>
void CopyRow(const T* from, T* to, i32 width) {
  std::memmove(to, from, width * sizeof(T));
}

template <class T>
void ResizeNearestPlane(Plane<const T> src, Plane<T> dst, NearestTables tables) {
  for (i32 j = 0; j < tables.height; ++j) {
    if (j > 0 && tables.rows[j] == tables.rows[j - 1]) {
      CopyRow(dst.Row(j - 1), dst.Row(j), tables.width);
    } else {
      GatherRow(src.Row(tables.rows[j]), dst.Row(j), tables.columns, tables.width);
    }
  }
}

template <class T>
void CopyPlane(Plane<T> from, Plane<T> to, i32 width, i32 height) {
  for (i32 j = 0; j < height; ++j) CopyRow(from.Row(j), to.Row(j), width);
}

}  // namespace

template <class T>
void ResizeNearest(const ResizeJob<T>& job, WorkBuffer buffer) {
  const auto& [x, y, z] = job.mapping;
  const NearestTables tables = {NearestIndices(x, buffer), NearestIndices(y, buffer), x.count, y.count};
  i32 previous = -1;
  for (i32 k = 0; k < z.count; ++k) {
    const i32 plane = TapsAt<kNearestTaps>(z, k)[0];
    if (plane == previous) {
      CopyPlane(job.RegionPlane(k - 1), job.RegionPlane(k), x.count, y.count);
    } else {
      ResizeNearestPlane(job.src.PlaneAt(plane), job.RegionPlane(k), tables);
    }
    previous = plane;
  }
}

template void ResizeNearest(const ResizeJob<u8>&, WorkBuffer);
template void ResizeNearest(const ResizeJob<u16>&, WorkBuffer);
template void ResizeNearest(const ResizeJob<f32>&, WorkBuffer);

}  // namespace vesk
