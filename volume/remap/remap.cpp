// The volume remap: its checks, and the walk that hands runs of map positions to a sampler.
#include "image/remap/remap.h"

#include <algorithm>

#include "platform/lanes.h"
#include "volume/one_plane.h"
#include "volume/samplers.h"

namespace vesk {
namespace {

// One row of each map.
struct MapRows {
  const f32 *x, *y, *z;

  Position At(i32 i) const { return {Load<f32>(x + i), Load<f32>(y + i), Load<f32>(z + i)}; }
};

struct VolumeMaps {
  PlaneArray<const f32> x, y, z;

  MapRows Rows(i32 row, i32 plane) const { return {x.Row(row, plane), y.Row(row, plane), z.Row(row, plane)}; }
};

// Copies the positions from column `first` on into the block for as long as they lie inside the box, `most` at most.
// Returns their number.
i32 TakeInsideRun(MapRows maps, i32 first, i32 most, VoxelBounds box, PositionBlock& block) {
  constexpr u32 kBothLanes = 3;
  i32 count = 0;
  // Stores the pair before it is known to be inside. That does no harm, as a rejected pair lies at
  // or beyond `count` and is not part of the run. A NaN fails both comparisons, so it ends a run
  // like any position outside.
  const auto takePair = [&](const f32* map, f64* to, f64 low, f64 high) {
    const F64x2 pair = WidenLow(LoadLow<F32x4, 2 * sizeof(f32)>(map + first + count));
    Store(to + count, pair);
    return Both(pair >= low, pair <= high);
  };
  // Taking pairs only while two positions remain keeps the loads within the row and the stores
  // within `most`.
  for (; count + 2 <= most; count += 2) {
    const Mask64x2 inX = takePair(maps.x, block.x, box.x0, box.x1);
    const Mask64x2 inY = takePair(maps.y, block.y, box.y0, box.y1);
    const Mask64x2 inZ = takePair(maps.z, block.z, box.z0, box.z1);
    if (LaneBits(Both(Both(inX, inY), inZ)) != kBothLanes) break;
  }
  // Here either one position is left over or a pair has failed, and the first of that pair may
  // still be inside. If positions 0 to 2 are inside and 3 is not, the loop stops at 2 and this
  // test brings the run to 3.
  if (count == most || !Contains(box, maps.At(first + count))) return count;
  block.Set(count, maps.At(first + count));
  return count + 1;
}

// Splits a row into runs of positions inside the box and samples a block at a time. A destination
// voxel whose position lies outside is skipped and keeps its old value.
template <class T>
void RemapVolumeRow(const SampledVolume<T>& src, SamplerFn<T> sample, MapRows maps, T* dst, i32 width) {
  const VoxelBounds box = src.bounds;
  PositionBlock block;
  for (i32 x = 0; x < width;) {
    // This test guarantees that the run below holds at least one position, without which x would
    // not advance.
    if (Contains(box, maps.At(x))) {
      block.Close(TakeInsideRun(maps, x, std::min(width - x, PositionBlock::kCapacity), box, block));
      sample(src, block, dst + x);
      x += block.count;
    } else {
      ++x;
    }
  }
}

// Hands on the first plane of the source, the destination and the x and y maps. The z map's values
// play no part, nor do the z bounds of the region of interest.
template <class T>
VeskStatus RemapSinglePlane(const SourceVolume<T>& src, const VolumeMaps& maps, PlaneArray<T> dst, VeskVolume dstVolume,
                            i32 interpolation) {
  return RemapImage<T>(FirstPlane(src), RectOf(src.voi), {maps.x.planes[0], maps.x.step},
                       {maps.y.planes[0], maps.y.step}, {dst.planes[0], dst.step}, {dstVolume.width, dstVolume.height},
                       interpolation);
}

template <class T>
VeskStatus RemapVolume(const SourceVolume<T>& src, const VolumeMaps& maps, PlaneArray<T> dst, VeskVolume dstVolume,
                       i32 interpolation) {
  // Only the arrays of plane pointers are tested here. The pointers in them have to wait until the
  // depths are known to be valid.
  if (AnyNull(src.planes, dst.planes, maps.x.planes, maps.y.planes, maps.z.planes)) return StatusNullPointer;
  if (!IsValid(src.extent) || !IsValid(src.voi) || !IsValid(dstVolume)) return StatusBadSize;
  if (!IsVolumeInterpolation(interpolation)) return StatusBadInterpolation;
  // This comes after the interpolation check, so a single plane accepts only the volume's modes,
  // but before the test for an empty intersection, which is left to the image remap.
  if (src.extent.depth == 1) return RemapSinglePlane(src, maps, dst, dstVolume, interpolation);
  if (StartsOutside(src.voi, src.extent)) return StatusNoIntersection;

  const SampledVolume<T> sampled = src.Sampled();
  // The reduced code decides both which source planes must not be null and which sampler runs, so
  // the two uses below have to share it.
  const i32 code = ReduceInterpolation(interpolation, src.extent);
  const auto anyNull = [&](auto array) { return AnyNullPlane(array.planes, 0, dstVolume.depth - 1); };
  // The destination and the maps need a pointer for every destination plane, while the source
  // needs one only where a tap can fall. All are tested before the first voxel is written, so a
  // null plane leaves the destination untouched.
  if (AnyNullTapPlane(sampled, code) || anyNull(dst) || anyNull(maps.x) || anyNull(maps.y) || anyNull(maps.z)) {
    return StatusNullPointer;
  }

  const SamplerFn<T> sample = SamplerFor<T>(code, LinearBias::kAfterZStep);
  for (i32 z = 0; z < dstVolume.depth; ++z) {
    for (i32 y = 0; y < dstVolume.height; ++y) {
      // Maps and destination are indexed by the same row and plane, so each map must cover the
      // whole destination volume.
      RemapVolumeRow(sampled, sample, maps.Rows(y, z), dst.Row(y, z), dstVolume.width);
    }
  }
  return StatusOk;
}

}  // namespace
}  // namespace vesk

extern "C" VeskStatus veskRemap_8u_C1PV(const uint8_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                        VeskCuboid srcVoi, const float* const* xMap, const float* const* yMap,
                                        const float* const* zMap, int32_t mapStep, uint8_t* const* pDst,
                                        int32_t dstStep, VeskVolume dstVolume, int32_t interpolation) {
  // The element type is spelled out because braced arguments give the compiler nothing to deduce
  // it from.
  return vesk::RemapVolume<uint8_t>({pSrc, srcVolume, srcStep, srcVoi},
                                    {{xMap, mapStep}, {yMap, mapStep}, {zMap, mapStep}}, {pDst, dstStep}, dstVolume,
                                    interpolation);
}

extern "C" VeskStatus veskRemap_16u_C1PV(const uint16_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                         VeskCuboid srcVoi, const float* const* xMap, const float* const* yMap,
                                         const float* const* zMap, int32_t mapStep, uint16_t* const* pDst,
                                         int32_t dstStep, VeskVolume dstVolume, int32_t interpolation) {
  return vesk::RemapVolume<uint16_t>({pSrc, srcVolume, srcStep, srcVoi},
                                     {{xMap, mapStep}, {yMap, mapStep}, {zMap, mapStep}}, {pDst, dstStep}, dstVolume,
                                     interpolation);
}

extern "C" VeskStatus veskRemap_32f_C1PV(const float* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                         VeskCuboid srcVoi, const float* const* xMap, const float* const* yMap,
                                         const float* const* zMap, int32_t mapStep, float* const* pDst, int32_t dstStep,
                                         VeskVolume dstVolume, int32_t interpolation) {
  // One step serves all three maps, so their rows must be spaced alike. The source and the
  // destination have steps of their own.
  return vesk::RemapVolume<float>({pSrc, srcVolume, srcStep, srcVoi},
                                  {{xMap, mapStep}, {yMap, mapStep}, {zMap, mapStep}}, {pDst, dstStep}, dstVolume,
                                  interpolation);
}
