/*
 * Checks which calls the resize functions accept, what status they give the rest, and that a
 * refused call leaves its output alone. The two queries, for the covered box and for the buffer
 * size, run through tables of arguments with an output preset to -1. The resize calls start from a
 * sound Fixture; a test spoils part of it, calls Run() and compares the destination with a fresh
 * volume. The last tests take unusual calls that are still valid: null planes that no voxel needs,
 * boxes and offsets beyond 32 bits, and source steps of zero.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "frame/checked.h"
#include "tests/support/bits.h"
#include "tests/support/sparse.h"
#include "tests/support/strided_volume.h"
#include "tests/volume/resize/call.h"

namespace vesk::test {
namespace {

constexpr f64 kNan = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kInfinity = std::numeric_limits<f64>::infinity();
constexpr VeskCuboid kUnit = {0, 0, 0, 1, 1, 1};
// An accepted code with the smooth-edge flag, which no volume function takes.
constexpr i32 kSmoothLinear = i32{InterLinear} | InterSmoothEdge;

using Fields = std::array<i32, 6>;
using Axes = std::array<f64, 3>;
// Unless a case of the covered box says otherwise, y is scaled by 1.5 and z by 2 and moved by 1, which makes kUnit
// {0, 1, 1, 2} in y, z.
constexpr Axes kFactor = {1, 1.5, 2}, kShift = {0, 0, 1};
// Along y the scaled box runs from 0 to 1.5, and voxel 1, whose centre is exactly at 1.5, still
// counts, so the height is 2. Along z it runs from 1 to 3, with centres at 1.5 and 2.5.
constexpr Fields kUnitCovered = {0, 0, 1, 1, 2, 2};

TEST(ResizeCuboid, CoversTheScaledBox) {
  // No accepted row expects a -1, so a box still equal to this was not written.
  constexpr Fields kUntouched = {-1, -1, -1, -1, -1, -1};
  // A row may stop early and take the remaining fields from the defaults, a linear call that
  // succeeds with kUnitCovered. In the first row x runs from 2 * 1.5 = 3 to 5 * 1.5 = 7.5, and the
  // centres 3.5 to 7.5 make 5 voxels from 3. Rows with a bad size or factor also carry code 3,
  // which fixes the order of the checks: sizes, factors, then the code.
  const struct {
    VeskCuboid src;
    Axes factor = kFactor, shift = kShift;
    i32 code = InterLinear;
    VeskStatus status = StatusOk;
    Fields expected = kUnitCovered;
  } cases[] = {
      {{2, 0, 0, 3, 3, 3}, {1.5, 1.5, 2}, kShift, InterLinear, StatusOk, {3, 0, 1, 5, 5, 6}},
      {{0, 2, 1, 3, 1, 1}, {1.5, 1.5, 2}, {-2, 0, 1}, InterNearest, StatusOk, {0, 3, 3, 3, 2, 2}},
      {kUnit, kFactor, {0.5, 0, 1}, InterCubicB05C03, StatusOk, {0, 0, 1, 2, 2, 2}},
      {{8, 0, 0, kInt32Max, 1, 1}, {0.5, 1.5, 2}, kShift, InterLinear, StatusOk, {4, 0, 1, 1 << 30, 2, 2}},
      {kUnit, {4e9, 1.5, 2}, {-3e9, 0, 1}, InterLinear, StatusOk, {0, 0, 1, 1000000000, 2, 2}},
      // Origins, far ends and shifts just past 2^24, off a float's grid.
      {{16777217, 33554435, 5, 2, 3, 1}, {1, 1, 1}, {0, 0, 0}, InterLinear, StatusOk, {16777217, 33554435, 5, 2, 3, 1}},
      {kUnit,
       {1, 1, 1},
       {0x1p24 + 1, 0x1p25 + 3, 0x1p26 + 5},
       InterLinear,
       StatusOk,
       {16777217, 33554435, 67108869, 1, 1, 1}},
      // A factor off a float's grid moves the first centre past the start.
      {{16777217, 0, 0, 1, 1, 1},
       {1 + 0x1p-30, 1.5, 2},
       {0.49, 0, 1},
       InterLinear,
       StatusOk,
       {16777218, 0, 1, 1, 2, 2}},
      // A centre within 1e-10 of either end is covered, and one beyond it is not.
      {kUnit, kFactor, {0.5 + 0.9e-10, 0, 1}, InterLinear, StatusOk, {0, 0, 1, 2, 2, 2}},
      {kUnit, kFactor, {0.5 + 1.1e-10, 0, 1}, InterLinear, StatusOk, {1, 0, 1, 1, 2, 2}},
      {kUnit, kFactor, {-0.5 - 0.9e-10, 0, 1}, InterLinear, StatusOk, {0, 0, 1, 1, 2, 2}},
      {kUnit, kFactor, {-0.5 - 1.1e-10, 0, 1}, InterLinear, StatusNothingToDo, kUntouched},
      // Each axis empty alone.
      {{2, 0, 0, 3, 3, 3}, {1.5, 1.5, 2}, {-10, 0, 1}, InterLinear, StatusNothingToDo, kUntouched},
      {kUnit, kFactor, {0, -10, 1}, InterLinear, StatusNothingToDo, kUntouched},
      {kUnit, kFactor, {0, 0, -10}, InterLinear, StatusNothingToDo, kUntouched},
      {kUnit, {kNan, 1.5, 2}, kShift, InterLinear, StatusNothingToDo, kUntouched},
      // An infinite factor passes, and the box it gives ends beyond 32 bits, or starts at NaN.
      {kUnit, {kInfinity, 1.5, 2}, kShift, InterLinear, StatusNothingToDo, kUntouched},
      {{2, 3, 4, 5, 6, 7}, {1, kInfinity, 2}, kShift, InterNearest, StatusNothingToDo, kUntouched},
      {kUnit, {1, 1.5, kInfinity}, kShift, InterCubicBSpline, StatusNothingToDo, kUntouched},
      {kUnit, kFactor, {3e9, 0, 1}, InterLinear, StatusNothingToDo, kUntouched},
      {{0, 0, 0, 3, 1, 1}, {1e9, 1.5, 2}, {10, 0, 1}, InterLinear, StatusNothingToDo, kUntouched},  // The end, 3e9.
      // The smallest factor passes, and so does every code.
      {kUnit, {0x1p-1074, 1.5, 2}, {0.5, 0, 1}},
      {kUnit, kFactor, kShift, InterCubicLagrange},
      {kUnit, kFactor, kShift, InterCubicBSpline},
      {kUnit, kFactor, kShift, InterCubicCatmullRom},
      {{-1, 0, 0, 1, 1, 1}, kFactor, kShift, 3, StatusBadSize, kUntouched},
      {{0, -1, 0, 1, 1, 1}, {0, 0, 0}, kShift, 3, StatusBadSize, kUntouched},
      {{0, 0, -1, 1, 1, 1}, kFactor, kShift, 3, StatusBadSize, kUntouched},
      {{0, 0, 0, 0, 1, 1}, kFactor, kShift, 3, StatusBadSize, kUntouched},
      {{0, 0, 0, 1, 0, 1}, kFactor, kShift, 3, StatusBadSize, kUntouched},
      {{0, 0, 0, 1, 1, 0}, kFactor, kShift, 3, StatusBadSize, kUntouched},
      {kUnit, {0, 1.5, 2}, kShift, 3, StatusBadResizeFactor, kUntouched},
      {kUnit, {1, -0.0, 2}, kShift, 3, StatusBadResizeFactor, kUntouched},
      {kUnit, {1, 1.5, 0}, kShift, 3, StatusBadResizeFactor, kUntouched},
      {kUnit, kFactor, kShift, 0, StatusBadInterpolation, kUntouched},
      {kUnit, kFactor, kShift, 3, StatusBadInterpolation, kUntouched},
      {kUnit, kFactor, kShift, 8, StatusBadInterpolation, kUntouched},
      {kUnit, kFactor, kShift, InterLanczos, StatusBadInterpolation, kUntouched},
      {kUnit, kFactor, kShift, kSmoothLinear, StatusBadInterpolation, kUntouched},
      {kUnit, kFactor, kShift, InterCubicCatmullRom | 0x10000, StatusBadInterpolation, kUntouched},
  };
  // This has to be a reference: the row number in a failure message is worked out from the
  // element's address, and a copy would have an address outside the table.
  for (const auto& c : cases) {
    // Reset for each row, so that the box left by one row cannot pass for the result of the next.
    // The casts hold only while VeskCuboid is exactly as large as six 32-bit integers.
    auto covered = std::bit_cast<VeskCuboid>(kUntouched);
    EXPECT_EQ(veskGetResizeCuboid(c.src, &covered, c.factor[0], c.factor[1], c.factor[2], c.shift[0], c.shift[1],
                                  c.shift[2], c.code),
              c.status)
        << &c - cases;
    // Compared whatever the status was: a refusal must leave all six fields at -1.
    EXPECT_EQ(std::bit_cast<Fields>(covered), c.expected) << &c - cases;
  }
  // The empty box, the zero factors and code 3 are faults as well, so this also shows that the
  // pointer is checked before them.
  EXPECT_EQ(veskGetResizeCuboid({}, nullptr, 0, 0, 0, 0, 0, 0, 3), StatusNullPointer);
}

TEST(ResizeBufSize, IsReportedOrRefused) {
  // The sizes expected for nearest agree with 4 bytes per voxel of each axis, each axis rounded up
  // to 64 bytes, and 64 more: 448 + 320 + 256 + 64 = 1088 for 100 x 80 x 60. kWidestNearest comes
  // to 536870848, for which the same sum is 2147483392 + 192 = 2^31 - 64. One column more adds
  // another 64 bytes, and 2^31 no longer fits an i32.
  constexpr i32 kUntouched = -1, kWidestNearest = (kInt32Max - 64) / 4 / 16 * 16 - 32;
  // Rows with a bad box or channel count carry code 3 too, so boxes are checked before channels
  // and channels before the code. A size too large for an i32 is found after all of these: the
  // last row, kInt32Max columns with code 3, is refused for its code.
  const struct {
    VeskCuboid src, dst;
    i32 channels, code;
    VeskStatus status;
    i32 size;
  } cases[] = {
      {kUnit, kUnit, 1, InterNearest, StatusOk, 256},
      {kUnit, kUnit, 1, InterLinear, StatusOk, 2560},
      {kUnit, kUnit, 1, InterCubicLagrange, StatusOk, 7936},
      {kUnit, {7, 8, 9, 100, 80, 60}, 1, InterNearest, StatusOk, 1088},
      {kUnit, {7, 8, 9, 100, 80, 60}, 1, InterLinear, StatusOk, 91712},
      {kUnit, {7, 8, 9, 100, 80, 60}, 1, InterCubicB05C03, StatusOk, 268096},
      {kUnit, {0, 0, 0, kWidestNearest, 1, 1}, 1, InterNearest, StatusOk, kInt32Max - 63},
      {kUnit, {0, 0, 0, kWidestNearest + 1, 1, 1}, 1, InterNearest, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 16384, 16384, 1}, 1, InterLinear, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, kInt32Max, kInt32Max, 1}, 1, InterCubicBSpline, StatusBadSize, kUntouched},
      // The widest regions whose sizes fit 31 bits, and one column more.
      {kUnit, {0, 0, 0, 38347895, 1, 1}, 1, InterLinear, StatusOk, kInt32Max - 63},
      {kUnit, {0, 0, 0, 38347896, 1, 1}, 1, InterLinear, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 3780769, 1, 1}, 1, InterCubicCatmullRom, StatusOk, kInt32Max - 127},
      {kUnit, {0, 0, 0, 3780770, 1, 1}, 1, InterCubicCatmullRom, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 1 << 29, 1, 1}, 1, InterNearest, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 1 << 24, 1, 1}, 1, InterCubicLagrange, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 1, kInt32Max, 1}, 1, InterNearest, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 1, 1, kInt32Max}, 1, InterNearest, StatusBadSize, kUntouched},
      {{-1, 0, 0, 1, 1, 1}, kUnit, 3, 3, StatusBadSize, kUntouched},
      {{0, 0, 0, 1, 0, 1}, kUnit, 3, 3, StatusBadSize, kUntouched},
      {kUnit, {0, -1, 0, 1, 1, 1}, 3, 3, StatusBadSize, kUntouched},
      {kUnit, {0, 0, -1, 1, 1, 1}, 3, 3, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 0, 1, 1}, 3, 3, StatusBadSize, kUntouched},
      {kUnit, {0, 0, 0, 1, 1, 0}, 3, 3, StatusBadSize, kUntouched},
      {kUnit, kUnit, 0, 3, StatusBadChannelCount, kUntouched},
      {kUnit, kUnit, 2, 3, StatusBadChannelCount, kUntouched},
      {kUnit, kUnit, 1, 0, StatusBadInterpolation, kUntouched},
      {kUnit, kUnit, 1, 8, StatusBadInterpolation, kUntouched},
      {kUnit, kUnit, 1, kSmoothLinear, StatusBadInterpolation, kUntouched},
      {kUnit, kUnit, 1, InterCubicBSpline | 0x10000, StatusBadInterpolation, kUntouched},
      {kUnit, {0, 0, 0, kInt32Max, 1, 1}, 1, 3, StatusBadInterpolation, kUntouched},
  };
  for (const auto& c : cases) {
    // Preset for each row, since a refusal has to leave the -1 in place.
    i32 size = kUntouched;
    EXPECT_EQ(veskResizeGetBufSize(c.src, c.dst, c.channels, c.code, &size), c.status) << &c - cases;
    EXPECT_EQ(size, c.size) << &c - cases;
  }
  // Empty boxes, three channels and code 3 would be refused too, but the missing output is
  // reported ahead of them.
  EXPECT_EQ(veskResizeGetBufSize({}, {}, 3, 3, nullptr), StatusNullPointer);
}

// A sound call, for a test to spoil, through the plane-pointer or the packed export for T.
template <class T = u16>
struct Fixture {
  Fixture(VeskVolume from, VeskVolume to, i32 code, bool packedForm = false)
      : packed(packedForm),
        src(from, {.packed = packedForm}),
        dst(to, {.packed = packedForm}),
        call(WholeResize(from, to, code)) {
    // The samples grow by a different amount along each axis, so mixed-up axes change the picture.
    // For a 7 x 5 x 4 source the largest is 6 + 12 + 21 = 39, which u8 can hold.
    src.Fill([](i32 x, i32 y, i32 z) { return x + 3 * y + 7 * z; });
  }

  VeskStatus Run() const {
    if (packed) {
      // The form is chosen here and not by ResizeCall::Run, which goes by the block pointers: with
      // both of them spoiled to null it would run the plane form, and the packed one would go
      // untested. T is spelled out because a braced list gives nothing to deduce it from.
      return call.RunPacked<T>({nullptr, src.Step(), srcBlock, src.PlaneStep()},
                               {nullptr, dst.Step(), dstBlock, dst.PlaneStep()}, buffer);
    }
    return call.RunPlanes<T>({srcTable, src.Step()}, {dstTable, dst.Step()}, buffer);
  }
  // Relies on new volumes of one extent starting with the same contents. Bits are compared, not
  // values, since a float NaN is not equal even to itself.
  bool Untouched() const { return SameBits(dst.Values(), StridedVolume<T>(dst.Extent()).Values()); }

  // The order of the members matters, as they are initialised in it: call sizes the buffer, and
  // the tables and pointers below are taken from the volumes.
  bool packed;
  StridedVolume<T> src, dst;
  ResizeCall call;
  // Sized once, from the sound call. A test that changes a box later keeps this buffer, so what
  // the call really resizes must not grow past the whole destination.
  GuardedBytes bytes{static_cast<size_t>(call.BufferSize())};
  // Copies of the plane tables, so that a test can null a single entry and leave the volume's own
  // table as it was.
  std::vector<T*> srcPlanes{src.Planes(), src.Planes() + src.Extent().depth};
  std::vector<T*> dstPlanes{dst.Planes(), dst.Planes() + dst.Extent().depth};
  // Run() passes these pointers, not the vectors, so a test can drop a whole table, while a change
  // to one entry still shows through them. They point into this object: a member-wise copy of a
  // fixture would go on using the tables of the first.
  T** srcTable = srcPlanes.data();
  T** dstTable = dstPlanes.data();
  T* srcBlock = src.Origin();
  T* dstBlock = dst.Origin();
  u8* buffer = bytes.data();
};

template <class T>
class ResizeChecks : public testing::Test {};
using ElementTypes = testing::Types<u8, u16, f32>;
// The empty last argument is there for pedantic compilers, which object to a variadic macro called
// without one.
TYPED_TEST_SUITE(ResizeChecks, ElementTypes, );

// No two axes of the volumes are alike, so a test that reads one axis's field for another's shows. Each fault is tried
// alone, and together with all the faults that are checked after it, in both forms.
TYPED_TEST(ResizeChecks, ReportTheFirstFaultAndWriteNothing) {
  using F = Fixture<TypeParam>;
  // The rows stand in the order in which the faults are checked, and the test depends on it: a new
  // fault belongs where its check comes. StatusNullPointer appears at both ends, because a null
  // table is found first, but a null entry in a table only after everything else has passed.
  const struct {
    VeskStatus status;
    std::function<void(F&)> spoil;
    // Set for a fault in a plane table's entry, which the packed form has no counterpart for.
    bool planesOnly = false;
  } faults[] = {
      {StatusNullPointer, [](F& f) { f.srcTable = nullptr, f.srcBlock = nullptr; }},
      {StatusNullPointer, [](F& f) { f.dstTable = nullptr, f.dstBlock = nullptr; }},
      {StatusNullPointer, [](F& f) { f.buffer = nullptr; }},
      {StatusBadSize, [](F& f) { f.call.srcVolume.width = 0; }},
      {StatusBadSize, [](F& f) { f.call.srcVolume.height = 0; }},
      {StatusBadSize, [](F& f) { f.call.srcVolume.depth = 0; }},
      {StatusBadSize, [](F& f) { f.call.srcVoi.x = -1; }},
      {StatusBadSize, [](F& f) { f.call.srcVoi.width = 0; }},
      {StatusBadSize, [](F& f) { f.call.srcVoi.y = -1; }},
      {StatusBadSize, [](F& f) { f.call.srcVoi.height = 0; }},
      {StatusBadSize, [](F& f) { f.call.srcVoi.z = -1; }},
      {StatusBadSize, [](F& f) { f.call.srcVoi.depth = 0; }},
      {StatusBadSize, [](F& f) { f.call.dstVoi.x = -1; }},
      {StatusBadSize, [](F& f) { f.call.dstVoi.width = 0; }},
      {StatusBadSize, [](F& f) { f.call.dstVoi.y = -1; }},
      {StatusBadSize, [](F& f) { f.call.dstVoi.height = 0; }},
      {StatusBadSize, [](F& f) { f.call.dstVoi.z = -1; }},
      {StatusBadSize, [](F& f) { f.call.dstVoi.depth = 0; }},
      {StatusBadResizeFactor, [](F& f) { f.call.factor[0] = -0.0; }},
      {StatusBadResizeFactor, [](F& f) { f.call.factor[1] = -kInfinity; }},
      {StatusBadResizeFactor, [](F& f) { f.call.factor[2] = -1; }},
      {StatusBadInterpolation, [](F& f) { f.call.code = 0; }},
      {StatusBadInterpolation, [](F& f) { f.call.code = 3; }},
      {StatusBadInterpolation, [](F& f) { f.call.code = 8; }},
      {StatusBadInterpolation, [](F& f) { f.call.code = InterLanczos; }},
      // Codes that only differ from accepted ones in a high bit, the smooth-edge flag among them.
      {StatusBadInterpolation, [](F& f) { f.call.code = kSmoothLinear; }},
      {StatusBadInterpolation, [](F& f) { f.call.code = InterCubicCatmullRom | 0x10000; }},
      {StatusNoIntersection, [](F& f) { f.call.srcVoi.x = f.call.srcVolume.width; }},
      {StatusNoIntersection, [](F& f) { f.call.srcVoi.y = f.call.srcVolume.height; }},
      {StatusNoIntersection, [](F& f) { f.call.srcVoi.z = f.call.srcVolume.depth; }},
      {StatusNothingToDo, [](F& f) { f.call.dstVoi.x = 1000; }},
      {StatusNothingToDo, [](F& f) { f.call.dstVoi.y = 1000; }},
      {StatusNothingToDo, [](F& f) { f.call.dstVoi.z = 1000; }},
      {StatusNothingToDo, [](F& f) { f.call.shift[1] = 3e9; }},
      {StatusNothingToDo, [](F& f) { f.call.shift[2] = -kInfinity; }},
      // The smallest factor passes the test of factors.
      {StatusNothingToDo, [](F& f) { f.call.factor[0] = 0x1p-1074, f.call.shift[0] = 0; }},
      {StatusBadResizeFactor, [](F& f) { f.call.factor[0] = kNan; }},
      {StatusBadResizeFactor, [](F& f) { f.call.shift[0] = kNan; }},
      {StatusBadResizeFactor, [](F& f) { f.call.factor[1] = 1e-21, f.call.shift[1] = 0.5 + 5e-11; }},
      {StatusBadResizeFactor, [](F& f) { f.call.factor[2] = 1e-21, f.call.shift[2] = 0.5 + 5e-11; }},
      // The region's first column maps to source column 2^30, its last to 2^31, once the far end of the source has
      // been rounded up to that.
      {StatusBadResizeFactor,
       [](F& f) {
         // Only the arguments grow: in memory the source still has 7 columns and the destination
         // 11. The call therefore has to be refused before it touches a voxel.
         f.call.srcVolume.width = f.call.srcVoi.width = kInt32Max;
         f.call.factor[0] = 0x1p-30, f.call.shift[0] = 0x1p29 + 0.5;
         f.call.dstVoi.x = 1 << 29, f.call.dstVoi.width = 3;
       }},
      {StatusNullPointer, [](F& f) { f.dstPlanes.back() = nullptr; }, true},
  };
  for (const bool packed : {false, true}) {
    for (const i32 code : {InterNearest, InterLinear, InterCubicBSpline}) {
      // Lives outside the loop over the faults, so that they pile up in it.
      F all({7, 5, 4}, {11, 9, 6}, code, packed);
      // Runs backwards, so at step n the fixture `all` holds fault n and those after it, and has
      // to report fault n. Faults of one field overwrite each other: the NaN in factor[0] is gone
      // once the row for the smallest factor has set it to 2^-1074. Testing n before the decrement
      // stops the unsigned index at 0.
      for (size_t n = std::size(faults); n-- > 0;) {
        if (packed && faults[n].planesOnly) continue;
        F alone({7, 5, 4}, {11, 9, 6}, code, packed);
        for (F* fixture : {&alone, &all}) {
          faults[n].spoil(*fixture);
          EXPECT_EQ(fixture->Run(), faults[n].status) << "fault " << n << ", code " << code << ", packed " << packed;
          // `all` has been run once for each fault so far, so this covers its earlier calls too.
          EXPECT_TRUE(fixture->Untouched());
        }
      }
    }
  }
}

// A factor or a shift that is not finite, on each axis alone: NaN spoils every coordinate of its axis, an infinite
// shift moves the box beyond every destination voxel, and an infinite factor passes, mapping every voxel of its axis
// to the source's low face.
TYPED_TEST(ResizeChecks, RefuseScalesThatAreNotFinite) {
  constexpr f64 kSignalling = std::numeric_limits<f64>::signaling_NaN();
  // An infinite factor is accepted here, while veskGetResizeCuboid answers StatusNothingToDo to
  // it: the query has to report the whole box, which does not fit 32 bits, but a resize needs only
  // the part inside its destination box. Minus infinity fails like any other negative factor.
  const struct {
    bool isShift;
    f64 value;
    VeskStatus status;
  } cases[] = {
      {false, kNan, StatusBadResizeFactor},       {false, kSignalling, StatusBadResizeFactor},
      {false, -kInfinity, StatusBadResizeFactor}, {true, kNan, StatusBadResizeFactor},
      {true, kSignalling, StatusBadResizeFactor}, {true, kInfinity, StatusNothingToDo},
      {true, -kInfinity, StatusNothingToDo},      {false, kInfinity, StatusOk},
  };
  for (const bool packed : {false, true}) {
    for (const i32 code : kVolumeCodes) {
      for (const auto& c : cases) {
        for (size_t axis = 0; axis < 3; ++axis) {
          // Built anew for each axis, so that exactly one of the six scale numbers is off.
          Fixture<TypeParam> f({7, 5, 4}, {11, 9, 6}, code, packed);
          (c.isShift ? f.call.shift : f.call.factor)[axis] = c.value;
          EXPECT_EQ(f.Run(), c.status) << &c - cases << ", axis " << axis << ", code " << code << ", packed " << packed;
          // Works both ways: a refusal that wrote something fails, and so does a success that
          // wrote nothing.
          EXPECT_EQ(f.Untouched(), c.status != StatusOk);
        }
      }
    }
  }
}

// Region planes 1 and 2 lie exactly on source planes 7 and 12, so all their other taps have a weight of zero. An
// enlarged source of 4 planes needs every one of them, the last included.
TEST(Resize, NeedsExactlyThePlanesThatItUses) {
  const struct {
    i32 code;
    VeskVolume src, dst;
    VeskCuboid dstVoi;
    // The source planes that must be present, those with a weight of zero included. From 20 planes
    // to 4 the factor is 0.2, so region plane 1 has its centre at 1.5 * 5 = 7.5, the middle of
    // source plane 7. Nearest takes 7 alone, linear 7 and 8, and cubic 6 to 9.
    std::set<i32> used;
  } cases[] = {
      {InterNearest, {2, 3, 20}, {3, 2, 4}, {0, 0, 1, 3, 2, 2}, {7, 12}},
      {InterLinear, {2, 3, 20}, {3, 2, 4}, {0, 0, 1, 3, 2, 2}, {7, 8, 12, 13}},
      {InterCubicCatmullRom, {2, 3, 20}, {3, 2, 4}, {0, 0, 1, 3, 2, 2}, {6, 7, 8, 9, 11, 12, 13, 14}},
      {InterNearest, {3, 4, 4}, {5, 3, 9}, {0, 0, 0, 5, 3, 9}, {0, 1, 2, 3}},
      {InterLinear, {3, 4, 4}, {5, 3, 9}, {0, 0, 0, 5, 3, 9}, {0, 1, 2, 3}},
      {InterCubicB05C03, {3, 4, 4}, {5, 3, 9}, {0, 0, 0, 5, 3, 9}, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    const i32 srcDepth = c.src.depth, dstDepth = c.dst.depth;
    // Nulls one plane per run, counting through the source planes first and the destination planes
    // after them. In the first case 0 to 19 are source planes, and 20 to 23 are destination planes
    // 0 to 3.
    for (i32 plane = 0; plane < srcDepth + dstDepth; ++plane) {
      // Nothing here names T, so the fixture takes its default, u16.
      Fixture f(c.src, c.dst, c.code);
      f.call.dstVoi = c.dstVoi;
      (plane < srcDepth ? f.srcPlanes[plane] : f.dstPlanes[plane - srcDepth]) = nullptr;
      const i32 dstPlane = plane - srcDepth;
      // The two halves cannot be confused: for a source plane dstPlane is negative, below any
      // dstVoi.z, and for a destination plane the number is at least srcDepth, which is more than
      // any entry of `used`.
      const bool needed = c.used.contains(plane) || (dstPlane >= c.dstVoi.z && dstPlane < c.dstVoi.z + c.dstVoi.depth);
      // Null planes that are not needed have to be let through, so both a check that is too strict
      // and one that is missing would show.
      EXPECT_EQ(f.Run(), needed ? StatusNullPointer : StatusOk) << "plane " << plane << ", case " << &c - cases;
      EXPECT_EQ(f.Untouched(), needed);
    }
  }
}

TEST(Resize, ADestinationBoxMayReachBeyond32Bits) {
  Fixture bounded({5, 4, 3}, {9, 8, 7}, InterLinear), open({5, 4, 3}, {9, 8, 7}, InterLinear);
  // Ends at 9, 8 and 7, exactly where the destination volume ends.
  bounded.call.dstVoi = {1, 2, 3, 8, 6, 4};
  // The far ends, such as 1 + kInt32Max = 2^31, overflow an i32 if they are added up in one. The
  // scaled source stops at 9, 8 and 7, so the region, and with it the memory written, is the same
  // as for the bounded box.
  open.call.dstVoi = {1, 2, 3, kInt32Max, kInt32Max, kInt32Max};
  ASSERT_EQ(bounded.Run(), StatusOk);
  ASSERT_EQ(open.Run(), StatusOk);
  EXPECT_EQ(open.dst.Values(), bounded.dst.Values());
}

TEST(Resize, SourceStepsOfZeroRepeatOneRow) {
  std::vector<u8> row = {0, 40, 80, 120, 160};
  // Equal widths give every column a fraction of zero, and these kernels then return the sample
  // itself. The B-spline is left out because it smooths even there.
  for (const i32 code : {InterNearest, InterLinear, InterCubicCatmullRom}) {
    // The source claims 6 rows and 6 planes, though only five bytes exist.
    const ResizeCall call = WholeResize({5, 6, 6}, {5, 9, 4}, code);
    const StridedVolume<u8> dst({5, 9, 4}, {.packed = true});
    // Both steps are left at their default of 0, so every row and plane starts at the same
    // address. The temporary buffer lives until the call has returned.
    ASSERT_EQ(call.Run<u8>({.block = row.data()}, {nullptr, dst.Step(), dst.Origin(), dst.PlaneStep()},
                           GuardedBytes(call.BufferSize()).data()),
              StatusOk);
    dst.ForEach([&](i32 x, i32 y, i32 z) { EXPECT_EQ(dst.At(x, y, z), row[x]); });
  }
}

#ifdef VESK_HAS_SPARSE_MEMORY
// Both volumes are five voxels high and deep, with rows and planes 1 GiB apart.
TEST(Resize, OffsetsGoBeyond32Bits) {
  // Row y of plane z starts at (y + z) * 2^30 + 64 * z. The extra 64 bytes keep rows with the same
  // y + z apart, which would otherwise share an address: row 1 of plane 0 and row 0 of plane 1,
  // for one.
  constexpr i32 kStep = 1 << 30, kPlaneStep = kStep + 64;
  constexpr VeskVolume kExtent = {5, 5, 5};
  // The coordinates are 64 bits wide because y * kStep already reaches 2^31 at y = 2.
  const auto voxel = [](const SparseBytes& bytes, i64 x, i64 y, i64 z) -> u8& {
    return bytes.data()[x + y * kStep + z * kPlaneStep];
  };
  Random random(1);
  StridedVolume<u8> values(kExtent);
  values.FillRandom(random);
  // The last voxel lies at 4 + 4 * kStep + 4 * kPlaneStep = 2^33 + 260, a little past 8 GiB, so 9
  // GiB hold it.
  const SparseBytes src(9LL * kStep);
  values.ForEach([&](i32 x, i32 y, i32 z) { voxel(src, x, y, z) = values.At(x, y, z); });
  // With equal extents and no shift these codes copy the source, so any voxel read or written at a
  // wrong offset shows. The B-spline would blur it.
  for (const i32 code : {InterNearest, InterLinear, InterCubicCatmullRom}) {
    const ResizeCall call = WholeResize(kExtent, kExtent, code);
    // New for each code, so that the voxels written by the code before cannot hide a missing
    // write.
    const SparseBytes dst(9LL * kStep);
    ASSERT_EQ(call.Run<u8>({nullptr, kStep, src.data(), kPlaneStep}, {nullptr, kStep, dst.data(), kPlaneStep},
                           GuardedBytes(call.BufferSize()).data()),
              StatusOk);
    values.ForEach([&](i32 x, i32 y, i32 z) { EXPECT_EQ(voxel(dst, x, y, z), values.At(x, y, z)); });
  }
}
#endif

}  // namespace
}  // namespace vesk::test
