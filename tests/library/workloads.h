// Fixed work for every computing export. Each function returns a digest of all the statuses and results.
// The inputs are made without the maths library, so they have the same bits on every platform.
#pragma once

#include <vector>

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk::test {

// A cloud of triangles, some of them parallel to the axes, with all its records.
struct Scene {
  Scene();
  Scene(const Scene&) = delete;
  ~Scene() { veskKDTreeFree(tree); }

  std::vector<f32> vertices;
  std::vector<i32> triangles;
  std::vector<TriangleAccel> accel;
  BoundBox box;
  KDTreeNode* tree = nullptr;
  VeskIntersectContext context;
};

// A state record for bands 0 to 15.
class HarmonicsState {
 public:
  explicit HarmonicsState(i32 mode);
  const SHState_32f* get() const { return reinterpret_cast<const SHState_32f*>(words_.data()); }

 private:
  std::vector<u64> words_;
};

u64 BuildDigest(const Scene& scene);
u64 TraceDigest(const Scene& scene);
u64 HarmonicsDigest(const HarmonicsState& state);
u64 ResizeDigest();
u64 FilterDigest();
u64 RemapDigest();
u64 WarpDigest();

}  // namespace vesk::test
