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
  // The largest magnitude on another axis, of a minimum and of a maximum.
  const auto padded = [](std::array<f64, 6> bounds, f64 largest) {
    std::array<f32, 6> box;
    for (int i = 0; i < 6; ++i) box[i] = static_cast<f32>(bounds[i] + (i < 3 ? -1 : 1) * largest * f64{1e-4F});
    return box;
  };
  EXPECT_EQ(BoxOf({1, -3, -500, 2, 40, 7}, 2), padded({1, -3, -500, 2, 40, 7}, 500));
  EXPECT_EQ(BoxOf({1, -3, -5, 2, 40, 7}, 2), padded({1, -3, -5, 2, 40, 7}, 40));
  // The pad stays a double: rounded to float first, it would move both ends of x here, and of z, by a float.
  constexpr f32 kOffGrid = 0x1.c2497p+0F;
  EXPECT_EQ(BoxOf({kOffGrid, 0.5F, -kOffGrid}, 1),
            padded({kOffGrid, 0.5F, -kOffGrid, kOffGrid, 0.5F, -kOffGrid}, kOffGrid));
  EXPECT_GT(BoxOf({0, 0, 0}, 1)[3], 0);

  const f32 huge = std::bit_cast<f32>(0x7F7FF971);
  EXPECT_EQ(BoxOf({0}, 0), (std::array{huge, huge, huge, -huge, -huge, -huge}));
}

TEST(BoundBox, EachEndIsPaddedInDoubleAndRoundedOnce) {
  // The largest magnitude is 43.52092742919922 of the lower x: its pad, 43.52092742919922 * 1e-4F, is no float. Added
  // to the upper x and rounded once, it gives 14.310641288757324; rounded first, a unit more.
  const f32 lo = -43.52092742919922F, hi = 14.306289672851562F;
  const f32 vertices[] = {lo, 1, -2, hi, 3, 0.5F};
  BoundBox box;
  ASSERT_EQ(veskSetBoundBox_32f(vertices, 2, &box), StatusOk);
  const f64 pad = 43.52092742919922 * f64{1e-4F};
  EXPECT_EQ(box.maxX, 14.310641288757324F);
  EXPECT_EQ(box.maxX, static_cast<f32>(hi + pad));
  EXPECT_EQ(box.minX, static_cast<f32>(lo - pad));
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
      // N = (-a, -b, 1): the plane counts as perpendicular to z only if both a and b are below 2^-52.
      {{{{1, 0, 0x1p-52F}, {0, 1, 0}, {0, 0, 0}}}, {0x21, -0x1p-52F, 0, 0, 0, 0, 0, 1, 1, 0}},
      {{{{1, 0, 0x1.fffffep-53F}, {0, 1, 0}, {0, 0, 0}}}, {0x80000021, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
      {{{{1, 0, 0}, {0, 1, 0x1p-52F}, {0, 0, 0}}}, {0x21, 0, 0, -0x1p-52F, 0, 0, 0, 1, 1, 0}},
      {{{{1, 0, 0}, {0, 1, 0x1.fffffep-53F}, {0, 0, 0}}}, {0x80000021, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
      // N = (24.5 (1 - 2^-25), -0.5, 49) and e1 = (1, 49 (1 - 2^-25), 0): as products with 1 / 49, nP and e1Q round
      // down to 0.5 - 2^-25 and 1 - 2^-24, where the quotients, ties of floats, would round to 0.5 and 1.
      {{{{1, 49, 0}, {1, 98, 0.5F}, {0, 49 * 0x1p-25F, 0}}},
       {0x21, 0x1.fffffep-2F, 0, -0x1.4e5e0ap-7F, 0, 0x1.88p-20F, 0x1.4e5e0ap-6F, 2, 0x1.4e5e0ap-6F, 0x1.fffffep-1F}},
      // In planes across x and across y.
      {{{{5, 0, 0}, {5, 1, 0}, {5, 0, 1}}}, {0x80000006, 0, 5, 0, 0, 1, 1, -1, 0, -1}},
      {{{{0, -2, 0}, {1, -2, 0}, {0, -2, 3}}}, {0x80000012, 0, -2, 0, 0, 3, 1 / 3.0F, -1, 0, -1}},
  };
  using Words = std::array<u32, 10>;
  TestMesh all;
  for (const auto& [corners, expected] : cases) {
    EXPECT_EQ(std::bit_cast<Words>(AccelOf(corners)), std::bit_cast<Words>(expected));
    all.Add(corners);
  }
  // Each record comes from its own triangle.
  const Scene together(all, kOneLeaf);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(std::bit_cast<Words>(together.accel[i]), std::bit_cast<Words>(cases[i].expected)) << i;
  }

  // A NaN in the first corner's x spoils the ratios of this record along x, and no word that does not depend on it.
  const TriangleAccel spoilt = AccelOf({{{NAN, 1, 0}, {0, 0, 1}, {0, 0, 0}}});
  EXPECT_EQ(spoilt.code, 0x06U);
  EXPECT_TRUE(std::isnan(spoilt.nP) && std::isnan(spoilt.nQ));
  const std::vector<f32> kept = {spoilt.planeK, spoilt.v2P, spoilt.v2Q, spoilt.e2P, spoilt.e2Q, spoilt.e1P, spoilt.e1Q};
  EXPECT_TRUE(SameBits(kept, {0, 0, 0, 0, 1, 1, 0}));

  // Ties go to the earlier axis.
  EXPECT_EQ(AccelOf({{{1, -1, 0}, {0, 0, 1}, {0, 0, 0}}}).code, 0x06U);
  EXPECT_EQ(AccelOf({{{1, 0, -1}, {0, 1, 0}, {0, 0, 0}}}).code, 0x06U);
  EXPECT_EQ(AccelOf({{{0, 1, -1}, {1, 0, 0}, {0, 0, 0}}}).code, 0x12U);
}

TEST(TriangleAccel, ANormalThatIsNaNAlongItsAxisIsNoDegenerateOne) {
  // The third corner is NaN in x and y, and so is every component of the normal: its largest is taken to be x's, and
  // only N[k] = 0 makes the record all zero. Every field that comes from the NaNs is NaN; the corner's z is kept.
  const TestMesh mesh = {{{{1, 0, 0}, {0, 1, 0}, {NAN, NAN, 0.25F}}}};
  TriangleAccel accel;
  ASSERT_EQ(veskTriangleAccelInit(&accel, mesh.vertices.data(), mesh.triangles.data(), 1), StatusOk);
  EXPECT_EQ(accel.code, 0x06U);
  EXPECT_EQ(accel.v2Q, 0.25F);
  for (const f32 field : {accel.nP, accel.planeK, accel.nQ, accel.v2P, accel.e2P, accel.e2Q, accel.e1P, accel.e1Q}) {
    EXPECT_TRUE(std::isnan(field));
  }
}

TEST(Normals, OfTrianglesFollowTheRightHandAndVanishWhenTiny) {
  const TestMesh mesh = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
                         {{{0, 4, 3}, {2, 0, 0}, {0, 0, 0}}},
                         {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
                         {{{1e-4F, 0, 0}, {0, 1e-4F, 0}, {0, 0, 0}}},
                         {{{1e-3F, 0, 0}, {0, 1e-3F, 0}, {0, 0, 0}}},
                         // Its squared length is exactly 2^-52, which is not below the limit.
                         {{{0x1p-13F, 0, 0}, {0, 0x1p-13F, 0}, {0, 0, 0}}},
                         // One float shorter, it is.
                         {{{0x1p-13F, 0, 0}, {0, 0x1.fffffep-14F, 0}, {0, 0, 0}}},
                         // A NaN in any coordinate is not a short normal.
                         {{{NAN, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
                         {{{1, 0, 0}, {0, NAN, 0}, {0, 0, 0}}},
                         {{{1, 0, 0}, {0, 1, 0}, {0, 0, NAN}}},
                         // Its normal's x is 49 (1 - 2^-25) and its length 49: the quotient is a tie of floats and
                         // rounds to 1, where the product with 1 / 49 would give 1 - 2^-24, and so would the length
                         // if x were added last.
                         {{{0x1.87f062p-7F, 49, 0x1.88p-20F}, {0x1.f6e32p-13F, 1, 1}, {0, 0, 0}}}};
  std::vector<f32> normals(33, 9);
  EXPECT_EQ(veskTriangleNormal_32f(mesh.vertices.data(), mesh.triangles.data(), normals.data(), 11), StatusOk);
  EXPECT_TRUE(SameBits(std::vector(normals.begin(), normals.begin() + 30),
                       {0, 0, 1, 0, 0.6F, -0.8F, 0,   0,   0,   0,   0,   0,   0,   0,   1,
                        0, 0, 1, 0, 0,    0,     NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN}));
  EXPECT_TRUE(SameBits(std::vector(normals.begin() + 30, normals.end()), {1, -0x1.ffeb9ap-13F, 0x1.210f44p-18F}));
}

TEST(Normals, FlatOnesAreCopiedBitForBit) {
  const u32 faces[] = {1, 0x80000000, 0x7F800000, 0x7FA00001, 0x80000000, 0x3F800000, 4, 5, 6};
  // No ray's triangle has the ray's own number. Every negative index is a miss.
  const i32 triangles[] = {-1, 2, 0, INT32_MIN, 1, -2};
  const Vectors normals(6, {9, 9, 9});
  f32* const* planes = normals;
  EXPECT_EQ(veskSurfFlatNormal_32f(reinterpret_cast<const f32*>(faces), triangles, planes, 6), StatusOk);
  for (i32 i = 0; i < 6; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      const u32 expected = triangles[i] < 0 ? 0 : faces[3 * triangles[i] + axis];
      EXPECT_EQ(std::memcmp(planes[axis] + i, &expected, 4), 0) << i << ' ' << axis;
    }
  }
}

TEST(Normals, SmoothOnesBlendTheCornersAndNormalise) {
  using Words = std::array<u32, 3>;
  // Corner normal 5 has a squared length of exactly 2^-23, which is not below the limit; one float shorter on each
  // axis, corner normal 6 has.
  const f32 corners[] = {
      2, 0, 0, -2, 0, 0, 0, 3, 0, 0, 0, 4, 1e-4F, 0, 0, 0x1p-12F, 0x1p-12F, 0, 0x1.fffffep-13F, 0x1.fffffep-13F, 0};
  const i32 index[] = {0, 1, 2, -1, -1, 0, 2, 3, -1, -1, 4, 4, 4, -1, -1, 5, 5, 5, -1, -1, 6, 6, 6};
  const i32 triangles[] = {0, 0, 1, 2, INT32_MIN, 3, 4};
  const f32 u[] = {1, 0.5F, 0, 0.25F, 1, 1, 1}, v[] = {0, 0.5F, 0.5F, 0.25F, 0, 0, 0};
  const f32* const weights[] = {u, v};
  const Vectors normals(7, {9, 9, 9});
  EXPECT_EQ(veskSurfSmoothNormal_32f(corners, index, triangles, weights, normals, 7, 5), StatusOk);
  const f32 diagonal = 0x1p-12F / std::sqrt(0x1p-23F);
  const Point expected[] = {{1, 0, 0}, {}, {0, 0.6F, 0.8F}, {}, {}, {diagonal, diagonal, 0}, {}};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(std::bit_cast<Words>(normals(i)), std::bit_cast<Words>(expected[i])) << i;

  // A NaN in any component of any corner makes every component NaN; a negative index other than -1 is a miss.
  for (int at = 0; at < 9; ++at) {
    f32 three[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    three[at] = NAN;
    const i32 entries[] = {0, 1, 2}, hit[] = {0, -2};
    const f32 third[] = {0.25F, 0.5F}, alsoThird[] = {0.25F, 0.5F};
    const f32* const blend[] = {third, alsoThird};
    const Vectors normal(2, {9, 9, 9});
    EXPECT_EQ(veskSurfSmoothNormal_32f(three, entries, hit, blend, normal, 2, 3), StatusOk);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isnan(normal(0)[c])) << at << ' ' << c;
    EXPECT_EQ(std::bit_cast<Words>(normal(1)), Words{}) << at;
  }
}

TEST(Normals, SmoothOnesRoundTheThirdWeightAndTheLengthToFloat) {
  Random random(1);
  const i32 index[] = {0, 1, 2}, triangle = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<f32> n = random.Floats(9, -1, 1), uv = random.Floats(2, 0, 0.3);
    if (round == 0) {
      // 1 - u lies halfway between two floats. (1 - u) - v is the double just below, which rounds down; in
      // 1 - (u + v) the sum rounds, the difference is a tie of doubles and gives 1 - u back, which rounds up.
      // The first corner cancels the third, so the difference shows.
      n = {-3, 1, 0, 0, 0, 0, 1, 0, 0};
      uv = {0x1.000002p-2F, 0x1.4p-54F};
    }
    if (round == 1) {
      // The first corner alone, whose length squared rounds to another float if z is not added last.
      n = {0x1.7ccp+0F, 0x1.662p+0F, 0x1.7e94f6p-26F, 0, 0, 0, 0, 0, 0};
      uv = {1, 0};
    }
    if (round == 2) {
      // The corners' terms of x add up to 1 + 2^-53 - 1: added in order they cancel, and the normal is (0, 1, 0); the
      // last two added first would leave 2^-53.
      n = {2, 1, 0, 0x1p-51F, 0, 0, -4, 0, 0};
      uv = {0.5F, 0.25F};
    }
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
