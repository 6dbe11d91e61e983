// Writes a tree as a node block.
#pragma once

#include <span>

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk {

// A node of the tree under construction. It starts as an empty leaf.
struct KDTreeBuildNode {
  static constexpr i32 kLeaf = 3;

  i32 type = kLeaf;  // Or the axis that an inner node splits.
  union {
    i32 count = 0;
    f32 split;
  };
  union {
    const i32* indices = nullptr;
    const KDTreeBuildNode* children;
  };

  bool IsLeaf() const { return type == kLeaf; }
  std::span<const i32> Indices() const { return {indices, static_cast<size_t>(count)}; }
};

// Where a build leaves its block, if it succeeds.
struct TreeOutput {
  KDTreeNode** tree;
  i32* bytes;
};

// Both return StatusNoMemory if the block cannot be allocated.
VeskStatus KDTreePack(const KDTreeBuildNode& root, TreeOutput output);
// One listed leaf of all the triangles.
VeskStatus KDTreeBuildSimple(i32 triangleCount, TreeOutput output);

}  // namespace vesk
