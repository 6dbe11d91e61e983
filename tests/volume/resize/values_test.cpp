#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "frame/checked.h"
#include "tests/support/bits.h"
#include "tests/volume/resize/formula.h"

namespace vesk::test {
namespace {

template <class T>
ResizeMemory<T> MemoryOf(const StridedVolume<T>& volume, bool packed) {
  return {volume.Planes(), volume.Step(), packed ? volume.Origin() : nullptr, volume.PlaneStep()};
}

// `voxels` repeats until the source is full.
template <class T>
std::vector<T> Resized(const std::vector<T>& voxels, VeskVolume from, VeskVolume to, i32 code) {
  StridedVolume<T> src(from), dst(to);
  size_t next = 0;
  src.Fill([&](i32, i32, i32) { return voxels[next++ % voxels.size()]; });
  const ResizeCall call = WholeResize(from, to, code);
  const GuardedBytes buffer(call.BufferSize());
  EXPECT_EQ(call.Run(MemoryOf(src, false), MemoryOf(dst, false), buffer.data()), StatusOk);
  return dst.Values();
}

// Every row of the source is `row`, and every row of the result must be `expected`.
template <class T>
void ExpectRows(const std::vector<T>& row, i32 code, const std::vector<T>& expected, i32 thickness = 1) {
  const auto extent = [&](const std::vector<T>& r) {
    return VeskVolume{static_cast<i32>(r.size()), thickness, thickness};
  };
  std::vector<T> rows;
  for (i32 n = 0; n < thickness * thickness; ++n) rows.insert(rows.end(), expected.begin(), expected.end());
  EXPECT_EQ(Resized(row, extent(row), extent(expected), code), rows) << "code " << code;
}

TEST(ResizeByHand, Rows) {
  ExpectRows<f32>({0, 1}, InterNearest, {0, 0, 1, 1});
  ExpectRows<u8>({1, 2, 3, 4}, InterNearest, {1, 3});  // Both centres lie on a boundary.
  ExpectRows<f32>({0, 1}, InterLinear, {0, 0.25, 0.75, 1});
  ExpectRows<u16>({0, 2}, InterLinear, {0, 1, 2, 2});
  ExpectRows<u16>({0, 65535}, InterLinear, {0, 0, 21845, 43690, 65535, 65535});
  ExpectRows<u8>({0, 255}, InterLinear, {0, 0, 85, 170, 255, 255});

  ExpectRows<f32>({0, 0, 1, 1}, InterCubicCatmullRom,
                  {0, -0.0234375, -0.0703125, 0.203125, 0.796875, 1.0703125, 1.0234375, 1}, 3);
  ExpectRows<f32>({0, 0, 1, 1}, InterCubicLagrange,
                  {0, -0.0390625, -0.0546875, 0.234375, 0.765625, 1.0546875, 1.0390625, 1});
  ExpectRows<u8>({0, 0, 0, 0, 255, 255, 255, 255}, InterCubicCatmullRom,
                 {0, 0, 0, 0, 0, 0, 0, 52, 203, 255, 255, 255, 255, 255, 255, 255}, 4);
  constexpr u16 kMax = 65535;
  const std::vector<u16> step = {0, 0, 0, 0, kMax, kMax, kMax, kMax};
  ExpectRows(step, InterCubicCatmullRom, {0, 0, 0, 0, 0, 0, 0, 13312, 52223, kMax, kMax, kMax, kMax, kMax, kMax, kMax},
             4);
  ExpectRows(step, InterCubicBSpline,
             {0, 0, 0, 0, 0, 171, 4608, 20821, 44714, 60927, 65364, kMax, kMax, kMax, kMax, kMax}, 4);
  ExpectRows<u8>({0, 120, 0}, InterCubicB05C03, {10, 100, 10});
}

TEST(ResizeByHand, OneBrightVoxel) {
  // clang-format off
  EXPECT_EQ(Resized<u8>({0, 255, 0, 0, 0, 0, 0, 0}, {2, 2, 2}, {4, 4, 4}, InterLinear), (std::vector<u8>{
      0, 64, 191, 255,  0, 48, 143, 191,  0, 16, 48, 64,  0, 0, 0, 0,
      0, 48, 143, 191,  0, 36, 108, 143,  0, 12, 36, 48,  0, 0, 0, 0,
      0, 16,  48,  64,  0, 12,  36,  48,  0,  4, 12, 16,  0, 0, 0, 0,
      0,  0,   0,   0,  0,  0,   0,   0,  0,  0,  0,  0,  0, 0, 0, 0}));
  EXPECT_EQ(Resized<u16>({0, 65535, 0, 0, 0, 0, 0, 0}, {2, 2, 2}, {4, 4, 4}, InterLinear), (std::vector<u16>{
      0, 16384, 49151, 65535,  0, 12288, 36863, 49151,  0, 4096, 12288, 16384,  0, 0, 0, 0,
      0, 12288, 36863, 49151,  0,  9216, 27648, 36863,  0, 3072,  9216, 12288,  0, 0, 0, 0,
      0,  4096, 12288, 16384,  0,  3072,  9216, 12288,  0, 1024,  3072,  4096,  0, 0, 0, 0,
      0,     0,     0,     0,  0,     0,     0,     0,  0,    0,     0,     0,  0, 0, 0, 0}));
  // clang-format on
  std::vector<f32> centre(27);
  centre[13] = 1;
  const std::vector<f32> smoothed = Resized(centre, {3, 3, 3}, {3, 3, 3}, InterCubicBSpline);
  EXPECT_FLOAT_EQ(smoothed[13], 8.0F / 27);
  EXPECT_FLOAT_EQ(smoothed[12], 2.0F / 27);
  EXPECT_FLOAT_EQ(smoothed[0], 1.0F / 216);
}

TEST(ResizeByHand, NearestKeepsEveryBit) {
  constexpr u32 kSignallingNan = 0x7FA00001;
  StridedVolume<f32> src({1, 1, 1}), dst({3, 1, 1});
  Store(src.Origin(), kSignallingNan);
  const ResizeCall call = WholeResize(src.Extent(), dst.Extent(), InterNearest);
  ASSERT_EQ(call.Run(MemoryOf(src, true), MemoryOf(dst, true), GuardedBytes(call.BufferSize()).data()), StatusOk);
  for (i32 x = 0; x < 3; ++x) EXPECT_EQ(Load<u32>(dst.Origin() + x), kSignallingNan);
}

// ---- Against the formula

struct Shape {
  const char* name;
  VeskVolume src;
  std::array<f64, 3> factor, shift;
  VeskCuboid region;
  // Where these are not given, they are the whole source and the region.
  VeskCuboid srcVoi = {}, dstVoi = {};
  // Voxels by which the destination box, and where the source lands in it, lie further from the origin.
  std::array<i32, 3> far = {};
};

// Just past 2^24 and off a float's grid; y and z only where addresses have 64 bits.
constexpr bool kWideAddresses = sizeof(void*) == 8;
constexpr std::array<i32, 3> kFar = {(1 << 24) + 1, kWideAddresses ? (1 << 25) + 3 : 3,
                                     kWideAddresses ? (1 << 24) + 5 : 5};

const Shape kShapes[] = {
    {"enlarged", {23, 7, 6}, {1.7, 1.6, 1.4}, {0, 0, 0}, {0, 0, 0, 39, 11, 8}},
    {"shrunk", {61, 17, 13}, {0.6, 0.45, 0.3}, {0.3, 0, -0.1}, {0, 0, 0, 37, 8, 4}},
    {"shrunk past whole windows", {130, 31, 21}, {0.15, 0.13, 0.19}, {0, 0, 0}, {0, 0, 0, 20, 4, 4}},
    {"unscaled: every fraction is zero", {19, 6, 5}, {1, 1, 1}, {2, 0, 1}, {2, 0, 1, 19, 6, 5}},
    {"a hair before each sample", {19, 5, 6}, {1, 1, 1}, {1e-13, 2e-13, 3e-13}, {0, 0, 0, 19, 5, 6}},
    {"centres on both ends", {10, 4, 6}, {1.5, 1, 1}, {0.5, 0.5, 0.5}, {0, 0, 0, 16, 5, 7}, {}, {0, 0, 0, 99, 9, 9}},
    {"wide borders", {5, 4, 4}, {19, 4.5, 1}, {0, 0, 0}, {0, 0, 0, 95, 18, 4}},
    {"tall borders", {4, 4, 2}, {2, 13, 3}, {0, 0, 0}, {0, 0, 0, 8, 52, 6}},
    {"three bands of rows", {5, 23, 1}, {130, 3, 1}, {0, 0, 0}, {0, 0, 0, 650, 69, 1}},
    // Two bands of 30 rows, each of which fills four cached planes: one band of all 60 rows would overrun the work
    // buffer.
    {"two bands of wide rows", {40, 20, 4}, {3, 3, 1}, {0, 0, 0}, {0, 0, 0, 120, 60, 4}},
    {"one voxel", {1, 1, 1}, {3, 4, 5}, {0, 0, 0}, {0, 0, 0, 3, 4, 5}},
    {"one and two thick", {2, 1, 2}, {4.5, 3, 2.5}, {0, 0, 0}, {0, 0, 0, 9, 3, 5}},
    {"two and three thick", {3, 2, 3}, {3, 3.5, 2}, {0, 0, 0}, {0, 0, 0, 9, 7, 6}},
    {"one column", {1, 9, 5}, {1, 7.2, 1}, {0, 0, 0}, {0, 0, 0, 1, 65, 5}},
    {"one row", {40, 1, 1}, {6.4, 1, 1}, {0, 0, 0}, {0, 0, 0, 256, 1, 1}},
    {"trimmed and clipped",
     {14, 9, 8},
     {2, 1.5, 1},
     {0, -2, 0},
     {4, 5, 2, 24, 3, 3},
     {2, 3, 2, kInt32Max, 4, 3},
     {1, 5, 0, 40, 3, 7}},
    {"trimmed at the far faces",
     {6, 5, 4},
     {2, 1.5, 1},
     {0, 0, 0},
     {2, 3, 1, 10, 5, 3},
     {1, 2, 1, 100, 100, 100},
     {0, 0, 0, 20, 20, 20}},
    {"clipped below", {6, 5, 4}, {2, 1.5, 1}, {0, 0, 0}, {3, 2, 1, 9, 6, 3}, {}, {3, 2, 1, 100, 100, 100}},
    {"clipped above", {6, 5, 4}, {2, 1.5, 1}, {0, 0, 0}, {0, 0, 0, 11, 7, 3}, {}, {0, 0, 0, 11, 7, 3}},
    // Rows whose taps all lie inside the source, one column either side of a vector block of 8 and of 16.
    {"7 inner columns", {40, 6, 5}, {1, 1.5, 1.25}, {0.25, 0, 0}, {10, 1, 1, 7, 7, 4}, {10, 1, 1, 7, 4, 3}},
    {"9 inner columns", {40, 6, 5}, {1, 1.5, 1.25}, {0.25, 0, 0}, {10, 1, 1, 9, 7, 4}, {10, 1, 1, 9, 4, 3}},
    {"15 inner columns", {40, 6, 5}, {1, 1.5, 1.25}, {0.25, 0, 0}, {10, 1, 1, 15, 7, 4}, {10, 1, 1, 15, 4, 3}},
    {"17 inner columns", {40, 6, 5}, {1, 1.5, 1.25}, {0.25, 0, 0}, {10, 1, 1, 17, 7, 4}, {10, 1, 1, 17, 4, 3}},
    // Each box starts at the last voxel of its axis, and is cut to that voxel alone.
    {"boxes from the last voxels", {9, 6, 5}, {2, 1.5, 1.25}, {0, 0, 0}, {16, 7, 5, 2, 2, 1}, {8, 5, 4, 3, 2, 7}},
    {"far from the origin", {9, 7, 5}, {1.25, 0.75, 1.5}, {0.3, -0.2, 0.1}, {0, 0, 0, 12, 5, 8}, {}, {}, kFar},
    // Centres 0.9e-10 beyond the ends of the source, where they are still covered, and 1.1e-10, where they are not.
    // Along z, sources 1e-10 after a boundary between two voxels, which for one tap is a tie, plus or minus 0.1e-10.
    {"ends within reach of centres",
     {4, 5, 6},
     {1, 1, 1},
     {0.5 + 0.9e-10, -0.5 - 0.9e-10, 0.5 - 0.9e-10},
     {0, 0, 0, 5, 5, 7},
     {},
     {0, 0, 0, 9, 9, 9}},
    {"ends out of reach of centres",
     {4, 5, 6},
     {1, 1, 1},
     {0.5 + 1.1e-10, -0.5 - 1.1e-10, 0.5 - 1.1e-10},
     {1, 0, 0, 4, 4, 6},
     {},
     {0, 0, 0, 9, 9, 9}},
    // Fractions 0.9e-7 and 1.1e-7 of an 8u weight unit below one half: the first is taken as one half.
    {"fractions a hair below a whole weight",
     {4, 5, 6},
     {1, 1, 1},
     {0, 0.9e-7 / 16384 - 0.5, 1.1e-7 / 16384 - 0.5},
     {0, 0, 0, 4, 5, 6}},
    {"a coordinate just past the last voxel",
     {5, 10, 15},
     {0.2, 0.2, 0.2},
     {0.5 - 9e-11, 0.5 - 9e-11, 0.5 - 9e-11},
     {0, 0, 0, 2, 3, 4}},
    // Less the tie's 1e-10, the first column's source lies 5.548e-17 below column 1, which rounds to 1 itself: a bias
    // off by 1.3e-18 makes it round below, to column 0.
    {"a source a hair below a column once the tie is taken",
     {4, 3, 5},
     {0.5, 1.5, 2},
     {-4.999997225942439e-11, 0, 0},
     {0, 0, 0, 2, 4, 10}},
    {"coordinates far outside the source",
     {5, 6, 7},
     {1e-12, 1e-12, 1},
     {0.5 + 5e-11, 0.5 - 5e-11, 0},
     {0, 0, 0, 1, 1, 7},
     {},
     {0, 0, 0, 3, 3, 7}},
};

// Floats mix small values with huge ones that cancel, which makes the order of a sum show, and with a few that are not
// finite. Integers swing between their extremes.
template <class T>
T Extreme(Random& random) {
  if constexpr (std::is_floating_point_v<T>) {
    const i32 kind = random.Int(0, 299);
    if (kind < 2) return kind == 0 ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::quiet_NaN();
    return kind < 150 ? random.Element<T>() : kind % 2 == 0 ? 1e20F : -1e20F;
  } else {
    return random.Int(0, 1) == 0 ? 0 : std::numeric_limits<T>::max();
  }
}

bool Contains(VeskCuboid box, i32 x, i32 y, i32 z) {
  return x >= box.x && x - box.x < box.width && y >= box.y && y - box.y < box.height && z >= box.z &&
         z - box.z < box.depth;
}

// The destination ends with the region, whose neighbours must keep the canary. A step that is no multiple of the
// element size has to act as the multiple below it.
template <class T, class Voxel>
void ExpectFormula(const Shape& shape, i32 code, Random& random, Voxel voxel) {
  const bool packed = random.Int(0, 1) == 1;
  const auto strides = [&] {
    return Strides{random.Int(0, 3) * i32{sizeof(T)}, random.Int(0, 1) == 1, packed, Flush{random.Int(0, 1)}};
  };
  const auto memory = [&](const StridedVolume<T>& volume) {
    ResizeMemory<T> m = MemoryOf(volume, packed);
    m.step += random.Int(0, sizeof(T) - 1);
    m.planeStep += random.Int(0, sizeof(T) - 1);
    return m;
  };
  const VeskCuboid region = shape.region;
  StridedVolume<T> src(shape.src, strides());
  const StridedVolume<T> dst({region.x + region.width, region.y + region.height, region.z + region.depth}, strides());
  src.Fill(voxel);
  ResizeCall call = {shape.src,
                     shape.srcVoi.width > 0 ? shape.srcVoi : src.Whole(),
                     shape.dstVoi.width > 0 ? shape.dstVoi : region,
                     shape.factor,
                     shape.shift,
                     code};
  const i32 farX = shape.far[0], farY = shape.far[1], farZ = shape.far[2];
  call.dstVoi.x += farX, call.dstVoi.y += farY, call.dstVoi.z += farZ;
  for (size_t axis = 0; axis < 3; ++axis) call.shift[axis] += shape.far[axis];

  std::vector<T> expected;
  dst.ForEach([&](i32 x, i32 y, i32 z) {
    const VoxelFormula<T> formula = {src, {call, 0, farX + x}, {call, 1, farY + y}, {call, 2, farZ + z}};
    expected.push_back(Contains(region, x, y, z) ? formula.Value(code) : dst.At(x, y, z));
  });
  const GuardedBytes buffer(call.BufferSize(), Flush::kStart, random.Int(0, 63));
  const ResizeMemory<T> from = memory(src);
  ResizeMemory<T> to = memory(dst);
  // The memory of a far destination starts before the voxels that exist.
  const ptrdiff_t inPlane = -(ptrdiff_t{farY} * dst.Step() + ptrdiff_t{farX} * ptrdiff_t{sizeof(T)});
  std::vector<T*> planes(dst.Planes(), dst.Planes() + dst.Extent().depth);
  for (T*& plane : planes) plane = AddBytes(plane, inPlane);
  to.planes = planes.data() - farZ;
  if (packed) to.block = AddBytes(to.block, inPlane - ptrdiff_t{farZ} * dst.PlaneStep());
  ASSERT_EQ(call.Run(from, to, buffer.data()), StatusOk);
  EXPECT_TRUE(SameBits(dst.Values(), expected));
  EXPECT_TRUE(dst.Intact() && buffer.Intact());
}

template <class T>
class ResizeValues : public testing::Test {};
using ElementTypes = testing::Types<u8, u16, f32>;
TYPED_TEST_SUITE(ResizeValues, ElementTypes, );

TYPED_TEST(ResizeValues, FollowTheFormula) {
  Random random(sizeof(TypeParam));
  for (const Shape& shape : kShapes) {
    for (const i32 code : kVolumeCodes) {
      SCOPED_TRACE(testing::Message() << shape.name << ", code " << code);
      ExpectFormula<TypeParam>(shape, code, random, [&](i32, i32, i32) { return random.Element<TypeParam>(); });
      ExpectFormula<TypeParam>(shape, code, random, [&](i32, i32, i32) { return Extreme<TypeParam>(random); });
    }
  }
}

// A zero's sign survives wherever every product of a sum is -0.
TEST(ResizeValues, KeepTheSignOfZero) {
  Random random(4);
  for (const Shape& shape : kShapes) {
    for (const i32 code : kVolumeCodes) {
      SCOPED_TRACE(testing::Message() << shape.name << ", code " << code);
      ExpectFormula<f32>(shape, code, random, [](i32, i32, i32) { return -0.0F; });
    }
  }
}

// Halfway between two layers that cancel, what is left of their small neighbours tells the order of the sum.
TEST(ResizeCubic, SumsKeepTheirOrder) {
  constexpr std::array<f32, 4> kLayers = {1, 1e30F, -1e30F, 2};
  const Shape halfway = {"halfway", {12, 4, 4}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0, 0, 0, 13, 5, 5}};
  Random random(1);
  for (size_t axis = 0; axis < 3; ++axis) {
    ExpectFormula<f32>(halfway, InterCubicCatmullRom, random, [&](i32 x, i32 y, i32 z) {
      return kLayers[std::array{x, y, z}[axis] % 4];
    });
  }
}

// The first column's fraction, times 2^14, lies a hair more than 1e-7 below 16: with the bias of 1e-7 the sum still
// rounds below 16, and the 8u weight is 15, where the float nearest 1e-7 would make it 16. That row holds 15/64 of a
// unit; the next row is 255 and weighs 17 units along y, which adds 16/64, and 31/64 rounds down to 0 where 32/64
// would round up to 1.
TEST(ResizeLinear, Weighs8uFractionsWithTheStatedBias) {
  const Shape nearSixteen = {
      "a weight just short of 16", {2, 3, 1}, {512.0000032, 1, 1}, {-256.0000016, -0.00106, 0}, {0, 0, 0, 1, 2, 1}};
  const auto voxel = [](i32 x, i32 y, i32) -> u8 { return x == 0 && y == 0 ? 0 : 255; };
  Random random(5);
  ExpectFormula<u8>(nearSixteen, InterLinear, random, voxel);
  StridedVolume<u8> src(nearSixteen.src), dst({1, 1, 1});
  src.Fill(voxel);
  const ResizeCall call = {src.Extent(),       src.Whole(),       {0, 0, 0, 1, 1, 1},
                           nearSixteen.factor, nearSixteen.shift, InterLinear};
  ASSERT_EQ(call.Run(MemoryOf(src, false), MemoryOf(dst, false), GuardedBytes(call.BufferSize()).data()), StatusOk);
  EXPECT_EQ(dst.At(0, 0, 0), 0);
}

}  // namespace
}  // namespace vesk::test
