// The per-ray arithmetic, and the null checks of every function of the family.
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/support/bits.h"
#include "tests/support/scene.h"

namespace vesk::test {
namespace {

using Words = std::array<u32, 3>;

// Runs of masked and of active rays, and a mixed stretch, in a length that no vector width divides.
class Shading : public testing::Test {
 protected:
  // This is 29 x 7, so the {29, 7} blocks of the eye ray test fill the arrays exactly; a new
  // length needs new block sizes there.
  static constexpr i32 kLen = 203;
  static constexpr f32 kPoint[] = {0.3F, -1.7F, 0.9F};

  Shading() {
    Random random(5);
    // The active stretch holds 0 to 19 rather than one value, so a function that tests for zero or
    // one instead of for the sign fails.
    for (i32 i = 0; i < kLen; ++i) mask[i] = i < 20 ? -1 : i < 40 ? i - 20 : random.Int(-2, 2);
  }

  // The product of two floats is exact in double, so in the sums built from it only the additions
  // round, and their order is what the tests hold.
  f64 Product(i32 i, int c) const { return f64{a(i)[c]} * b(i)[c]; }

  // Checks the member `scalars`, so the function under test must have written there. The formula
  // works in double and is rounded to float once, here; it is not called for masked rays, which
  // must hold `masked`.
  void ExpectScalars(const std::function<f64(i32)>& active, f32 masked) {
    std::vector<f32> expected(kLen);
    for (i32 i = 0; i < kLen; ++i) expected[i] = mask[i] < 0 ? masked : static_cast<f32>(active(i));
    EXPECT_TRUE(SameBits(scalars, expected));
  }

  // Unlike the scalar check, this one calls the formula for masked rays too, so each formula has
  // to deal with the mask itself.
  static void ExpectVectors(const Vectors& actual, const std::function<f64(i32, int)>& formula) {
    for (i32 i = 0; i < kLen; ++i) {
      for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(actual(i)[c], static_cast<f32>(formula(i, c)))) << i << ' ' << c;
    }
  }

  // Beyond the first forty rays, NaNs of both signs and both kinds, infinities and -0 lie in each component in turn,
  // on masked and on active rays.
  static Vectors WithSpecials(Vectors vectors, i32 first) {
    const f32 specials[] = {std::numeric_limits<f32>::quiet_NaN(),
                            -std::numeric_limits<f32>::quiet_NaN(),
                            std::numeric_limits<f32>::signaling_NaN(),
                            INFINITY,
                            -INFINITY,
                            -0.0F};
    // A step of 7 moves on by one component and one special value each time: ray 41 gets -0 in z,
    // ray 48 a quiet NaN in x, ray 55 a NaN with its sign set in y.
    for (i32 i = first; i < kLen; i += 7) {
      Point point = vectors(i);
      point[i % 3] = specials[i / 7 % std::size(specials)];
      vectors.Set(i, point);
    }
    return vectors;
  }
  static std::vector<f32> Factors() {
    std::vector<f32> factors = Random(3).Floats(kLen, -3, 3);
    // Ray 43 gets infinity, ray 54 NaN and ray 65 minus infinity, and so on in turn.
    for (i32 i = 43; i < kLen; i += 11) factors[i] = i % 3 == 0 ? NAN : i % 3 == 1 ? INFINITY : -INFINITY;
    return factors;
  }

  // The starts 41 and 44 differ modulo 7, so no ray has a special value in both vectors.
  const Vectors a = WithSpecials(RandomVectors(kLen, 2, 1), 41), b = WithSpecials(RandomVectors(kLen, 2, 2), 44);
  const std::vector<f32> s = Factors();
  std::vector<i32> mask = std::vector<i32>(kLen);
  // Tests that work in place overwrite this copy and then compute what they expect from `a`, so
  // the two must not share storage.
  Vectors out = a;
  // Random contents make an output that was not written show up. The division test takes them as
  // its dividends.
  std::vector<f32> scalars = Random(4).Floats(kLen, -3, 3);
};

TEST_F(Shading, DotAndDistance) {
  EXPECT_EQ(veskDot_32f_P3C1M(a, b, mask.data(), scalars.data(), kLen), StatusOk);
  ExpectScalars([&](i32 i) { return Product(i, 0) + Product(i, 1) + Product(i, 2); }, 0);

  EXPECT_EQ(veskDistAttenuationSO_32f_M(kPoint, a, mask.data(), scalars.data(), kLen), StatusOk);
  const auto square = [&](i32 i, int c) { return (f64{a(i)[c]} - kPoint[c]) * (f64{a(i)[c]} - kPoint[c]); };
  ExpectScalars(
      [&](i32 i) {
        // A NaN compares false with 1 and so goes on to the root, which keeps it; a maximum with
        // its operands the other way round could turn it into 1.
        const f64 squared = (square(i, 1) + square(i, 0)) + square(i, 2);
        return squared < 1 ? 1 : std::sqrt(squared);
      },
      1);

  // Half a unit away counts as one unit away; a point that is not a number gives NaN, not one.
  const f32 light[] = {1, 2, 3};
  // The last point is two units away like the second, but its ray is masked and so gives 1.
  const Vectors points = {{1, 2.5F, 3}, {1, 2, 5}, {NAN, 2, 3}, {1, 2, 5}};
  const i32 hits[] = {0, 1, 0, -1};
  std::vector<f32> distances(4, 9);
  EXPECT_EQ(veskDistAttenuationSO_32f_M(light, points, hits, distances.data(), 4), StatusOk);
  EXPECT_TRUE(SameBits(distances, {1, 2, NAN, 1}));

  // A squared distance just below 1 counts as 1. The squares of x and y are added first: 2^54 + 2^31 + 64, the
  // square of a float's midpoint, then grows by 8 rather than by 4, and the root rounds up.
  const f32 below[] = {0, 0, -8};
  const Vectors far = {{0, 0x1.fffffep-1F, -8}, {2.25F, 1.25F, 0x1p27F}};
  EXPECT_EQ(veskDistAttenuationSO_32f_M(below, far, hits, distances.data(), 2), StatusOk);
  EXPECT_EQ(distances[0], 1);
  // Together 2.25 and 1.25 squared make 6.625, which rounds to 8 where doubles lie 4 apart. Added
  // one by one, 5.0625 would round to 4 and 1.5625 would then be lost.
  EXPECT_EQ(distances[1], 0x1p27F + 16);
}

TEST_F(Shading, SumsKeepTheirOrder) {
  // Adding 1 to 2^60 loses it, so the sum is 1 only if x comes last.
  const Vectors ray = {{1, 0x1p60F, -0x1p60F}}, normal = {{1, 1, 1}}, result(1);
  i32 active = 0;
  f32 dot = 9;
  veskDot_32f_P3C1M(ray, normal, &active, &dot, 1);
  EXPECT_EQ(dot, 0);
  // The reflection adds y and z first, so its dot is 1 and x becomes 1 - 2 x 1 = -1. Added in the
  // order of the plain dot, it would be 0 and x would stay 1.
  veskCastReflectionRay_32f(ray, &active, normal, result, 1);
  EXPECT_EQ(result(0)[0], -1);
  // With the light at the origin the beam is the point itself, so the dot has the same terms as
  // above. The facing, 0.3, has the sign of the dot, so the ray stays active for the next call.
  veskCastShadowSO_32f(Point{}.data(), &kPoint[0], normal, ray, &active, &dot, result, 1);
  EXPECT_EQ(dot, 1);
  // Here the dot is +0, which does not turn the normal.
  veskDotChangeNorm_32f_IM(ray, &active, normal, &dot, 1);
  EXPECT_TRUE(SameBits(dot, 0.0F));
  EXPECT_EQ(normal(0), (Point{1, 1, 1}));
}

TEST_F(Shading, NormalsTurnAgainstTheirRays) {
  EXPECT_EQ(veskDotChangeNorm_32f_IM(b, mask.data(), out, scalars.data(), kLen), StatusOk);
  const auto dot = [&](i32 i) { return Product(i, 0) + Product(i, 1) + Product(i, 2); };
  // The stored dot belongs to the normal as it is after the turn, so for an active ray it is not
  // above zero. A NaN fails the comparison and is stored as NaN.
  ExpectScalars([&](i32 i) { return dot(i) > 0 ? -dot(i) : dot(i); }, 0);
  ExpectVectors(out, [&](i32 i, int c) { return mask[i] >= 0 && dot(i) > 0 ? -a(i)[c] : a(i)[c]; });

  // Only a dot above zero turns the normal: not +0 (1 - 1 + 0), not -0 (three products of -0), not NaN.
  const Vectors rays = {{0.25F, 0, 0}, {0.25F, 0, 0}, {1, 1, 0}, {0, 0, 0}, {NAN, 0, 0}};
  const Vectors normals = {{1, 0, 0}, {-1, 0, 0}, {1, -1, 5}, {-1, -2, -3}, {1, 2, 3}};
  const i32 hits[] = {0, 1, 0, 2, 0};
  std::vector<f32> dots(5, 9);
  EXPECT_EQ(veskDotChangeNorm_32f_IM(rays, hits, normals, dots.data(), 5), StatusOk);
  EXPECT_TRUE(SameBits(dots, {-0.25F, -0.25F, 0, -0.0F, NAN}));
  const Point turned[] = {{-1, -0.0F, -0.0F}, {-1, 0, 0}, {1, -1, 5}, {-1, -2, -3}, {1, 2, 3}};
  // Words are compared because == takes -0 for 0: a turn negates zero components as well, and a
  // normal that is left alone must keep its own.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::bit_cast<Words>(normals(i)), std::bit_cast<Words>(turned[i])) << i;
}

TEST_F(Shading, ReflectionWorksInPlace) {
  // `out` is both the incoming ray and the result. The dot needs all three components of the ray,
  // so none may be overwritten before it is known.
  EXPECT_EQ(veskCastReflectionRay_32f(out, mask.data(), b, out, kLen), StatusOk);
  ExpectVectors(out, [&](i32 i, int c) {
    return mask[i] < 0 ? 0 : a(i)[c] - b(i)[c] * (2 * (Product(i, 0) + (Product(i, 1) + Product(i, 2))));
  });
}

TEST_F(Shading, HitPoints) {
  constexpr f32 kEps = 0.9999F;
  EXPECT_EQ(veskHitPoint3DEpsM0_32f_M(out, b, s.data(), mask.data(), out, kLen, kEps), StatusOk);
  // The direction times kEps is exact in double, and only the product with the factor rounds.
  // Another grouping could change the last bit.
  ExpectVectors(out, [&](i32 i, int c) { return mask[i] < 0 ? 0 : f64{b(i)[c]} * kEps * s[i] + a(i)[c]; });
  EXPECT_EQ(veskHitPoint3DEpsS0_32f_M(kPoint, b, s.data(), mask.data(), out, kLen, kEps), StatusOk);
  ExpectVectors(out, [&](i32 i, int c) { return mask[i] < 0 ? 0 : f64{b(i)[c]} * kEps * s[i] + kPoint[c]; });
}

TEST_F(Shading, AddMulMulLeavesMaskedRaysAlone) {
  EXPECT_EQ(veskAddMulMul_32f_AC1P3IM(kPoint, s.data(), b, mask.data(), out, kLen), StatusOk);
  // Masked rays keep their old sum bit for bit, special values included, rather than having a zero
  // added.
  ExpectVectors(out, [&](i32 i, int c) { return mask[i] < 0 ? a(i)[c] : f64{kPoint[c]} * b(i)[c] * s[i] + a(i)[c]; });

  // The first ray hit triangle 0: 0.5 x 1 x 3 + 1, 2 x 2 x 3 + 1 and -1 x 3 x 3 + 1.
  const f32 tint[] = {0.5F, 2, -1}, factors[] = {3, 5};
  const Vectors colours = {{1, 2, 3}, {1, 1, 1}};
  Vectors sums = {{1, 1, 1}, {7, 7, 7}};
  const i32 hits[] = {0, -1};
  EXPECT_EQ(veskAddMulMul_32f_AC1P3IM(tint, factors, colours, hits, sums, 2), StatusOk);
  EXPECT_EQ(sums(0), (Point{2.5F, 13, -8}));
  EXPECT_EQ(sums(1), (Point{7, 7, 7}));
}

TEST_F(Shading, MaskedProductsKeepTheirSign) {
  EXPECT_EQ(veskMul_32f_C1P3IM(s.data(), mask.data(), out, kLen), StatusOk);
  // The mask is a factor of 0 or 1, not a branch: a masked negative number becomes -0, and a
  // masked infinity or NaN becomes NaN.
  ExpectVectors(out, [&](i32 i, int c) { return f64{a(i)[c]} * s[i] * (mask[i] >= 0); });

  std::vector<f32> values = {-2, INFINITY, 3e38F, -2, 3e38F};
  const i32 some[] = {-1, -1, -1, 0, 0};
  EXPECT_EQ(veskMul_32f_C1IM(std::vector<f32>(5, 3).data(), some, values.data(), 5), StatusOk);
  // 3e38 x 3 still fits a double, so the masked product is 0; in float it would overflow first,
  // and infinity times 0 is NaN. The active one overflows only when it is rounded to float.
  EXPECT_TRUE(SameBits(values, {-0.0F, NAN, 0, -6, INFINITY}));
}

TEST_F(Shading, DivisionWarnsOfActiveZeroDivisorsOnly) {
  // The division overwrites `scalars`, so the dividends are kept for the formula.
  const std::vector<f32> dividends = scalars;
  EXPECT_EQ(veskDiv_32f_C1IM(s.data(), mask.data(), scalars.data(), kLen), StatusOk);
  // A masked quotient is plain +0 whatever its operands, unlike the masked products, which keep a
  // sign or a NaN.
  ExpectScalars([&](i32 i) { return f64{dividends[i]} / s[i]; }, 0);

  const f32 divisors[] = {0, -0.0F, -0.0F, 0, 2, NAN, -0.0F, 0};
  const std::vector<f32> given = {3, 3, -3, 0, 1, 1, -0.0F, NAN};
  std::vector<f32> values = given;
  EXPECT_EQ(veskDiv_32f_C1IM(divisors, std::vector<i32>(8).data(), values.data(), 8), StatusDivByZero);
  // A divisor of -0 counts as +0: 3 / -0 gives plus infinity and -3 / -0 minus infinity, so the
  // dividend alone decides the sign.
  EXPECT_TRUE(SameBits(values, {INFINITY, INFINITY, -INFINITY, NAN, 0.5F, NAN, NAN, NAN}));
  // Zero or NaN over zero gives one fixed NaN with its sign bit set, also where the dividend is
  // already a NaN.
  for (int i : {3, 6, 7}) EXPECT_EQ(std::bit_cast<u32>(values[i]), 0xFFC00000) << i;
  // Each zero divisor warns alone, whatever its dividend.
  for (int i = 0; i < 8; ++i) {
    if (divisors[i] != 0) continue;
    f32 value = given[i];
    const i32 active = 0;
    EXPECT_EQ(veskDiv_32f_C1IM(&divisors[i], &active, &value, 1), StatusDivByZero) << i;
  }

  const i32 some[] = {-1, -1, -1, -1, 0, 0, -1, -1};
  // The zero divisors are now all masked, so there is no warning. The values are those the first
  // call left: 0.5 / 2 gives 0.25, and the masked infinities and NaNs become 0.
  EXPECT_EQ(veskDiv_32f_C1IM(divisors, some, values.data(), 8), StatusOk);
  EXPECT_TRUE(SameBits(values, {0, 0, 0, 0, 0.25F, NAN, 0, 0}));
}

TEST_F(Shading, ShadowRaysGoToTheSurfacesThatFaceTheLight) {
  // Facings of +0 and -0 give products of -0 and +0, which are not above zero. The last two rays meet the
  // surface at exactly the grazing limit, which is lit, and a hair below it, which is not, though still above
  // pi / 1800 in double.
  constexpr f32 kLimit = 0.0017453292F;
  const f32 light[] = {1, 1, 2};
  // Unless set otherwise, a beam is (4, 5, 0) - (1, 1, 2) = (3, 4, -2), and its dot with the
  // normal is -2.
  Vectors points(10, {4, 5, 0}), normals(10, {0, 0, 1});
  points.Set(2, {4, 5, 1.999F});
  points.Set(5, {4, 5, 6});
  normals.Set(8, {0, kLimit / 4, 0});
  // The dot falls short of the limit by 3e-11, less than half a float's spacing there, so rounding
  // it to float before the comparison would make this ray lit.
  normals.Set(9, {-1e-11F, kLimit / 4, 0});
  const Vectors beams(10, {9, 9, 9});
  const f32 facing[] = {-0.5F, 0.5F, -0.5F, -0.5F, NAN, 1, 0, -0.0F, 0.5F, 0.5F};
  std::vector<i32> lit = {7, 7, 7, -5, 7, 0, 0, 0, 0, 0};
  std::vector<f32> dots(10, 9);
  EXPECT_EQ(veskCastShadowSO_32f(light, facing, normals, points, lit.data(), dots.data(), beams, 10), StatusOk);
  // A lit ray keeps the number it came with and an unlit one becomes -1, but a ray that was masked
  // already keeps its own negative number, here -5.
  EXPECT_EQ(lit, (std::vector<i32>{7, -1, -1, -5, -1, 0, -1, -1, 0, -1}));
  // The dot is stored as a magnitude: the first ray's is -2, agrees in sign with its facing of
  // -0.5, and comes out as 2. The limit applies to this dot without dividing by the beam's length.
  EXPECT_TRUE(SameBits(dots, {2, 0, 0, 0, 0, 4, 0, 0, kLimit, 0}));
  const Point expected[] = {{3, 4, -2}, {}, {}, {}, {}, {3, 4, 4}, {}, {}, {3, 4, -2}, {}};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::bit_cast<Words>(beams(i)), std::bit_cast<Words>(expected[i])) << i;
}

TEST_F(Shading, EyeRaysOfABlockContinueTheImage) {
  const Point right = b(0), down = b(1);
  EXPECT_EQ(veskCastEye_32f(kPoint, right.data(), down.data(), 2, -3, {32, 8}, out, {29, 7}), StatusOk);
  ExpectVectors(out, [&](i32 i, int c) {
    // The block's place is counted in steps of {32, 8}, not in its own size of {29, 7}: 2 x 32 =
    // 64 and -3 x 8 = -24. The output itself runs row by row, 29 rays to a row.
    const i32 x = 64 + i % 29, y = -24 + i / 29;
    return f64{right[c]} * x + (f64{down[c]} * y + kPoint[c]);
  });

  // A block's first column can lie beyond 32 bits.
  EXPECT_EQ(veskCastEye_32f(kPoint, right.data(), down.data(), 1 << 20, 0, {1 << 12, 8}, out, {29, 7}), StatusOk);
  // 2^20 x 2^12 is 2^32, so the first column has to be worked out in more than 32 bits; the row
  // term starts from 0.
  ExpectVectors(out,
                [&](i32 i, int c) { return right[c] * (0x1p32 + i % 29) + (f64{down[c]} * (i / 29) + kPoint[c]); });

  // The row's term and the origin are added first. Here the two products nearly cancel, and any other order rounds
  // differently.
  const f32 across[] = {0x1.c00e22p+0F, 0, 0}, up[] = {-0x1.a41498p+0F, 0, 0}, corner[] = {0x1.591868p-1F, 0, 0};
  constexpr i32 kColumn = 1827316354, kRow = 1949004333;
  EXPECT_EQ(veskCastEye_32f(corner, across, up, kColumn, kRow, {1, 1}, out, {1, 1}), StatusOk);
  EXPECT_EQ(out(0)[0], static_cast<f32>(f64{across[0]} * kColumn + (f64{up[0]} * kRow + corner[0])));
  // This holds the numbers themselves to their purpose: if both orders gave the same float, the
  // check above would prove nothing.
  EXPECT_NE(out(0)[0], static_cast<f32>((f64{across[0]} * kColumn + f64{up[0]} * kRow) + corner[0]));
}

// Hands out valid arguments for one ray, but null for the pointer with the given number.
class Arguments {
 public:
  // Numbers count from 0 in the order the pointers are handed out. C++ leaves the evaluation order
  // of a call's arguments open, so a number does not name a fixed parameter, and the tests rely on
  // totals only.
  explicit Arguments(int nullAt) : nullAt_(nullAt) {}

  template <class T>
  T* Maybe(T* pointer) {
    return handedOut_++ == nullAt_ ? nullptr : pointer;
  }
  f32* F() { return Maybe(floats); }
  i32* I() { return Maybe(integers); }
  // Counts as one pointer for each plane and one for the table. All planes share one buffer, and
  // there is room for three tables in one call.
  f32* const* Table(int planes = 3) {
    auto& table = tables_[tableCount_++];
    for (int i = 0; i < planes; ++i) table[i] = F();
    return Maybe(table.data());
  }
  const VeskIntersectContext* Context(bool withBound = true) {
    // Without a bound the box is null but takes no number, so that null has to be accepted and not
    // refused.
    context_ = {withBound ? Maybe(&scene.box) : nullptr, Maybe(scene.accel.data()), Maybe(scene.tree.root)};
    return Maybe(&context_);
  }
  // Means something only after the arguments were handed out. False then says that the number lies
  // beyond the last pointer and all of them were valid.
  bool GaveNull() const { return nullAt_ < handedOut_; }

  Scene scene{Soup(1, 1), kOneLeaf};
  // Serves as input and output alike. As a divisor, 2 keeps the division from returning its
  // warning, and the zeros below make the ray active.
  f32 floats[3] = {2, 2, 2};
  i32 integers[3] = {};

 private:
  int nullAt_, handedOut_ = 0, tableCount_ = 0;
  std::array<f32*, 3> tables_[3] = {};
  VeskIntersectContext context_{};
};

TEST(RayArguments, EveryNullPointerIsRefusedAndSomeEvenWithoutRays) {
  using A = Arguments&;
  const struct {
    int testedFirst;  // How many of the pointers are refused for a count of 0 as well.
    VeskStatus (*call)(A, i32);
  } functions[] = {
      {4, [](A a, i32 n) { return veskAddMulMul_32f_AC1P3IM(a.F(), a.F(), a.Table(), a.I(), a.Table(), n); }},
      {1,
       [](A a, i32 n) {
         return veskCastEye_32f(a.F(), a.F(), a.F(), 0, 0, {}, a.Table(), {1, n});
       }},
      {4, [](A a, i32 n) { return veskCastReflectionRay_32f(a.Table(), a.I(), a.Table(), a.Table(), n); }},
      {6,
       [](A a, i32 n) { return veskCastShadowSO_32f(a.F(), a.F(), a.Table(), a.Table(), a.I(), a.F(), a.Table(), n); }},
      {3, [](A a, i32 n) { return veskDistAttenuationSO_32f_M(a.F(), a.Table(), a.I(), a.F(), n); }},
      {2, [](A a, i32 n) { return veskDiv_32f_C1IM(a.F(), a.I(), a.F(), n); }},
      {4, [](A a, i32 n) { return veskDotChangeNorm_32f_IM(a.Table(), a.I(), a.Table(), a.F(), n); }},
      {4, [](A a, i32 n) { return veskDot_32f_P3C1M(a.Table(), a.Table(), a.I(), a.F(), n); }},
      {5, [](A a, i32 n) { return veskHitPoint3DEpsM0_32f_M(a.Table(), a.Table(), a.F(), a.I(), a.Table(), n, 1); }},
      {4, [](A a, i32 n) { return veskHitPoint3DEpsS0_32f_M(a.F(), a.Table(), a.F(), a.I(), a.Table(), n, 1); }},
      {3, [](A a, i32 n) { return veskMul_32f_C1IM(a.F(), a.I(), a.F(), n); }},
      {3, [](A a, i32 n) { return veskMul_32f_C1P3IM(a.F(), a.I(), a.Table(), n); }},
      {3, [](A a, i32 n) { return veskTriangleNormal_32f(a.F(), a.I(), a.F(), n); }},
      {2, [](A a, i32 n) { return veskSurfFlatNormal_32f(a.F(), a.I(), a.Table(), n); }},
      {5, [](A a, i32 n) { return veskSurfSmoothNormal_32f(a.F(), a.I(), a.I(), a.Table(2), a.Table(), n, 3); }},
      {2, [](A a, i32 n) { return veskSetBoundBox_32f(a.F(), n, a.Maybe(&a.scene.box)); }},
      {3, [](A a, i32 n) { return veskTriangleAccelInit(a.Maybe(a.scene.accel.data()), a.F(), a.I(), n); }},
      {3, [](A a,
             i32 n) { return veskIntersectEyeSO_32f(a.F(), a.Table(), a.F(), a.Table(2), a.I(), a.Context(), n, 1); }},
      {3, [](A a,
             i32 n) { return veskIntersectMO_32f(a.Table(), a.Table(), a.F(), a.Table(2), a.I(), a.Context(), 1, n); }},
      {3, [](A a, i32 n) { return veskIntersectAnySO_32f(a.F(), a.Table(), a.I(), a.I(), n, n, a.Context(false)); }},
      {3,
       [](A a, i32 n) {
         return veskIntersectMultipleSO_32f(a.F(), a.Table(), a.F(), a.Table(2), a.I(), 1, 1, n, a.Context());
       }},
  };
  for (const auto& function : functions) {
    SCOPED_TRACE(&function - functions);
    int refusedWithoutRays = 0;
    // Tries each pointer in turn and ends after the first round in which none was null, so the
    // loop needs no pointer count for each function.
    for (int nullAt = 0;; ++nullAt) {
      // Each call needs arguments of its own, as the numbering runs on from call to call and
      // outputs may be written.
      Arguments none(nullAt), negative(nullAt), one(nullAt);
      const VeskStatus withoutRays = function.call(none, 0);
      refusedWithoutRays += withoutRays == StatusNullPointer;
      // A negative count must behave as 0 does, down to which null pointers it refuses.
      EXPECT_EQ(function.call(negative, -1), withoutRays) << nullAt;
      EXPECT_TRUE(none.floats[0] == 2 && none.integers[0] == 0);
      // Both calls hand out the same number of pointers, so `none` tells whether this one got a
      // null as well. With one ray, each null is refused.
      EXPECT_EQ(function.call(one, 1), none.GaveNull() ? StatusNullPointer : StatusOk) << nullAt;
      // Leaves before the check below, since a call with valid pointers may write its outputs; a
      // refused one must not.
      if (!one.GaveNull()) break;
      EXPECT_TRUE(one.floats[0] == 2 && one.integers[0] == 0);
    }
    EXPECT_EQ(refusedWithoutRays, function.testedFirst);
  }
  EXPECT_EQ(veskTriangleAccelGetSize(nullptr), StatusNullPointer);
}

}  // namespace
}  // namespace vesk::test
