// Arrays of more than 2^31 floats. The count leaves one direction after the last four, which takes the path of one
// direction at a time. That one and the last of the fours lie past 2^31 floats; all directions before them are zero,
// and only their results are read. They are compared with a call on that direction alone: evaluate_test.cpp checks
// that a value depends not on its place in a batch, and checks those values themselves.
#include <algorithm>
#include <bit>
#include <cmath>

#include "tests/sh/support.h"
#include "tests/support/sparse.h"

#ifdef VESK_HAS_SPARSE_MEMORY

namespace vesk::test {
namespace {

struct HugeBatch {
  explicit HugeBatch(i64 floatsPerDirection)
      : stride(floatsPerDirection),
        count(static_cast<i32>((i64{1} << 31) / stride / 4 * 4 + 9)),
        componentBytes(count * sizeof(f32)),
        valueBytes(count * stride * sizeof(f32)) {
    xyz[Direction(0)] = xyz[Direction(1)] = 0.5F;
    valueBytes.Fold(Direction(0) * stride * sizeof(f32));
  }

  // The last two directions: the last of those that go four at a time, and the one after them.
  i32 Direction(int which) const { return count - 2 + which; }
  f32* Values(int which) const { return values + Direction(which) * stride; }
  std::vector<f32> Read(int which) const { return {Values(which), Values(which) + stride}; }

  i64 stride;
  i32 count;
  SparseBytes componentBytes, valueBytes;
  f32* xyz = reinterpret_cast<f32*>(componentBytes.data());
  f32* values = reinterpret_cast<f32*>(valueBytes.data());
};

const DirectionSet kLastDirection = {{0.5F}, {0.5F}, {0.5F}};

TEST(HugeArrays, OneBand) {
  const HugeBatch batch(2 * kTopBand + 1);
  ASSERT_EQ(batch.count % 4, 1);
  EXPECT_EQ(veskSHBand_32f(batch.xyz, batch.xyz, batch.xyz, batch.count, batch.values, kTopBand), StatusOk);
  for (const int which : {0, 1}) EXPECT_EQ(batch.Read(which), OneBand(kLastDirection, kTopBand)) << which;
}

TEST(HugeArrays, AllBandsInBothModes) {
  const HugeBatch batch(Count(kTopBand));
  for (const SHMode mode : kModes) {
    const Record record(kTopBand, mode);
    for (const int which : {0, 1}) std::fill_n(batch.Values(which), batch.stride, 0.0F);
    EXPECT_EQ(veskSH_32f(batch.xyz, batch.xyz, batch.xyz, batch.count, batch.values, kTopBand, record.get()), StatusOk);
    for (const int which : {0, 1}) {
      EXPECT_EQ(batch.Read(which), AllBands(kLastDirection, kTopBand, record)) << "mode " << mode << ", " << which;
    }
  }
}

// Both directions have samples 1, 2 and 4; band 0's one value does not depend on the direction.
TEST(HugeArrays, InterleavedTransforms) {
  const Record record(0, SHModeDirect);
  const f32 basis = OneBand(kLastDirection, 0)[0];
  const HugeBatch batch(3);
  f32 sums[3] = {};
  f32* const channels[] = {&sums[0], &sums[1], &sums[2]};

  for (const int which : {0, 1}) {
    for (int c = 0; c < 3; ++c) batch.Values(which)[c] = static_cast<f32>(1 << c);
  }
  EXPECT_EQ(veskSHTFwd_32f_C3P3I(batch.xyz, batch.xyz, batch.xyz, batch.values, batch.count, channels, 0, record.get()),
            StatusOk);
  EXPECT_EQ(std::vector(sums, sums + 3), (std::vector{2 * basis, 4 * basis, 8 * basis}));
  EXPECT_EQ(veskSHTInv_32f_P3C3(channels, 0, batch.xyz, batch.xyz, batch.xyz, batch.values, batch.count, record.get()),
            StatusOk);
  for (const int which : {0, 1}) {
    EXPECT_EQ(batch.Read(which), (std::vector{sums[0] * basis, sums[1] * basis, sums[2] * basis})) << which;
  }
}

// The record of the highest band whose size fits in 31 bits. Only the last megabytes of its block are its own, which
// hold the end of the second table: the header is written last and reads true, the rest shares one window.
TEST(HugeRecord, ReachesTheLastFactorOfTheHighestBand) {
  constexpr u32 kBand = 23168;
  constexpr i32 kFactors = (kBand + 1) * (kBand + 2) / 2;
  const i32 size = RecordSize(kBand, SHModeRecurrence);
  const SparseBytes block(size + size_t{4096});
  block.Fold(size - (1 << 20));
  std::fill(block.data() + size - (1 << 20), block.data() + size + 4096, kCanary);

  auto* record = reinterpret_cast<SHState_32f*>(block.data());
  ASSERT_EQ(veskSHInit_32f(record, kBand, SHModeRecurrence), StatusOk);
  EXPECT_EQ(record->maxBand, kBand);
  EXPECT_EQ(record->mode, SHModeRecurrence);
  EXPECT_EQ(reinterpret_cast<u8*>(record->recurZ), block.data() + (sizeof(void*) == 4 ? 16 : 32));
  // The first table, padded to a multiple of 16 bytes.
  EXPECT_EQ(reinterpret_cast<u8*>(record->recurPrev) - reinterpret_cast<u8*>(record->recurZ), 1073651472);

  const f32* last = record->recurPrev + kFactors - (kBand + 1);
  const f64 l = kBand;
  EXPECT_EQ(last[0], static_cast<f32>((1 / l - 1) * std::sqrt((2 * l + 1) / (2 * l - 3))));
  EXPECT_EQ(last[1], static_cast<f32>(-std::sqrt((2 * l + 1) * ((l - 1) * (l - 1) - 1) / ((2 * l - 3) * (l * l - 1)))));
  EXPECT_EQ(std::bit_cast<u32>(last[kBand - 1]), 0x80000000);
  EXPECT_TRUE(HoldsTheFactorsOfBand(kBand, nullptr, last));
  EXPECT_TRUE(std::all_of(reinterpret_cast<const u8*>(last + kBand), static_cast<const u8*>(block.data() + size),
                          [](u8 b) { return b == 0; }));
  EXPECT_TRUE(IsCanary(block.data() + size, block.data() + size + 4096));
}

// Orders whose squares lie past 2^24, so that none of the formulas' terms may go through a float.
TEST(HugeRecord, HoldsEveryFactorOfTheBandsPastFloatSquares) {
  constexpr int kBand = 4500;
  EXPECT_TRUE(HoldsTheFactorsOfBands(Record(kBand, SHModeRecurrence).get(), 4096, kBand));
}

}  // namespace
}  // namespace vesk::test

#endif
