// The four intersection exports, one ray at a time.
#include <cfloat>
#include <cmath>
#include <optional>

#include "raytrace/accel.h"
#include "raytrace/kdtree/node.h"
#include "raytrace/mesh.h"

namespace vesk {
namespace {

constexpr f64 kParallelSubstitute = 838860800.0F;
constexpr f64 kSplitTolerance = 1e-5F, kLayerSplitTolerance = 1.9e-4F;
constexpr f64 kEndPad = 1e-4F;
constexpr f64 kPerOriginMargin = 1e-5F;
constexpr f64 kPerOriginDeterminantLimit = 1.1920929e-06F;
constexpr f64 kShadowEnd = 1.0001F;
constexpr int kRecentHits = 8;

enum class Variant { kEye, kPerOrigin, kAnyHit, kMultiple };

struct Ray {
  Vec3d origin, dir, inverse;
  bool parallel[kAxes];
  int nearSide[kAxes];
};

struct Interval {
  f64 tmin, tmax;
};

struct Crossing {
  f64 t, u, v;
};

Ray SetupRayAxes(const Vec3d& origin, const Vec3d& dir) {
  Ray ray = {origin, dir, {}, {}, {}};
  for (int a = 0; a < kAxes; ++a) {
    ray.parallel[a] = std::abs(dir[a]) <= FLT_EPSILON;
    ray.inverse[a] = ray.parallel[a] ? kParallelSubstitute : RoundToFloat(1 / dir[a]);
    ray.nearSide[a] = ray.parallel[a] || dir[a] >= 0 ? kLower : kUpper;
  }
  return ray;
}

std::optional<Interval> ClipRayToBox(const Ray& ray, const Box& box, f64 tmax, Variant variant) {
  f64 tmin = 0;
  const bool perOrigin = variant == Variant::kPerOrigin;
  for (int a = 0; a < kAxes; ++a) {
    if (!ray.parallel[a]) {
      f64 toLo = box.lo[a] - ray.origin[a], toHi = box.hi[a] - ray.origin[a];
      if (variant == Variant::kEye) toLo = RoundToFloat(toLo);
      if (variant == Variant::kEye || (variant == Variant::kMultiple && a == kZ)) toHi = RoundToFloat(toHi);
      f64 near = perOrigin ? toLo * (1 / ray.dir[a]) : toLo / ray.dir[a];
      f64 far = perOrigin ? toHi * (1 / ray.dir[a]) : toHi / ray.dir[a];
      const bool swapped = near > far;
      if (swapped) std::swap(near, far);
      if (!perOrigin && a == kZ) {
        far = RoundToFloat(far);
        if (swapped) near = RoundToFloat(near);
      }
      if (perOrigin && a != kX) tmax = RoundToFloat(tmax);
      if (near > tmin) tmin = near;
      if (far < tmax) tmax = far;
    } else if (perOrigin && !(box.lo[a] < ray.origin[a] && ray.origin[a] < box.hi[a])) {
      return std::nullopt;
    }
    if (tmin > tmax) return std::nullopt;
  }
  return Interval{tmin, tmax + kEndPad};
}

std::optional<Crossing> TestTriangleAccel(const TriangleAccel& accel, const Ray& ray, bool perOrigin) {
  if (accel.code == kDegenerateCode) return std::nullopt;
  const auto [k, p, q] = Projection::Decode(accel.code);
  const Vec3d &o = ray.origin, &d = ray.dir;
  const f64 den = (accel.nP * d[p] + accel.nQ * d[q]) + d[k];
  if (perOrigin && std::abs(den) < kPerOriginDeterminantLimit) return std::nullopt;
  const f64 alpha = accel.v2P - o[p], beta = accel.v2Q - o[q];
  const f64 tnum = ((accel.planeK + accel.nP * alpha) + accel.nQ * beta) - o[k];
  const f64 rounded = RoundToFloat(den), scale = perOrigin ? rounded : den;
  const f64 x1 = d[p] * tnum - alpha * scale, x2 = d[q] * tnum - beta * scale;
  const f64 u = accel.e2Q * x1 - accel.e2P * x2, v = accel.e1P * x2 - accel.e1Q * x1, w = (scale - u) - v;
  if (!(w * u >= 0 && u * v >= 0 && w * v >= 0)) return std::nullopt;
  return Crossing{tnum / rounded, u / rounded, v / rounded};
}

// `visit` is given each triangle of each leaf, and returns whether the ray ends there.
template <class Visit>
void TraverseKDTree(const KDTreeNode* node, const Ray& ray, Interval interval, f64 tolerance, const f32& bound,
                    Visit visit) {
  auto [tmin, tmax] = interval;
  if (!(ray.parallel[kX] && ray.parallel[kY] && ray.parallel[kZ])) tolerance = std::max(tolerance, tmax * FLT_EPSILON);
  struct {
    const KDTreeNode* node;
    f32 end;
  } stack[kMaxTreeDepth];
  for (int size = 0;;) {
    while (!IsLeaf(node)) {
      const int a = SplitAxis(node);
      const f64 ts = (SplitPosition(node) - ray.origin[a]) * ray.inverse[a];
      const KDTreeNode *near = Children(node) + ray.nearSide[a], *far = Children(node) + (ray.nearSide[a] ^ 1);
      node = tmin - ts > tolerance ? far : near;
      if (node == far || ts - tmax > tolerance) continue;
      stack[size++] = {far, static_cast<f32>(tmax)};
      const f64 m = ts < tmax ? ts : tmax;
      tmax = tmin > m ? tmin : m;
    }
    CompactIndices unpacked;
    const std::span<const u32> indices = ReadLeafIndices(node, unpacked);
    for (const u32 index : indices) {
      if (visit(static_cast<i32>(index))) return;
    }
    tmin = indices.empty() ? tmax : RoundToFloat(tmax);
    if (size == 0 || tmin >= bound) return;
    node = stack[--size].node;
    tmax = stack[size].end;
  }
}

struct Hits {
  f32* dist;
  f32* const* weights;
  i32* triangle;

  void Record(ptrdiff_t r, const Crossing& crossing, i32 index) const {
    dist[r] = static_cast<f32>(crossing.t);
    weights[0][r] = static_cast<f32>(crossing.u);
    weights[1][r] = static_cast<f32>(crossing.v);
    triangle[r] = index;
  }
};

bool LacksTree(const VeskIntersectContext* context) {
  return context == nullptr || context->root == nullptr || (context->accel == nullptr && !IsEmptyLeaf(context->root));
}

bool LacksAny(const Hits& hits, const VeskIntersectContext* context) {
  return AnyNull(hits.weights, hits.triangle) || AnyNullPlane(hits.weights, 0, 1) || LacksTree(context) ||
         context->bound == nullptr;
}

void Nearest(const Ray& ray, const Hits& hits, ptrdiff_t r, const VeskIntersectContext& scene, Variant variant) {
  const bool perOrigin = variant == Variant::kPerOrigin;
  hits.triangle[r] = -1;
  const auto interval = ClipRayToBox(ray, Box::Of(*scene.bound), hits.dist[r], variant);
  if (!interval) return;
  TraverseKDTree(scene.root, ray, *interval, kSplitTolerance, hits.dist[r], [&](i32 index) {
    if (perOrigin && index == hits.triangle[r]) return false;
    const auto crossing = TestTriangleAccel(scene.accel[index], ray, perOrigin);
    const f64 limit = hits.dist[r] - (perOrigin ? kPerOriginMargin : 0);
    if (crossing && 0 < crossing->t && crossing->t < limit) hits.Record(r, *crossing, index);
    return false;
  });
}

void Layers(Ray ray, const Hits& hits, ptrdiff_t r, ptrdiff_t count, i32 depth, const VeskIntersectContext& scene) {
  const Box box = Box::Of(*scene.bound);
  auto interval = ClipRayToBox(ray, box, hits.dist[r], Variant::kMultiple);
  if (!interval) return;
  i32 recent[kRecentHits];
  std::fill_n(recent, kRecentHits, -1);
  for (i32 layer = 0;; ++layer, r += count) {
    TraverseKDTree(scene.root, ray, *interval, kLayerSplitTolerance, hits.dist[r], [&](i32 index) {
      const auto crossing = TestTriangleAccel(scene.accel[index], ray, false);
      if (crossing && 0 < crossing->t && crossing->t < hits.dist[r] &&
          !std::count(recent, recent + kRecentHits, index)) {
        hits.Record(r, *crossing, index);
      }
      return false;
    });
    if (hits.triangle[r] < 0) return;
    const Vec3d point = ray.origin + ray.dir * hits.dist[r];
    if (layer > 0) hits.dist[r] = static_cast<f32>(f64{hits.dist[r]} + hits.dist[r - count]);
    recent[layer % kRecentHits] = hits.triangle[r];
    if (layer + 1 == depth) return;
    hits.dist[r + count] = FLT_MAX;
    f64 exit = FLT_MAX;
    for (int a = 0; a < kAxes; ++a) {
      const f64 t1 = (box.lo[a] - point[a]) * ray.inverse[a], t2 = (box.hi[a] - point[a]) * ray.inverse[a];
      exit = std::min(exit, t1 > t2 ? t1 : t2);
      ray.origin[a] = RoundToFloat(point[a]);
    }
    interval = {0, exit + kEndPad};
  }
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" VeskStatus veskIntersectEyeSO_32f(const f32 origin[3], const f32* const dir[3], f32* dist, f32* const hit[2],
                                             i32* trngl, const VeskIntersectContext* context, i32 width, i32 height) {
  if (AnyNull(dir, dist, hit)) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusOk;
  const Hits hits = {dist, hit, trngl};
  if (AnyNull(origin, Planes(dir)) || LacksAny(hits, context)) return StatusNullPointer;
  for (ptrdiff_t r = 0; r < ptrdiff_t{width} * height; ++r) {
    Nearest(SetupRayAxes(Widen(origin), Planes(dir).Get(r)), hits, r, *context, Variant::kEye);
  }
  return StatusOk;
}

extern "C" VeskStatus veskIntersectMO_32f(const f32* const origin[3], const f32* const dir[3], f32* dist,
                                          f32* const hit[2], i32* trngl, const VeskIntersectContext* context, i32 width,
                                          i32 height) {
  if (AnyNull(origin, dir, dist)) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusOk;
  const Hits hits = {dist, hit, trngl};
  if (AnyNull(Planes(origin), Planes(dir)) || LacksAny(hits, context)) return StatusNullPointer;
  for (ptrdiff_t r = 0; r < ptrdiff_t{width} * height; ++r) {
    Nearest(SetupRayAxes(Planes(origin).Get(r), Planes(dir).Get(r)), hits, r, *context, Variant::kPerOrigin);
  }
  return StatusOk;
}

extern "C" VeskStatus veskIntersectAnySO_32f(const f32 origin[3], const f32* const dir[3], i32* occluder, i32* mask,
                                             i32 width, i32 height, const VeskIntersectContext* context) {
  if (AnyNull(dir, occluder, mask)) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusOk;
  if (AnyNull(origin, Planes(dir)) || LacksTree(context)) return StatusNullPointer;
  for (ptrdiff_t r = 0; r < ptrdiff_t{width} * height; ++r) {
    occluder[r] = -1;
    if (mask[r] < 0) continue;
    const Ray ray = SetupRayAxes(Widen(origin), Planes(dir).Get(r));
    TraverseKDTree(context->root, ray, {0, kShadowEnd}, kSplitTolerance, 1.0F, [&](i32 index) {
      const auto crossing = TestTriangleAccel(context->accel[index], ray, false);
      if (!(crossing && 0 < crossing->t && crossing->t < 1)) return false;
      mask[r] = -1;
      occluder[r] = index;
      return true;
    });
  }
  return StatusOk;
}

extern "C" VeskStatus veskIntersectMultipleSO_32f(const f32 origin[3], const f32* const dir[3], f32* dist,
                                                  f32* const hit[2], i32* trngl, i32 width, i32 height, i32 depth,
                                                  const VeskIntersectContext* context) {
  if (AnyNull(dir, dist, hit)) return StatusNullPointer;
  if (width < 1 || height < 1 || depth < 1) return StatusOk;
  const Hits hits = {dist, hit, trngl};
  if (AnyNull(origin, Planes(dir)) || LacksAny(hits, context)) return StatusNullPointer;
  const ptrdiff_t count = ptrdiff_t{width} * height;
  std::fill_n(trngl, count * depth, -1);
  for (ptrdiff_t r = 0; r < count; ++r) {
    Layers(SetupRayAxes(Widen(origin), Planes(dir).Get(r)), hits, r, count, depth, *context);
  }
  return StatusOk;
}
