// The four intersection functions.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "tests/raytrace/ray_reference.h"
#include "tests/support/bits.h"
#include "tests/support/scene.h"

namespace vesk::test {
namespace {

constexpr f32 kFar = 1e30F;
constexpr f32 kUnwritten = Hits::kUnwritten;
const Corners kUnitTriangle = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

// In all four, the rays form rows of `width`.
Hits Eye(const VeskIntersectContext& scene, const Point& origin, const Vectors& rays, f32 limit = kFar, i32 width = 1) {
  Hits hits(rays.Count(), limit);
  EXPECT_EQ(veskIntersectEyeSO_32f(origin.data(), rays, hits.dist.data(), hits.Weights(), hits.triangle.data(), &scene,
                                   width, rays.Count() / width),
            StatusOk);
  return hits;
}

Hits PerOrigin(const VeskIntersectContext& scene, const Vectors& origins, const Vectors& rays, f32 limit = kFar) {
  Hits hits(rays.Count(), limit);
  EXPECT_EQ(veskIntersectMO_32f(origins, rays, hits.dist.data(), hits.Weights(), hits.triangle.data(), &scene,
                                rays.Count(), 1),
            StatusOk);
  return hits;
}

Hits Layers(const VeskIntersectContext& scene, const Point& origin, const Vectors& rays, i32 depth, f32 limit = kFar,
            i32 width = 1) {
  Hits hits(static_cast<size_t>(rays.Count()) * depth, limit);
  EXPECT_EQ(veskIntersectMultipleSO_32f(origin.data(), rays, hits.dist.data(), hits.Weights(), hits.triangle.data(),
                                        width, rays.Count() / width, depth, &scene),
            StatusOk);
  return hits;
}

struct Shadows {
  std::vector<i32> occluder, mask;
};

Shadows Shadow(const VeskIntersectContext& scene, const Point& light, const Vectors& rays, i32 mask = 3,
               i32 width = 1) {
  Shadows shadows = {std::vector<i32>(rays.Count(), 77), std::vector<i32>(rays.Count(), mask)};
  EXPECT_EQ(veskIntersectAnySO_32f(light.data(), rays, shadows.occluder.data(), shadows.mask.data(), width,
                                   rays.Count() / width, &scene),
            StatusOk);
  return shadows;
}

struct Hit {
  i32 triangle;
  f32 dist, u, v;

  bool operator==(const Hit&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Hit& hit) {
    return out << "triangle " << hit.triangle << " at " << hit.dist << " (" << hit.u << ", " << hit.v << ")";
  }
};

Hit At(const Hits& hits, size_t i = 0) { return {hits.triangle[i], hits.dist[i], hits.u[i], hits.v[i]}; }
Hit Miss(f32 dist) { return {-1, dist, kUnwritten, kUnwritten}; }

TEST(Intersect, OneTriangle) {
  const Scene scene({{{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}}, kUnitTriangle}, kOneLeaf);
  const struct {
    Point origin, ray;
    f32 limit;
    Hit expected;
  } cases[] = {
      {{0.2F, 0.3F, -1}, {0, 0, 2}, 100, {1, 0.5F, 0.5F, 0.2F}},
      {{0.2F, 0.3F, 1}, {0, 0, -2}, INFINITY, {1, 0.5F, 0.5F, 0.2F}},
      {{0.5F, 0.5F, -1}, {0, 0, 2}, 100, {1, 0.5F, 0, 0.5F}},
      {{0, 0, -1}, {0, 0, 2}, 100, {1, 0.5F, 1, 0}},
      {{-1, -1, -1}, {2, 1, 1}, 100, {1, 1, 0, 1}},
      {{0.2F, 0.3F, -1}, {0, 0, 2}, 0.50002F, {1, 0.5F, 0.5F, 0.2F}},
      {{0.2F, 0.3F, -1}, {0, 0, 2}, 0.5F, Miss(0.5F)},
      {{0.2F, 0.3F, -1}, {0, 0, 2}, -1, Miss(-1)},
      {{0.6F, 0.5F, -1}, {0, 0, 2}, 100, Miss(100)},
      {{0.2F, 0.3F, 0}, {0, 0, 2}, 100, Miss(100)},
      {{0.2F, 0.3F, 1}, {0, 0, 2}, 100, Miss(100)},
      {{-1, 0.3F, 0}, {1, 0, 0}, 100, Miss(100)},
      {{0.2F, 0.3F, -1}, {0, 0, 0}, 100, Miss(100)},
      {{0.2F, 0.3F, -1}, {NAN, 0, 2}, 100, Miss(100)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    EXPECT_EQ(At(Eye(scene.context, test.origin, {test.ray}, test.limit)), test.expected);
    EXPECT_EQ(At(PerOrigin(scene.context, {test.origin}, {test.ray}, test.limit)), test.expected);
    EXPECT_EQ(At(Layers(scene.context, test.origin, {test.ray}, 1, test.limit)), test.expected);
  }
}

// Rays as hard as a caller's, from one origin: aimed at the corners, edges and faces of the box and at the corners and
// edges of the triangles, scaled so that the aim lies at other distances than 1, and each also turned parallel to one
// or two axes, within and just outside the parallel limit, or given a NaN or an infinity in one component.
Vectors HardRays(const Scene& scene, const TestMesh& mesh, const Point& origin, u64 seed) {
  Random random(seed);
  const f32 lo[] = {scene.box.minX, scene.box.minY, scene.box.minZ},
            hi[] = {scene.box.maxX, scene.box.maxY, scene.box.maxZ};
  std::vector<Point> aims;
  for (int corner = 0; corner < 8; ++corner) {
    Point on;
    for (int a = 0; a < 3; ++a) on[a] = corner >> a & 1 ? hi[a] : lo[a];
    aims.push_back(on);
    // Along the three edges from the corner, and inside a face.
    for (int free = 0; free < 3; ++free) {
      for (int n = 0; n < 3; ++n) {
        Point along = on;
        along[free] = random.Float(lo[free], hi[free]);
        aims.push_back(along);
      }
    }
    on[corner % 3] = random.Float(lo[corner % 3], hi[corner % 3]);
    on[(corner + 1) % 3] = random.Float(lo[(corner + 1) % 3], hi[(corner + 1) % 3]);
    aims.push_back(on);
  }
  for (i32 t = 0; t < mesh.TriangleCount(); ++t) {
    Point corner[3];
    for (int c = 0; c < 3; ++c) {
      for (int a = 0; a < 3; ++a) corner[c][a] = mesh.vertices[3 * mesh.triangles[4 * t + c] + a];
      aims.push_back(corner[c]);
    }
    for (int c = 0; c < 3; ++c) {
      Point middle;
      for (int a = 0; a < 3; ++a) middle[a] = 0.5F * (corner[c][a] + corner[(c + 1) % 3][a]);
      aims.push_back(middle);
    }
  }
  constexpr f32 kLimit = 0x1p-23F;
  const f32 quiet = std::numeric_limits<f32>::quiet_NaN(), loud = std::numeric_limits<f32>::signaling_NaN();
  const f32 turns[] = {
      0,     -0.0F, 1e-8F,    -1e-8F,   kLimit, -kLimit, std::nextafter(kLimit, 1.0F), -std::nextafter(kLimit, 1.0F),
      quiet, loud,  INFINITY, -INFINITY};
  const f32 scales[] = {1, 0.5F, 3, 1 / 3.0F, 1e-3F};
  std::vector<Point> rays;
  for (const Point& aim : aims) {
    for (int nudge = 0; nudge < 2; ++nudge) {
      Point ray;
      const f32 scale = random.Pick(scales);
      for (int a = 0; a < 3; ++a) ray[a] = (aim[a] - origin[a]) * scale;
      // One float away from the aim on one axis.
      if (nudge == 1) ray[random.Int(0, 2)] *= random.Int(0, 1) == 0 ? 1 + 0x1p-23F : 1 - 0x1p-24F;
      rays.push_back(ray);
      Point turned = ray;
      const int axis = random.Int(0, 2);
      turned[axis] = random.Pick(turns);
      if (random.Int(0, 2) == 0) turned[(axis + 1) % 3] = random.Pick(turns);
      rays.push_back(turned);
    }
  }
  Vectors block(rays.size());
  for (size_t i = 0; i < rays.size(); ++i) block.Set(i, rays[i]);
  return block;
}

// Bounds as callers give them: beyond every hit, none at all, zero, negative, NaN, and exactly at a ray's first hit,
// at the per-origin margin beyond it, and a float either side of those.
std::vector<f32> HardBounds(const Scene& scene, const Point& origin, const Vectors& rays) {
  const f32 fixed[] = {kFar, INFINITY, 0, -0.0F, -1, NAN, 2.5F};
  std::vector<f32> bounds(rays.Count());
  for (i32 i = 0; i < rays.Count(); ++i) {
    const f32 first = reference::Nearest(reference::Kind::kEye, scene, origin, rays(i), {-1, kFar, 0, 0}).dist;
    const f32 margin = static_cast<f32>(first + f64{1e-5F});
    const f32 near[] = {first,  std::nextafter(first, kFar),  std::nextafter(first, 0.0F),
                        margin, std::nextafter(margin, kFar), std::nextafter(margin, 0.0F)};
    bounds[i] = i % 3 == 0 || first == kFar ? fixed[i / 3 % std::size(fixed)] : near[i % std::size(near)];
  }
  return bounds;
}

// Full-mantissa triangles at every slant, triangles in planes across each axis, two that share an edge, one without
// area and one with a NaN corner, all inside six walls that every ray from within them meets.
TestMesh HardMesh(u64 seed) {
  Random random(seed);
  TestMesh mesh;
  for (int i = 0; i < 6; ++i) {
    Corners corners;
    for (Point& corner : corners) {
      corner = {random.Float(-1.3, 1.1), random.Float(-0.7, 0.9), random.Float(-1.1, 1.7)};
    }
    mesh.Add(corners);
  }
  mesh.Add({{{0.25F, -0.5F, -0.75F}, {0.25F, 0.75F, -0.5F}, {0.25F, 0.5F, 1.25F}}});
  mesh.Add({{{-0.75F, -0.25F, -1}, {1, -0.25F, 0.5F}, {0.5F, -0.25F, 1.5F}}});
  mesh.Add({{{-1, -0.5F, 0.375F}, {0.875F, -0.25F, 0.375F}, {-0.5F, 0.75F, 0.375F}}});
  mesh.Add({{{-0.3F, 0.1F, 0.2F}, {0.6F, 0.2F, -0.4F}, {0.1F, 0.7F, 0.3F}}});
  mesh.Add({{{0.6F, 0.2F, -0.4F}, {-0.3F, 0.1F, 0.2F}, {0.4F, -0.6F, -0.2F}}});
  mesh.Add({{{0.1F, 0.2F, 0.3F}, {0.2F, 0.4F, 0.6F}, {0.3F, 0.6F, 0.9F}}});
  mesh.Add({{{0.1F, NAN, 0.3F}, {0.2F, 0.4F, 0.6F}, {0.7F, 0.6F, 0.9F}}});
  for (int axis = 0; axis < 3; ++axis) {
    for (const f32 wall : {-4.1F - static_cast<f32>(axis) * 0.3F, 3.7F + static_cast<f32>(axis) * 0.2F}) {
      Corners corners;
      for (int c = 0; c < 3; ++c) {
        corners[c][axis] = wall;
        corners[c][(axis + 1) % 3] = c == 1 ? 24 : -8;
        corners[c][(axis + 2) % 3] = c == 2 ? 24 : -8;
      }
      mesh.Add(corners);
    }
  }
  return mesh;
}

bool SameHit(const Hits& hits, size_t i, const reference::Found& expected) {
  return hits.triangle[i] == expected.triangle && SameBits(hits.dist[i], expected.dist) &&
         SameBits(hits.u[i], expected.u) && SameBits(hits.v[i], expected.v);
}

testing::AssertionResult Differs(const char* kind, size_t ray, const Point& origin, const Point& dir, f32 bound) {
  return testing::AssertionFailure() << kind << " ray " << ray << " from (" << origin[0] << ", " << origin[1] << ", "
                                     << origin[2] << ") along (" << dir[0] << ", " << dir[1] << ", " << dir[2]
                                     << ") within " << bound;
}

// Every export against the rules, for hard rays through a tree of one leaf.
testing::AssertionResult FollowsTheRules(const Scene& scene, const TestMesh& mesh, const Point& origin, u64 seed) {
  using reference::Found;
  using reference::Kind;
  const Vectors rays = HardRays(scene, mesh, origin, seed);
  const std::vector<f32> bounds = HardBounds(scene, origin, rays);
  const i32 count = rays.Count(), width = count % 7 == 0 ? 7 : 1;
  const auto given = [&](size_t i) { return Found{77, bounds[i], kUnwritten, kUnwritten}; };

  Hits eye(count, 0), own(count, 0);
  eye.dist = own.dist = bounds;
  EXPECT_EQ(veskIntersectEyeSO_32f(origin.data(), rays, eye.dist.data(), eye.Weights(), eye.triangle.data(),
                                   &scene.context, width, count / width),
            StatusOk);
  // Some rays with their own origins have a NaN or an infinity in one coordinate of it.
  Vectors origins(count, origin);
  const f32 wild[] = {NAN, INFINITY, -INFINITY, std::numeric_limits<f32>::signaling_NaN()};
  for (i32 i = 6; i < count; i += 13) {
    Point from = origin;
    from[i / 13 % 3] = wild[i / 39 % std::size(wild)];
    origins.Set(i, from);
  }
  EXPECT_EQ(
      veskIntersectMO_32f(origins, rays, own.dist.data(), own.Weights(), own.triangle.data(), &scene.context, count, 1),
      StatusOk);
  const i32 masks[] = {0, 3, -1, -2, INT32_MIN, INT32_MAX};
  Shadows shadows = {std::vector<i32>(count, 77), std::vector<i32>(count)};
  for (i32 i = 0; i < count; ++i) shadows.mask[i] = masks[i % std::size(masks)];
  const std::vector<i32> masksIn = shadows.mask;
  EXPECT_EQ(veskIntersectAnySO_32f(origin.data(), rays, shadows.occluder.data(), shadows.mask.data(), width,
                                   count / width, &scene.context),
            StatusOk);
  constexpr i32 kDepth = 4;
  Hits layers(static_cast<size_t>(kDepth) * count, 55);
  std::copy(bounds.begin(), bounds.end(), layers.dist.begin());
  EXPECT_EQ(veskIntersectMultipleSO_32f(origin.data(), rays, layers.dist.data(), layers.Weights(),
                                        layers.triangle.data(), width, count / width, kDepth, &scene.context),
            StatusOk);

  for (i32 i = 0; i < count; ++i) {
    const Point dir = rays(i);
    if (!SameHit(eye, i, reference::Nearest(Kind::kEye, scene, origin, dir, given(i)))) {
      return Differs("eye", i, origin, dir, bounds[i]);
    }
    if (!SameHit(own, i, reference::Nearest(Kind::kOwnOrigin, scene, origins(i), dir, given(i)))) {
      return Differs("own origin", i, origins(i), dir, bounds[i]);
    }
    const i32 occluder = masksIn[i] < 0 ? -1 : reference::Occluder(scene, origin, dir);
    if (shadows.occluder[i] != occluder || shadows.mask[i] != (occluder < 0 ? masksIn[i] : -1)) {
      return Differs("shadow", i, origin, dir, 1);
    }
    std::vector<Found> before(kDepth, {77, 55, kUnwritten, kUnwritten});
    before[0] = given(i);
    const std::vector<Found> expected = reference::Layers(scene, origin, dir, before);
    for (i32 k = 0; k < kDepth; ++k) {
      if (!SameHit(layers, static_cast<size_t>(k) * count + i, expected[k])) {
        return Differs("layered", i, origin, dir, bounds[i]) << ", layer " << k;
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(Intersect, EveryKindFollowsItsRulesForHardRays) {
  for (u64 seed = 1; seed <= 3; ++seed) {
    // The last scene lies far from the origin and is larger than 2^24, so that differences round.
    const f64 scale = seed == 3 ? 0x1.dp24 + 3 : 1;
    const f64 offset[] = {seed == 3 ? 1.1e8 : 0, seed == 3 ? -5.3e7 : 0, seed == 3 ? 2.9e7 : 0};
    const auto place = [&](Point p) {
      for (int a = 0; a < 3; ++a) p[a] = static_cast<f32>(offset[a] + scale * p[a]);
      return p;
    };
    TestMesh mesh = HardMesh(seed);
    for (i32 v = 0; v < mesh.VertexCount(); ++v) {
      const Point at = place({mesh.vertices[3 * v], mesh.vertices[3 * v + 1], mesh.vertices[3 * v + 2]});
      std::copy(at.begin(), at.end(), mesh.vertices.begin() + 3 * v);
    }
    Scene scene(mesh, kOneLeaf);
    const BoundBox padded = scene.box;
    // A box that cuts the mesh, whose faces lie at other places on each axis: rays that graze it go on to hits
    // beyond it.
    const Point cutLo = place({-0.9F, -0.35F, -0.6F}), cutHi = place({0.7F, 0.55F, 1.2F});
    const BoundBox cut = {cutLo[0], cutLo[1], cutLo[2], cutHi[0], cutHi[1], cutHi[2]};
    for (const BoundBox& box : {padded, cut}) {
      scene.box = box;
      const f32 lo[] = {box.minX, box.minY, box.minZ}, hi[] = {box.maxX, box.maxY, box.maxZ};
      const auto beside = [&](int a, f64 by) { return static_cast<f32>((by < 0 ? lo[a] : hi[a]) + scale * by); };
      // Origins beyond each corner of the box, from where rays graze its edges; beyond one face; inside; and on a
      // face, an edge and a corner.
      Random random(seed);
      std::vector<Point> origins;
      for (int corner = 0; corner < 8; ++corner) {
        Point beyond;
        for (int a = 0; a < 3; ++a) beyond[a] = beside(a, (corner >> a & 1 ? 1 : -1) * random.Double(0.2, 2));
        origins.push_back(beyond);
      }
      const Point inside = place({0.05F, -0.1F, 0.3F});
      origins.insert(origins.end(), {{beside(0, -0.75), inside[1], inside[2]},
                                     {inside[0], beside(1, 1.25), inside[2]},
                                     {inside[0], inside[1], beside(2, -1.5)},
                                     inside,
                                     {hi[0], inside[1], inside[2]},
                                     {inside[0], lo[1], hi[2]},
                                     {lo[0], hi[1], lo[2]}});
      for (const Point& origin : origins) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", origin (" << origin[0] << ", " << origin[1] << ", "
                                        << origin[2] << "), box from " << box.minX);
        EXPECT_TRUE(FollowsTheRules(scene, mesh, origin, seed));
      }
    }
  }
}

TEST(Intersect, RaysAtEdgesFollowTheOrderOfEachSum) {
  // Rays aimed at the middle of an edge, where one weight is nearly zero and its last bits, or its sign, depend on the
  // order of the sums: the divisor's, the distance's and the third weight's (here the ray slips through the edge).
  // Each was found among many such rays as one that another order would change.
  const struct {
    Corners triangle;
    Point origin, ray;
    Hit expected;
  } cases[] = {
      {{{{0x1.cc9bd4p-2F, 0x1.ac5814p-2F, 0x1.d02db4p-1F},
         {-0x1.6bd71ep-2F, 0x1.7ca814p-2F, -0x1.24ed3cp-1F},
         {0x1.fbf1d6p-2F, 0x1.88a26p-2F, -0x1.18eebep-1F}}},
       {0x1.672112p-5F, -0x1.428422p-2F, 0x1.233dd2p-3F},
       {0x1.b762b2p-2F, 0x1.6e80aep-1F, 0x1.2d0068p-5F},
       {0, 1, 0.5F, 0x1.c8ff2ep-27F}},
      {{{{-0x1.5cc25cp-8F, 0x1.461848p-2F, -0x1.15d55ap-1F},
         {0x1.c2f81ap-1F, 0x1.1df45ep-2F, -0x1.12b06ap-1F},
         {-0x1.f36d5ap-2F, -0x1.9b005p-1F, -0x1.a1a60ep-1F}}},
       {0x1.d6a67cp-1F, -0x1.9da1b2p-4F, -0x1.9fafc6p-1F},
       {-0x1.7205c6p-1F, -0x1.493b66p-3F, 0x1.161228p-3F},
       {0, 1, 0x1.fa7bbp-25F, 0x1.fffffcp-2F}},
      {{{{-0.25F, -0.375F, -0.25F}, {0.5F, 0.875F, -0.875F}, {0.625F, -0.25F, -0.625F}}},
       {-0x1.29eed8p-3F, 0x1.8ca682p-2F, -0x1.490bfcp+0F},
       {0x1.14f76cp-2F, -0x1.194d04p-3F, 0x1.7217f8p-1F},
       Miss(kFar)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    const Scene scene({test.triangle}, kOneLeaf);
    EXPECT_EQ(At(Eye(scene.context, test.origin, {test.ray})), test.expected);
    EXPECT_EQ(At(Layers(scene.context, test.origin, {test.ray}, 1)), test.expected);
  }
}

// A tree written by hand: a root that splits `axis` at `split`, over two leaves. The leaves need not hold the
// triangles on their side, which shows which of them a walk visits.
constexpr KDTreeNode kEmptyLeaf = {0x80000000, 0};
constexpr KDTreeNode Holding(u32 triangle) { return {0x80000000 | triangle, 0x80000001}; }

struct SplitScene {
  SplitScene(const TestMesh& mesh, int axis, f32 split, KDTreeNode lower, KDTreeNode upper)
      : accel(mesh.TriangleCount()),
        nodes{{8 | static_cast<u32>(axis), std::bit_cast<u32>(split)}, lower, upper},
        context{&box, accel.data(), nodes} {
    veskTriangleAccelInit(accel.data(), mesh.vertices.data(), mesh.triangles.data(), mesh.TriangleCount());
  }
  SplitScene(const SplitScene&) = delete;

  std::vector<TriangleAccel> accel;
  BoundBox box = {-2, -2, -2, 2, 2, 2};
  KDTreeNode nodes[3];
  VeskIntersectContext context;
};

TEST(Intersect, EveryRayOfABlockIsTraced) {
  // Ray i meets the plane z = 0 at 1 / (2 + i).
  const Scene scene({{{{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}}}}, kOneLeaf);
  const Point origin = {0.25F, 0.25F, -1};
  for (const ImageSize size : {ImageSize{1, 1}, {5, 3}, {3, 5}, {17, 1}, {1, 17}, {4, 4}, {9, 7}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const i32 count = size.width * size.height;
    Vectors rays(count);
    std::vector<f32> expected(count);
    for (i32 i = 0; i < count; ++i) {
      rays.Set(i, {0, 0, static_cast<f32>(2 + i)});
      expected[i] = static_cast<f32>(1.0 / (2 + i));
    }
    EXPECT_EQ(Eye(scene.context, origin, rays, kFar, size.width).dist, expected);
    Hits own(count, kFar);
    EXPECT_EQ(veskIntersectMO_32f(Vectors(count, origin), rays, own.dist.data(), own.Weights(), own.triangle.data(),
                                  &scene.context, size.width, size.height),
              StatusOk);
    EXPECT_EQ(own.dist, expected);
    EXPECT_EQ(own.triangle, std::vector<i32>(count, 0));
    EXPECT_EQ(Shadow(scene.context, origin, rays, 0, size.width).occluder, std::vector<i32>(count, 0));
    const Hits layers = Layers(scene.context, origin, rays, 2, kFar, size.width);
    EXPECT_EQ(std::vector(layers.dist.begin(), layers.dist.begin() + count), expected);
    EXPECT_EQ(std::vector(layers.dist.begin() + count, layers.dist.end()), std::vector<f32>(count, FLT_MAX));
    EXPECT_EQ(layers.triangle, [&] {
      std::vector<i32> met(2 * count, -1);
      std::fill_n(met.begin(), count, 0);
      return met;
    }());
  }
}

TEST(Intersect, BlocksWithoutRaysNeedNothingElse) {
  // The pointers that are not tested are null, and so are the planes: only a block with a ray needs them.
  f32 dist = 5;
  f32* const noPlanes[3] = {};
  const struct {
    i32 width, height, depth;
  } blocks[] = {{0, 1, 1}, {1, 0, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {1, 1, 0}, {1, 1, -1}, {1, 1, 1}};
  for (const auto& [width, height, depth] : blocks) {
    SCOPED_TRACE(testing::Message() << width << " x " << height << " x " << depth);
    const VeskStatus expected = width < 1 || height < 1 ? StatusOk : StatusNullPointer;
    EXPECT_EQ(veskIntersectEyeSO_32f(nullptr, noPlanes, &dist, noPlanes, nullptr, nullptr, width, height), expected);
    EXPECT_EQ(veskIntersectMO_32f(noPlanes, noPlanes, &dist, nullptr, nullptr, nullptr, width, height), expected);
    i32 occluder = 7, mask = 7;
    EXPECT_EQ(veskIntersectAnySO_32f(nullptr, noPlanes, &occluder, &mask, width, height, nullptr), expected);
    EXPECT_EQ(occluder, 7);
    EXPECT_EQ(veskIntersectMultipleSO_32f(nullptr, noPlanes, &dist, noPlanes, nullptr, width, height, depth, nullptr),
              depth < 1 ? StatusOk : expected);
    EXPECT_EQ(veskCastEye_32f(nullptr, nullptr, nullptr, 0, 0, {}, noPlanes, {width, height}), expected);
    EXPECT_EQ(dist, 5);
  }
}

TEST(Intersect, AxesWithinTheParallelLimitGoToTheOriginsSideOfASplit) {
  // The ray passes the split x = 0 within 1e-8, where only the other child holds the triangle. A near-parallel axis
  // takes 100 times the limit's reciprocal instead of its own, which puts the split far beyond the interval: the walk
  // keeps to the origin's side. A ray just outside the limit reaches the split early and visits both children.
  constexpr f32 kLimit = 0x1p-23F;
  const f32 below = std::nextafter(kLimit, 0.0F), above = std::nextafter(kLimit, 1.0F);
  const TestMesh plane = {{{{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}}}};
  const SplitScene upper(plane, 0, 0, kEmptyLeaf, Holding(0)), lower(plane, 0, 0, Holding(0), kEmptyLeaf);
  const struct {
    f32 x, dx;
    const SplitScene& scene;
    bool hits;
  } cases[] = {
      {-1e-8F, below, upper, false}, {-1e-8F, kLimit, upper, false}, {-1e-8F, above, upper, true},
      {1e-8F, -below, lower, false}, {1e-8F, -kLimit, lower, false}, {1e-8F, -above, lower, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    const Point origin = {test.x, 0, -1};
    const Vectors ray = {{test.dx, 0, 2}};
    const i32 expected = test.hits ? 0 : -1;
    EXPECT_EQ(Eye(test.scene.context, origin, ray).triangle[0], expected);
    EXPECT_EQ(Layers(test.scene.context, origin, ray, 1).triangle[0], expected);
    EXPECT_EQ(PerOrigin(test.scene.context, {origin}, ray).triangle[0], expected);
    EXPECT_EQ(Shadow(test.scene.context, origin, ray).occluder[0], expected);
  }
}

TEST(Intersect, ASplitWithinTheToleranceOfTheIntervalLeadsToBothChildren) {
  // Along each axis in turn, with every distance exact: the split lies exactly a tolerance before the interval, or
  // beyond its end (the box's face, and the pad). One float farther, the walk takes only one child. Layers have the
  // wider tolerance 1.9e-4, the others 1e-5. Shadow rays are not clipped by the box, so they reach a split beyond it.
  constexpr f32 kPad = 1e-4F;
  struct Case {
    f32 origin, max, split;
    bool upperHolds;
    f32 step = 1;
  };
  for (const f32 tolerance : {1e-5F, 1.9e-4F}) {
    const f32 before = 2 * -tolerance;
    const struct {
      Case at;
      bool within;  // whether the split lies within this tolerance
    } cases[] = {
        {{-tolerance, 2, before, false}, true},
        {{-tolerance, 2, std::nextafter(before, -1.0F), false}, false},
        {{before, -tolerance, kPad, true}, true},
        {{before, -tolerance, std::nextafter(kPad, 1.0F), true}, false},
        // The face a float nearer than the pad needs: only a pad of exactly 1e-4F leaves the split beyond.
        {{before, std::nextafter(-tolerance, -1.0F), kPad, true}, false},
        // At 0.8F a step, a split 8e-6F before the origin lies 1.25 x 8e-6F before the interval: beyond 1e-5F,
        // though not beyond the double nearest 1e-5.
        {{0, 2, -8e-6F, false, 0.8F}, false},
        // At 1.1F a step, the reciprocal rounds to a float that leaves 1.1e-5F within the tolerance; unrounded, it
        // would not.
        {{0, 2, -1.1e-5F, false, 1.1F}, true},
    };
    for (int axis = 0; axis < 3; ++axis) {
      for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& [test, within] = cases[i];
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << ", axis " << axis << ", case " << i);
        TestMesh wall;
        Corners corners;
        Point origin = {0.25F, 0.375F, 0.125F}, ray = {};
        for (int c = 0; c < 3; ++c) {
          corners[c][axis] = 0.5F + static_cast<f32>(axis) / 8;
          corners[c][(axis + 1) % 3] = c == 1 ? 3 : -1;
          corners[c][(axis + 2) % 3] = c == 2 ? 3 : -1;
        }
        wall.Add(corners);
        origin[axis] = test.origin;
        ray[axis] = test.step;
        SplitScene scene(wall, axis, test.split, test.upperHolds ? kEmptyLeaf : Holding(0),
                         test.upperHolds ? Holding(0) : kEmptyLeaf);
        (&scene.box.maxX)[axis] = test.max;
        const bool narrow = tolerance == 1e-5F;
        if (!narrow && i >= 4) continue;  // Floats there lie farther apart than the errors of a double constant.
        EXPECT_EQ(Eye(scene.context, origin, {ray}, 4).triangle[0], within && narrow ? 0 : -1);
        EXPECT_EQ(PerOrigin(scene.context, {origin}, {ray}, 4).triangle[0], within && narrow ? 0 : -1);
        EXPECT_EQ(Layers(scene.context, origin, {ray}, 1, 4).triangle[0], within || narrow ? 0 : -1);
        EXPECT_EQ(Shadow(scene.context, origin, {ray}).occluder[0], test.upperHolds || (within && narrow) ? 0 : -1);
      }
    }
  }
}

TEST(Intersect, AWalkEndsWithTheLeafThatReachesTheHit) {
  // The far leaf holds a nearer triangle than the near one, which a walk that went on would find.
  for (const f32 z : {0.0F, 0.25F}) {
    const TestMesh mesh = {{{{-1, -1, z}, {3, -1, z}, {-1, 3, z}}},
                           {{{-1, -1, -0.5F}, {3, -1, -0.5F}, {-1, 3, -0.5F}}}};
    const SplitScene scene(mesh, 2, 0, Holding(0), Holding(1));
    const Point origin = {0.25F, 0.25F, -1};
    const i32 expected = z == 0 ? 0 : 1;
    EXPECT_EQ(Eye(scene.context, origin, {{0, 0, 2}}).triangle[0], expected) << z;
    EXPECT_EQ(PerOrigin(scene.context, {origin}, {{0, 0, 2}}).triangle[0], expected) << z;
    EXPECT_EQ(Layers(scene.context, origin, {{0, 0, 2}}, 1).triangle[0], expected) << z;
  }
}

TEST(Intersect, TheBoxClipsOnBothSides) {
  // Rays with their own origins need them strictly inside the box on an axis to which they are parallel, and
  // pass over a triangle that they meet more nearly parallel than 10 x 2^-23.
  constexpr f32 kLeast = 10 * 0x1p-23F;
  const f32 nearly = std::nextafter(kLeast, 0.0F);
  const BoundBox padded = Scene({kUnitTriangle}, kOneLeaf).box;
  BoundBox corner = {0.25F, -1, -2, 1, 1, 0}, short_ = corner, high = padded, higher = padded, lower = padded;
  short_.maxZ = -0x1p-24F;
  high.maxX = 0.2F;
  higher.maxX = std::nextafter(0.2F, 1.0F);
  lower.minX = std::nextafter(0.2F, 0.0F);
  BoundBox flat = padded;
  flat.minZ = flat.maxZ = 0;
  const struct {
    const BoundBox& box;
    Point origin, ray;
    bool eyeHits, ownHits;
  } cases[] = {
      // It enters the box through x = 0.25 just where it leaves through z = 0, on the triangle.
      {corner, {0.125F, 0.25F, -1}, {0.25F, 0, 2}, true, true},
      {short_, {0.125F, 0.25F, -1}, {0.25F, 0, 2}, false, false},
      {high, {0.2F, 0.3F, -1}, {0, 0, 2}, true, false},
      {higher, {0.2F, 0.3F, -1}, {0, 0, 2}, true, true},
      {lower, {0.2F, 0.3F, -1}, {0, 0, 2}, true, true},
      {padded, {0.1F, 0.3F, -kLeast / 4}, {1, 0, kLeast}, true, true},
      {padded, {0.1F, 0.3F, kLeast / 4}, {1, 0, -kLeast}, true, true},
      {padded, {0.1F, 0.3F, -nearly / 4}, {1, 0, nearly}, true, false},
      // A box without depth: the z slab's ends are equal, not swapped, so only the far one is rounded, and eye rays
      // miss where it rounds down (1 / 25), not where it rounds up (1 / 3).
      {flat, {0.2F, 0.3F, -1}, {0, 0, 25}, false, true},
      {flat, {0.2F, 0.3F, -1}, {0, 0, 3}, true, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    Scene scene({kUnitTriangle}, kOneLeaf);
    scene.box = test.box;
    EXPECT_EQ(Eye(scene.context, test.origin, {test.ray}).triangle[0], test.eyeHits ? 0 : -1);
    EXPECT_EQ(Layers(scene.context, test.origin, {test.ray}, 1).triangle[0], test.eyeHits ? 0 : -1);
    EXPECT_EQ(PerOrigin(scene.context, {test.origin}, {test.ray}).triangle[0], test.ownHits ? 0 : -1);
  }

  // Rays with their own origins form a slab's ends as products with the reciprocal. Here the ray enters across x at
  // a double above the end at which it leaves across y, and misses, though the quotient would be that end exactly.
  // With the face a float higher, it meets the box, and the wall beyond.
  Scene wall({{{{3, -8, -8}, {3, 24, -8}, {3, -8, 24}}}}, kOneLeaf);
  for (const bool raised : {false, true}) {
    wall.box = {0x1.746914p+0F, -1, -1, 5, raised ? std::nextafter(0x1.ce0246p-1F, 2.0F) : 0x1.ce0246p-1F, 1};
    EXPECT_EQ(PerOrigin(wall.context, {{-0x1.1e97f8p-26F, 0, 0}}, {{0x1.9cb4eap+0F, 1, 0}}).triangle[0],
              raised ? 0 : -1);
  }
}

TEST(Intersect, RaysWithTheirOwnOriginsAreStricter) {
  Scene scene({kUnitTriangle}, kOneLeaf);
  const auto onlyEyeRaysHit = [&](const Point& origin, const Point& ray, f32 limit) {
    return At(Eye(scene.context, origin, {ray}, limit)).triangle == 0 &&
           At(PerOrigin(scene.context, {origin}, {ray}, limit)) == Miss(limit);
  };
  EXPECT_TRUE(onlyEyeRaysHit({0.2F, 0.3F, -1}, {0, 0, 2}, 0.500005F)) << "the margin";
  EXPECT_TRUE(onlyEyeRaysHit({0.1F, 0.3F, -1e-7F}, {1, 0, 1e-6F}, 100)) << "a grazing ray";
  scene.box.minX = 0.2F;
  EXPECT_TRUE(onlyEyeRaysHit({0.2F, 0.3F, -1}, {0, 0, 2}, 100)) << "a ray in a face of the box";

  // The margin is 1e-5F, not the double nearest 1e-5: a hit at 1e-6F / 3 counts within a bound less than 1e-5 beyond.
  const Scene low({{{{0, 0, 1e-6F}, {1, 0, 1e-6F}, {0, 1, 1e-6F}}}}, kOneLeaf);
  EXPECT_EQ(At(PerOrigin(low.context, {{0.2F, 0.3F, 0}}, {{0, 0, 3}}, 0x1.5abaa8p-17F)),
            (Hit{0, static_cast<f32>(1e-6F / 3.0), 0.5F, 0.2F}));
  // The limit on the determinant holds the unrounded one: 0.7F x 0x1.c92492p-20F lies just below 10 x 2^-23, and
  // rounds to it.
  const Scene slope({{{{1, 0, -0.7F}, {0, 1, 0}, {0, 0, 0}}}}, kOneLeaf);
  const Point onSlope = {0.1F, 0.2F, 0.3F * -0.7F}, along = {0x1.c92492p-20F, 0, 0};
  EXPECT_EQ(Eye(slope.context, onSlope, {along}).triangle[0], 0);
  EXPECT_EQ(PerOrigin(slope.context, {onSlope}, {along}).triangle[0], -1);
}

TEST(Intersect, AWalkGoesOnFromTheRoundedEndOfAFullLeaf) {
  // Along x from 0.1F, the root's split at 0.6F lies 0.6F - 0.1F away, which rounds down to 0.5. The upper child
  // splits again, at s with 0.5 - (s - 0.1F) exactly within 1e-5F, though (0.6F - 0.1F) - (s - 0.1F) is not. After
  // a lower leaf that holds a triangle, the walk goes on from 0.5 and visits both children of the upper split; after
  // an empty one it goes on from the unrounded end, and only the far child is visited. The wall is in the near one.
  const TestMesh mesh = {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {{{0.9F, -1, -1}, {0.9F, 3, -1}, {0.9F, -1, 3}}}};
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full);
    SplitScene scene(mesh, 0, 0.6F, full ? Holding(0) : kEmptyLeaf, {8, std::bit_cast<u32>(0x1.3331e4p-1F)});
    const KDTreeNode nodes[] = {scene.nodes[0], scene.nodes[1], scene.nodes[2], Holding(1), kEmptyLeaf};
    scene.context.root = nodes;
    const Point origin = {0.1F, 0.25F, 0.25F};
    const i32 expected = full ? 1 : -1;
    EXPECT_EQ(Eye(scene.context, origin, {{1, 0, 0}}).triangle[0], expected);
    EXPECT_EQ(PerOrigin(scene.context, {origin}, {{1, 0, 0}}).triangle[0], expected);
    EXPECT_EQ(Shadow(scene.context, origin, {{1, 0, 0}}).occluder[0], expected);
    // Layers visit both within their wider tolerance.
    EXPECT_EQ(Layers(scene.context, origin, {{1, 0, 0}}, 1).triangle[0], 1);
  }
}

TEST(Intersect, APendingChildKeepsItsEndAsAFloat) {
  // The root's split at 0.5 sends the walk to both children; the upper one waits with the end of the interval, the
  // box's face and the pad, rounded up to a float. There it splits again, within the tolerance of that rounded end
  // though not of the exact one, so its far child, which holds the wall, is visited. A float farther, it is not.
  const TestMesh wall = {{{{1.9F, -1, -1}, {1.9F, 3, -1}, {1.9F, -1, 3}}}};
  for (const bool farther : {false, true}) {
    SCOPED_TRACE(farther);
    const f32 split = farther ? std::nextafter(0x1.7f4d5p+0F, 2.0F) : 0x1.7f4d5p+0F;
    SplitScene scene(wall, 0, 0.5F, kEmptyLeaf, {8, std::bit_cast<u32>(split)});
    scene.box.maxX = 0x1.7f461ap+0F;
    const KDTreeNode nodes[] = {scene.nodes[0], scene.nodes[1], scene.nodes[2], kEmptyLeaf, Holding(0)};
    scene.context.root = nodes;
    const Point origin = {0x1.6468b2p-3F, 0.25F, 0.25F};
    EXPECT_EQ(Eye(scene.context, origin, {{1, 0, 0}}).triangle[0], farther ? -1 : 0);
    EXPECT_EQ(PerOrigin(scene.context, {origin}, {{1, 0, 0}}).triangle[0], farther ? -1 : 0);
  }

  // A ray that passes the root's split by more than the tolerance goes on to the upper child with its end unrounded,
  // and misses the wall, also where it waits for the upper child beside a faster ray that visits both children.
  const Point origin = {0x1.6468b2p-3F, 0.25F, 0.25F};
  SplitScene scene(wall, 0, origin[0] - 2e-5F, kEmptyLeaf, {8, std::bit_cast<u32>(0x1.7f4d5p+0F)});
  scene.box.maxX = 0x1.7f461ap+0F;
  const KDTreeNode nodes[] = {scene.nodes[0], scene.nodes[1], scene.nodes[2], kEmptyLeaf, Holding(0)};
  scene.context.root = nodes;
  EXPECT_EQ(Eye(scene.context, origin, {{1, 0, 0}}).triangle[0], -1);
  EXPECT_EQ(Eye(scene.context, origin, {{1, 0, 0}, {8, 0, 0}}, kFar, 2).triangle[0], -1);
}

TEST(Intersect, ALongWalkWidensTheSplitTolerance) {
  // Along each axis, a split 5e-5 behind the origin: a walk of 1000 has a tolerance of 1000 x 2^-23, which takes it
  // in, and visits the child behind, which holds the wall; a walk of 50 keeps 1e-5, and does not.
  for (int axis = 0; axis < 3; ++axis) {
    for (const f32 face : {1000.0F, 50.0F}) {
      SCOPED_TRACE(testing::Message() << "axis " << axis << ", face " << face);
      TestMesh wall;
      Corners corners;
      for (int c = 0; c < 3; ++c) {
        corners[c][axis] = 20;
        corners[c][(axis + 1) % 3] = c == 1 ? 3 : -1;
        corners[c][(axis + 2) % 3] = c == 2 ? 3 : -1;
      }
      wall.Add(corners);
      SplitScene scene(wall, axis, -1e-4F, Holding(0), kEmptyLeaf);
      (&scene.box.maxX)[axis] = face;
      Point origin = {0.25F, 0.375F, 0.125F}, ray = {};
      origin[axis] = -5e-5F;
      ray[axis] = 1;
      const i32 expected = face == 1000 ? 0 : -1;
      EXPECT_EQ(Eye(scene.context, origin, {ray}).triangle[0], expected);
      EXPECT_EQ(PerOrigin(scene.context, {origin}, {ray}).triangle[0], expected);
    }
  }

  // The widened tolerance is the end times 2^-23 exactly. With the face 1e6 away, the split 0.12F behind lies just
  // beyond it from this origin, and a float nearer, within; 1.1920929e-07 in its place would take in both.
  for (const bool nearer : {false, true}) {
    SCOPED_TRACE(nearer);
    SplitScene scene({{{{20, -1, -1}, {20, 3, -1}, {20, -1, 3}}}}, 0, -0.12F, Holding(0), kEmptyLeaf);
    scene.box.maxX = 1e6F;
    const Point origin = {nearer ? -0x1.9e8fp-11F : -0x1.9e8efep-11F, 0.375F, 0.125F};
    EXPECT_EQ(Eye(scene.context, origin, {{1, 0, 0}}).triangle[0], nearer ? 0 : -1);
  }
}

TEST(Intersect, LaterLayersWalkToTheBoxAndThePadBeyond) {
  // The split lies 2.5e-4 beyond the box's face at x = 1; a layer that starts from a hit at x = 0.5 walks to the
  // face and the pad of 1e-4 beyond, from where the split lies within 1.9e-4, so it visits the far child too.
  const TestMesh mesh = {{{{0.5F, -1, -1}, {0.5F, 3, -1}, {0.5F, -1, 3}}},
                         {{{1.5F, -1, -1}, {1.5F, 3, -1}, {1.5F, -1, 3}}}};
  SplitScene scene(mesh, 0, 1.00025F, Holding(0), Holding(1));
  scene.box.maxX = 1;
  const Hits hits = Layers(scene.context, {0, 0.25F, 0.25F}, {{1, 0, 0}}, 3);
  EXPECT_EQ(hits.triangle, (std::vector<i32>{0, 1, -1}));
  EXPECT_EQ(hits.dist[1], 1.5F);

  // The walk's end is measured from the hit point before it is rounded to float, though the walk starts from the
  // rounded one. With these numbers the split then lies just beyond the tolerance, and a float nearer, within it.
  const TestMesh walls = {{{{0x1.9c4bfcp-2F, -1, -1}, {0x1.9c4bfcp-2F, 3, -1}, {0x1.9c4bfcp-2F, -1, 3}}},
                          {{{0.9F, -1, -1}, {0.9F, 3, -1}, {0.9F, -1, 3}}}};
  for (const bool nearer : {false, true}) {
    SCOPED_TRACE(nearer);
    const f32 split = nearer ? std::nextafter(0x1.5fe8eep-1F, 0.0F) : 0x1.5fe8eep-1F;
    SplitScene rounded(walls, 0, split, Holding(0), Holding(1));
    rounded.box.maxX = 0x1.5fbe24p-1F;
    const Hits two = Layers(rounded.context, {-0x1.1fbd94p-2F, 0.25F, 0.25F}, {{0x1.202f34p+0F, 0, 0}}, 2);
    EXPECT_EQ(two.triangle, (std::vector<i32>{0, nearer ? 1 : -1}));
  }

  // The exit is FLT_MAX at the farthest. In a box that spans the floats, a slow ray would leave it near 3e44, and the
  // tolerance that a walk so long takes would then reach the split 1e37 behind the second layer's start, and lead to
  // the lower child too, which holds a wall ahead.
  SplitScene vast(mesh, 0, -1e31F, Holding(1), Holding(0));
  vast.box = {-3e38F, -3e38F, -3e38F, 3e38F, 3e38F, 3e38F};
  EXPECT_EQ(Layers(vast.context, {0, 0.25F, 0.25F}, {{1e-6F, 0, 0}}, 2).triangle, (std::vector<i32>{0, -1}));
}

TEST(Intersect, OfEqualHitsTheFirstStaysUnlessItWasRoundedUp) {
  const Scene twice({kUnitTriangle, kUnitTriangle}, kOneLeaf);
  EXPECT_EQ(Eye(twice.context, {0.2F, 0.3F, -1}, {{0, 0, 2}, {0, 0, 3}, {0, 0, 25}}).triangle,
            (std::vector<i32>{0, 1, 0}));
  EXPECT_EQ(PerOrigin(twice.context, {{0.2F, 0.3F, -1}}, {{0, 0, 3}}).triangle[0], 0);
  // A compact leaf of two is read backwards.
  const Scene compact({kUnitTriangle, kUnitTriangle}, Sah(1, 0));
  EXPECT_EQ(Eye(compact.context, {0.2F, 0.3F, -1}, {{0, 0, 2}}).triangle[0], 1);
}

TEST(Intersect, ShadowSegmentsExcludeTheirEnds) {
  const Scene scene({kUnitTriangle}, Sah());
  const Vectors rays = {{0, 0, 2}, {0, 0, 1}, {0, 0, -2}, {1e-8F, -1e-8F, 1.001F}, {3, 0, 2}};
  const Shadows active = Shadow(scene.context, {0.2F, 0.3F, -1}, rays, 0);
  EXPECT_EQ(active.occluder, (std::vector<i32>{0, -1, -1, 0, -1}));
  EXPECT_EQ(active.mask, (std::vector<i32>{-1, 0, 0, -1, 0}));
  const Shadows masked = Shadow(scene.context, {0.2F, 0.3F, -1}, rays, -5);
  EXPECT_EQ(masked.occluder, std::vector<i32>(5, -1));
  EXPECT_EQ(masked.mask, std::vector<i32>(5, -5));
}

TEST(Intersect, AnEmptySceneNeedsNoRecords) {
  const Scene scene(TestMesh(), Sah());
  EXPECT_EQ(At(Eye({&scene.box, nullptr, scene.tree.root}, {}, {{1, 1, 1}})), Miss(kFar));
}

TEST(Intersect, LayersFollowARayThroughTheScene) {
  TestMesh squares;
  for (f32 z : {0.25F, 0.5F, 0.75F}) {
    squares.Add({{{0, 0, z}, {1, 0, z}, {1, 1, z}}});
    squares.Add({{{0, 0, z}, {1, 1, z}, {0, 1, z}}});
  }
  const Scene scene(squares, kOneLeaf);
  const Vectors rays = {{0, 0, 1}, {0, 0, -1}};
  const Hits hits = Layers(scene.context, {0.1F, 0.2F, 0}, rays, 5, 0.3F);
  const Hit expected[] = {
      {1, 0.25F, 0.8F, 0.1F}, {3, 0.5F, 0.8F, 0.1F}, {5, 0.75F, 0.8F, 0.1F}, Miss(FLT_MAX), Miss(0.3F)};
  for (size_t layer = 0; layer < 5; ++layer) {
    EXPECT_EQ(At(hits, 2 * layer), expected[layer]);
    EXPECT_EQ(At(hits, 2 * layer + 1), Miss(0.3F));
  }
  EXPECT_EQ(Layers(scene.context, {0.3F, 0.3F, 0}, {{0, 0, 1}}, 4).triangle, (std::vector<i32>{0, 2, 4, -1}));

  // Two layers that both hold a hit write nothing beyond them.
  Hits two(3, 0.3F);
  EXPECT_EQ(veskIntersectMultipleSO_32f(Point{0.1F, 0.2F, 0}.data(), Vectors{{0, 0, 1}}, two.dist.data(), two.Weights(),
                                        two.triangle.data(), 1, 1, 2, &scene.context),
            StatusOk);
  EXPECT_EQ(At(two, 1), (Hit{3, 0.5F, 0.8F, 0.1F}));
  EXPECT_EQ(At(two, 2), (Hit{77, 0.3F, kUnwritten, kUnwritten}));
}

TEST(Intersect, LayersPassOverTheLastEightHits) {
  // The hit point rounds to just before the plane, so every copy is met again from there.
  for (i32 copies : {8, 9}) {
    TestMesh mesh;
    for (i32 i = 0; i < copies; ++i) mesh.Add({{{0, 0, 100}, {1, 0, 100}, {0, 1, 101}}});
    const std::vector<i32> met = Layers(Scene(mesh, kOneLeaf).context, {0.25F, 0.1F, 0}, {{0, 0, 1}}, 11).triangle;
    EXPECT_EQ(met, copies == 8 ? (std::vector<i32>{0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1})
                               : (std::vector<i32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
  }
}

TEST(Intersect, HitsFarFromTheOriginAreNotLost) {
  const Scene scene({{{{0, 0, 100}, {300, 0, 100}, {300, 100, 100}}},
                     {{{0, 100, 300}, {0, 200, 100}, {300, 0, 0}}},
                     {{{0, 0, 100}, {200, 300, 100}, {200, 100, 100}}}},
                    Sah());
  const Point origin = {150, 150, 1000}, ray = {0.11F, -0.08F, -0.9F};
  EXPECT_EQ(Eye(scene.context, origin, {ray}).dist[0], 1000);
  EXPECT_EQ(PerOrigin(scene.context, {origin}, {ray}).dist[0], 1000);
}

TEST(Intersect, AxisParallelRaysBesideASplitAreNotLost) {
  const Scene scene({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {{{5, 0, 5}, {6, 0, 5}, {6, 1, 5}}}}, Sah());
  const Point origin = {0.999995F, 0.5F, 9};
  EXPECT_EQ(Shadow(scene.context, origin, {{0, 0, -10}}).occluder[0], 0);
  EXPECT_EQ(PerOrigin(scene.context, {origin}, {{0, 0, -10}}).triangle[0], 0);
}

TEST(Intersect, TheDeepestTreeFillsTheStack) {
  // Each node splits x a little lower. Only the last leaf that a ray along x reaches holds the triangle.
  std::vector<KDTreeNode> nodes(102, {0xFFFFFFF0, 0});
  for (size_t level = 0; level < 50; ++level) nodes[2 * level] = {16, std::bit_cast<u32>(static_cast<f32>(50 - level))};
  nodes[3] = {0x80000000, 0x80000001};
  const Scene wall({{{{60, -1, -1}, {60, 3, -1}, {60, -1, 3}}}}, kOneLeaf);
  const BoundBox box = {0, -1, -1, 61, 3, 3};
  const VeskIntersectContext scene = {&box, wall.accel.data(), nodes.data()};
  const Vectors rays(64, {100, 0, 0});
  EXPECT_EQ(Eye(scene, {}, rays, kFar, 8).dist, std::vector<f32>(64, 0.6F));
  EXPECT_EQ(PerOrigin(scene, Vectors(64), rays).dist, std::vector<f32>(64, 0.6F));
  EXPECT_EQ(Shadow(scene, {}, rays, 0, 8).occluder, std::vector<i32>(64, 0));
  // These end in the first leaf, with the stack full.
  EXPECT_EQ(PerOrigin(scene, Vectors(64), Vectors(64, {1e6F, 0, 0}), 1e-7F).triangle, std::vector<i32>(64, -1));
}

// Coplanar panels overlap, so the distances are compared rather than the triangles.
void ExpectSameDistances(const Hits& actual, const Hits& expected, f32 tolerance) {
  i32 found = 0;
  for (size_t i = 0; i < expected.dist.size(); ++i) {
    ASSERT_NEAR(actual.dist[i], expected.dist[i], tolerance * expected.dist[i]) << "ray " << i;
    found += expected.triangle[i] >= 0;
  }
  EXPECT_GT(found, static_cast<i32>(expected.dist.size() / 20));
}

void ExpectTreeFindsWhatOneLeafFinds(const TestMesh& mesh, f32 scale, const KDTreeBuildContext& build, i32 side) {
  const Scene tree(mesh, build), all(mesh, kOneLeaf);
  ASSERT_EQ(tree.tree.status, StatusOk);
  const Point eye = {0.37F * scale, 0.21F * scale, 3.1F * scale};
  const Vectors view = CameraRays(eye, 1.03F * scale, {side, side});
  ExpectSameDistances(Eye(tree.context, eye, view, kFar, side), Eye(all.context, eye, view), 1e-6F);
  ExpectSameDistances(Layers(tree.context, eye, view, 1, kFar, side), Layers(all.context, eye, view, 1), 1e-6F);
  EXPECT_EQ(Shadow(tree.context, eye, view, 0, side).mask, Shadow(all.context, eye, view, 0).mask);

  const Vectors origins = RandomVectors(view.Count(), scale, 1);
  Vectors rays = RandomVectors(view.Count(), 1, 2);
  for (i32 i = 0; i < rays.Count(); i += 4) rays.Set(i, {0, rays(i)[1], 0});
  ExpectSameDistances(PerOrigin(tree.context, origins, rays), PerOrigin(all.context, origins, rays), 1e-6F);
}

TEST(TreeAgainstOneLeaf, AxisAlignedPanelsAtTwoScales) {
  for (f32 scale : {1.0F, 1000.0F}) ExpectTreeFindsWhatOneLeafFinds(Panels(400, scale), scale, Sah(), 45);
}

TEST(TreeAgainstOneLeaf, ClippedSoupWithANaN) {
  TestMesh mesh = Soup(600, 0.2);
  mesh.vertices[90] = NAN;
  const BoundBox bounds = {-2, -2, -2, 2, 2, 2};
  ExpectTreeFindsWhatOneLeafFinds(mesh, 1, Sah(0.8F, 20, &bounds), 37);
}

// The split planes of a tree, as axis and position, read from its words.
std::vector<std::pair<int, f32>> Splits(const Tree& tree) {
  const std::vector<u32> words = tree.Words();
  std::vector<std::pair<int, f32>> splits;
  std::vector<size_t> pending = {0};
  while (!pending.empty()) {
    const size_t node = pending.back();
    pending.pop_back();
    if (words[node] >> 31 != 0) continue;
    splits.emplace_back(words[node] & 3, std::bit_cast<f32>(words[node + 1]));
    const size_t pair = node + (words[node] & ~7U) / 4;
    pending.insert(pending.end(), {pair, pair + 2});
  }
  return splits;
}

TEST(TreeAgainstOneLeaf, RaysInAndAtTheSplitsFindTheSameHits) {
  // Triangles of a soup have no two crossings at one distance, so a walk that visits every leaf it should finds the
  // one leaf's hit to the bit. The rays lie in split planes, start on them or a float beside them, move along one
  // axis only, or aim at the corners of the triangles, where the splits are.
  for (u64 seed = 1; seed <= 2; ++seed) {
    const TestMesh mesh = Soup(250, 0.25, seed);
    const Scene tree(mesh, Sah(1, 30)), all(mesh, kOneLeaf);
    ASSERT_EQ(tree.tree.status, StatusOk);
    const std::vector<std::pair<int, f32>> splits = Splits(tree.tree);
    ASSERT_GT(splits.size(), 40U);
    Random random(seed);
    for (int block = 0; block < 6; ++block) {
      const Point origin = {random.Float(-1.2, 1.2), random.Float(-1.2, 1.2), random.Float(-1.2, 1.2)};
      Vectors rays(512), origins(512);
      for (i32 i = 0; i < 512; ++i) {
        const auto& [axis, split] = splits[random.Int(0, static_cast<i32>(splits.size()) - 1)];
        const i32 corner = random.Int(0, mesh.VertexCount() - 1);
        Point from = origin, ray;
        for (int a = 0; a < 3; ++a) ray[a] = mesh.vertices[3 * corner + a] - origin[a];
        switch (i % 4) {
          case 0:  // In the plane, from a point in it, not aimed at a corner: one that lies in the plane may be
                   // missed, as the walk keeps to one side once it is past the split's tolerance.
            from[axis] = split;
            for (f32& component : ray) component = random.Float(-1.5, 1.5);
            ray[axis] = random.Pick(std::array{0.0F, -0.0F, 1e-8F, -1e-8F});
            break;
          case 1:  // From a float beside the plane, along one axis or aiming at a corner.
            from[axis] = std::nextafter(split, random.Int(0, 1) == 0 ? -2.0F : 2.0F);
            if (i % 8 == 1) ray = {};
            if (i % 8 == 1) ray[random.Int(0, 2)] = random.Int(0, 1) == 0 ? -3 : 3;
            break;
          case 2:  // From the common origin, along one axis only.
            ray = {};
            ray[random.Int(0, 2)] = random.Float(-2, 2);
            break;
          default:  // At a corner, where the planes of its triangle's splits meet.
            break;
        }
        rays.Set(i, ray);
        origins.Set(i, from);
      }
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", block " << block);
      const Hits eye = Eye(tree.context, origin, rays, kFar, 16), eyeAll = Eye(all.context, origin, rays, kFar, 16);
      const Hits own = PerOrigin(tree.context, origins, rays), ownAll = PerOrigin(all.context, origins, rays);
      const Hits layers = Layers(tree.context, origin, rays, 3, kFar, 16);
      const Hits layersAll = Layers(all.context, origin, rays, 3, kFar, 16);
      const std::vector<i32> lit = Shadow(tree.context, origin, rays, 0, 16).mask;
      const std::vector<i32> litAll = Shadow(all.context, origin, rays, 0, 16).mask;
      for (size_t i = 0; i < 512; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(At(eye, i), At(eyeAll, i));
        ASSERT_EQ(At(own, i), At(ownAll, i));
        // A segment that ends on a corner can end the walk at that corner's split, a rounding before the corner.
        const bool endsOnACorner = i % 4 == 3 || (i % 4 == 1 && i % 8 != 1);
        if (!endsOnACorner) {
          ASSERT_EQ(lit[i], litAll[i]);
        }
        for (size_t k = 0; k < 3; ++k) ASSERT_EQ(At(layers, 512 * k + i), At(layersAll, 512 * k + i)) << k;
      }
    }
  }
}

TEST(TreeAgainstOneLeaf, Bunny) {
  std::ifstream file("/usr/share/glmark2/models/bunny.obj");
  if (!file) GTEST_SKIP() << "glmark2-data is not installed";
  TestMesh mesh;
  for (std::string kind; file >> kind; file.ignore(1000, '\n')) {
    if (f32 x, y, z; kind == "v" && file >> x >> y >> z) mesh.vertices.insert(mesh.vertices.end(), {x, y, z});
    if (i32 a, b, c; kind == "f" && file >> a >> b >> c) mesh.AddTriangle(a - 1, b - 1, c - 1);
  }
  ExpectTreeFindsWhatOneLeafFinds(mesh, 1, Sah(0.5F), 10);
}

TEST(Intersect, ClippedTrianglesAreFoundInsideTheBounds) {
  const TestMesh mesh = Soup(300, 0.6);
  const BoundBox bounds = {-0.5F, -0.4F, -0.3F, 0.3F, 0.4F, 0.5F};
  const Scene clipped(mesh, Sah(1, 12, &bounds)), all(mesh, kOneLeaf);
  const Vectors origins = RandomVectors(1000, 0.15, 1), rays = RandomVectors(1000, 0.15, 2);
  ExpectSameDistances(PerOrigin(clipped.context, origins, rays, 1), PerOrigin(all.context, origins, rays, 1), 0);
}

TEST(Intersect, ARayGivesTheSameAloneAsInABlock) {
  const Scene scene(Soup(1500, 0.15), Sah(0.7F));
  constexpr ImageSize kSize = {23, 18};
  constexpr i32 kDepth = 3;
  const Point eye = {0.1F, -0.2F, 0.6F};
  Vectors rays = CameraRays(eye, 0.3F, kSize);
  const Vectors wild = RandomVectors(rays.Count(), 2, 3), origins = RandomVectors(rays.Count(), 1.5, 4);
  for (i32 i = 0; i < rays.Count(); i += 7) rays.Set(i, i % 5 == 0 ? Point{NAN, 0, 1} : wild(i));

  const Hits nearest = Eye(scene.context, eye, rays, 2, kSize.width), own = PerOrigin(scene.context, origins, rays);
  const Hits layers = Layers(scene.context, eye, rays, kDepth, 2, kSize.width);
  const Shadows shadows = Shadow(scene.context, eye, rays, 0, kSize.width);
  for (i32 i = 0; i < rays.Count(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(At(nearest, i), At(Eye(scene.context, eye, {rays(i)}, 2)));
    ASSERT_EQ(At(own, i), At(PerOrigin(scene.context, {origins(i)}, {rays(i)})));
    ASSERT_EQ(shadows.occluder[i], Shadow(scene.context, eye, {rays(i)}).occluder[0]);
    const Hits alone = Layers(scene.context, eye, {rays(i)}, kDepth, 2);
    for (i32 k = 0; k < kDepth; ++k) ASSERT_EQ(At(layers, k * rays.Count() + i), At(alone, k));
  }
}

}  // namespace
}  // namespace vesk::test
