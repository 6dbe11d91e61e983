#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "frame/checked.h"
#include "tests/support/sparse.h"
#include "tests/support/strided_volume.h"
#include "tests/volume/resize/call.h"

namespace vesk::test {
namespace {

constexpr f64 kNan = std::numeric_limits<f64>::quiet_NaN();
constexpr VeskCuboid kUnit = {0, 0, 0, 1, 1, 1};

using Fields = std::array<i32, 6>;
using Axes = std::array<f64, 3>;
// Unless a case of the covered box says otherwise, y is scaled by 1.5 and z by 2 and moved by 1, which makes kUnit
// {0, 1, 1, 2} in y, z.
constexpr Axes kFactor = {1, 1.5, 2}, kShift = {0, 0, 1};
constexpr Fields kUnitCovered = {0, 0, 1, 1, 2, 2};

TEST(ResizeCuboid, CoversTheScaledBox) {
  constexpr Fields kUntouched = {-1, -1, -1, -1, -1, -1};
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
  };
  for (const auto& c : cases) {
    auto covered = std::bit_cast<VeskCuboid>(kUntouched);
    EXPECT_EQ(veskGetResizeCuboid(c.src, &covered, c.factor[0], c.factor[1], c.factor[2], c.shift[0], c.shift[1],
                                  c.shift[2], c.code),
              c.status)
        << &c - cases;
    EXPECT_EQ(std::bit_cast<Fields>(covered), c.expected) << &c - cases;
  }
  EXPECT_EQ(veskGetResizeCuboid({}, nullptr, 0, 0, 0, 0, 0, 0, 3), StatusNullPointer);
}

TEST(ResizeBufSize, IsReportedOrRefused) {
  constexpr i32 kUntouched = -1, kWidestNearest = (kInt32Max - 64) / 4 / 16 * 16 - 32;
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
      {kUnit, {0, 0, 0, kInt32Max, 1, 1}, 1, 3, StatusBadInterpolation, kUntouched},
  };
  for (const auto& c : cases) {
    i32 size = kUntouched;
    EXPECT_EQ(veskResizeGetBufSize(c.src, c.dst, c.channels, c.code, &size), c.status) << &c - cases;
    EXPECT_EQ(size, c.size) << &c - cases;
  }
  EXPECT_EQ(veskResizeGetBufSize({}, {}, 3, 3, nullptr), StatusNullPointer);
}

// A sound call, for a test to spoil.
struct Fixture {
  Fixture(VeskVolume from, VeskVolume to, i32 code) : src(from), dst(to), call(WholeResize(from, to, code)) {
    src.Fill([](i32 x, i32 y, i32 z) { return x + y + z; });
  }

  VeskStatus Run() const { return call.Run<u16>({srcTable, src.Step()}, {dstTable, dst.Step()}, buffer); }
  bool Untouched() const { return dst.Values() == StridedVolume<u16>(dst.Extent()).Values(); }

  StridedVolume<u16> src, dst;
  ResizeCall call;
  GuardedBytes bytes{static_cast<size_t>(call.BufferSize())};
  std::vector<u16*> srcPlanes{src.Planes(), src.Planes() + src.Extent().depth};
  std::vector<u16*> dstPlanes{dst.Planes(), dst.Planes() + dst.Extent().depth};
  u16** srcTable = srcPlanes.data();
  u16** dstTable = dstPlanes.data();
  u8* buffer = bytes.data();
};

// Each fault is tried alone, and together with all the faults that are checked after it.
TEST(Resize, ReportsTheFirstFaultAndWritesNothing) {
  const std::vector<std::pair<VeskStatus, std::function<void(Fixture&)>>> faults = {
      {StatusNullPointer, [](Fixture& f) { f.srcTable = nullptr; }},
      {StatusNullPointer, [](Fixture& f) { f.dstTable = nullptr; }},
      {StatusNullPointer, [](Fixture& f) { f.buffer = nullptr; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVolume.width = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVolume.height = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVolume.depth = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVoi.x = -1; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVoi.width = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVoi.y = -1; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVoi.height = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVoi.z = -1; }},
      {StatusBadSize, [](Fixture& f) { f.call.srcVoi.depth = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.dstVoi.x = -1; }},
      {StatusBadSize, [](Fixture& f) { f.call.dstVoi.width = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.dstVoi.y = -1; }},
      {StatusBadSize, [](Fixture& f) { f.call.dstVoi.height = 0; }},
      {StatusBadSize, [](Fixture& f) { f.call.dstVoi.z = -1; }},
      {StatusBadSize, [](Fixture& f) { f.call.dstVoi.depth = 0; }},
      {StatusBadResizeFactor, [](Fixture& f) { f.call.factor[0] = -0.0; }},
      {StatusBadResizeFactor, [](Fixture& f) { f.call.factor[1] = 0; }},
      {StatusBadResizeFactor, [](Fixture& f) { f.call.factor[2] = -1; }},
      {StatusBadInterpolation, [](Fixture& f) { f.call.code = 0; }},
      {StatusBadInterpolation, [](Fixture& f) { f.call.code = 3; }},
      {StatusBadInterpolation, [](Fixture& f) { f.call.code = 8; }},
      {StatusNoIntersection, [](Fixture& f) { f.call.srcVoi.x = f.call.srcVolume.width; }},
      {StatusNoIntersection, [](Fixture& f) { f.call.srcVoi.y = f.call.srcVolume.height; }},
      {StatusNoIntersection, [](Fixture& f) { f.call.srcVoi.z = f.call.srcVolume.depth; }},
      {StatusNothingToDo, [](Fixture& f) { f.call.dstVoi.x = 1000; }},
      {StatusNothingToDo, [](Fixture& f) { f.call.dstVoi.y = 1000; }},
      {StatusNothingToDo, [](Fixture& f) { f.call.dstVoi.z = 1000; }},
      {StatusNothingToDo, [](Fixture& f) { f.call.shift[1] = 3e9; }},
      // The smallest factor passes the test of factors.
      {StatusNothingToDo, [](Fixture& f) { f.call.factor[0] = 0x1p-1074, f.call.shift[0] = 0; }},
      {StatusBadResizeFactor, [](Fixture& f) { f.call.factor[0] = kNan; }},
      {StatusBadResizeFactor, [](Fixture& f) { f.call.shift[0] = kNan; }},
      {StatusBadResizeFactor, [](Fixture& f) { f.call.factor[1] = 1e-21, f.call.shift[1] = 0.5 + 5e-11; }},
      {StatusBadResizeFactor, [](Fixture& f) { f.call.factor[2] = 1e-21, f.call.shift[2] = 0.5 + 5e-11; }},
      // The region's first column maps to source column 2^30, its last to 2^31, once the far end of the source has
      // been rounded up to that.
      {StatusBadResizeFactor,
       [](Fixture& f) {
         f.call.srcVolume.width = f.call.srcVoi.width = kInt32Max;
         f.call.factor[0] = 0x1p-30, f.call.shift[0] = 0x1p29 + 0.5;
         f.call.dstVoi.x = 1 << 29, f.call.dstVoi.width = 3;
       }},
      {StatusNullPointer, [](Fixture& f) { f.dstPlanes.back() = nullptr; }},
  };
  for (const i32 code : {InterNearest, InterLinear, InterCubicBSpline}) {
    Fixture all({4, 4, 4}, {8, 8, 8}, code);
    for (size_t n = faults.size(); n-- > 0;) {
      Fixture alone({4, 4, 4}, {8, 8, 8}, code);
      for (Fixture* fixture : {&alone, &all}) {
        faults[n].second(*fixture);
        EXPECT_EQ(fixture->Run(), faults[n].first) << "fault " << n << ", code " << code;
        EXPECT_TRUE(fixture->Untouched());
      }
    }
  }
}

// Region planes 1 and 2 lie exactly on source planes 7 and 12, so all their other taps have a weight of zero.
TEST(Resize, NeedsExactlyThePlanesThatItUses) {
  const std::pair<i32, std::set<i32>> cases[] = {
      {InterNearest, {7, 12}}, {InterLinear, {7, 8, 12, 13}}, {InterCubicCatmullRom, {6, 7, 8, 9, 11, 12, 13, 14}}};
  for (const auto& [code, used] : cases) {
    for (i32 plane = 0; plane < 24; ++plane) {
      Fixture f({2, 2, 20}, {2, 2, 4}, code);
      f.call.dstVoi = {0, 0, 1, 2, 2, 2};
      (plane < 20 ? f.srcPlanes[plane] : f.dstPlanes[plane - 20]) = nullptr;
      const bool needed = used.contains(plane) || plane == 21 || plane == 22;
      EXPECT_EQ(f.Run(), needed ? StatusNullPointer : StatusOk) << "plane " << plane << ", code " << code;
      EXPECT_EQ(f.Untouched(), needed);
    }
  }
}

TEST(Resize, ADestinationBoxMayReachBeyond32Bits) {
  Fixture bounded({4, 4, 4}, {8, 8, 8}, InterLinear), open({4, 4, 4}, {8, 8, 8}, InterLinear);
  bounded.call.dstVoi = {1, 2, 3, 7, 6, 5};
  open.call.dstVoi = {1, 2, 3, kInt32Max, kInt32Max, kInt32Max};
  ASSERT_EQ(bounded.Run(), StatusOk);
  ASSERT_EQ(open.Run(), StatusOk);
  EXPECT_EQ(open.dst.Values(), bounded.dst.Values());
}

TEST(Resize, SourceStepsOfZeroRepeatOneRow) {
  std::vector<u8> row = {0, 40, 80, 120, 160};
  for (const i32 code : {InterNearest, InterLinear, InterCubicCatmullRom}) {
    const ResizeCall call = WholeResize({5, 6, 6}, {5, 9, 4}, code);
    const StridedVolume<u8> dst({5, 9, 4}, {.packed = true});
    ASSERT_EQ(call.Run<u8>({.block = row.data()}, {nullptr, dst.Step(), dst.Origin(), dst.PlaneStep()},
                           GuardedBytes(call.BufferSize()).data()),
              StatusOk);
    dst.ForEach([&](i32 x, i32 y, i32 z) { EXPECT_EQ(dst.At(x, y, z), row[x]); });
  }
}

#ifdef VESK_HAS_SPARSE_MEMORY
// Both volumes are five voxels high and deep, with rows and planes 1 GiB apart.
TEST(Resize, OffsetsGoBeyond32Bits) {
  constexpr i32 kStep = 1 << 30, kPlaneStep = kStep + 64;
  constexpr VeskVolume kExtent = {5, 5, 5};
  const auto voxel = [](const SparseBytes& bytes, i64 x, i64 y, i64 z) -> u8& {
    return bytes.data()[x + y * kStep + z * kPlaneStep];
  };
  Random random(1);
  StridedVolume<u8> values(kExtent);
  values.FillRandom(random);
  const SparseBytes src(9LL * kStep);
  values.ForEach([&](i32 x, i32 y, i32 z) { voxel(src, x, y, z) = values.At(x, y, z); });
  for (const i32 code : {InterNearest, InterLinear, InterCubicCatmullRom}) {
    const ResizeCall call = WholeResize(kExtent, kExtent, code);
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
