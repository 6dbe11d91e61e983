// Walks sixteen neighbouring rays through the tree together.
//
// They share each node's and each triangle's loads and branches. Every lane keeps its own interval and takes part only
// in the nodes that its ray would visit alone, in the same order, so its result does not depend on its neighbours.
#pragma once

#include <bit>

#include "raytrace/kdtree/node.h"
#include "raytrace/ray.h"

namespace vesk {

constexpr int kPacketSide = 4;
constexpr int kPacketLanes = kPacketSide * kPacketSide;
constexpr int kPacketPairs = kPacketLanes / 2;

// Bit i stands for lane i, which is element i % 2 of pair i / 2.
using LaneSet = u32;

using RayPair = Ray<F64x2>;

template <class Visit>
void ForEachLane(LaneSet lanes, Visit visit) {
  for (; lanes != 0; lanes &= lanes - 1) visit(std::countr_zero(lanes));
}

// Visits the pairs that have a lane in the set.
template <class Visit>
void ForEachPair(LaneSet lanes, Visit visit) {
  constexpr LaneSet kEvenLanes = 0x5555;
  ForEachLane((lanes | lanes >> 1) & kEvenLanes, [&](int lane) { visit(lane / 2); });
}

inline LaneSet LanesOf(Mask64x2 mask, int pair) { return LaneBits(mask) << 2 * pair; }
inline Mask64x2 MaskOfPair(LaneSet lanes, int pair) { return LaneMask(lanes >> 2 * pair); }

struct Packet {
  RayPair pairs[kPacketPairs];

  // The lanes for which `test`, given each pair, holds.
  template <class Test>
  LaneSet Where(Test test) {
    LaneSet lanes = 0;
    for (int pair = 0; pair < kPacketPairs; ++pair) lanes |= LanesOf(test(pairs[pair]), pair);
    return lanes;
  }
};

// `OnHit` takes a lane and a Hit within that ray's bound, and returns the ray's new bound. A bound of 0 ends the ray.
template <RayKind kKind, class OnHit>
class PacketWalk {
 public:
  PacketWalk(const VeskIntersectContext& scene, Packet& packet, OnHit onHit)
      : scene_(scene), packet_(packet), onHit_(onHit) {}

  // The rays agree on the near side of every split: it is the upper one on the axes whose bit is set in `octant`.
  void Run(LaneSet lanes, u32 octant) {
    Pending stack[kMaxTreeDepth];
    Pending* top = stack;
    const KDTreeNode* node = scene_.root;
    for (LaneSet alive = lanes;;) {
      while (!IsLeaf(node)) node = Descend(node, octant, lanes, top);
      alive &= ~VisitLeaf(node, lanes);
      do {
        if (top == stack) return;
        lanes = (--top)->lanes & alive;
      } while (lanes == 0);
      node = top->node;
      for (int pair = 0; pair < kPacketPairs; ++pair) packet_.pairs[pair].tmax = top->tmax[pair];
    }
  }

 private:
  // A far child, with the lanes that are to visit it. Only a lane's own leaves move its tmin, so that is not saved.
  struct Pending {
    F64x2 tmax[kPacketPairs];
    const KDTreeNode* node;
    LaneSet lanes;
  };

  // Returns the child to go on with, and narrows `lanes` to those that visit it.
  const KDTreeNode* Descend(const KDTreeNode* node, u32 octant, LaneSet& lanes, Pending*& top) {
    const int axis = SplitAxis(node);
    const f64 split = SplitPosition(node);
    const u32 nearSide = octant >> axis & 1;
    const KDTreeNode *nearChild = Children(node) + nearSide, *farChild = Children(node) + (nearSide ^ 1);

    const LaneSet farOnly = packet_.Where([=](const RayPair& rays) { return CrossSplit(rays, axis, split).farOnly; });
    const LaneSet nearLanes = lanes & ~farOnly;
    if (nearLanes == 0) return farChild;
    const LaneSet nearOnly = packet_.Where([=](const RayPair& rays) { return CrossSplit(rays, axis, split).nearOnly; });
    const LaneSet farLanes = lanes & (farOnly | ~nearOnly);
    if (farLanes == 0) return nearChild;

    for (int pair = 0; pair < kPacketPairs; ++pair) {
      RayPair& rays = packet_.pairs[pair];
      const Mask64x2 both = MaskOfPair(nearLanes & farLanes, pair);
      top->tmax[pair] = Select(both, RoundToFloat(rays.tmax), rays.tmax);
      rays.tmax = Select(both, CrossSplit(rays, axis, split).nearEnd, rays.tmax);
    }
    top->node = farChild;
    top++->lanes = farLanes;
    lanes = nearLanes;
    return nearChild;
  }

  // Returns the lanes whose walk ends here.
  LaneSet VisitLeaf(const KDTreeNode* leaf, LaneSet lanes) {
    CompactIndices unpacked;
    const std::span<const u32> triangles = ReadLeafIndices(leaf, unpacked);
    LaneSet searching = lanes;
    for (const u32 triangle : triangles) {
      searching &= ~TestTriangle(static_cast<i32>(triangle), searching);
      if (searching == 0) return lanes;
    }
    for (int pair = 0; pair < kPacketPairs; ++pair) {
      RayPair& rays = packet_.pairs[pair];
      rays.tmin = Select(MaskOfPair(lanes, pair), LeafEnd(rays, triangles.empty()), rays.tmin);
    }
    return lanes & packet_.Where([](const RayPair& rays) { return rays.tmin >= rays.bound; });
  }

  // Returns the lanes that a hit has ended.
  LaneSet TestTriangle(i32 index, LaneSet lanes) {
    if (scene_.accel[index].code == kDegenerateCode) return 0;
    const WideAccel triangle(scene_.accel[index]);
    // Few rays cross the triangle. Those are tested again, which costs less than keeping the terms of all.
    LaneSet inside = 0, ended = 0;
    ForEachPair(lanes, [&](int pair) {
      inside |= LanesOf(TestTriangleAccel<kKind>(triangle, packet_.pairs[pair]).inside, pair);
    });
    ForEachLane(inside & lanes, [&](int lane) {
      RayPair& rays = packet_.pairs[lane / 2];
      const int i = lane % 2;
      const TriangleCrossing<F64x2> crossing = TestTriangleAccel<kKind>(triangle, rays);
      const f64 t = crossing.Divided(crossing.t)[i];
      if (!(0 < t && t < rays.bound[i])) return;
      rays.bound[i] = onHit_(lane, Hit{index, t, crossing.Divided(crossing.u)[i], crossing.Divided(crossing.v)[i]});
      if (rays.bound[i] == 0) ended |= 1 << lane;
    });
    return ended;
  }

  const VeskIntersectContext& scene_;
  Packet& packet_;
  OnHit onHit_;
};

// Walks the given lanes, whose intervals are set, one octant of directions after the other.
template <RayKind kKind, class OnHit>
void TraverseKDTree(const VeskIntersectContext& scene, Packet& packet, LaneSet lanes, OnHit onHit) {
  LaneSet down[kAxes];
  for (int axis = 0; axis < kAxes; ++axis) {
    down[axis] = packet.Where([&](const RayPair& rays) { return rays.RunsDown(axis); });
  }
  while (lanes != 0) {
    const int leader = std::countr_zero(lanes);
    LaneSet alike = lanes;
    u32 octant = 0;
    for (int axis = 0; axis < kAxes; ++axis) {
      const u32 runsDown = down[axis] >> leader & 1;
      alike &= runsDown != 0 ? down[axis] : ~down[axis];
      octant |= runsDown << axis;
    }
    PacketWalk<kKind, OnHit>(scene, packet, onHit).Run(alike, octant);
    lanes &= ~alike;
  }
}

}  // namespace vesk
