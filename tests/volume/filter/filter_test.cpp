#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "frame/checked.h"
#include "tests/support/bits.h"
#include "tests/support/sparse.h"
#include "tests/support/strided_volume.h"
#include "tests/volume/filter/formula.h"

namespace vesk::test {
namespace {

// Rows shorter than one block of vectors, of exactly one, and of several with an overlap; and the widths on either side
// of an octet of columns and of a block.
constexpr i32 kWidths[] = {3, 7, 8, 9, 15, 16, 17, 141};

Kernel Uniform(VeskVolume extent, i32 weight, i32 divisor) {
  return {extent, std::vector<i32>(extent.width * extent.height * extent.depth, weight), divisor};
}

// A call whose source holds exactly the voxels that the kernel reads.
struct Fixture {
  Fixture(Kernel k, VeskVolume extent, Strides strides = {}, size_t misalignment = 0)
      : kernel(std::move(k)),
        src({extent.width + kernel.extent.width - 1, extent.height + kernel.extent.height - 1,
             extent.depth + kernel.extent.depth - 1},
            strides),
        dst(extent, strides),
        bytes(4 * extent.width + 64, Flush::kStart, misalignment) {}

  // The anchor moves the source pointers, and not the result.
  void SetAnchor(VeskPoint to) {
    for (i16*& plane : srcPlanes) plane = AddBytes(plane, (anchor.y - to.y) * src.Step()) + (anchor.x - to.x);
    srcTable += anchor.z - to.z;
    anchor = to;
  }

  VeskStatus Run(i32 excess = 0) const {
    return veskFilter_16s_C1PV(srcTable, src.Step() + excess, dstTable, dst.Step() + excess, dstVolume, weights,
                               kernel.extent, anchor, kernel.divisor, buffer);
  }

  std::vector<i16> Expected() const {
    std::vector<i16> values;
    dst.ForEach([&](i32 x, i32 y, i32 z) {
      values.push_back(kernel.Apply([&](i32 i, i32 j, i32 k) { return src.At(x + i, y + j, z + k); }));
    });
    return values;
  }

  Kernel kernel;
  StridedVolume<i16> src, dst;
  GuardedBytes bytes;
  Guarded<i32> guardedWeights{kernel.weights};
  std::vector<i16*> srcPlanes{src.Planes(), src.Planes() + src.Extent().depth};
  std::vector<i16*> dstPlanes{dst.Planes(), dst.Planes() + dst.Extent().depth};
  i16** srcTable = srcPlanes.data();
  i16** dstTable = dstPlanes.data();
  VeskVolume dstVolume = dst.Extent();
  VeskPoint anchor = {kernel.extent.width - 1, kernel.extent.height - 1, kernel.extent.depth - 1};
  const i32* weights = guardedWeights.data();
  u8* buffer = bytes.data();
};

// The kernel has one weight, so its sum is one product.
TEST(Filter, RoundsAndSaturates) {
  const struct {
    i16 voxel;
    i32 weight, divisor;
    i16 general, fast;
  } cases[] = {
      {3, 1, 2, 2, 2},
      {5, 1, 2, 2, 2},
      {-1, 1, 2, 0, 0},
      {-5, 1, 2, -2, -2},
      {7, 1, 3, 2, 2},
      {-8, 1, 3, -3, -3},
      {3, 1, -2, -2, -2},
      {5, 1, -2, -2, -2},
      {1, 40000, 1, 32767, 32767},
      {-1, 40000, 1, -32768, -32768},
      {-32768, 1, -1, 32767, 32767},
      {-32768, 32767, kInt32Min, 0, 0},
      {2, 0x40000001, 1, -32768, -32768},  // The product wraps.
      {15, 1, 6, 2, 2},                    // The reciprocal is too large, but the product is still 2.5 as a float.
      {91, 1, 14, 6, 7},                   // Here it is not.
      {75, 1, 50, 2, 1},                   // The reciprocal is too small.
      // Divisors off a float's grid, whose quotients lie just beside a tie that their nearest floats would make.
      {103, 1 << 23, (1 << 24) + 1, 51, 51},
      {101, 8388610, -(1 << 24) - 3, -51, -51},
      {1, 1 << 30, kInt32Max, 1, 0},
  };
  for (const auto& c : cases) {
    for (const i32 size : {1, 3, 5}) {
      for (const i32 width : kWidths) {
        Kernel kernel = Uniform({size, size, size}, 0, c.divisor);
        kernel.weights[0] = c.weight;
        Fixture f(kernel, {width, 1, 1});
        f.src.Fill([&](i32, i32, i32) { return c.voxel; });
        ASSERT_EQ(f.Run(), StatusOk);
        EXPECT_EQ(f.dst.Values(), std::vector<i16>(width, size == 1 ? c.general : c.fast))
            << &c - cases << ", " << size;
      }
    }
  }
}

// Only cubes of 3 and of 5 sum in floats, whose reciprocal of 14 makes 91 / 14 a tie, and need the work buffer.
TEST(Filter, TakesTheFastPathForCubesOf3And5Alone) {
  const struct {
    VeskVolume extent;
    bool fast;
  } cases[] = {
      {{3, 3, 3}, true},  {{5, 5, 5}, true},  {{3, 5, 3}, false}, {{5, 3, 5}, false}, {{3, 3, 5}, false},
      {{5, 5, 3}, false}, {{4, 4, 4}, false}, {{1, 1, 1}, false}, {{6, 6, 6}, false},
  };
  for (const auto& c : cases) {
    for (const i32 width : kWidths) {
      Kernel kernel = Uniform(c.extent, 0, 14);
      kernel.weights[0] = 1;
      Fixture f(kernel, {width, 1, 1});
      f.src.Fill([](i32, i32, i32) { return 91; });
      ASSERT_EQ(f.Run(), StatusOk);
      EXPECT_EQ(f.dst.Values(), std::vector<i16>(width, c.fast ? 7 : 6)) << &c - cases;
      f.buffer = nullptr;
      EXPECT_EQ(f.Run(), c.fast ? StatusNullPointer : StatusOk) << &c - cases;
    }
  }
}

TEST(Filter, ReflectsTheKernelAboutItsAnchor) {
  Fixture f({{2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, 1}, {2, 2, 2});
  f.src.Fill([](i32 x, i32 y, i32 z) { return x == 1 && y == 1 && z == 1; });
  f.SetAnchor({0, 0, 0});
  ASSERT_EQ(f.Run(), StatusOk);
  EXPECT_EQ(f.dst.Values(), (std::vector<i16>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The weights grow through every limit: of a float's integers, of 32-bit sums, of 16-bit weights, of 32-bit products.
TEST(Filter, FollowsTheFormula) {
  constexpr VeskVolume kExtents[] = {{3, 3, 3}, {5, 5, 5}, {1, 1, 1}, {1, 4, 2},
                                     {2, 1, 1}, {3, 3, 5}, {5, 5, 3}, {8, 2, 1}};
  Random random(1);
  for (const VeskVolume extent : kExtents) {
    for (const i32 largest : {3, 100, 2000, 32767, 40000, kInt32Max}) {
      for (const i32 width : kWidths) {
        const i32 scale = std::min(largest, 1 << 16);
        const i32 divisors[] = {2 * random.Int(1, scale), -random.Int(1, 3 * scale), 1 << random.Int(0, 17),
                                (1 << 24) + 2 * random.Int(0, 1 << 22) + 1};
        Kernel kernel = Uniform(extent, 0, divisors[random.Int(0, 3)]);
        for (i32& weight : kernel.weights) weight = random.Int(-largest - 1, largest);
        const Strides strides = {2 * random.Int(0, 3), random.Int(0, 1) == 1, false, Flush{random.Int(0, 1)}};
        Fixture f(kernel, {width, 3, 2}, strides, random.Int(0, 63));
        f.src.FillRandom(random);
        f.SetAnchor({random.Int(-2, 6), random.Int(-2, 6), random.Int(-2, 6)});
        ASSERT_EQ(f.Run(random.Int(0, 1)), StatusOk);
        EXPECT_TRUE(SameBits(f.dst.Values(), f.Expected())) << extent.width << " wide, weights to " << largest;
        EXPECT_TRUE(f.dst.Intact() && f.bytes.Intact());
      }
    }
  }
}

// Extreme voxels under kernels on either side of each limit. In the cubes, rows cancel and leave only their roundings.
TEST(Filter, FollowsTheFormulaAtTheLimits) {
  std::vector<Kernel> kernels = {{{4, 1, 1}, {16384, 16384, 16384, 16384}, 1 << 17},
                                 {{4, 1, 1}, {16384, 16384, 16384, 16385}, 1 << 17},
                                 {{2, 1, 1}, {-32768, -32767}, 1 << 17},
                                 {{2, 1, 1}, {-32768, -32768}, 1 << 17},
                                 {{1, 1, 1}, {32768}, 1 << 17},
                                 {{1, 1, 1}, {32767}, 1 << 17},
                                 {{1, 1, 1}, {-32769}, 1 << 17},
                                 {{1, 1, 1}, {-32768}, 1 << 17}};
  // Rows of 512 reach 2^24 exactly. Weights of 32768 and more do not fit 16 bits, but -32768 does.
  for (const i32 weight : {511, 512, 513, 32767, 32768, 32769}) {
    kernels.push_back(Uniform({3, 3, 3}, 0, 1));
    for (const i32 row : {0, 1, 2, 3, 4, 5, 6, 7}) kernels.back().weights[3 * row] = row % 4 < 2 ? weight : -weight;
    kernels.back().weights[26] = 1;
  }
  // The one weight that does not fit 16 bits is met first, or last; so is the one row that a float cannot hold.
  for (const auto& [at, weight] : {std::pair{26, 32768}, std::pair{0, 32768}, std::pair{0, 513}}) {
    kernels.push_back(Uniform({3, 3, 3}, 0, 1));
    kernels.back().weights[at] = weight;
    kernels.back().weights[at == 0 ? 26 : 0] = 1;
  }
  Random random(2);
  for (const Kernel& kernel : kernels) {
    for (const i32 extreme : {-32768, 32767}) {
      Fixture f(kernel, {45, 3, 3});
      f.src.Fill([&](i32, i32, i32) { return extreme ^ random.Int(0, 1); });
      ASSERT_EQ(f.Run(), StatusOk);
      EXPECT_TRUE(SameBits(f.dst.Values(), f.Expected())) << &kernel - kernels.data();
    }
  }
}

TEST(Filter, AKernelThatOnlyLooksAheadWorksInPlace) {
  Random random(3);
  for (const VeskVolume extent : {VeskVolume{3, 3, 3}, VeskVolume{2, 1, 2}}) {
    Fixture f(Uniform(extent, 1, 9), {45, 3, 2});
    f.src.FillRandom(random);
    const std::vector<i16> expected = f.Expected();
    ASSERT_EQ(veskFilter_16s_C1PV(f.srcTable, f.src.Step(), f.srcTable, f.src.Step(), f.dstVolume, f.weights, extent,
                                  f.anchor, 9, f.buffer),
              StatusOk);
    size_t next = 0;
    f.dst.ForEach([&](i32 x, i32 y, i32 z) { EXPECT_EQ(f.src.At(x, y, z), expected[next++]); });
  }
}

// Each fault is tried alone, and together with all the faults that are checked after it, for both fast kernels and for
// one of the general path. No two axes of the kernel or of the destination are alike.
TEST(Filter, ReportsTheFirstFaultAndWritesNothing) {
  const struct {
    VeskStatus status;
    std::function<void(Fixture&)> spoil;
    bool fastOnly = false;
  } faults[] = {
      {StatusNullPointer, [](Fixture& f) { f.srcTable = nullptr; }},
      {StatusNullPointer, [](Fixture& f) { f.dstTable = nullptr; }},
      {StatusNullPointer, [](Fixture& f) { f.weights = nullptr; }},
      {StatusBadSize, [](Fixture& f) { f.dstVolume.width = 0; }},
      {StatusBadSize, [](Fixture& f) { f.dstVolume.height = 0; }},
      {StatusBadSize, [](Fixture& f) { f.dstVolume.depth = 0; }},
      {StatusBadSize, [](Fixture& f) { f.kernel.extent.width = 0; }},
      {StatusBadSize, [](Fixture& f) { f.kernel.extent.height = 0; }},
      {StatusBadSize, [](Fixture& f) { f.kernel.extent.depth = -1; }},
      {StatusBadSize, [](Fixture& f) { f.kernel.divisor = 0; }},
      {StatusNullPointer, [](Fixture& f) { f.buffer = nullptr; }, true},
      {StatusNullPointer, [](Fixture& f) { f.srcPlanes.front() = nullptr; }},
      {StatusNullPointer, [](Fixture& f) { f.srcPlanes.back() = nullptr; }},
      {StatusNullPointer, [](Fixture& f) { f.dstPlanes.front() = nullptr; }},
      {StatusNullPointer, [](Fixture& f) { f.dstPlanes.back() = nullptr; }},
  };
  constexpr VeskVolume kDst = {4, 2, 3};
  for (const VeskVolume extent : {VeskVolume{3, 3, 3}, VeskVolume{5, 5, 5}, VeskVolume{4, 2, 3}}) {
    const bool fast = extent.width == extent.height;
    Fixture all(Uniform(extent, 0, 1), kDst);
    const std::vector<i16> untouched = all.dst.Values();
    for (size_t n = std::size(faults); n-- > 0;) {
      if (faults[n].fastOnly && !fast) continue;
      Fixture alone(Uniform(extent, 0, 1), kDst);
      alone.SetAnchor({2, 0, 1});
      for (Fixture* fixture : {&alone, &all}) {
        faults[n].spoil(*fixture);
        EXPECT_EQ(fixture->Run(), faults[n].status) << "fault " << n << ", kernel " << extent.width;
        EXPECT_EQ(fixture->dst.Values(), untouched);
      }
    }
  }
  Fixture general(Uniform({3, 3, 5}, 1, 1), {2, 2, 2});
  general.buffer = nullptr;
  EXPECT_EQ(general.Run(), StatusOk);
}

TEST(FilterBufSize, IsReportedOrRefused) {
  constexpr i32 kUntouched = -1;
  const struct {
    VeskVolume dst, kernel;
    i32 channels;
    VeskStatus status;
    i32 size;
  } cases[] = {
      {{100, 7, 8}, {3, 3, 3}, 1, StatusOk, 464},
      {{1, 1, 1}, {1, 1, 1}, 1, StatusOk, 68},
      // The widest row whose size fits 31 bits, and one voxel more.
      {{536870895, 1, 1}, {1, 1, 1}, 1, StatusOk, kInt32Max - 3},
      {{536870896, 1, 1}, {1, 1, 1}, 1, StatusBadSize, kUntouched},
      {{1 << 29, 1, 1}, {1, 1, 1}, 1, StatusBadSize, kUntouched},
      {{0, 1, 1}, {1, 1, 1}, 3, StatusBadSize, kUntouched},
      {{1, 0, 1}, {1, 1, 1}, 3, StatusBadSize, kUntouched},
      {{1, 1, 0}, {1, 1, 1}, 3, StatusBadSize, kUntouched},
      {{1, 1, 1}, {0, 1, 1}, 3, StatusBadSize, kUntouched},
      {{1, 1, 1}, {1, 0, 1}, 3, StatusBadSize, kUntouched},
      {{1, 1, 1}, {1, 1, -1}, 3, StatusBadSize, kUntouched},
      {{kInt32Max, 1, 1}, {1, 1, 1}, 3, StatusBadChannelCount, kUntouched},
      {{1, 1, 1}, {1, 1, 1}, 0, StatusBadChannelCount, kUntouched},
      {{1, 1, 1}, {1, 1, 1}, 2, StatusBadChannelCount, kUntouched},
  };
  for (const auto& c : cases) {
    i32 size = kUntouched;
    EXPECT_EQ(veskFilterGetBufSize(c.dst, c.kernel, c.channels, &size), c.status) << &c - cases;
    EXPECT_EQ(size, c.size) << &c - cases;
  }
  EXPECT_EQ(veskFilterGetBufSize({0, 1, 1}, {1, 1, 1}, 3, nullptr), StatusNullPointer);
}

#ifdef VESK_HAS_SPARSE_MEMORY
TEST(Filter, OffsetsGoBeyond32Bits) {
  constexpr i32 kStep = kInt32Max - 1, kRows = 4, kAnchorRow = 3, kWeight = 1;
  const SparseBytes src(i64{kStep} * (kRows + kAnchorRow)), dst(i64{kStep} * kRows);
  const auto row = [](const SparseBytes& bytes, i64 y) { return reinterpret_cast<i16*>(bytes.data() + y * kStep); };
  for (i16 y = 0; y < kRows; ++y) *row(src, y + kAnchorRow) = static_cast<i16>(y + 1);
  i16 *const srcPlane = row(src, 0), *const dstPlane = row(dst, 0);
  ASSERT_EQ(veskFilter_16s_C1PV(&srcPlane, kStep, &dstPlane, kStep, {1, kRows, 1}, &kWeight, {1, 1, 1},
                                {0, kAnchorRow, 0}, 1, nullptr),
            StatusOk);
  for (i32 y = 0; y < kRows; ++y) EXPECT_EQ(*row(dst, y), y + 1);
}

// The fast path, on rows of blocks and on single columns. All three planes are one, whose row r holds r + 1, so a cube
// of ones divided by 9 gives 3 y + 6.
TEST(Filter, FastPathOffsetsGoBeyond32Bits) {
  constexpr i32 kStep = kInt32Max - 1, kRows = 3;
  const std::vector<i32> ones(27, 1);
  for (const i32 width : {16, 3}) {
    const SparseBytes src(i64{kStep} * (kRows + 2)), dst(i64{kStep} * kRows);
    const auto row = [](const SparseBytes& bytes, i64 y) { return reinterpret_cast<i16*>(bytes.data() + y * kStep); };
    for (i32 y = 0; y < kRows + 2; ++y) std::fill_n(row(src, y), width + 2, static_cast<i16>(y + 1));
    const std::array<const i16*, 3> srcPlanes = {row(src, 0), row(src, 0), row(src, 0)};
    i16* const dstPlane = row(dst, 0);
    GuardedBytes buffer(4 * width + 64);
    ASSERT_EQ(veskFilter_16s_C1PV(srcPlanes.data(), kStep, &dstPlane, kStep, {width, kRows, 1}, ones.data(), {3, 3, 3},
                                  {2, 2, 2}, 9, buffer.data()),
              StatusOk);
    for (i32 y = 0; y < kRows; ++y)
      EXPECT_EQ(std::vector<i16>(row(dst, y), row(dst, y) + width),
                std::vector<i16>(width, static_cast<i16>(3 * y + 6)))
          << y;
  }
}
#endif

}  // namespace
}  // namespace vesk::test
