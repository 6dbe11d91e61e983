// The box, the accelerator records and the normals.
#include "tests/support/scene.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "tests/support/bits.h"

namespace vesk::test {
namespace {

std::array<f32, 6> BoxOf(const std::vector<f32>& vertices, i32 count) {
  BoundBox box;
  EXPECT_EQ(veskSetBoundBox_32f(vertices.data(), count, &box), StatusOk);
  return std::bit_cast<std::array<f32, 6>>(box);
}

TEST(BoundBox, IsPaddedByTheLargestMagnitudeAndPassesOverNaN) {
  EXPECT_EQ(BoxOf({NAN, 0, 1, 0, 1, 0, 1, NAN, 0}, 3), (std::array{-1e-4F, -1e-4F, -1e-4F, 1.0001F, 1.0001F, 1.0001F}));
  EXPECT_EQ(BoxOf({-10000, 2, 4}, 1), (std::array<f32, 6>{-10001, 1, 3, -9999, 3, 5}));
  EXPECT_GT(BoxOf({0, 0, 0}, 1)[3], 0);

  const f32 huge = std::bit_cast<f32>(0x7F7FF971);
  EXPECT_EQ(BoxOf({0}, 0), (std::array{huge, huge, huge, -huge, -huge, -huge}));
}

TriangleAccel AccelOf(const Corners& corners) { return Scene({corners}, kOneLeaf).accel[0]; }

TEST(TriangleAccel, ProjectsAlongTheDominantAxis) {
  i32 size = 0;
  EXPECT_EQ(veskTriangleAccelGetSize(&size), StatusOk);
  EXPECT_EQ(size, 40);

  const struct {
    Corners corners;
    TriangleAccel expected;
  } cases[] = {
      {{{{3, 2, 7}, {1, 6, 7}, {1, 2, 7}}}, {0x80000021, 0, 7, 0, 1, 2, 0, 0.5F, 0.25F, 0}},
      // N = (-2, 4, -2): along y, the edges change sign.
      {{{{1, 3, 5}, {3, 3, 3}, {1, 2, 3}}}, {0x12, -0.5F, 2, -0.5F, 1, 3, -0.5F, -0.0F, -0.0F, -0.5F}},
      {{{{1, 1, 1}, {2, 2, 2}, {4, 4, 4}}}, {}},
  };
  for (const auto& [corners, expected] : cases) {
    using Words = std::array<u32, 10>;
    EXPECT_EQ(std::bit_cast<Words>(AccelOf(corners)), std::bit_cast<Words>(expected));
  }

  // Ties go to the earlier axis.
  EXPECT_EQ(AccelOf({{{1, -1, 0}, {0, 0, 1}, {0, 0, 0}}}).code, 0x06U);
  EXPECT_EQ(AccelOf({{{1, 0, -1}, {0, 1, 0}, {0, 0, 0}}}).code, 0x06U);
  EXPECT_EQ(AccelOf({{{0, 1, -1}, {1, 0, 0}, {0, 0, 0}}}).code, 0x12U);
}

TEST(Normals, OfTrianglesFollowTheRightHandAndVanishWhenTiny) {
  const TestMesh mesh = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
                         {{{0, 4, 3}, {2, 0, 0}, {0, 0, 0}}},
                         {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
                         {{{1e-4F, 0, 0}, {0, 1e-4F, 0}, {0, 0, 0}}},
                         {{{1e-3F, 0, 0}, {0, 1e-3F, 0}, {0, 0, 0}}}};
  std::vector<f32> normals(15, 9);
  EXPECT_EQ(veskTriangleNormal_32f(mesh.vertices.data(), mesh.triangles.data(), normals.data(), 5), StatusOk);
  EXPECT_EQ(normals, (std::vector<f32>{0, 0, 1, 0, 0.6F, -0.8F, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(Normals, FlatOnesAreCopiedBitForBit) {
  const u32 faces[] = {1, 2, 3, 0x7FA00001, 0x80000000, 0x3F800000};
  const i32 triangles[] = {-1, 1};
  const Vectors normals(2, {9, 9, 9});
  f32* const* planes = normals;
  EXPECT_EQ(veskSurfFlatNormal_32f(reinterpret_cast<const f32*>(faces), triangles, planes, 2), StatusOk);
  EXPECT_EQ(normals(0), Point{});
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(std::memcmp(planes[axis] + 1, faces + 3 + axis, 4), 0) << axis;
}

TEST(Normals, SmoothOnesBlendTheCornersAndNormalise) {
  const f32 corners[] = {2, 0, 0, -2, 0, 0, 0, 3, 0, 0, 0, 4, 1e-4F, 0, 0};
  const i32 index[] = {0, 1, 2, -1, -1, 0, 2, 3, -1, -1, 4, 4, 4};
  const i32 triangles[] = {0, 0, 1, 2, -1};
  const f32 u[] = {1, 0.5F, 0, 0.25F, 1}, v[] = {0, 0.5F, 0.5F, 0.25F, 0};
  const f32* const weights[] = {u, v};
  const Vectors normals(5, {9, 9, 9});
  EXPECT_EQ(veskSurfSmoothNormal_32f(corners, index, triangles, weights, normals, 5, 5), StatusOk);
  const Point expected[] = {{1, 0, 0}, {}, {0, 0.6F, 0.8F}, {}, {}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(normals(i), expected[i]) << i;
}

TEST(Normals, SmoothOnesRoundTheThirdWeightAndTheLengthToFloat) {
  Random random(1);
  const i32 index[] = {0, 1, 2}, triangle = 0;
  for (int round = 0; round < 200; ++round) {
    const std::vector<f32> n = random.Floats(9, -1, 1), uv = random.Floats(2, 0, 0.3);
    const f64 u = uv[0], v = uv[1], w = static_cast<f32>(1 - u - v);
    const auto blend = [&](int c) { return u * n[c] + v * n[3 + c] + w * n[6 + c]; };
    const f32 length = std::sqrt(static_cast<f32>(blend(0) * blend(0) + blend(1) * blend(1) + blend(2) * blend(2)));

    const f32* const weights[] = {uv.data(), uv.data() + 1};
    const Vectors normal(1);
    veskSurfSmoothNormal_32f(n.data(), index, &triangle, weights, normal, 1, 3);
    for (int c = 0; c < 3; ++c) ASSERT_EQ(normal(0)[c], static_cast<f32>(blend(c) / length));
  }
}

}  // namespace
}  // namespace vesk::test
