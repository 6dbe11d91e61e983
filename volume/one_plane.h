// The bridge from the volume remap and warp to the image engines, which take a volume one plane deep.
#pragma once

#include "image/records.h"
#include "volume/source.h"

namespace vesk {

template <class T>
SourceImage FirstPlane(const SourceVolume<T>& src) {
  return {src.planes[0], {src.extent.width, src.extent.height}, src.step};
}

constexpr ImageRect RectOf(VeskCuboid box) { return {box.x, box.y, box.width, box.height}; }

}  // namespace vesk
