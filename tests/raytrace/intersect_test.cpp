// The four intersection functions.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <string>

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
