#include <cmath>
#include <iterator>
#include <limits>

#include "frame/checked.h"
#include "tests/support/sparse.h"
#include "tests/volume/remap/cases.h"
#include "tests/volume/warp/formula.h"

namespace vesk::test {
namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr WarpAffineCoeffs3D kIdentity = Shift(0, 0, 0);

// The voxels of a box, x fastest. They are then reset, so that a write outside the box is all that shows.
template <class T>
std::vector<T> TakeBox(StridedVolume<T>& volume, VeskCuboid box) {
  std::vector<T> voxels;
  volume.ForEach([&](i32 x, i32 y, i32 z) {
    if (x < box.x || y < box.y || z < box.z) return;
    if (x >= box.x + box.width || y >= box.y + box.height || z >= box.z + box.depth) return;
    voxels.push_back(volume.At(x, y, z));
    volume.Set(x, y, z, Unwritten<T>());
  });
  return voxels;
}

template <class T>
class WarpVolume : public testing::Test {};
TYPED_TEST_SUITE(WarpVolume, VoxelTypes);

TYPED_TEST(WarpVolume, MatchesTheFormulaForEveryCodeBoxAndStep) {
  using T = TypeParam;
  // Steps of a tenth or a third bring many positions within rounding of a voxel centre or of a face.
  const struct {
    VeskVolume extent;
    VeskCuboid voi;
    WarpAffineCoeffs3D matrix;
  } cases[] = {
      {{15, 6, 5}, {0, 0, 0, 15, 6, 5}, {{{10, 0, 0, 4}, {0, 3, 0, -9}, {0, 0, 3, 0}}}},
      {{15, 6, 5}, {2, 1, 3, 9, 9, 3}, {{{-10, 1, 0, 140}, {0, -3, 1, 12}, {0, 1, 3, -10}}}},
      {{9, 7, 6}, {0, 0, 0, 9, 7, 6}, {{{14.3, -2.1, 3.7, 9.2}, {0.31, 0.9, -0.2, 0.4}, {-0.23, 0.1, 0.8, 1.9}}}},
      {{9, 7, 6}, {0, 0, 0, 9, 7, 6}, {{{3, 1, 2, 17}, {1, 2, 1, -7}, {-1, 1, 2, 1}}}},
      {{9, 7, 6}, {1, 2, 3, 7, 4, 2}, {{{1.3, 0.7, 0.9, 2}, {0.1, 0.7, 0.3, 0}, {-0.3, 0.1, 0.6, 1}}}},
      {{8, 6, 7}, {0, 1, 2, 8, 5, 5}, {{{-12.7, 0.2, 0, 140}, {0.1, -0.9, 0.3, 8}, {0, 0.2, -1.1, 7}}}},
      {{6, 7, 3}, {2, 0, 1, 4, 7, 2}, {{{11, 0, 0, 4}, {0, -1, 0.5, 6}, {0.2, 0, 1, 1}}}},
      // Boxes on plane 1 alone, and on the last plane alone, reached by a z that the inverse keeps whole.
      {{7, 6, 5}, {2, 1, 1, 4, 4, 1}, {{{1.6, 0.2, 0.3, 3}, {0, 1.25, -0.7, 2}, {0, 0, 1, 2}}}},
      {{7, 6, 5}, {1, 2, 4, 4, 4, 1}, {{{1.6, 0.2, 0.3, 3}, {0, 1.25, -0.7, 2}, {0, 0, 1, -1}}}},
      {{9, 3, 6}, {0, 0, 0, 9, 3, 6}, {{{7, 0, 1, 0}, {0, 3, 0, 0}, {0.1, 0, 1, 0}}}},
      // The first plane's base, (-0.1 - 0.2) - 2 * 1.35, is -3 exactly: column 3 of row 1 lands on the face x = 0,
      // where -0.1 + (-0.2 - 2 * 1.35) would land a hair outside.
      {{8, 7, 6}, {0, 0, 0, 8, 7, 6}, {{{1, 0.1, 1.35, 0.2}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
      // Boxes that end at the first or second voxel of an axis, reached by positions that the inverse keeps whole
      // along it: the trilinear pair (0, 0), and the cubic taps 0, 0, 1, 2 that reach past the box.
      {{6, 5, 7}, {0, 0, 0, 2, 1, 2}, {{{3.3, 0, 0.2, 4}, {0, 1, 0, 1}, {0.1, 0, 2.7, 0}}}},
      {{7, 6, 5}, {0, 0, 0, 1, 2, 1}, {{{1, 0, 0, 3}, {0.3, 2, 0, 0}, {0, 0, 1, 2}}}},
      {{1, 6, 6}, {0, 0, 0, 1, 6, 6}, {{{1, 0, 0, 70}, {0, 1.5, 0, 0}, {0, 0, 1.5, 0}}}}};
  for (const auto& c : cases) {
    for (const i32 code : kVolumeCodes) {
      const bool reversed = (code + (&c - cases)) % 2 == 0;
      const auto src = Noise<T>(c.extent, {0, reversed, false, reversed ? Flush::kStart : Flush::kEnd});
      StridedVolume<T> dst({150, 8, 6}, {3, !reversed});
      WarpCall<T> call(src, dst, c.matrix, code);
      call.srcVoi = c.voi;
      call.srcStep += i32{sizeof(T)} - 1;
      call.dstVoi = {3, 1, 2, 146, 6, 4};
      ASSERT_EQ(call.Run(), StatusOk);
      EXPECT_FALSE(IsUnwritten(dst)) << "case " << &c - cases;
      EXPECT_TRUE(SameBits(TakeBox(dst, call.dstVoi), Warped(src, call))) << "case " << &c - cases << ", code " << code;
      EXPECT_TRUE(IsUnwritten(dst) && dst.Intact());
    }
  }
}

// Each axis mirrored, and a quarter turn about each: the matrix's entries are 0 and +-1 and its translations whole, so
// every position is a voxel. One plane deep, those that keep z where it is.
TYPED_TEST(WarpVolume, MirrorsAndQuarterTurnsAreLossless) {
  using T = TypeParam;
  const struct {
    std::array<int, 3> from;   // The source axis of each destination axis,
    std::array<int, 3> signs;  // and its direction.
  } moves[] = {{{0, 1, 2}, {1, 1, 1}},  {{0, 1, 2}, {-1, 1, 1}}, {{0, 1, 2}, {1, -1, 1}}, {{0, 1, 2}, {1, 1, -1}},
               {{1, 0, 2}, {-1, 1, 1}}, {{0, 2, 1}, {1, -1, 1}}, {{2, 1, 0}, {1, 1, -1}}, {{1, 0, 2}, {1, -1, -1}}};
  for (const i32 depth : {4, 1}) {
    // No zeros: the Lagrange weights of a volume leave a residue of 2^-53 of the neighbours.
    Random random(2);
    StridedVolume<T> src({9, 5, depth});
    src.FillRandom(random);
    const i32 extent[] = {9, 5, depth};
    for (const auto& move : moves) {
      const std::array<int, 3>&from = move.from, &signs = move.signs;
      if (depth == 1 && from[2] != 2) continue;
      WarpAffineCoeffs3D matrix = {};
      for (int axis = 0; axis < 3; ++axis) {
        matrix.c[axis][from[axis]] = signs[axis];
        matrix.c[axis][3] = signs[axis] < 0 ? extent[from[axis]] - 1 : 0;
      }
      for (const i32 code : {InterNearest, InterLinear, InterCubicLagrange, InterCubicCatmullRom}) {
        const StridedVolume<T> dst({extent[from[0]], extent[from[1]], extent[from[2]]});
        ASSERT_EQ(WarpCall<T>(src, dst, matrix, code).Run(), StatusOk)
            << "axes " << from[0] << from[1] << from[2] << ", signs " << signs[0] << signs[1] << signs[2];
        src.ForEach([&](i32 x, i32 y, i32 z) {
          const i32 at[] = {x, y, z};
          i32 to[3];
          for (int axis = 0; axis < 3; ++axis) {
            to[axis] = signs[axis] < 0 ? extent[from[axis]] - 1 - at[from[axis]] : at[from[axis]];
          }
          EXPECT_TRUE(SameBits(dst.At(to[0], to[1], to[2]), src.At(x, y, z)))
              << "axes " << from[0] << from[1] << from[2] << ", signs " << signs[0] << signs[1] << signs[2] << ", code "
              << code << ", depth " << depth << ", at " << x << ", " << y << ", " << z;
        });
      }
    }
  }
}

// A plane's Lagrange weights have none: rows of 7 7 1000 7 0 0, or columns, come back whole from both exports. The
// windows at the far edges start on the 1000, so a residue of it would show in the zeros of the last two.
TEST(Warp, ALagrangeIdentityGivesAPlaneBackLikeTheRemap) {
  constexpr f32 kValues[] = {7, 7, 1000, 7, 0, 0};
  const auto maps = MakeMaps({6, 6, 1}, [](i32 x, i32 y, i32 z) { return Xyz{1.0 * x, 1.0 * y, 1.0 * z}; });
  for (const bool alongColumns : {false, true}) {
    StridedVolume<f32> src({6, 6, 1});
    src.Fill([&](i32 x, i32 y, i32) { return kValues[alongColumns ? y : x]; });
    const StridedVolume<f32> warped(src.Extent()), remapped(src.Extent());
    ASSERT_EQ(WarpCall<f32>(src, warped, kIdentity, InterCubicLagrange).Run(), StatusOk);
    ASSERT_EQ(RemapCall<f32>(src, maps, remapped, InterCubicLagrange).Run(), StatusOk);
    EXPECT_TRUE(SameBits(warped.Values(), src.Values())) << "warp, " << (alongColumns ? "columns" : "rows");
    EXPECT_TRUE(SameBits(remapped.Values(), src.Values())) << "remap, " << (alongColumns ? "columns" : "rows");
  }
}

TYPED_TEST(WarpVolume, AgreesWithTheRemapThroughTheSamePositions) {
  using T = TypeParam;
  constexpr WarpAffineCoeffs3D kMatrix = {{{2, 1, 0, 0.5}, {0, 2, -1, 1}, {0, 0, 4, -3}}};
  const auto src = Noise<T>({7, 6, 5});
  const auto maps = MakeMaps({16, 9, 6}, [](i32 x, i32 y, i32 z) {
    const f64 zs = (z + 3) / 4.0, ys = (y - 1 + zs) / 2;
    return Xyz{(x - 0.5 - ys) / 2, ys, zs};
  });
  for (const i32 code : kVolumeCodes) {
    const StridedVolume<T> warped(maps[0].Extent()), remapped(maps[0].Extent());
    ASSERT_EQ(WarpCall<T>(src, warped, kMatrix, code).Run(), StatusOk);
    ASSERT_EQ(RemapCall<T>(src, maps, remapped, code).Run(), StatusOk);
    EXPECT_TRUE(SameBits(warped.Values(), remapped.Values())) << code;
  }
}

// The matrix takes the source's integer point (6, 2, 3) to destination voxel (4, 6, 0). With the inverse's sums in
// their stated order, that voxel comes back to x = 6 exactly, y a hair above 2 and z a hair below 3. Other orders, or a
// division by the determinant in place of a product with its reciprocal, move x off 6.
TEST(Warp, InvertsInTheStatedOrder) {
  constexpr WarpAffineCoeffs3D kMatrix = {
      {{-1.7, -0.6, 0.2, 14.799999999999999}, {0.9, 1.1, 1.3, -5.5}, {1.5, 0.7, -1.7, -5.300000000000001}}};
  const StridedVolume<u8> src = Noise<u8>({10, 10, 10});
  const struct {
    VeskCuboid voi;
    bool written;
  } cases[] = {{{6, 2, 2, 1, 2, 2}, true}, {{6, 1, 2, 1, 2, 2}, false}, {{6, 2, 3, 1, 2, 2}, false}};
  for (const auto& c : cases) {
    StridedVolume<u8> dst({5, 7, 1});
    WarpCall<u8> call(src, dst, kMatrix, InterNearest);
    call.srcVoi = c.voi;
    call.dstVoi = {4, 6, 0, 1, 1, 1};
    ASSERT_EQ(call.Run(), StatusOk);
    EXPECT_EQ(dst.At(4, 6), c.written ? src.At(6, 2, 3) : kCanary) << &c - cases;
    EXPECT_TRUE(SameBits(TakeBox(dst, call.dstVoi), Warped(src, call))) << &c - cases;
  }
}

// Each matrix takes a source voxel to a destination voxel, whose position comes back onto a face of the source box in
// x, in y and in z in turn, only with the translation of the inverse summed in its stated order. Other expansions of
// the same determinant land a hair outside.
TEST(Warp, TranslatesInTheStatedOrder) {
  const StridedVolume<u8> src = Noise<u8>({8, 6, 7});
  const struct {
    VeskCuboid dstVoi, srcVoi;
    std::array<i32, 3> voxel;  // The source voxel.
    WarpAffineCoeffs3D matrix;
  } cases[] = {{{4, 7, 1, 1, 1, 1},
                {4, 1, 2, 2, 2, 2},
                {5, 1, 2},
                {{{0.8, 1.7, 0.5, -2.7}, {1.4, -1.1, -1.9, 4.9}, {0, 0.9, -0.5, 1.1}}}},
               {{5, 8, 5, 1, 1, 1},
                {1, 2, 3, 2, 2, 2},
                {1, 2, 4},
                {{{0.7, 0.4, 0.5, 1.5}, {1.8, -1.9, 0.9, 6.4}, {-1.7, -0.8, -0.7, 11.1}}}},
               {{2, 0, 0, 1, 1, 1},
                {4, 1, 2, 2, 2, 2},
                {5, 2, 2},
                {{{1.2, -1.1, -1.8, 1.8}, {-0.4, 0.8, -1.2, 2.8}, {1.9, -1.9, -1.2, -3.3}}}}};
  for (const auto& c : cases) {
    StridedVolume<u8> dst({6, 9, 6});
    WarpCall<u8> call(src, dst, c.matrix, InterNearest);
    call.srcVoi = c.srcVoi;
    call.dstVoi = c.dstVoi;
    ASSERT_EQ(call.Run(), StatusOk);
    EXPECT_EQ(dst.At(c.dstVoi.x, c.dstVoi.y, c.dstVoi.z), src.At(c.voxel[0], c.voxel[1], c.voxel[2])) << &c - cases;
    EXPECT_TRUE(SameBits(TakeBox(dst, call.dstVoi), Warped(src, call))) << &c - cases;
  }
}

// One voxel of the source holds s and the rest 0, and y and z lie on voxel centres: the result is s times the weight of
// one tap along x, then twice the weight at distance 0, rounded once to float. The warp's positions are doubles, so a
// fraction can take all 52 bits, and with these the products of the kernels' nested forms are no longer exact. Each s
// was searched for to put the result within a double's rounding of a tie between two floats, so that the tap's weight
// one unit in the last place higher or lower, or in another bracketing, rounds the other way. The first rows are for
// other bracketings of some pieces; then each tap of each kernel, off upward and downward.
TEST(Warp, WeighsEachTapInTheNestedFormOfItsKernel) {
  const struct {
    i32 code;
    f64 t;
    i32 column;  // The tap that holds s: 0 to 3, at distances t + 1, t, 1 - t and 2 - t.
    f32 s;
  } cases[] = {{InterCubicCatmullRom, 0x1.9675ec6cb0f2ap-1, 1, 0x1.235382p+0F},
               {InterCubicCatmullRom, 0x1.fae0a45d263fp-1, 1, 0x1.157344p+0F},
               {InterCubicLagrange, 0x1.29e895b391e6p-2, 1, 0x1.dc6ca2p+0F},
               {InterCubicLagrange, 0x1.093e26f8d3fbp-1, 2, 0x1.c24f32p+0F},
               {InterCubicB05C03, 0x1.c7b55b20e86p-7, 2, 0x1.7eac3ap+0F},
               {InterCubicB05C03, 0x1.c5621fa6392p-4, 2, 0x1.a7cd38p+0F},
               {InterCubicBSpline, 0x1.d2f3d122e715ep-1, 0, 0x1.0014dp+0F},
               {InterCubicBSpline, 0x1.f580f891f84p-4, 3, 0x1.018a62p+0F},
               {InterCubicLagrange, 0x1.639203d52381p-1, 0, 0x1.59173p+0F},
               {InterCubicLagrange, 0x1.445b24d0ff6e8p-1, 0, 0x1.a578p+0F},
               {InterCubicLagrange, 0x1.fa664e837a1ap-4, 1, 0x1.496c4ep+0F},
               {InterCubicLagrange, 0x1.ae04095eacf4p-1, 1, 0x1.cb24cap+0F},
               {InterCubicLagrange, 0x1.afa24c55932e4p-1, 2, 0x1.c06b6ap+0F},
               {InterCubicLagrange, 0x1.091841f7fe48p-7, 2, 0x1.223552p+0F},
               {InterCubicLagrange, 0x1.21df72bdc3f98p-1, 3, 0x1.6bf872p+0F},
               {InterCubicLagrange, 0x1.07c29b9f9516p-2, 3, 0x1.b279cap+0F},
               {InterCubicBSpline, 0x1.22b3e66099182p-1, 0, 0x1.ab1216p+0F},
               {InterCubicBSpline, 0x1.931b116266f36p-1, 0, 0x1.01cec2p+0F},
               {InterCubicBSpline, 0x1.4b59f0d8f5198p-1, 1, 0x1.b3cc26p+0F},
               {InterCubicBSpline, 0x1.ecf74d8473ad8p-1, 1, 0x1.0e70dep+0F},
               {InterCubicBSpline, 0x1.139f2840169ap-1, 2, 0x1.9d57cap+0F},
               {InterCubicBSpline, 0x1.3497a8ef72cccp-1, 2, 0x1.99b4dep+0F},
               {InterCubicBSpline, 0x1.2feebac854p-2, 3, 0x1.7c1e92p+0F},
               {InterCubicBSpline, 0x1.883da038af8f8p-3, 3, 0x1.dbd4fp+0F},
               {InterCubicCatmullRom, 0x1.dfd9f38ebacap-2, 0, 0x1.46e2fcp+0F},
               {InterCubicCatmullRom, 0x1.04e7ad0f5d65p-3, 0, 0x1.2d1246p+0F},
               {InterCubicCatmullRom, 0x1.f697c3e79c504p-1, 1, 0x1.64423cp+0F},
               {InterCubicCatmullRom, 0x1.bf3b6d978cb6cp-2, 1, 0x1.e48f6cp+0F},
               {InterCubicCatmullRom, 0x1.64053c9df25d4p-1, 2, 0x1.ebba48p+0F},
               {InterCubicCatmullRom, 0x1.5af6f416a079cp-2, 2, 0x1.a787dp+0F},
               {InterCubicCatmullRom, 0x1.8a921427b08e8p-3, 3, 0x1.aba24cp+0F},
               {InterCubicCatmullRom, 0x1.b35dcf816797p-3, 3, 0x1.f9e586p+0F},
               {InterCubicB05C03, 0x1.96d6c12bd6b6p-3, 0, 0x1.2883dep+0F},
               {InterCubicB05C03, 0x1.0b568414ee7d2p-1, 0, 0x1.8cf96p+0F},
               {InterCubicB05C03, 0x1.094c98fe6a15p-3, 1, 0x1.505032p+0F},
               {InterCubicB05C03, 0x1.57c4d33582804p-2, 1, 0x1.b7732cp+0F},
               {InterCubicB05C03, 0x1.78a815df8436p-4, 2, 0x1.0087d8p+0F},
               {InterCubicB05C03, 0x1.2d074b5c3eeap-3, 2, 0x1.9b01f4p+0F},
               {InterCubicB05C03, 0x1.0516fe3ff4118p-2, 3, 0x1.c7fdfp+0F},
               {InterCubicB05C03, 0x1.0744a358aac4p-4, 3, 0x1.c0e8fp+0F}};
  for (const auto& c : cases) {
    StridedVolume<f32> src({5, 4, 4});
    src.Fill([&](i32 x, i32 y, i32 z) { return x == c.column && y == 1 && z == 1 ? c.s : 0; });
    StridedVolume<f32> dst({2, 2, 2});
    WarpCall<f32> call(src, dst, Shift(-c.t, 0, 0), c.code);
    call.dstVoi = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(call.Run(), StatusOk);
    const f64 distances[] = {c.t + 1, c.t, 1 - c.t, 2 - c.t}, centre = CubicKernel(c.code, 0);
    const f64 value = ((c.s * CubicKernel(c.code, distances[c.column])) * centre) * centre;
    EXPECT_TRUE(SameBits(dst.At(1, 1, 1), static_cast<f32>(value))) << &c - cases;
    EXPECT_TRUE(SameBits(TakeBox(dst, call.dstVoi), Warped(src, call))) << &c - cases;
  }
}

template <class T>
class WarpIntegers : public testing::Test {};
TYPED_TEST_SUITE(WarpIntegers, IntegerVoxelTypes);

TYPED_TEST(WarpIntegers, TrilinearAddsTheBiasBeforeTheZStep) {
  using T = TypeParam;
  StridedVolume<T> src({2, 2, 2});
  const StridedVolume<T> dst({1, 1, 1});
  int differences = 0;
  for (i32 level = 1; level < std::numeric_limits<T>::max(); level = 2 * level + 1) {
    src.Fill([&](i32, i32, i32 z) { return level - z; });
    for (i32 i = -8; i <= 8; ++i) {
      const f64 z = 0.5000001 + i * level * 0x1p-55;
      ASSERT_EQ(WarpCall<T>(src, dst, Shift(0, 0, -z), InterLinear).Run(), StatusOk);
      EXPECT_EQ(dst.At(0, 0, 0), static_cast<T>((level + 0.5000001) - z)) << level << ", " << i;
      differences += dst.At(0, 0, 0) != static_cast<T>((level - z) + 0.5000001);
    }
  }
  EXPECT_GT(differences, 0);
}

// Positions are doubles, so each bound can be met exactly: the first position that trunc(s + 1e-7) or, for nearest,
// trunc(s + 0.5000001) takes as 1, and the one before it. Along each axis in turn the source holds NaN where only a
// position taken as 1 reaches; with a box that ends at 1, trilinear takes all of the voxel there or not quite. The
// destination's x moves along another axis, five positions in two groups of the samplers.
TEST(Warp, TakesAPositionJustBelowAVoxelAsThatVoxel) {
  const f64 snapped = 1 - 1e-7, shortOf = std::nextafter(snapped, 0);
  ASSERT_TRUE(snapped + 1e-7 == 1 && shortOf + 1e-7 < 1);
  f64 down = 1 - 0.5000001;
  while (down + 0.5000001 >= 1) down = std::nextafter(down, 0);
  const f64 up = std::nextafter(down, 1);
  constexpr f32 kNaN32 = std::numeric_limits<f32>::quiet_NaN(), kAnyFinite = HUGE_VALF;
  const std::array<f32, 5> ramp = {10, 20, 30, 40, 50}, linear = {1, 1, kNaN32, 1, 1}, cubic = {1, 1, 1, kNaN32, 1},
                           face = {0, 1e30F, 1, 1, 1};
  const struct {
    i32 code, last;
    f64 position;
    const std::array<f32, 5>& along;
    f32 expected;
  } cases[] = {{InterNearest, 4, up, ramp, 20},
               {InterNearest, 4, down, ramp, 10},
               {InterLinear, 4, snapped, linear, kNaN32},
               {InterLinear, 4, shortOf, linear, 1},
               {InterLinear, 1, snapped, face, 1e30F},
               {InterLinear, 1, shortOf, face, static_cast<f32>(f64{1e30F} * shortOf)},
               {InterCubicLagrange, 4, snapped, cubic, kNaN32},
               {InterCubicLagrange, 4, shortOf, cubic, kAnyFinite},
               {InterCubicBSpline, 4, snapped, cubic, kNaN32},
               {InterCubicBSpline, 4, shortOf, cubic, kAnyFinite},
               {InterCubicCatmullRom, 4, snapped, cubic, kNaN32},
               {InterCubicCatmullRom, 4, shortOf, cubic, kAnyFinite},
               {InterCubicB05C03, 4, snapped, cubic, kNaN32},
               {InterCubicB05C03, 4, shortOf, cubic, kAnyFinite}};
  for (int axis = 0; axis < 3; ++axis) {
    // Destination x, y and z come from source axes axis + 1, axis and axis + 2.
    WarpAffineCoeffs3D matrix = {};
    matrix.c[0][(axis + 1) % 3] = matrix.c[1][axis] = matrix.c[2][(axis + 2) % 3] = 1;
    matrix.c[2][3] = -1;
    for (const auto& c : cases) {
      StridedVolume<f32> src({5, 5, 5});
      src.Fill([&](i32 x, i32 y, i32 z) { return c.along[axis == 0 ? x : axis == 1 ? y : z]; });
      const StridedVolume<f32> dst({5, 1, 1});
      WarpCall<f32> call(src, dst, matrix, c.code);
      call.matrix->c[1][3] = -c.position;
      i32* const extents[] = {&call.srcVoi.width, &call.srcVoi.height, &call.srcVoi.depth};
      *extents[axis] = c.last + 1;
      ASSERT_EQ(call.Run(), StatusOk);
      for (const f32 value : dst.Values()) {
        const bool expected = c.expected == kAnyFinite ? std::isfinite(value) : SameBits(value, c.expected);
        EXPECT_TRUE(expected) << "axis " << axis << ", code " << c.code << ", box to " << c.last << ", at "
                              << c.position << ": " << value;
      }
    }
  }
}

// Along each axis, positions step by a half from 2^24 to 2^24 + 4 through a box from 2^24 + 1 to 2^24 + 3, which no
// float can bound; nor can one hold 2^24 + 1 or 2^24 + 3. Destination x moves along that axis, y and z along the
// others.
TEST(Warp, TestsBoundsThatNoFloatCanHold) {
  constexpr f64 kFar = FarSource::kFar;
  const WarpAffineCoeffs3D matrices[] = {{{{2, 0, 0, -2 * kFar}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
                                         {{{0, 2, 0, -2 * kFar}, {1, 0, 0, 0}, {0, 0, 1, 0}}},
                                         {{{0, 0, 2, -2 * kFar}, {0, 1, 0, 0}, {1, 0, 0, 0}}}};
  for (int axis = 0; axis < 3; ++axis) {
    const FarSource src(axis);
    if (!src.Made()) continue;
    for (const i32 code : {InterNearest, InterLinear}) {
      const StridedVolume<u8> dst({9, 2, 2});
      WarpCall<u8> call(dst, dst, matrices[axis], code);
      call.src = src.Planes();
      call.srcVolume = src.Extent();
      call.srcStep = src.Step();
      call.srcVoi = src.Box();
      call.dstVoi = {0, 1, 1, 9, 1, 1};
      ASSERT_EQ(call.Run(), StatusOk) << "axis " << axis;
      dst.ForEach([&](i32 x, i32 y, i32 z) {
        const bool inside = y == 1 && z == 1 && x >= 2 && x <= 6;
        // Both codes take 2^24 + 1.5 and 2^24 + 2.5 up.
        const i32 expected = inside ? 10 + static_cast<i32>(0.5 * x + 0.5000001) : kCanary;
        EXPECT_EQ(dst.At(x, y, z), expected) << "axis " << axis << ", code " << code << ", " << x;
      });
    }
  }
}

#ifdef VESK_HAS_SPARSE_MEMORY
TEST(Warp, WritesRowsBeyond4GiBAndColumnsUpToTheLimit) {
  constexpr i32 kStep = kInt32Max, kLeft = kInt32Max - 2;
  const SparseBytes memory(size_t{kStep} * 4);
  u8* const plane = memory.data();
  const auto src = Noise<u8>({2, 2, 2});
  WarpCall<u8> call(src, src, Shift(kLeft, 2, -1), InterLinear);
  call.dst = &plane;
  call.dstStep = kStep;
  call.dstVoi = {kLeft, 2, 0, 2, 2, 1};
  ASSERT_EQ(call.Run(), StatusOk);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(plane[i64{kStep} * (2 + i / 2) + kLeft + i % 2], src.At(i % 2, i / 2, 1));
}

// The last row and the last plane that 32 bits index. Rows lie 2 bytes apart, so the last ones start beyond 4 GiB; the
// plane pointers are a sparse array of 2^31 - 1.
TEST(Warp, ReachesTheLastRowAndPlaneThat32BitsIndex) {
  const auto src = Noise<u8>({2, 2, 2});
  constexpr i32 kStep = 2, kFirst = kInt32Max - 2;
  const SparseBytes rows(size_t{kStep} * kInt32Max);
  u8* const plane = rows.data();
  WarpCall<u8> call(src, src, Shift(0, kFirst, 0), InterLinear);
  call.dst = &plane;
  call.dstStep = kStep;
  call.dstVoi = {0, kFirst, 0, 2, 2, 1};
  ASSERT_EQ(call.Run(), StatusOk);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(plane[i64{kStep} * (kFirst + i / 2) + i % 2], src.At(i % 2, i / 2, 0));

  const SparseBytes pointers(sizeof(u8*) * size_t{kInt32Max});
  u8** const planes = reinterpret_cast<u8**>(pointers.data());
  const StridedVolume<u8> dst(src.Extent());
  planes[kFirst] = dst.Planes()[0];
  planes[kFirst + 1] = dst.Planes()[1];
  call = WarpCall<u8>(src, dst, Shift(0, 0, kFirst), InterLinear);
  call.dst = planes;
  call.dstVoi = {0, 0, kFirst, 2, 2, 2};
  ASSERT_EQ(call.Run(), StatusOk);
  EXPECT_EQ(dst.Values(), src.Values());
}
#endif

constexpr WarpAffineCoeffs3D kCyclic = {{{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}}};

// The checks run in each export. Sources differ in size along each axis, so that a check of one axis against another's
// extent shows.
TYPED_TEST(WarpVolume, RefusesInOrder) {
  using T = TypeParam;
  using Call = WarpCall<T>;
  const StridedVolume<T> src = Noise<T>({6, 5, 4}), dst({2, 3, 2});
  ExpectRefusalsInOrder<Call>(Call(src, dst, kIdentity, InterLinear), dst,
                              {
                                  {"source", StatusNullPointer, [](Call& c) { c.src = nullptr; }},
                                  {"destination", StatusNullPointer, [](Call& c) { c.dst = nullptr; }},
                                  {"source extent", StatusBadSize, [](Call& c) { c.srcVolume.width = 0; }},
                                  {"source box", StatusBadSize, [](Call& c) { c.srcVoi.depth = 0; }},
                                  {"destination box", StatusBadSize, [](Call& c) { c.dstVoi.y = -1; }},
                                  {"x past 32 bits", StatusBadSize, [](Call& c) { c.dstVoi.x = kInt32Max - 1; }},
                                  {"z past 32 bits", StatusBadSize, [](Call& c) { c.dstVoi.z = kInt32Max - 1; }},
                                  {"matrix", StatusNullPointer, [](Call& c) { c.matrix.reset(); }},
                                  {"zero diagonal", StatusBadCoeffs, [](Call& c) { c.matrix = kCyclic; }},
                                  {"code", StatusBadInterpolation, [](Call& c) { c.code = 3; }},
                                  {"box outside", StatusNoIntersection, [](Call& c) { c.srcVoi.z = 4; }},
                                  {"zero row 0", StatusBadCoeffs, [](Call& c) { c.matrix->c[0][0] = 0; }},
                                  {"destination plane", StatusNullPointer, [](Call& c) { c.dst = kNullPlanes<T>; }},
                              });
}

TYPED_TEST(WarpVolume, HoldsEachLimitOfItsArguments) {
  using T = TypeParam;
  using Call = WarpCall<T>;
  const StridedVolume<T> src = Noise<T>({7, 5, 4}), dst({2, 3, 2});
  std::vector<LimitCase<Call>> limits = SourceLimits<Call>();
  limits.insert(
      limits.end(),
      {
          {"destination box x", StatusBadSize, [](Call& c, bool past) { c.dstVoi.x = past ? -1 : 0; }},
          {"destination box y", StatusBadSize, [](Call& c, bool past) { c.dstVoi.y = past ? -1 : 0; }},
          {"destination box z", StatusBadSize, [](Call& c, bool past) { c.dstVoi.z = past ? -1 : 0; }},
          {"destination box width", StatusBadSize, [](Call& c, bool past) { c.dstVoi.width = past ? 0 : 1; }},
          {"destination box height", StatusBadSize, [](Call& c, bool past) { c.dstVoi.height = past ? 0 : 1; }},
          {"destination box depth", StatusBadSize, [](Call& c, bool past) { c.dstVoi.depth = past ? 0 : 1; }},
      });
  ExpectLimitsHeld<Call>(Call(src, dst, kIdentity, InterLinear), dst, limits);
}

TYPED_TEST(WarpVolume, AcceptsExactlyItsCodes) {
  using T = TypeParam;
  using Call = WarpCall<T>;
  const StridedVolume<T> volume = Noise<T>({5, 4, 2}), plane = Noise<T>({5, 4, 1}), dst({2, 3, 1});
  constexpr VeskCuboid kBox = {0, 0, 0, 1, 1, 1};
  for (const CodeCase& c : kCodeCases) {
    EXPECT_EQ(Call(volume, dst, kIdentity, c.code).Run(), c.volume ? StatusOk : StatusBadInterpolation) << c.code;
    EXPECT_EQ(Call(plane, dst, kIdentity, c.code).Run(), c.plane ? StatusOk : StatusBadInterpolation) << c.code;
    i32 size = -1;
    EXPECT_EQ(veskWarpAffineGetBufSize(kBox, kBox, 1, c.code, &size), c.volume ? StatusOk : StatusBadInterpolation);
    EXPECT_EQ(size, c.volume ? 0 : -1) << c.code;
  }
}

TYPED_TEST(WarpVolume, JudgesMatrices) {
  using T = TypeParam;
  using Call = WarpCall<T>;
  const StridedVolume<T> src = Noise<T>({3, 2, 2}), dst({2, 3, 2});
  // With a bad code, only a matrix that fails the first test is reported.
  enum Verdict { kAccepted, kDegenerate, kNoInverse };
  std::vector<std::pair<WarpAffineCoeffs3D, Verdict>> cases = {
      {{{{1, 0, 0, 0}, {0, 1, 2, 0}, {0, 2, 4, 0}}}, kDegenerate},
      {{{{1, 0, 0, 0}, {0, 1, 2, 0}, {0, 2, 4 * (1 + 1e-9), 0}}}, kAccepted},
      {{{{1, 0, 0, 0}, {0, 0, 1e-6, 0}, {0, 1e-6, 5, 0}}}, kDegenerate},
      {{{{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}}, kAccepted},
      {{{{1, 2, 0, 0}, {1, 2, 0, 0}, {0, 0, 1, 0}}}, kNoInverse},
      {{{{1e-10, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kAccepted},
      {{{{-1e-10, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kAccepted},
      {{{{9.99e-11, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kNoInverse},
      {{{{1e-9, 0, 0, 1e300}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kNoInverse},
      {{{{1e103, 0, 0, 0}, {0, 1e103, 0, 0}, {0, 0, 1e103, 0}}}, kNoInverse},
      {{{{std::nextafter(1e-10, 0), 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kNoInverse},
      {{{{-std::nextafter(1e-10, 0), 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kNoInverse},
      // Mirrors, whose diagonal products are negative.
      {{{{-1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kAccepted},
      {{{{1, 0, 0, 0}, {0, -1, 0, 5}, {0, 0, 1, 0}}}, kAccepted},
      {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 5}}}, kAccepted},
      {{{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}}}, kAccepted},
      // Rows 1 and 2 differ in one pair of columns alone: 0 and 2, then 0 and 1.
      {{{{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}}, kAccepted},
      {{{{1, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}}, kAccepted},
      // Finite matrices whose inverse overflows in one column alone: x, y, z, then the translation.
      {{{{2e-310, 0, 0, 0}, {0, 1e150, 0, 0}, {0, 0, 1e150, 0}}}, kNoInverse},
      {{{{1e155, 0, 0, 0}, {0, 1e-310, 0, 0}, {0, 0, 1e155, 0}}}, kNoInverse},
      {{{{1e155, 0, 0, 0}, {0, 1e155, 0, 0}, {0, 0, 1e-310, 0}}}, kNoInverse},
      {{{{0.5, 0, 0, 1e308}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, kNoInverse}};

  // Each diagonal entry alone at 1e-100 and one unit either side, the other two being 0. The first matrix exchanges y
  // and z; its determinant is the entry, too small to invert.
  const WarpAffineCoeffs3D exchanges[] = {{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}}},
                                          {{{0, 0, 1, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}}},
                                          {{{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}}}};
  for (int axis = 0; axis < 3; ++axis) {
    const Verdict inverted = axis == 0 ? kNoInverse : kAccepted;
    const std::pair<f64, Verdict> entries[] = {{1, kAccepted},
                                               {std::nextafter(1e-100, 1), inverted},
                                               {-std::nextafter(1e-100, 1), inverted},
                                               {1e-100, kDegenerate},
                                               {-1e-100, kDegenerate},
                                               {std::nextafter(1e-100, 0), kDegenerate},
                                               {0, kDegenerate}};
    for (const auto& [entry, verdict] : entries)
      cases.emplace_back(exchanges[axis], verdict).first.c[axis][axis] = entry;
  }

  // In the pair of columns i < j, rows 1 and 2 hold p and q, and 1 and 1; row 0 takes the third column. The rows are
  // proportional where p and q are equal: within 1e-10 of p, or within 1e-10 of 0 if p is within 1e-200 of 0. The
  // determinant is p - q, or q - p.
  const auto rows = [](int third, f64 p, f64 q) {
    const int i = third == 0 ? 1 : 0, j = third == 2 ? 1 : 2;
    WarpAffineCoeffs3D matrix = {};
    matrix.c[0][third] = matrix.c[2][i] = matrix.c[2][j] = 1;
    matrix.c[1][i] = p;
    matrix.c[1][j] = q;
    return matrix;
  };
  constexpr f64 kP = 1.000000082740371, kQ = 1.000000082640371;
  EXPECT_EQ((kP - kQ) / kP, 1e-10);
  const struct {
    f64 p, q;
    Verdict verdict;
  } agreements[] = {{kP, kQ, kDegenerate},
                    {kP, std::nextafter(kQ, 2), kDegenerate},
                    {kP, std::nextafter(kQ, 0), kAccepted},
                    {1e-200, 1e-11, kDegenerate},
                    {std::nextafter(1e-200, 0), 1e-11, kDegenerate},
                    {std::nextafter(1e-200, 1), 1e-11, kNoInverse},
                    {-std::nextafter(1e-200, 1), -1e-11, kNoInverse},
                    {0, 1e-10, kDegenerate},
                    {0, -1e-10, kDegenerate},
                    {0, std::nextafter(1e-10, 1), kAccepted},
                    {0, -std::nextafter(1e-10, 1), kAccepted}};
  for (const int third : {0, 1, 2}) {
    for (const auto& [p, q, verdict] : agreements) cases.emplace_back(rows(third, p, q), verdict);
  }

  // Each special value in each entry. A NaN or an infinity is not negligible, and no pair of products that it enters
  // agrees. So in the diagonal of the exchange, or in the first three columns of rows 1 and 2 of the proportional
  // matrix, it takes the matrix past the first tests, and the inverse then fails.
  const WarpAffineCoeffs3D proportional = {{{1, 0, 0, 0}, {0, 1, 2, 0}, {0, 2, 4, 0}}};
  const WarpAffineCoeffs3D mirror = {{{-1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, -1, 0}}};
  const f64 specials[] = {kNaN, std::numeric_limits<f64>::signaling_NaN(), -kNaN, HUGE_VAL, -HUGE_VAL};
  for (int entry = 0; entry < 12; ++entry) {
    const int row = entry / 4, column = entry % 4;
    for (const f64 value : specials) {
      cases.emplace_back(kIdentity, kNoInverse).first.c[row][column] = value;
      cases.emplace_back(mirror, kNoInverse).first.c[row][column] = value;
      cases.emplace_back(kCyclic, row == column ? kNoInverse : kDegenerate).first.c[row][column] = value;
      const bool inRows = row > 0 && column < 3;
      cases.emplace_back(proportional, inRows ? kNoInverse : kDegenerate).first.c[row][column] = value;
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [matrix, verdict] = cases[i];
    EXPECT_EQ(Call(src, dst, matrix, InterLinear).Run(), verdict == kAccepted ? StatusOk : StatusBadCoeffs) << i;
    EXPECT_EQ(Call(src, dst, matrix, 3).Run(), verdict == kDegenerate ? StatusBadCoeffs : StatusBadInterpolation) << i;
  }
}

TYPED_TEST(WarpVolume, NeedsOnlyThePlanesThatItUses) {
  using T = TypeParam;
  const StridedVolume<T> src = Noise<T>({4, 5, 6}), dst({4, 5, 12});
  const std::vector<T*> dstPlanes = WithoutPlane(dst, 0);
  ExpectOnlyReachedPlanesNeeded(src, [&](T* const* planes, VeskCuboid voi, i32 code) {
    WarpCall<T> call(src, dst, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 1}}}, code);
    call.src = planes;
    call.srcVoi = voi;
    call.dst = dstPlanes.data();
    call.dstVoi = {0, 0, 1, 4, 5, 11};
    return call.Run();
  });
}

// The source box holds planes 1 to 3 and the destination box planes 2 to 6. A source 3 rows high turns Catmull-Rom into
// trilinear, whose taps keep to the box. One plane deep, the warp uses plane 0 of both arrays, whatever the boxes say.
TYPED_TEST(WarpVolume, NeedsEveryPlaneThatItUses) {
  using T = TypeParam;
  for (const i32 depth : {5, 1}) {
    const StridedVolume<T> src = Noise<T>({4, 3, depth});
    const auto run = [&](size_t array, i32 plane) {
      const StridedVolume<T> dst({4, 4, 7});
      WarpCall<T> call(src, dst, kIdentity, InterCubicCatmullRom);
      call.srcVoi = {0, 0, 1, 4, 4, 3};
      call.dstVoi = {0, 0, 2, 4, 4, 5};
      std::vector<T*> planes;
      if (array == 0) {
        call.src = (planes = WithoutPlane(src, plane)).data();
      } else {
        call.dst = (planes = WithoutPlane(dst, plane)).data();
      }
      const VeskStatus status = call.Run();
      return std::pair{status, IsUnwritten(dst)};
    };
    ExpectEveryUsedPlaneNeeded(
        {{"source", depth == 1 ? "x" : ".xxx."}, {"destination", depth == 1 ? "x......" : "..xxxxx"}},
        {0, 1, 2, 3, 4, 6}, run);
  }
}

// Both boxes lie away from the corners of their planes, and differ in x and y.
TYPED_TEST(WarpVolume, TreatsASinglePlaneAsAnImage) {
  using T = TypeParam;
  using Call = WarpCall<T>;
  const StridedVolume<T> src = Noise<T>({4, 5, 1}), dst({10, 4, 2});
  Call call(src, dst, {{{1, 0, 7, 5}, {0, 1, kNaN, -2}, {0, 0, 1, kNaN}}}, InterNearest);
  call.srcVoi = {1, 2, 5, 2, 3, 1};
  call.dstVoi = {1, 0, kInt32Max, 8, 3, 1};
  ExpectRefusalsInOrder<Call>(call, dst,
                              {
                                  {"y past 32 bits", StatusBadSize, [](Call& c) { c.dstVoi.y = kInt32Max - 2; }},
                                  {"zero row 2", StatusBadCoeffs,
                                   [](Call& c) {
                                     c.matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}}};
                                   }},
                                  {"Lanczos", StatusBadInterpolation, [](Call& c) { c.code = InterLanczos; }},
                                  {"source plane", StatusNullPointer, [](Call& c) { c.src = kNullPlanes<T>; }},
                                  {"destination plane", StatusNullPointer, [](Call& c) { c.dst = kNullPlanes<T>; }},
                                  {"code 5", StatusBadInterpolation, [](Call& c) { c.code = InterCubicBSpline; }},
                                  {"singular", StatusBadCoeffs, [](Call& c) { c.matrix->c[0][0] = 0; }},
                                  {"box outside", StatusRoiOutsideImage, [](Call& c) { c.srcVoi.y = 5; }},
                                  {"box too narrow", StatusRoiTooSmall, [](Call& c) { c.srcVoi.x = 3; }},
                                  {"NaN in use", StatusBadCoeffs, [](Call& c) { c.matrix->c[1][3] = kNaN; }},
                                  {"no overlap", StatusNoDstOverlap, [](Call& c) { c.matrix->c[0][3] = -9; }},
                              });
  // Source columns 1 and 2 go to 6 and 7, rows 2 to 4 to 0 to 2.
  dst.ForEach([&](i32 x, i32 y, i32 z) {
    const bool covered = z == 0 && x >= 6 && x <= 7 && y <= 2;
    EXPECT_TRUE(SameBits(dst.At(x, y, z), covered ? src.At(x - 5, y + 2) : Unwritten<T>())) << x << ", " << y;
  });
}

TEST(Warp, ReportsABufferSizeOfZero) {
  constexpr VeskCuboid kBox = {kInt32Max, 0, 0, 9, 9, 9}, kEmpty = {};
  i32 size = -1;
  EXPECT_EQ(veskWarpAffineGetBufSize(kEmpty, kEmpty, 3, 3, nullptr), StatusNullPointer);
  EXPECT_EQ(veskWarpAffineGetBufSize(kEmpty, kBox, 3, 3, &size), StatusBadSize);
  EXPECT_EQ(veskWarpAffineGetBufSize(kBox, kEmpty, 3, 3, &size), StatusBadSize);
  EXPECT_EQ(veskWarpAffineGetBufSize(kBox, kBox, 3, 3, &size), StatusBadChannelCount);
  EXPECT_EQ(veskWarpAffineGetBufSize(kBox, kBox, 1, 3, &size), StatusBadInterpolation);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(veskWarpAffineGetBufSize(kBox, kBox, 1, InterCubicB05C03, &size), StatusOk);
  EXPECT_EQ(size, 0);
}

// Each field of either box alone, and the channel count, at its limit and one past it.
TEST(Warp, SizeQueryHoldsEachLimit) {
  const struct {
    const char* name;
    i32 accepted, past;
    i32 VeskCuboid::*field;
  } fields[] = {{"x", 0, -1, &VeskCuboid::x},          {"y", 0, -1, &VeskCuboid::y},
                {"z", 0, -1, &VeskCuboid::z},          {"width", 1, 0, &VeskCuboid::width},
                {"height", 1, 0, &VeskCuboid::height}, {"depth", 1, 0, &VeskCuboid::depth}};
  constexpr VeskCuboid kBox = {4, 4, 4, 4, 4, 4};
  for (const auto& f : fields) {
    for (const bool source : {true, false}) {
      for (const bool past : {true, false}) {
        VeskCuboid srcVoi = kBox, dstVoi = kBox;
        VeskCuboid& box = source ? srcVoi : dstVoi;
        box.*f.field = past ? f.past : f.accepted;
        i32 size = -1;
        EXPECT_EQ(veskWarpAffineGetBufSize(srcVoi, dstVoi, 1, InterLinear, &size), past ? StatusBadSize : StatusOk)
            << (source ? "source " : "destination ") << f.name << (past ? ", past the limit" : "");
        EXPECT_EQ(size, past ? -1 : 0);
      }
    }
  }
  for (const i32 channels : {0, 1, 2}) {
    i32 size = -1;
    EXPECT_EQ(veskWarpAffineGetBufSize(kBox, kBox, channels, InterLinear, &size),
              channels == 1 ? StatusOk : StatusBadChannelCount);
    EXPECT_EQ(size, channels == 1 ? 0 : -1) << channels;
  }
}

}  // namespace
}  // namespace vesk::test
