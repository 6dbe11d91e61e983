// A lone ray spends its time waiting: for the next node to arrive from memory, and on branches that cannot be foreseen.
// So many rays are under way at once. They take one step each in turn, without a branch, and their waits overlap.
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
  u32 octant;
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
  }

  // From a leaf to the far child that waits next. Returns false, with the state spoilt, if the walk is over.
  bool Resume(const KDTreeNode* root, bool emptyLeaf) {
    ray.tmin = LeafEnd(ray, emptyLeaf);
    const bool goesOn = Both(waiting > 0, !(ray.tmin >= ray.bound));
    waiting -= goesOn;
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

  // Takes every walker out and hands it to `step`, which may put it back.
  template <class Step>
  void Drain(Step step) {
    const ptrdiff_t count = std::exchange(count_, 0);
    for (ptrdiff_t i = 0; i < count; ++i) step(walkers_[i]);
  }

 private:
  Walker* walkers_[kWalkers + 1];
  size_t count_ = 0;
};

class Tracer {
 public:
  Tracer(const VeskIntersectContext& scene, const ScatteredRays& rays, const HitArrays& hits)
      : scene_(scene), box_(Box::Of(*scene.bound)), rays_(rays), hits_(hits) {}

  void Run() {
    Walker walkers[kWalkers];
    Queue idle, moving, atEmptyLeaf, atFullLeaf;
    const KDTreeNode* root = scene_.root;
    const auto resume = [&](Walker* walker, bool emptyLeaf) {
      const bool goesOn = walker->Resume(root, emptyLeaf);
      moving.PushIf(goesOn, walker);
      idle.PushIf(!goesOn, walker);
    };
    for (Walker& walker : walkers) idle.PushIf(true, &walker);
    Queue descending;
    for (;;) {
      idle.Drain([&](Walker* walker) { moving.PushIf(StartNextRay(*walker), walker); });
      if (moving.Empty()) return;
      moving.Drain([&](Walker* walker) {
        const bool leaf = IsLeaf(walker->node), empty = IsEmptyLeaf(walker->node);
        descending.PushIf(!leaf, walker);
        atEmptyLeaf.PushIf(empty, walker);
        atFullLeaf.PushIf(leaf != empty, walker);
      });
      descending.Drain([&](Walker* walker) {
        walker->Descend(root);
        __builtin_prefetch(walker->node);
        moving.PushIf(true, walker);
      });
      atEmptyLeaf.Drain([&](Walker* walker) { resume(walker, true); });
      atFullLeaf.Drain([&](Walker* walker) {
        TestLeaf(*walker);
        resume(walker, false);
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
    walker.stack[0] = {};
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

  VeskIntersectContext scene_;
  Box box_;
  ScatteredRays rays_;
  HitArrays hits_;
  ptrdiff_t next_ = 0;
};

}  // namespace

void IntersectScattered(const VeskIntersectContext& scene, const ScatteredRays& rays, const HitArrays& hits) {
  Tracer(scene, rays, hits).Run();
}

}  // namespace vesk
