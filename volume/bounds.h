// Boxes of voxels, by their first and last index on each axis.
#pragma once

#include <algorithm>

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk {

// A position in a volume, whose voxel centres lie at integer coordinates.
struct Position {
  f64 x, y, z;

  friend constexpr Position operator+(Position a, Position b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Position operator*(Position a, f64 scale) { return {a.x * scale, a.y * scale, a.z * scale}; }
};

struct VoxelBounds {
  i32 x0, y0, z0;
  i32 x1, y1, z1;
};

// The far corner lies within 32 bits.
constexpr VoxelBounds BoundsOf(VeskCuboid box) {
  return {box.x, box.y, box.z, box.x + (box.width - 1), box.y + (box.height - 1), box.z + (box.depth - 1)};
}

// The box starts inside the volume.
constexpr VeskCuboid CutToVolume(VeskCuboid box, VeskVolume volume) {
  box.width = std::min(box.width, volume.width - box.x);
  box.height = std::min(box.height, volume.height - box.y);
  box.depth = std::min(box.depth, volume.depth - box.z);
  return box;
}

// Exact, faces included. False for NaN.
constexpr bool Contains(const VoxelBounds& box, Position p) {
  return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1 && p.z >= box.z0 && p.z <= box.z1;
}

}  // namespace vesk
