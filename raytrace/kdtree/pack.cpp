/*
 * Lays a build tree out in one allocation by walking it twice: the first walk adds up the bytes,
 * the second writes nodes and index lists through two cursors. The cursors are not checked against
 * the block's end, so both walks must decide by CompactLeaf which leaves need a list. A build
 * without a tree shares the allocation and writes a single leaf.
 */
#include "raytrace/kdtree/pack.h"

#include <numeric>

#include "frame/checked.h"
#include "frame/memory.h"
#include "raytrace/kdtree/node.h"

namespace vesk {
namespace {

struct BlockSize {
  CheckedSize nodeBytes = kRootBytes;
  CheckedSize listBytes = 0;
};

// Where the next pair of children and the next index list go.
struct Cursors {
  KDTreeNode* pair;
  i32* list;
};

// Allocates the block, hands it to the caller and has `write` fill it, given the root and the cursors.
template <class Write>
VeskStatus WriteBlock(BlockSize size, TreeOutput output, Write write) {
  const CheckedSize bytes = size.nodeBytes + size.listBytes;
  if (!bytes.Fits()) return StatusNoMemory;
  // The division rounds down and the 1 makes up for it: 28 bytes give 3 + 1 doubles, or 32 bytes.
  auto* root = reinterpret_cast<KDTreeNode*>(Malloc_64f(bytes.Value() / i32{sizeof(f64)} + 1));
  if (root == nullptr) return StatusNoMemory;

  root[1] = {};
  write(root, Cursors{AddBytes(root, kRootBytes), reinterpret_cast<i32*>(AddBytes(root, size.nodeBytes.Value()))});
  *output.tree = root;
  *output.bytes = bytes.Value();
  return StatusOk;
}

// Adds all that lies below `node`.
void KDTreeMeasureSubtree(const KDTreeBuildNode& node, BlockSize& size) {
  if (node.IsLeaf()) {
    // An empty leaf is not compact either, but adds 0 bytes.
    if (!CompactLeaf(node.Indices())) size.listBytes = size.listBytes + ByteSize<i32>(node.count);
    return;
  }
  size.nodeBytes = size.nodeBytes + ByteSize<KDTreeNode>(2);
  for (int side : {kLower, kUpper}) KDTreeMeasureSubtree(node.children[side], size);
}

void KDTreePackSubtree(const KDTreeBuildNode& node, KDTreeNode* at, Cursors& next) {
  if (!node.IsLeaf()) {
    // Taken before the descent, so that siblings stay adjacent. With the root's pair at byte 16,
    // an inner lower child gets its pair at byte 32, and its word0 is 16 | axis.
    KDTreeNode* pair = next.pair;
    next.pair += 2;
    *at = InnerNode(at, pair, node.type, node.split);
    for (int side : {kLower, kUpper}) KDTreePackSubtree(node.children[side], pair + side, next);
  } else if (const auto compact = CompactLeaf(node.Indices())) {
    *at = *compact;
  } else {
    *at = ListedLeaf(at, next.list, node.count);
    next.list = std::copy_n(node.indices, node.count, next.list);
  }
}

}  // namespace

VeskStatus KDTreePack(const KDTreeBuildNode& root, TreeOutput output) {
  BlockSize size;
  KDTreeMeasureSubtree(root, size);
  return WriteBlock(size, output, [&](KDTreeNode* at, Cursors next) { KDTreePackSubtree(root, at, next); });
}

VeskStatus KDTreeBuildSimple(i32 triangleCount, TreeOutput output) {
  return WriteBlock({.listBytes = ByteSize<i32>(triangleCount)}, output, [&](KDTreeNode* at, Cursors next) {
    *at = ListedLeaf(at, next.list, triangleCount);
    std::iota(next.list, next.list + triangleCount, 0);
  });
}

}  // namespace vesk
