// A lone ray spends its time waiting: for the next node to arrive from memory, and on branches that cannot be foreseen.
// Hence many are under way at once. They take one step each in turn, without a branch, and their waits overlap.
#include "raytrace/scattered.h"

#include <cmath>
#include <utility>

#include "raytrace/kdtree/node.h"

namespace vesk {
namespace {

constexpr RayKind kKind = RayKind::kPerOrigin;
constexpr int kWalkers = 32;

// A hit must be nearer than the bound by more than this.
constexpr f64 kHitMargin = 1e-5F;
// A triangle is passed over if the ray runs more nearly parallel to it.
constexpr f64 kLeastDeterminant = 10 * FLT_EPSILON;

// One ray on its way through the tree.
struct Walker {
  struct Pending {
    u32 nodeIndex;
    f32 tmax;
  };

  Ray<f64> ray;
  const KDTreeNode* node;
  ptrdiff_t index;
  u32 octant;  // Bit a: the near side of a split on axis a.
  int waiting;
  Pending stack[kMaxTreeDepth];

  // From an inner node to one of its children.
  void Descend(const KDTreeNode* root) {
    const int axis = SplitAxis(node);
    const SplitCrossing<f64> crossing = CrossSplit(ray, axis, SplitPosition(node));
    const u32 nearSide = octant >> axis & 1;
    const bool both = !Either(crossing.farOnly, crossing.nearOnly);
    const KDTreeNode* children = Children(node);
    // The entry is written in any case, and kept only if the ray visits both children.
    stack[waiting] = {static_cast<u32>(children + (nearSide ^ 1) - root), static_cast<f32>(ray.tmax)};
    waiting += both;
    const f64 ends[] = {ray.tmax, crossing.nearEnd};
    ray.tmax = ends[both];
    node = children + (nearSide ^ crossing.farOnly);
    __builtin_prefetch(node);
  }

  // From a leaf to the far child that waits next. Returns false, with the state spoilt, if the walk is over.
  bool Resume(const KDTreeNode* root, bool emptyLeaf) {
    ray.tmin = LeafEnd(ray, emptyLeaf);
    const bool goesOn = Both(waiting > 0, !(ray.tmin >= ray.bound));
    waiting -= waiting > 0;
    node = root + stack[waiting].nodeIndex;
    ray.tmax = stack[waiting].tmax;
    return goesOn;
  }
};

// The walkers that wait for the same kind of step.
class Queue {
 public:
  bool Empty() const { return count_ == 0; }

  void PushIf(bool wanted, Walker* walker) {
    walkers_[count_] = walker;
    count_ += wanted;
  }

  void Push(Walker* walker) { PushIf(true, walker); }

  // Takes every walker out and hands it to `step`.
  template <class Step>
  void Drain(Step step) {
    for (Walker* walker : std::span(walkers_, std::exchange(count_, 0))) step(walker);
  }

 private:
  Walker* walkers_[kWalkers + 1];  // PushIf writes one beyond those it keeps.
  size_t count_ = 0;
};

class Tracer {
 public:
  Tracer(const VeskIntersectContext& scene, const ScatteredRays& rays, const HitArrays& hits)
      : scene_(scene), box_(Box::Of(*scene.bound)), rays_(rays), hits_(hits) {}

  // Each round sorts the walkers by the node they are at, and then moves every one of them on.
  void Run() {
    for (Walker& walker : walkers_) idle_.Push(&walker);
    for (;;) {
      idle_.Drain([&](Walker* walker) { underWay_.PushIf(StartNextRay(*walker), walker); });
      if (underWay_.Empty()) return;
      underWay_.Drain([&](Walker* walker) {
        const bool leaf = IsLeaf(walker->node), empty = IsEmptyLeaf(walker->node);
        atInnerNode_.PushIf(!leaf, walker);
        atEmptyLeaf_.PushIf(empty, walker);
        atFullLeaf_.PushIf(leaf != empty, walker);
      });
      atInnerNode_.Drain([&](Walker* walker) {
        walker->Descend(scene_.root);
        underWay_.Push(walker);
      });
      atEmptyLeaf_.Drain([&](Walker* walker) { LeaveLeaf(walker, true); });
      atFullLeaf_.Drain([&](Walker* walker) {
        TestLeaf(*walker);
        LeaveLeaf(walker, false);
      });
    }
  }

 private:
  // Returns false if no ray is left that meets the box.
  bool StartNextRay(Walker& walker) {
    Ray<f64>& ray = walker.ray;
    do {
      if (next_ == rays_.count) return false;
      walker.index = next_++;
      hits_.triangle[walker.index] = kNoTriangle;
      ray.origin = rays_.origin.Get(walker.index);
      ray.dir = rays_.dir.Get(walker.index);
      ray.bound = hits_.dist[walker.index];
    } while (!ClipRayToBox<kKind>(ray, box_));

    SetupRayAxes(ray);
    walker.octant = ray.RunsDown(kX) << kX | ray.RunsDown(kY) << kY | ray.RunsDown(kZ) << kZ;
    walker.node = scene_.root;
    walker.waiting = 0;
    walker.stack[0] = {};  // Resume reads it even if nothing waits.
    return true;
  }

  void TestLeaf(Walker& walker) const {
    CompactIndices unpacked;
    for (const u32 triangle : ReadLeafIndices(walker.node, unpacked)) {
      const TriangleAccel& accel = scene_.accel[triangle];
      const TriangleCrossing<f64> crossing = TestTriangleAccel<kKind>(WideAccel(accel), walker.ray);
      if (!crossing.inside || accel.code == kDegenerateCode || std::abs(crossing.den) < kLeastDeterminant) continue;
      const f64 t = crossing.Divided(crossing.t);
      const Hit hit = {static_cast<i32>(triangle), t, crossing.Divided(crossing.u), crossing.Divided(crossing.v)};
      if (0 < t && t < walker.ray.bound - kHitMargin && hit.triangle != hits_.triangle[walker.index]) {
        walker.ray.bound = hits_.Record(walker.index, hit);
      }
    }
  }

  void LeaveLeaf(Walker* walker, bool empty) {
    const bool goesOn = walker->Resume(scene_.root, empty);
    underWay_.PushIf(goesOn, walker);
    idle_.PushIf(!goesOn, walker);
  }

  VeskIntersectContext scene_;
  Box box_;
  ScatteredRays rays_;
  HitArrays hits_;
  ptrdiff_t next_ = 0;
  Walker walkers_[kWalkers];
  Queue idle_, underWay_, atInnerNode_, atEmptyLeaf_, atFullLeaf_;
};

}  // namespace

void IntersectScattered(const VeskIntersectContext& scene, const ScatteredRays& rays, const HitArrays& hits) {
  Tracer(scene, rays, hits).Run();
}

}  // namespace vesk
