// What each intersection function finds in a tree of one leaf, worked out one ray at a time from the stated rules.
//
// A walk through a single leaf tests every triangle in order, so the interval that the box clip leaves decides only
// whether the ray is traced at all. That makes the clip's roundings and the triangle test's arithmetic visible in the
// results, apart from the walk through inner nodes, which the tests hold in other ways.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "tests/support/scene.h"

namespace vesk::test::reference {

// Shadow rays are not clipped, and have a reference of their own.
enum class Kind { kEye, kOwnOrigin, kLayer };

constexpr f64 kParallelLimit = 0x1p-23F;
constexpr f64 kOwnMargin = 1e-5F;
constexpr f64 kOwnLeastDen = 10 * 0x1p-23F;
constexpr i32 kRingSize = 8;

inline f64 Float(f64 value) { return static_cast<f32>(value); }
inline bool Parallel(f32 component) { return std::fabs(component) <= kParallelLimit; }

// Whether the ray meets the box within (0, dist].
inline bool Clip(Kind kind, const Point& o, const Point& d, const BoundBox& box, f32 dist) {
  if (!(dist > 0)) return false;
  const f32 lo[] = {box.minX, box.minY, box.minZ}, hi[] = {box.maxX, box.maxY, box.maxZ};
  f64 tmin = 0, tmax = dist;
  for (int a = 0; a < 3; ++a) {
    if (Parallel(d[a])) {
      if (kind == Kind::kOwnOrigin && !(lo[a] < o[a] && o[a] < hi[a])) return false;
      continue;
    }
    f64 toLo = f64{lo[a]} - o[a], toHi = f64{hi[a]} - o[a];
    if (kind == Kind::kEye) toLo = Float(toLo);
    if (kind == Kind::kEye || (kind == Kind::kLayer && a == 2)) toHi = Float(toHi);
    const f64 t1 = kind == Kind::kOwnOrigin ? toLo * (1 / f64{d[a]}) : toLo / d[a];
    const f64 t2 = kind == Kind::kOwnOrigin ? toHi * (1 / f64{d[a]}) : toHi / d[a];
    // With a NaN, the near end is t1 and the far end t2.
    f64 near = t2 < t1 ? t2 : t1, far = t1 > t2 ? t1 : t2;
    if (kind != Kind::kOwnOrigin && a == 2) {
      if (t1 > t2) near = Float(t2);
      far = Float(far);
    }
    if (kind == Kind::kOwnOrigin) tmax = Float(tmax);
    if (near > tmin) tmin = near;
    if (far < tmax) tmax = far;
    if (tmin > tmax) return false;
  }
  return true;
}

struct Crossing {
  bool inside;
  f64 den, t, u, v;
};

inline Crossing Cross(const TriangleAccel& r, const Point& o, const Point& d, bool roundedDen) {
  const int k = r.code >> 4 & 3, p = r.code >> 2 & 3, q = r.code & 3;
  const f64 nP = r.nP, nQ = r.nQ;
  const f64 den = (nP * d[p] + nQ * d[q]) + d[k];
  const f64 alpha = f64{r.v2P} - o[p], beta = f64{r.v2Q} - o[q];
  const f64 tnum = ((r.planeK + nP * alpha) + nQ * beta) - o[k];
  const f64 scale = roundedDen ? Float(den) : den;
  const f64 x1 = d[p] * tnum - alpha * scale, x2 = d[q] * tnum - beta * scale;
  const f64 u = r.e2Q * x1 - r.e2P * x2, v = r.e1P * x2 - r.e1Q * x1, w = (scale - u) - v;
  const f64 divisor = Float(den);
  return {w * u >= 0 && u * v >= 0 && w * v >= 0, den, tnum / divisor, u / divisor, v / divisor};
}

struct Found {
  i32 triangle = -1;
  f32 dist, u, v;
};

// The nearest crossing before `bound` of the triangles in order, for a nearest-hit kind; `skip` names triangles to
// pass over before the test. A crossing that is no nearer than the stored bound does not replace it.
template <class Skip>
Found Nearest(Kind kind, const std::vector<TriangleAccel>& accel, const Point& o, const Point& d, f32 bound,
              Found found, Skip skip) {
  const bool own = kind == Kind::kOwnOrigin;
  f64 limit = bound;
  for (i32 i = 0; i < static_cast<i32>(accel.size()); ++i) {
    if (accel[i].code == 0 || skip(i)) continue;
    const Crossing c = Cross(accel[i], o, d, own);
    if (!c.inside || (own && std::fabs(c.den) < kOwnLeastDen)) continue;
    if (!(0 < c.t && c.t < (own ? limit - kOwnMargin : limit)) || (own && i == found.triangle)) continue;
    found = {i, static_cast<f32>(c.t), static_cast<f32>(c.u), static_cast<f32>(c.v)};
    limit = found.dist;
  }
  return found;
}

// Eye rays and rays with their own origin: `dist` is the bound going in, and the untouched outputs stay as given.
inline Found Nearest(Kind kind, const Scene& scene, const Point& o, const Point& d, const Found& given) {
  if (!Clip(kind, o, d, scene.box, given.dist)) return {-1, given.dist, given.u, given.v};
  return Nearest(kind, scene.accel, o, d, given.dist, {-1, given.dist, given.u, given.v}, [](i32) { return false; });
}

// The occluder on the segment from `o` to o + d, or -1.
inline i32 Occluder(const Scene& scene, const Point& o, const Point& d) {
  for (i32 i = 0; i < static_cast<i32>(scene.accel.size()); ++i) {
    if (scene.accel[i].code == 0) continue;
    const Crossing c = Cross(scene.accel[i], o, d, false);
    if (c.inside && 0 < c.t && c.t < 1) return i;
  }
  return -1;
}

// The layers of one ray, `given` holding what the outputs held before the call.
inline std::vector<Found> Layers(const Scene& scene, const Point& origin, const Point& d, std::vector<Found> given) {
  const size_t depth = given.size();
  for (Found& layer : given) layer.triangle = -1;
  if (!Clip(Kind::kLayer, origin, d, scene.box, given[0].dist)) return given;
  i32 ring[kRingSize] = {-1, -1, -1, -1, -1, -1, -1, -1}, previous = -1;
  Point o = origin;
  for (size_t k = 0; k < depth; ++k) {
    const auto excluded = [&](i32 i) {
      return i == previous || std::find(ring, ring + kRingSize, i) != ring + kRingSize;
    };
    given[k] = Nearest(Kind::kLayer, scene.accel, o, d, given[k].dist, given[k], excluded);
    if (given[k].triangle < 0) break;
    const f64 t = given[k].dist;
    if (k > 0) given[k].dist = static_cast<f32>(t + given[k - 1].dist);
    ring[k % kRingSize] = previous = given[k].triangle;
    if (k + 1 == depth) break;
    given[k + 1].dist = FLT_MAX;
    for (int a = 0; a < 3; ++a) o[a] = static_cast<f32>(o[a] + d[a] * t);
  }
  return given;
}

}  // namespace vesk::test::reference
