// Arrays of more than 2^31 floats. All directions but the last are zero, and only the last one's results are read.
#include "tests/sh/support.h"
#include "tests/support/sparse.h"

#ifdef VESK_HAS_SPARSE_MEMORY

namespace vesk::test {
namespace {

struct HugeBatch {
  explicit HugeBatch(i64 floatsPerDirection)
      : stride(floatsPerDirection),
        count(static_cast<i32>((i64{1} << 31) / stride / 4 * 4 + 8)),
        componentBytes(count * sizeof(f32)),
        valueBytes(count * stride * sizeof(f32)) {
    xyz[count - 1] = 0.5F;
    valueBytes.Fold((count - 1) * stride * sizeof(f32));
  }

  std::vector<f32> Last() const { return {values + (count - 1) * stride, values + count * stride}; }

  i64 stride;
  i32 count;
  SparseBytes componentBytes, valueBytes;
  f32* xyz = reinterpret_cast<f32*>(componentBytes.data());
  f32* values = reinterpret_cast<f32*>(valueBytes.data());
};

const DirectionSet kLastDirection = {{0.5F}, {0.5F}, {0.5F}};

TEST(HugeArrays, OneBand) {
  const HugeBatch batch(2 * kTopBand + 1);
  EXPECT_EQ(veskSHBand_32f(batch.xyz, batch.xyz, batch.xyz, batch.count, batch.values, kTopBand), StatusOk);
  EXPECT_EQ(batch.Last(), OneBand(kLastDirection, kTopBand));
}

TEST(HugeArrays, AllBands) {
  const Record record(kTopBand, SHModeRecurrence);
  const HugeBatch batch(Count(kTopBand));
  EXPECT_EQ(veskSH_32f(batch.xyz, batch.xyz, batch.xyz, batch.count, batch.values, kTopBand, record.get()), StatusOk);
  EXPECT_EQ(batch.Last(), AllBands(kLastDirection, kTopBand, record));
}

TEST(HugeArrays, InterleavedTransforms) {
  const Record record(0, SHModeDirect);
  const f32 basis = OneBand(kLastDirection, 0)[0];
  const HugeBatch batch(3);
  f32 sums[3] = {};
  f32* const channels[] = {&sums[0], &sums[1], &sums[2]};

  for (int c = 0; c < 3; ++c) batch.values[(batch.count - 1) * batch.stride + c] = static_cast<f32>(1 << c);
  EXPECT_EQ(veskSHTFwd_32f_C3P3I(batch.xyz, batch.xyz, batch.xyz, batch.values, batch.count, channels, 0, record.get()),
            StatusOk);
  EXPECT_EQ(veskSHTInv_32f_P3C3(channels, 0, batch.xyz, batch.xyz, batch.xyz, batch.values, batch.count, record.get()),
            StatusOk);
  EXPECT_EQ(batch.Last(), (std::vector{basis * basis, 2 * basis * basis, 4 * basis * basis}));
}

}  // namespace
}  // namespace vesk::test

#endif
