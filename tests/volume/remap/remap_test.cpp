/*
 * Checks the remap exports against SamplingFormula and against values worked out by hand. The
 * sampling tests fill a source, build maps with MakeMaps, run a RemapCall into a fresh destination
 * and compare the voxels, often bit for bit. Because a fresh destination holds the canary, voxels
 * that must stay unwritten can be checked too. Other tests change one argument or take away one
 * plane and look at the returned status. A source one plane deep follows rules of its own, which
 * several tests cover.
 */
#include <cmath>
#include <limits>

#include "frame/checked.h"
#include "tests/support/sparse.h"
#include "tests/volume/remap/cases.h"

namespace vesk::test {
namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
// ToFloat keeps this one signalling on its way into a map, so the samplers meet both kinds of NaN.
constexpr f64 kSignallingNaN = std::numeric_limits<f64>::signaling_NaN();

std::array<StridedVolume<f32>, 3> ConstantMaps(VeskVolume extent, Xyz p) {
  return MakeMaps(extent, [&](i32, i32, i32) { return p; });
}

// Samples a single position with the whole source as the box. A position outside it leaves the
// canary as the result.
template <class T>
T ValueAt(const StridedVolume<T>& src, Xyz p, i32 code) {
  const StridedVolume<T> dst({1, 1, 1});
  // The temporary maps live until the end of this full expression, so the plane pointers that the
  // call borrows are still valid while Run reads them.
  EXPECT_EQ(RemapCall<T>(src, ConstantMaps(dst.Extent(), p), dst, code).Run(), StatusOk);
  return dst.At(0, 0, 0);
}

// In first..last: a random value, an integer, a tie, or the float just below one of those.
f64 AnyCoordinate(Random& random, i32 first, i32 last) {
  // Half of an integer between 2 * first and 2 * last gives whole voxels and ties alike: 1..4
  // gives 1, 1.5, 2 and so on up to 4.
  const f32 value = random.Int(0, 1) == 0 ? random.Float(first, last) : 0.5F * f32(random.Int(2 * first, 2 * last));
  // The step goes towards first, and nextafter leaves a value equal to its target as it is, so the
  // result cannot drop below the box.
  return random.Int(0, 3) == 0 ? std::nextafter(value, static_cast<f32>(first)) : value;
}

template <class T>
class RemapVolume : public testing::Test {};
TYPED_TEST_SUITE(RemapVolume, VoxelTypes);

TYPED_TEST(RemapVolume, MatchesTheFormulaForEveryCodeBoxAndStep) {
  using T = TypeParam;
  // Extents below 4 turn the cubic codes trilinear, as in {3, 6, 5}, and a width or height of 1
  // turns every code into nearest, as in {7, 1, 4}. The box of height 9 in a volume of height 5
  // must be cut to rows 0 to 4.
  const struct {
    VeskVolume extent;
    VeskCuboid voi;
  } cases[] = {{{11, 7, 6}, {0, 0, 0, 11, 7, 6}},
               {{6, 5, 4}, {1, 0, 2, 4, 9, 2}},
               {{6, 5, 4}, {2, 1, 0, 1, 1, 3}},
               {{4, 6, 5}, {1, 3, 2, 1, 1, 1}},
               {{5, 7, 6}, {3, 1, 0, 2, 5, 2}},
               {{3, 6, 5}, {0, 0, 0, 3, 6, 5}},
               {{6, 3, 5}, {1, 0, 2, 5, 3, 3}},
               {{5, 6, 3}, {2, 3, 1, 3, 3, 2}},
               {{6, 7, 2}, {0, 0, 0, 6, 7, 2}},
               {{7, 1, 4}, {0, 0, 0, 7, 1, 4}},
               {{1, 5, 4}, {0, 1, 2, 1, 4, 2}},
               {{6, 5, 4}, {1, 2, 1, 4, 2, 1}},
               {{5, 4, 6}, {0, 1, 5, 4, 3, 1}},
               // Boxes that end at the first or second voxel of an axis: the trilinear pair (0, 0), and the cubic
               // taps 0, 0, 1, 2 that reach past the box.
               {{5, 4, 6}, {0, 0, 0, 2, 1, 1}},
               {{4, 6, 5}, {0, 0, 0, 1, 2, 2}},
               // Wider than a block of the samplers.
               {{70, 4, 5}, {2, 1, 0, 67, 3, 5}}};
  // One generator serves all the cases in turn, so a case added in the middle changes the
  // positions drawn for those after it.
  Random random(1);
  for (const auto& c : cases) {
    const VeskCuboid voi = c.voi;
    // Row 0 is one long run inside the box, and the others are broken by positions outside it: special values, and
    // the floats next to either end of the box on the axis.
    const i32 first[] = {voi.x, voi.y, voi.z};
    // Inclusive ends. Only y is cut to the extent, because none of the boxes above runs past the
    // volume in x or z.
    const i32 last[] = {voi.x + voi.width - 1, std::min(voi.y + voi.height, c.extent.height) - 1,
                        voi.z + voi.depth - 1};
    const auto position = [&](i32, i32 y, i32) {
      Xyz p = {AnyCoordinate(random, first[0], last[0]), AnyCoordinate(random, first[1], last[1]),
               AnyCoordinate(random, first[2], last[2])};
      // Outside row 0, about one position in six gets a stray value, on one axis only, so the
      // other two axes cannot be what rejects it.
      if (y == 0 || random.Int(0, 5) != 0) return p;
      const int axis = random.Int(0, 2);
      // -1e-30 is outside, yet 1e-7 more would truncate to voxel 0, so the bounds must be tested
      // on the position itself. An extent less 0.999 lies just past the last voxel: 4 - 0.999 =
      // 3.001. The extents are not matched to the chosen axis, so some strays fall inside.
      const f64 strays[] = {kNaN,
                            kSignallingNaN,
                            HUGE_VAL,
                            -HUGE_VAL,
                            -1e30,
                            -1e-30,
                            0.999,
                            c.extent.depth - 0.999,
                            c.extent.width - 0.999,
                            c.extent.height - 0.999,
                            std::nextafter(static_cast<f32>(first[axis]), -HUGE_VALF),
                            std::nextafter(static_cast<f32>(last[axis]), HUGE_VALF)};
      p[axis] = random.Pick(strays);
      return p;
    };
    for (const bool reversed : {false, true}) {
      const Flush flush = reversed ? Flush::kStart : Flush::kEnd;
      const auto src = Noise<T>(c.extent, {reversed ? 2 * i32{sizeof(T)} : 0, reversed, false, flush});
      // The width of 135 is odd, so a block of any even size leaves a remainder to handle. The
      // positions are drawn once per layout and shared by all codes.
      const auto maps = MakeMaps({135, 2, 2}, position, {reversed ? 3 : 0, reversed, false, flush});
      for (const i32 code : kVolumeCodes) {
        // The destination takes the opposite direction to the source and maps, so a direction
        // taken from the wrong volume shows. It is made anew for each code to start from the
        // canary.
        const StridedVolume<T> dst(maps[0].Extent(), {1, !reversed, false, flush});
        RemapCall<T> call(src, maps, dst, code);
        call.srcVoi = voi;
        // The step gains 0, 1 or 3 bytes, always less than one voxel. The expected values still
        // come from the unaltered source, so the remap has to drop the remainder.
        call.srcStep += i32{sizeof(T)} - 1;
        ASSERT_EQ(call.Run(), StatusOk);
        // Bits are compared because == would reject equal NaNs and accept a zero of the wrong
        // sign. Positions outside the box expect the canary here.
        EXPECT_TRUE(SameBits(dst.Values(), Remapped<T>({src, voi, code}, maps)))
            << "case " << &c - cases << ", code " << code;
        EXPECT_TRUE(dst.Intact());
      }
    }
  }
}

// The ramp gives 4 * 1.25 + 8 * 2.5 + 16 * 2.75 = 5 + 20 + 44 = 69. With one plane the z position
// of 2.75 is ignored, not treated as outside, and 25 remains. The smoothing codes are absent
// because a single plane refuses them.
TYPED_TEST(RemapVolume, ReproducesARampInVolumesAndSinglePlanes) {
  for (const i32 depth : {6, 1}) {
    StridedVolume<TypeParam> src({6, 6, depth});
    src.Fill([](i32 x, i32 y, i32 z) { return 4 * x + 8 * y + 16 * z; });
    for (const i32 code : {InterLinear, InterCubicLagrange, InterCubicCatmullRom}) {
      // Every cubic tap here lies inside the 6 voxels of its axis, for instance 1 to 4 for 2.75. A
      // repeated edge voxel would bend the ramp and change the sum.
      EXPECT_EQ(ValueAt(src, {1.25, 2.5, 2.75}, code), depth == 1 ? 25 : 69) << code;
    }
  }
}

TEST(Remap, GivesTheWorkedValues) {
  StridedVolume<f32> src({8, 7, 6});
  src.Fill([](i32 x, i32, i32) { return 12 * x; });
  // 0.4999999 + 0.5000001 reaches 1 and picks column 1, while 0.4999998 stays below 1 and picks
  // column 0. The tie at 2.5 goes up to column 3, hence 36.
  EXPECT_EQ(ValueAt(src, {0.4999999, 0, 0}, InterNearest), 12);
  EXPECT_EQ(ValueAt(src, {0.4999998, 0, 0}, InterNearest), 0);
  EXPECT_EQ(ValueAt(src, {2.5, 0, 0}, InterNearest), 36);
  // The far corner: its own value, or for the smoothing kernels 1/6 and 1/12 of the column before it.
  const f32 corner[] = {84, 84, 84, 82, 84, 83};
  // At x = 7 the taps are 6, 7, 7, 7, so a weight of 1/6 on column 6 gives 84 - 12 / 6 = 82, and
  // 1/12 gives 83. The expected values follow the order of kVolumeCodes.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ValueAt(src, {7, 6, 5}, kVolumeCodes[i]), corner[i]) << i;

  StridedVolume<u16> edge({8, 4, 4});
  edge.Fill([](i32 x, i32, i32) { return x < 4 ? 0 : 65535; });
  // Halfway, the weights are -1/16, 9/16, 9/16, -1/16. At 2.5 only the last tap is 65535, so the
  // sum is negative and clamps to 0. At 3.5 the sum is 32767.5, which the bias carries to 32768.
  // At 4.5 it is 17/16 of 65535 and clamps to the maximum.
  EXPECT_EQ(ValueAt(edge, {2.5, 1, 1}, InterCubicCatmullRom), 0);
  EXPECT_EQ(ValueAt(edge, {3.5, 1, 1}, InterCubicCatmullRom), 32768);
  EXPECT_EQ(ValueAt(edge, {4.5, 1, 1}, InterCubicCatmullRom), 65535);
}

// Halfway between voxels, huge values of both signs cancel exactly. Which small ones survive shows the order of the
// sums.
TEST(Remap, SumsInTheStatedOrder) {
  Random random(3);
  StridedVolume<f32> src({16, 12, 12});
  // About one voxel in six is plus or minus 2^70. An f64 of that size has steps of 2^18, so a
  // value up to 99 vanishes when added to it but survives if the huge ones cancel first.
  src.Fill(
      [&](i32, i32, i32) { return random.Int(0, 5) == 0 ? 0x1p70 * (2 * random.Int(0, 1) - 1) : random.Int(1, 99); });
  const auto maps = MakeMaps(src.Extent(), [](i32 x, i32 y, i32 z) { return Xyz{x + 0.5, y + 0.5, z + 0.5}; });
  for (const i32 code : kVolumeCodes) {
    const StridedVolume<f32> dst(src.Extent());
    ASSERT_EQ(RemapCall<f32>(src, maps, dst, code).Run(), StatusOk);
    // The last position on each axis, such as 15.5 in a width of 16, lies outside the box and
    // expects the canary.
    EXPECT_TRUE(SameBits(dst.Values(), Remapped<f32>({src, src.Whole(), code}, maps))) << code;
  }
}

template <class T>
class RemapIntegers : public testing::Test {};
TYPED_TEST_SUITE(RemapIntegers, IntegerVoxelTypes);

TYPED_TEST(RemapIntegers, TrilinearAddsTheBiasLast) {
  using T = TypeParam;
  constexpr f32 kX = 0.4999999F;
  StridedVolume<T> src({2, 2, 2});
  int differences = 0;
  // Levels run 1, 3, 7 and so on, each below the type's maximum, so level + 1 still fits and level
  // - 1 is not negative.
  for (i32 level = 1; level < std::numeric_limits<T>::max(); level = 2 * level + 1) {
    src.Fill([&](i32 x, i32, i32 z) { return level + x - z; });
    const f64 front = level + f64{kX}, back = (level - 1) + f64{kX};
    for (i32 i = -8; i <= 8; ++i) {
      // The blend is level + kX - z, and this z brings it with the bias to about level + 1, where
      // truncation changes its result. The small multiples of level move z to either side of that
      // point.
      const f32 z = static_cast<f32>(kX + 0.5000001 - 1 + i * level * 0x1p-55);
      const T value = ValueAt(src, {kX, 0, z}, InterLinear);
      EXPECT_EQ(value, static_cast<T>((front + (back - front) * z) + 0.5000001)) << level << ", " << i;
      // Counts where adding the bias before the z step would give another result. Without at least
      // one such case the comparison above could not tell the two orders apart.
      differences += value != static_cast<T>((front + 0.5000001) + (back - front) * z);
    }
  }
  EXPECT_GT(differences, 0);
}

TEST(Remap, NearestCopiesASignallingNaN) {
  constexpr u32 kSignalling = 0x7FA00001;
  const StridedVolume<f32> src({2, 2, 2}), dst({1, 1, 1});
  // The quiet bit of this pattern is clear. Arithmetic on the voxel would set it, so only a plain
  // copy of the bits passes.
  Store(src.Origin(), kSignalling);
  ASSERT_EQ(RemapCall<f32>(src, ConstantMaps(dst.Extent(), {}), dst, InterNearest).Run(), StatusOk);
  // Read as u32 so that the check compares bits and never handles the NaN as a float.
  EXPECT_EQ(Load<u32>(dst.Origin()), kSignalling);
}

// Taps start at trunc(s + 1e-7), and the nearest voxel is trunc(s + 0.5000001). Along each axis in turn the source
// holds NaN where only a position taken as 1 reaches: index 2 for trilinear, 3 for cubic. Every voxel of the
// destination row has the same position, in every lane of the samplers.
TEST(Remap, TakesAPositionJustBelowAVoxelAsThatVoxel) {
  // 0.99999994 + 1e-7 passes 1 and is taken as voxel 1. 0.99999988 + 1e-7 stays below 1 and is
  // taken as voxel 0.
  constexpr f32 kSnapped = 0.99999994F, kShort = 0.99999988F;  // One and two floats below 1.
  constexpr f32 kUp = 0.49999991F, kDown = 0.49999988F;
  // A marker, not a result: no case expects infinity. Cubic weights may round, so for the
  // positions that must miss the NaN only finiteness is checked.
  constexpr f32 kAnyFinite = HUGE_VALF;
  const f32 kNaN32 = std::numeric_limits<f32>::quiet_NaN();
  // Trilinear from voxel 1 reads 1 and 2, and from voxel 0 reads 0 and 1. Cubic from voxel 1 reads
  // 0 to 3, and from voxel 0 reads 0, 0, 1, 2. A NaN that is read spreads even through a weight of
  // zero.
  const std::array<f32, 5> ramp = {10, 20, 30, 40, 50}, linear = {1, 1, kNaN32, 1, 1}, cubic = {1, 1, 1, kNaN32, 1};
  const struct {
    i32 code;
    f32 coordinate;
    const std::array<f32, 5>& along;
    f32 expected;
  } cases[] = {{InterNearest, kUp, ramp, 20},
               {InterNearest, kDown, ramp, 10},
               {InterLinear, kSnapped, linear, kNaN32},
               {InterLinear, kShort, linear, 1},
               {InterCubicLagrange, kSnapped, cubic, kNaN32},
               {InterCubicLagrange, kShort, cubic, kAnyFinite},
               {InterCubicBSpline, kSnapped, cubic, kNaN32},
               {InterCubicBSpline, kShort, cubic, kAnyFinite},
               {InterCubicCatmullRom, kSnapped, cubic, kNaN32},
               {InterCubicCatmullRom, kShort, cubic, kAnyFinite},
               {InterCubicB05C03, kSnapped, cubic, kNaN32},
               {InterCubicB05C03, kShort, cubic, kAnyFinite}};
  for (int axis = 0; axis < 3; ++axis) {
    for (const auto& c : cases) {
      StridedVolume<f32> src({5, 5, 5});
      // The source varies only along the tested axis, and the other two coordinates sit on voxel
      // 1, so the outcome depends on that axis alone.
      src.Fill([&](i32 x, i32 y, i32 z) { return c.along[axis == 0 ? x : axis == 1 ? y : z]; });
      Xyz p = {1, 1, 1};
      p[axis] = c.coordinate;
      const StridedVolume<f32> dst({6, 1, 1});
      ASSERT_EQ(RemapCall<f32>(src, ConstantMaps(dst.Extent(), p), dst, c.code).Run(), StatusOk);
      for (const f32 value : dst.Values()) {
        // SameBits is needed for the expected NaN, which does not equal itself.
        const bool expected = c.expected == kAnyFinite ? std::isfinite(value) : SameBits(value, c.expected);
        EXPECT_TRUE(expected) << "axis " << axis << ", code " << c.code << ", at " << c.coordinate << ": " << value;
      }
    }
  }
}

// Each sum of a cubic starts from its first term, so negative zeros with weights of +0 or more sum to -0. A trilinear
// step a + (b - a) f gives +0.
TEST(Remap, KeepsTheSignOfZeroInEachBlend) {
  StridedVolume<f32> src({4, 4, 4});
  src.Fill([](i32, i32, i32) { return -0.0F; });
  // On a voxel no cubic weight is negative. At 1.5 the outer weights are negative for all cubics
  // but the B-spline, and a negative weight times -0 is +0, which makes the whole sum +0.
  const struct {
    i32 code;
    bool negativeOnAVoxel, negativeBetween;
  } cases[] = {{InterNearest, true, true},      {InterLinear, false, false},         {InterCubicLagrange, true, false},
               {InterCubicBSpline, true, true}, {InterCubicCatmullRom, true, false}, {InterCubicB05C03, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::signbit(ValueAt(src, {1, 2, 1}, c.code)), c.negativeOnAVoxel) << c.code;
    EXPECT_EQ(std::signbit(ValueAt(src, {1.5, 1.5, 1.5}, c.code)), c.negativeBetween) << c.code;
  }
}

TEST(Remap, TrilinearInColumnZeroIgnoresColumnOne) {
  StridedVolume<f32> src({2, 2, 2});
  // Reading column 1 at all would show, even with a weight of zero, because NaN times 0 is NaN.
  src.Fill([](i32 x, i32, i32) { return x == 0 ? 5 : kNaN; });
  const StridedVolume<f32> dst({1, 1, 1});
  const auto maps = ConstantMaps(dst.Extent(), {0, 0.5, 0.5});
  RemapCall<f32> call(src, maps, dst, InterLinear);
  // With a box one column wide the last column is 0, so both voxels of the x pair are column 0.
  call.srcVoi.width = 1;
  ASSERT_EQ(call.Run(), StatusOk);
  EXPECT_EQ(dst.At(0, 0, 0), 5);
}

// Along each axis, positions at 2^24 and 2^24 + 4 lie just outside a box that no float can bound, and those at 2^24 + 2
// inside. The samplers take pairs of positions: the pairs (0, 1) and (5, 6) lie wholly inside, (2, 3) and (3, 4)
// partly.
TEST(Remap, TestsBoundsThatNoFloatCanHold) {
  constexpr f64 kFar = FarSource::kFar;
  // Floats from 2^24 up are 2 apart. A bound of 2^24 + 1 would round to 2^24 and one of 2^24 + 3
  // to 2^24 + 4, which would let in the offsets 0 and 4.
  constexpr f64 kOffsets[] = {2, 2, 4, 2, 0, 2, 2, 2};
  for (int axis = 0; axis < 3; ++axis) {
    const FarSource src(axis);
    // An axis whose source could not be made is passed over and does not fail the test.
    if (!src.Made()) continue;
    const StridedVolume<u8> dst({8, 1, 1});
    const auto maps = MakeMaps(dst.Extent(), [&](i32 x, i32, i32) { return src.At(kFar + kOffsets[x]); });
    // The constructor wants a volume as source, so it is given dst, and the next four lines
    // replace every source field before Run.
    RemapCall<u8> call(dst, maps, dst, InterLinear);
    call.src = src.Planes();
    call.srcVolume = src.Extent();
    call.srcStep = src.Step();
    call.srcVoi = src.Box();
    ASSERT_EQ(call.Run(), StatusOk) << "axis " << axis;
    // In the partly inside pairs one voxel must be written and its neighbour must keep the canary.
    for (i32 x = 0; x < 8; ++x)
      EXPECT_EQ(dst.At(x, 0), kOffsets[x] == 2 ? 12 : kCanary) << "axis " << axis << ", " << x;
  }
}

#ifdef VESK_HAS_SPARSE_MEMORY
// Rows lie 1 GiB apart in one mapping, and each holds 8 source voxels, then 2 values of each map, then 2 destination
// voxels. Rows 2 to 7 start beyond 2 GiB, and rows 4 to 7 beyond 4 GiB.
TEST(Remap, ReachesRowsBeyond4GiB) {
  // Within a row the source starts at byte 0, the x, y and z maps at 64, 80 and 96, and the
  // destination at 128, so none of them overlap.
  constexpr i32 kStep = 1 << 30, kMaps = 64, kDst = 128;
  // The size is widened before the product, since 8 * 2^30 does not fit in i32. The row offsets
  // below use a size_t y for the same reason.
  const SparseBytes memory(size_t{kStep} * 8);
  u8* const origin = memory.data();
  for (size_t y = 0; y < 8; ++y) {
    u8* const row = origin + y * kStep;
    std::fill_n(row, 8, static_cast<u8>(10 * y));
    for (i32 x = 0; x < 2; ++x) {
      // Destination row y reads source row 7 - y, so low rows fetch from beyond 4 GiB and high
      // rows write there. The expected value is 10 * (7 - y) = 70 - 10 * y.
      const f32 position[] = {static_cast<f32>(2 + x), static_cast<f32>(7 - y), 1};
      for (i32 axis = 0; axis < 3; ++axis) Store(row + kMaps + 16 * axis + 4 * x, position[axis]);
    }
  }
  // All four source planes are the same memory. A depth of 4 keeps the cubic codes cubic, and z
  // has no effect on the value.
  const std::vector<const u8*> planes(4, origin);
  const f32* const mapPlanes[] = {reinterpret_cast<const f32*>(origin + kMaps),
                                  reinterpret_cast<const f32*>(origin + kMaps + 16),
                                  reinterpret_cast<const f32*>(origin + kMaps + 32)};
  u8* const dstPlane = origin + kDst;
  // These volumes only supply extents to the constructor. Their pointers and steps are replaced
  // below.
  const StridedVolume<u8> shape({8, 8, 4}), dstShape({2, 8, 1});
  const auto mapShapes = ConstantMaps(dstShape.Extent(), {});
  // The two smoothing codes are left out because they blend neighbouring rows even on a whole
  // voxel.
  for (const i32 code : {InterNearest, InterLinear, InterCubicLagrange, InterCubicCatmullRom}) {
    // Clears what the previous code wrote, as all codes share this destination.
    std::fill_n(dstPlane, 2, 0);
    for (size_t y = 1; y < 8; ++y) std::fill_n(dstPlane + y * kStep, 2, 0);
    RemapCall<u8> call(shape, mapShapes, dstShape, code);
    call.src = planes.data();
    call.srcStep = call.mapStep = call.dstStep = kStep;
    call.maps = {&mapPlanes[0], &mapPlanes[1], &mapPlanes[2]};
    call.dst = &dstPlane;
    ASSERT_EQ(call.Run(), StatusOk);
    for (size_t y = 0; y < 8; ++y) {
      EXPECT_EQ(dstPlane[y * kStep], 70 - 10 * y) << code << ", row " << y;
      EXPECT_EQ(dstPlane[y * kStep + 1], 70 - 10 * y) << code << ", row " << y;
    }
  }
}
#endif

// The checks run in each export. Sources differ in size along each axis, so that a check of one axis against another's
// extent shows.
TYPED_TEST(RemapVolume, RefusesInOrder) {
  using T = TypeParam;
  using Call = RemapCall<T>;
  const StridedVolume<T> src = Noise<T>({6, 5, 4}), dst({2, 3, 2});
  const auto maps = ConstantMaps(dst.Extent(), {1, 1, 1});
  // Each entry pairs a change to an accepted call with the status it must bring. A box origin of
  // -1 is a bad size, whereas an origin of 6 in a width of 6 is a box that misses the volume.
  ExpectRefusalsInOrder<Call>(Call(src, maps, dst, InterLinear), dst,
                              {
                                  {"source", StatusNullPointer, [](Call& c) { c.src = nullptr; }},
                                  {"destination", StatusNullPointer, [](Call& c) { c.dst = nullptr; }},
                                  {"x map", StatusNullPointer, [](Call& c) { c.maps[0] = nullptr; }},
                                  {"y map", StatusNullPointer, [](Call& c) { c.maps[1] = nullptr; }},
                                  {"z map", StatusNullPointer, [](Call& c) { c.maps[2] = nullptr; }},
                                  {"source extent", StatusBadSize, [](Call& c) { c.srcVolume.height = 0; }},
                                  {"box origin", StatusBadSize, [](Call& c) { c.srcVoi.z = -1; }},
                                  {"destination extent", StatusBadSize, [](Call& c) { c.dstVolume.depth = 0; }},
                                  {"code 3", StatusBadInterpolation, [](Call& c) { c.code = 3; }},
                                  {"smooth edge", StatusBadInterpolation, [](Call& c) { c.code |= InterSmoothEdge; }},
                                  {"box outside", StatusNoIntersection, [](Call& c) { c.srcVoi.x = 6; }},
                                  {"destination plane", StatusNullPointer, [](Call& c) { c.dst = kNullPlanes<T>; }},
                                  {"x map plane", StatusNullPointer, [](Call& c) { c.maps[0] = kNullPlanes<f32>; }},
                                  {"y map plane", StatusNullPointer, [](Call& c) { c.maps[1] = kNullPlanes<f32>; }},
                                  {"z map plane", StatusNullPointer, [](Call& c) { c.maps[2] = kNullPlanes<f32>; }},
                              });
}

TYPED_TEST(RemapVolume, HoldsEachLimitOfItsArguments) {
  using T = TypeParam;
  using Call = RemapCall<T>;
  const StridedVolume<T> src = Noise<T>({7, 5, 4}), dst({2, 3, 2});
  const auto maps = ConstantMaps(dst.Extent(), {1, 1, 1});
  // The limits of the source arguments come from a shared list, and only those of the destination
  // are added here. An extent of 1 is the smallest accepted and 0 the first refused.
  std::vector<LimitCase<Call>> limits = SourceLimits<Call>();
  limits.insert(
      limits.end(),
      {
          {"destination width", StatusBadSize, [](Call& c, bool past) { c.dstVolume.width = past ? 0 : 1; }},
          {"destination height", StatusBadSize, [](Call& c, bool past) { c.dstVolume.height = past ? 0 : 1; }},
          {"destination depth", StatusBadSize, [](Call& c, bool past) { c.dstVolume.depth = past ? 0 : 1; }},
      });
  ExpectLimitsHeld<Call>(Call(src, maps, dst, InterLinear), dst, limits);
}

// A box that reaches far past the volume is cut to it, as if it ended there.
TEST(Remap, CutsABoxOfAnySize) {
  using Call = RemapCall<u8>;
  const StridedVolume<u8> src = Noise<u8>({5, 4, 6});
  // The positions reach the last voxel in x and y, as 5 * 0.8 = 4 and 4 * 0.75 = 3, and pass it in
  // z, as 6 * 0.85 = 5.1. Both the cut edge and the outside are therefore sampled.
  const auto maps = MakeMaps({6, 5, 7}, [](i32 x, i32 y, i32 z) { return Xyz{x * 0.8, y * 0.75, z * 0.85}; });
  const StridedVolume<u8> whole(maps[0].Extent()), cut(maps[0].Extent());
  Call call(src, maps, whole, InterCubicCatmullRom);
  // An origin of 1 plus this size overflows i32, so the end of the box has to be worked out in a
  // wider type or by subtraction.
  call.srcVoi = {1, 1, 1, kInt32Max, kInt32Max, kInt32Max};
  ASSERT_EQ(call.Run(), StatusOk);
  call.dst = cut.Planes();
  call.srcVoi = {1, 1, 1, 4, 3, 5};
  ASSERT_EQ(call.Run(), StatusOk);
  EXPECT_EQ(whole.Values(), cut.Values());
  // Two destinations that were never written would also compare equal, so at least one voxel must
  // have changed.
  EXPECT_FALSE(IsUnwritten(whole));
}

TYPED_TEST(RemapVolume, AcceptsExactlyItsCodes) {
  using T = TypeParam;
  using Call = RemapCall<T>;
  const StridedVolume<T> volume = Noise<T>({5, 4, 2}), plane = Noise<T>({5, 4, 1}), dst({2, 3, 1});
  // z is 0 so that the same position lies inside both the two-plane volume and the single plane.
  const auto maps = ConstantMaps(dst.Extent(), {1, 1, 0});
  for (const CodeCase& c : kCodeCases) {
    EXPECT_EQ(Call(volume, maps, dst, c.code).Run(), c.volume ? StatusOk : StatusBadInterpolation) << c.code;
    EXPECT_EQ(Call(plane, maps, dst, c.code).Run(), c.plane ? StatusOk : StatusBadInterpolation) << c.code;
  }
}

TYPED_TEST(RemapVolume, NeedsOnlyThePlanesThatTapsReach) {
  using T = TypeParam;
  const StridedVolume<T> src = Noise<T>({4, 5, 6}), dst({11, 1, 1});
  // z runs from 0 to 5 in halves, so each of the 6 planes is asked for directly and each
  // neighbouring pair is asked for halfway.
  const auto maps = MakeMaps(dst.Extent(), [](i32 x, i32, i32) { return Xyz{1, 1, 0.5 * x}; });
  ExpectOnlyReachedPlanesNeeded(src, [&](T* const* planes, VeskCuboid voi, i32 code) {
    RemapCall<T> call(src, maps, dst, code);
    call.src = planes;
    call.srcVoi = voi;
    return call.Run();
  });
}

// Several planes deep, every plane is used: the box holds the source's three, and the destination and each map have
// five. One plane deep, the remap uses plane 0 of each array but the z map.
TYPED_TEST(RemapVolume, NeedsEveryPlaneThatItUses) {
  using T = TypeParam;
  // z runs from 0 to 4, so with a source of depth 3 the last two destination planes lie outside
  // the box. Their pointers are needed all the same.
  const auto maps = MakeMaps({3, 2, 5}, [](i32 x, i32, i32 z) { return Xyz{1.0 * x, 1, 1.0 * z}; });
  for (const i32 depth : {3, 1}) {
    const StridedVolume<T> src = Noise<T>({4, 5, depth});
    // Array 0 is the source, 1 the destination, and 2 to 4 are the x, y and z maps. One plane of
    // the chosen array is taken away for this run.
    const auto run = [&](size_t array, i32 plane) {
      const StridedVolume<T> dst(maps[0].Extent());
      RemapCall<T> call(src, maps, dst, InterNearest);
      std::vector<T*> voxels;
      std::vector<f32*> positions;
      if (array == 0) {
        // The vector is stored in a variable of the enclosing scope because the call keeps only a
        // pointer into it, which must last until Run.
        call.src = (voxels = WithoutPlane(src, plane)).data();
      } else if (array == 1) {
        call.dst = (voxels = WithoutPlane(dst, plane)).data();
      } else {
        call.maps[array - 2] = (positions = WithoutPlane(maps[array - 2], plane)).data();
      }
      const VeskStatus status = call.Run();
      // The destination is new for each run, so this tells whether this very call wrote to it.
      return std::pair{status, IsUnwritten(dst)};
    };
    // One character per plane, with x for a plane that the call needs and a dot for one it does
    // not.
    const std::string each = depth == 1 ? "x...." : "xxxxx";
    ExpectEveryUsedPlaneNeeded({{"source", depth == 1 ? "x" : "xxx"},
                                {"destination", each},
                                {"x map", each},
                                {"y map", each},
                                {"z map", depth == 1 ? "....." : each}},
                               {0, 1, 2, 4}, run);
  }
}

// The plane is wider than high and its box lies away from the corners, so the image engine gets each of x and y where
// it belongs.
TYPED_TEST(RemapVolume, TreatsASinglePlaneAsAnImage) {
  using T = TypeParam;
  using Call = RemapCall<T>;
  const StridedVolume<T> src = Noise<T>({6, 4, 1}), dst({4, 5, 2});
  // The axes are swapped: column x reads source row 3 - x and row y reads source column y. A
  // mix-up of x and y would pick other voxels.
  const auto maps = MakeMaps(dst.Extent(), [](i32 x, i32 y, i32) { return Xyz{1.0 * y, 3.0 - x, 0}; });
  Call call(src, maps, dst, InterLinear);
  // The z part of the box, origin 3 and depth 7, misses the only plane, and the call is still
  // accepted because z is not used.
  call.srcVoi = {1, 2, 3, 4, 1, 7};
  // The z map may hold null planes, but the array itself must exist, as the first entry below
  // shows.
  call.maps[2] = kNullPlanes<f32>;
  ExpectRefusalsInOrder<Call>(call, dst,
                              {
                                  {"z map", StatusNullPointer, [](Call& c) { c.maps[2] = nullptr; }},
                                  {"source plane", StatusNullPointer, [](Call& c) { c.src = kNullPlanes<T>; }},
                                  {"y map plane", StatusNullPointer, [](Call& c) { c.maps[1] = kNullPlanes<f32>; }},
                                  {"code 5", StatusBadInterpolation, [](Call& c) { c.code = InterCubicBSpline; }},
                                  {"code 7", StatusBadInterpolation, [](Call& c) { c.code = InterCubicB05C03; }},
                                  {"map step", StatusBadStep, [](Call& c) { c.mapStep = 0; }},
                                  {"source step", StatusBadStep, [](Call& c) { c.srcStep = -4; }},
                                  {"box outside", StatusRoiOutsideImage, [](Call& c) { c.srcVoi.y = 4; }},
                              });
  // Positions inside the box, columns 1 to 4 of row 2, are whole voxels.
  dst.ForEach([&](i32 x, i32 y, i32 z) {
    // The values come from the accepted call made inside ExpectRefusalsInOrder. Only x = 1 reads
    // row 2 of the box, and destination plane 1 stays unwritten because a single-plane source
    // fills plane 0 alone.
    const bool inside = z == 0 && x == 1 && y >= 1 && y <= 4;
    EXPECT_TRUE(SameBits(dst.At(x, y, z), inside ? src.At(y, 3 - x) : Unwritten<T>())) << x << ", " << y << ", " << z;
  });

  // The image engine knows these; the exports do not.
  for (const i32 code : {i32{InterLanczos}, i32{InterLinear} | InterSmoothEdge}) {
    call.code = code;
    EXPECT_EQ(call.Run(), StatusBadInterpolation);
  }
}

}  // namespace
}  // namespace vesk::test
