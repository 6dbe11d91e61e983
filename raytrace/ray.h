// The arithmetic of a ray's walk through the tree, step by step.
//
// `Real` is f64 for one ray, or a vector with one ray in each lane. Every rounding to float is part of the results.
#pragma once

#include <cfloat>

#include "raytrace/accel.h"
#include "raytrace/mesh.h"

namespace vesk {

// The four exports differ in small ways.
enum class RayKind { kEye, kPerOrigin, kAnyHit, kMultipleHit };

constexpr i32 kNoTriangle = -1;

// A direction component no larger than this is parallel to its axis planes, and takes the substitute as its reciprocal.
constexpr f64 kParallelLimit = FLT_EPSILON;
constexpr f64 kParallelSubstitute = 100 / kParallelLimit;
// How far a walk goes on beyond the scene's box.
constexpr f64 kEndPad = 1e-4F;

// Within this distance of a split, both children are visited.
constexpr f64 SplitTolerance(RayKind kind) { return kind == RayKind::kMultipleHit ? 1.9e-4F : 1e-5F; }

template <class Real>
Vec3<Real> Splat(const Vec3d& v) {
  return {Splat<Real>(v[kX]), Splat<Real>(v[kY]), Splat<Real>(v[kZ])};
}

template <class Real>
using MaskOf = decltype(Not(Real{} < Real{}));

template <class Real>
struct Ray {
  Vec3<Real> origin, dir, inverse;
  Real tmin, tmax;  // What is left to search of the current node.
  Real tolerance;
  Real bound;  // A hit must be nearer, and the walk ends on reaching it.

  MaskOf<Real> IsParallel(int axis) const { return Max(dir[axis], -dir[axis]) <= kParallelLimit; }
  // Whether the near child of a split is the upper one.
  MaskOf<Real> RunsDown(int axis) const { return Not(dir[axis] >= -kParallelLimit); }
};

template <class Real>
void SetupRayAxes(Ray<Real>& ray) {
  for (int axis = 0; axis < kAxes; ++axis) {
    ray.inverse[axis] = Select(ray.IsParallel(axis), Splat<Real>(kParallelSubstitute), RoundToFloat(1 / ray.dir[axis]));
  }
}

// Interval ends are rounded to float on the way. Far from the origin that error outgrows a fixed tolerance, and hits
// beside a split would be lost. Only a ray that moves on no axis can have a long interval without going far.
template <RayKind kKind, class Real>
void StartWalk(Ray<Real>& ray, Real tmin, Real tmax) {
  const Real least = Splat<Real>(SplitTolerance(kKind));
  const MaskOf<Real> still = Both(Both(ray.IsParallel(kX), ray.IsParallel(kY)), ray.IsParallel(kZ));
  ray.tmin = tmin;
  ray.tmax = tmax;
  ray.tolerance = Select(still, least, Max(tmax * f64{FLT_EPSILON}, least));
}

template <class Real>
struct Slab {
  Real entry, exit;
};

// Where the ray is between the two faces of the box on one axis.
template <RayKind kKind, class Real>
Slab<Real> CrossSlab(const Ray<Real>& ray, const Box& box, int axis) {
  constexpr bool kPerOrigin = kKind == RayKind::kPerOrigin;
  Real toLo = f64{box.lo[axis]} - ray.origin[axis], toHi = f64{box.hi[axis]} - ray.origin[axis];
  if (kKind == RayKind::kEye) toLo = RoundToFloat(toLo);
  if (kKind == RayKind::kEye || (kKind == RayKind::kMultipleHit && axis == kZ)) toHi = RoundToFloat(toHi);

  const Real dir = ray.dir[axis];
  const Real t1 = kPerOrigin ? toLo * (1 / dir) : toLo / dir, t2 = kPerOrigin ? toHi * (1 / dir) : toHi / dir;
  if (kPerOrigin || axis != kZ) return {Min(t2, t1), Max(t1, t2)};
  return {Select(t1 > t2, RoundToFloat(t2), t1), RoundToFloat(Max(t1, t2))};
}

// Starts the walk on the part of [0, bound] that lies in the box. Returns whether there is one.
template <RayKind kKind, class Real>
MaskOf<Real> ClipRayToBox(Ray<Real>& ray, const Box& box) {
  Real tmin = {}, tmax = ray.bound;
  MaskOf<Real> meets = ray.bound > 0;
  for (int axis = 0; axis < kAxes; ++axis) {
    // An axis to which the ray is parallel does not clip it.
    const MaskOf<Real> parallel = ray.IsParallel(axis);
    const Slab<Real> slab = CrossSlab<kKind>(ray, box, axis);
    // Before the x slab this rounds nothing: the bound is a float.
    const Real end = kKind == RayKind::kPerOrigin ? RoundToFloat(tmax) : tmax;
    tmin = Select(parallel, tmin, Max(slab.entry, tmin));
    tmax = Select(parallel, tmax, Min(slab.exit, end));
    meets = Both(meets, tmin <= tmax);
    if constexpr (kKind == RayKind::kPerOrigin) {
      meets &= !parallel || (box.lo[axis] < ray.origin[axis] && ray.origin[axis] < box.hi[axis]);
    }
  }
  StartWalk<kKind>(ray, tmin, tmax + kEndPad);
  return meets;
}

// Which children of an inner node a ray visits. Where both masks are set, farOnly holds.
template <class Real>
struct SplitCrossing {
  MaskOf<Real> farOnly, nearOnly;
  Real nearEnd;  // The near child's tmax, for a ray that visits both.
};

template <class Real>
SplitCrossing<Real> CrossSplit(const Ray<Real>& ray, int axis, f64 split) {
  const Real t = (split - ray.origin[axis]) * ray.inverse[axis];
  return {ray.tmin - t > ray.tolerance, t - ray.tmax > ray.tolerance, Max(ray.tmin, Min(t, ray.tmax))};
}

// Where the walk goes on from after a leaf.
template <class Real>
Real LeafEnd(const Ray<Real>& ray, bool emptyLeaf) {
  return emptyLeaf ? ray.tmax : RoundToFloat(ray.tmax);
}

// Where a ray meets a triangle's plane. The distance and the weights of V0 and V1 are still to be divided by `den`.
template <class Real>
struct TriangleCrossing {
  MaskOf<Real> inside;
  Real den, t, u, v;

  Real Divided(Real value) const { return value / RoundToFloat(den); }
};

// A TriangleAccel that is not degenerate, widened once for any number of rays.
struct WideAccel : ProjectionAxes {
  explicit WideAccel(const TriangleAccel& accel)
      : ProjectionAxes(Decode(accel.code)),
        nP(accel.nP),
        nQ(accel.nQ),
        planeK(accel.planeK),
        v2P(accel.v2P),
        v2Q(accel.v2Q),
        e2P(accel.e2P),
        e2Q(accel.e2Q),
        e1P(accel.e1P),
        e1Q(accel.e1Q) {}

  f64 nP, nQ, planeK, v2P, v2Q, e2P, e2Q, e1P, e1Q;
};

template <RayKind kKind, class Real>
TriangleCrossing<Real> TestTriangleAccel(const WideAccel& triangle, const Ray<Real>& ray) {
  const Vec3<Real>&origin = ray.origin, &dir = ray.dir;
  const int k = triangle.k, p = triangle.p, q = triangle.q;
  const Real den = (triangle.nP * dir[p] + triangle.nQ * dir[q]) + dir[k];
  const Real alpha = triangle.v2P - origin[p], beta = triangle.v2Q - origin[q];
  const Real t = ((triangle.planeK + triangle.nP * alpha) + triangle.nQ * beta) - origin[k];

  const Real scale = kKind == RayKind::kPerOrigin ? RoundToFloat(den) : den;
  const Real x1 = dir[p] * t - alpha * scale, x2 = dir[q] * t - beta * scale;
  const Real u = triangle.e2Q * x1 - triangle.e2P * x2;
  const Real v = triangle.e1P * x2 - triangle.e1Q * x1;
  const Real w = (scale - u) - v;
  return {Both(Both(w * u >= 0, u * v >= 0), w * v >= 0), den, t, u, v};
}

// A crossing that counts, and the arrays in which the exports report it.
struct Hit {
  i32 triangle;
  f64 t, u, v;
};

struct HitArrays {
  f32 *dist, *u, *v;
  i32* triangle;

  // Returns the distance as stored, which is the ray's new bound.
  f64 Record(ptrdiff_t ray, const Hit& hit) const {
    u[ray] = static_cast<f32>(hit.u);
    v[ray] = static_cast<f32>(hit.v);
    triangle[ray] = hit.triangle;
    return dist[ray] = static_cast<f32>(hit.t);
  }
};

}  // namespace vesk
