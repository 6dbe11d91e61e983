// The node block, which the build writes and the traversal reads. No other file knows a node's bits.
//
//   byte 0    the root, then two zero words
//   byte 16   the pairs of children, lower then upper, in pre-order of their parents
//   after     the index lists of the listed leaves, in the same order
//
//                 word0                                  word1
//   inner node    bytes from here to its pair | axis     the split, a float
//   listed leaf   -(bytes from here to its list)         the count, which may be 0
//   compact leaf  bit 31 | first field                   bit 31 | second field << 2 | the count, 1 to 3
//
// The fields of a compact leaf are its one or two indices. Of three, the second field is the middle one, and the first
// holds its distances to the other two, 15 bits above 16.
#pragma once

#include <algorithm>
#include <bit>
#include <optional>
#include <span>

#include "frame/addressing.h"
#include "platform/lanes.h"
#include "vesk/vesk.h"

namespace vesk {

// No path from the root passes more inner nodes. The build and the traversal size their stacks by it.
constexpr int kMaxTreeDepth = 50;

constexpr int kLower = 0, kUpper = 1;

// The root and its padding.
constexpr i32 kRootBytes = 2 * sizeof(KDTreeNode);

namespace node_bits {

constexpr u32 kTag = 1U << 31;
constexpr u32 kLowTwo = 3;
constexpr u32 kLowThree = 7;
constexpr int kSecondFieldShift = 2;
constexpr u32 kMaxSecondField = 0x1FFFFFFF;
constexpr int kBelowShift = 16;
constexpr u32 kMaxBelow = 0x7FFF, kMaxAbove = 0xFFFF;

inline u32 BytesBetween(const void* from, const void* to) {
  return static_cast<u32>(static_cast<const u8*>(to) - static_cast<const u8*>(from));
}

}  // namespace node_bits

// ---- Reading

inline bool IsLeaf(const KDTreeNode* node) { return (node->word0 & node_bits::kTag) != 0; }
inline bool IsEmptyLeaf(const KDTreeNode* node) { return Both(IsLeaf(node), node->word1 == 0); }

inline int SplitAxis(const KDTreeNode* inner) { return static_cast<int>(inner->word0 & node_bits::kLowTwo); }
inline f64 SplitPosition(const KDTreeNode* inner) { return std::bit_cast<f32>(inner->word1); }

// Indexed by kLower and kUpper.
inline const KDTreeNode* Children(const KDTreeNode* inner) {
  return AddBytes(inner, static_cast<ptrdiff_t>(inner->word0 & ~node_bits::kLowThree));
}

using CompactIndices = u32[3];

// A leaf's triangles, in the order in which they are tested. Those of a compact leaf are unpacked into `unpacked`.
inline std::span<const u32> ReadLeafIndices(const KDTreeNode* leaf, CompactIndices& unpacked) {
  using namespace node_bits;
  if ((leaf->word1 & kTag) == 0) {
    return {reinterpret_cast<const u32*>(AddBytes(leaf, static_cast<ptrdiff_t>(-(leaf->word0 & ~kLowTwo)))),
            leaf->word1};
  }
  const u32 count = leaf->word1 & kLowTwo;
  const u32 first = leaf->word0 & ~kTag, second = (leaf->word1 & ~kTag) >> kSecondFieldShift;
  unpacked[0] = count == 3 ? second - (first >> kBelowShift) : first;
  unpacked[1] = second;
  unpacked[2] = second + (first & kMaxAbove);
  return {unpacked, count};
}

// ---- Writing. `at` is where the node will lie.

inline KDTreeNode InnerNode(const KDTreeNode* at, const KDTreeNode* children, int axis, f32 split) {
  return {node_bits::BytesBetween(at, children) | axis, std::bit_cast<u32>(split)};
}

inline KDTreeNode ListedLeaf(const KDTreeNode* at, const i32* list, i32 count) {
  return {-node_bits::BytesBetween(at, list), static_cast<u32>(count)};
}

// Nothing if the indices, which are not negative, do not fit into a node.
inline std::optional<KDTreeNode> CompactLeaf(std::span<const i32> indices) {
  using namespace node_bits;
  const auto leaf = [&](u32 first, u32 second) -> std::optional<KDTreeNode> {
    if (second > kMaxSecondField) return std::nullopt;
    return KDTreeNode{kTag | first, kTag | second << kSecondFieldShift | static_cast<u32>(indices.size())};
  };
  if (indices.size() == 1) return leaf(indices[0], 0);
  if (indices.size() == 2) {
    const u32 a = indices[0], b = indices[1];
    return a <= kMaxSecondField ? leaf(b, a) : leaf(a, b);
  }
  if (indices.size() != 3) return std::nullopt;
  const auto [low, high] = std::minmax({indices[0], indices[1], indices[2]});
  const i32 middle = indices[0] ^ indices[1] ^ indices[2] ^ low ^ high;
  const u32 below = middle - low, above = high - middle;
  if (below > kMaxBelow || above > kMaxAbove) return std::nullopt;
  return leaf(below << kBelowShift | above, middle);
}

}  // namespace vesk
