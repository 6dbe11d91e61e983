/*
 * Checks the record that veskSHInit_32f builds in its caller's memory: a header, followed in
 * recurrence mode by two tables of factors. The sizes come first, since the later tests lay out
 * their blocks by them, then the refused arguments, the factors themselves and records at odd
 * addresses. Factors are compared with worked values or with the formulas in double precision,
 * rounded once to float.
 */
#include <bit>

#include "frame/addressing.h"
#include "tests/sh/support.h"
#include "tests/support/bits.h"

namespace vesk::test {
namespace {

// Two 32-bit fields and two pointers: 16 bytes with 4-byte pointers, and 24 rounded up to 32 with
// 8-byte ones. The first table starts here.
constexpr i32 kHeader = sizeof(void*) == 4 ? 16 : 32;

TEST(HarmonicsRecord, HasTheStatedSizes) {
  // Each table has (L + 1)(L + 2) / 2 floats, padded to a multiple of 16 bytes. For L = 3 that is
  // 10 floats, 40 bytes padded to 48, and 96 for both.
  const i32 tables[] = {32, 32, 64, 96, 128, 192, 224, 288, 384, 448, 544, 640, 736, 864, 960, 1088, 1248};
  for (u32 l = 0; l < std::size(tables); ++l) EXPECT_EQ(RecordSize(l, SHModeRecurrence), kHeader + tables[l]) << l;
  // The highest band that fits: the tables of band 23169 alone would pass 2^31 bytes.
  EXPECT_EQ(RecordSize(23168, SHModeRecurrence), kHeader + 2147302944);
  EXPECT_EQ(RecordSize(kTopBand, SHModeDirect), kHeader);
}

TEST(HarmonicsRecord, RefusesBadArgumentsUnwritten) {
  // Every mode and band here, good or bad, gives the same status, so the null check has to come
  // before the others.
  for (const SHMode mode : {i32{SHModeDirect}, i32{SHModeRecurrence}, 2, -1}) {
    for (const u32 maxBand : {0U, 15U, 16U, 23169U}) {
      EXPECT_EQ(veskSHGetSize_32f(maxBand, mode, nullptr), StatusNullPointer) << "mode " << mode << ", " << maxBand;
      EXPECT_EQ(veskSHInit_32f(nullptr, maxBand, mode), StatusNullPointer) << "mode " << mode << ", " << maxBand;
    }
  }
  // A bad mode wins over a bad band, as the last case shows. Band 65535 would need 2^34 + 262144
  // bytes of tables, which looks like a small size once cut to 32 bits.
  const struct {
    u32 maxBand;
    SHMode mode;
    VeskStatus status;
  } cases[] = {{16, SHModeDirect, StatusBadSize},
               {1U << 31, SHModeDirect, StatusBadSize},
               {~0U, SHModeDirect, StatusBadSize},
               {23169, SHModeRecurrence, StatusBadSize},
               {65535, SHModeRecurrence, StatusBadSize},
               {~0U, SHModeRecurrence, StatusBadSize},
               {3, 2, StatusBandOutOfRange},
               {~0U, -1, StatusBandOutOfRange}};
  for (const auto& c : cases) {
    const Guarded<i32> block(kHeader);
    EXPECT_EQ(veskSHGetSize_32f(c.maxBand, c.mode, block.data()), c.status) << c.maxBand;
    EXPECT_EQ(veskSHInit_32f(reinterpret_cast<SHState_32f*>(block.data()), c.maxBand, c.mode), c.status) << c.maxBand;
    EXPECT_TRUE(IsCanary(block.begin(), block.end()));
  }
}

TEST(HarmonicsRecord, HoldsTheWorkedFactorsAndZerosElsewhere) {
  // Returns both tables with their padding, so that the zeros after the last factor are compared
  // too. secondTable is the padded length of one table in floats.
  const auto tables = [](u32 maxBand, ptrdiff_t secondTable) {
    const Record record(maxBand, SHModeRecurrence);
    const f32* first = reinterpret_cast<f32*>(AddBytes(record.get(), kHeader));
    EXPECT_EQ(record->maxBand, maxBand);
    EXPECT_EQ(record->recurZ, first);
    EXPECT_EQ(record->recurPrev, first + secondTable);
    return std::vector<f32>(first, first + 2 * secondTable);
  };
  const f32 band0 = std::bit_cast<f32>(0x3E906EBB), band1 = std::bit_cast<f32>(0x3EFA2A1D);
  // Band 1's two factors are there even for a highest band of 0, where they fit in the padding.
  EXPECT_TRUE(SameBits(tables(0, 4), {band0, band1, -band1, 0, 0, 0, 0, 0}));
  std::vector<f32> expected = {band0,      band1,    -band1,     1.9364917F,  2.236068F, -1.118034F,
                               1.9720266F, 2.09165F, 2.6457512F, -1.0801234F, 0,         0};
  // Bands 0 and 1 use no second factor, hence the three leading zeros. At order l - 1 the root is
  // zero and its minus sign stays, so -0.0F is expected there and plain 0 at order l.
  expected.insert(expected.end(), {0, 0, 0, -1.118034F, -0.0F, 0, -1.0183501F, -0.93541437F, -0.0F, 0, 0, 0});
  EXPECT_TRUE(SameBits(tables(3, 12), expected));

  const Record direct(kTopBand, SHModeDirect);
  EXPECT_TRUE(direct->maxBand == kTopBand && direct->mode == SHModeDirect);
  // The mode lies at byte 4, so kHeader - 4 bytes past it is the header's end. The words between,
  // both table pointers among them, must be zero.
  EXPECT_TRUE(std::all_of(&direct->mode + 1, AddBytes(&direct->mode, kHeader - 4), [](i32 word) { return word == 0; }));
}

TEST(HarmonicsRecord, HoldsEachFactorRoundedOnce) {
  constexpr int kBands = 40;
  EXPECT_TRUE(HoldsTheFactorsOfBands(Record(kBands, SHModeRecurrence).get(), 2, kBands));
}

TEST(HarmonicsRecord, FactorsSurviveProductsBeyond32Bits) {
  constexpr int kBand = 1100, kOrder = 3;
  const Record record(kBand, SHModeRecurrence);
  // -sqrt(2201 * (1099^2 - 9) / (2197 * (1100^2 - 9)))
  EXPECT_EQ(record->recurPrev[kBand * (kBand + 1) / 2 + kOrder],
            static_cast<f32>(-std::sqrt(2658350192.0 / 2658350227)));
}

TEST(HarmonicsRecord, WorksWithinItsSizeAtAnyAddress) {
  const DirectionSet set = UnitDirections(5);
  for (const SHMode mode : kModes) {
    for (int l = 0; l <= kTopBand; ++l) {
      const std::vector<f32> expected = AllBands(set, l, Record(l, mode));
      // An offset of 1 leaves even the header's own fields unaligned. The values must still match,
      // bit for bit, those from an ordinary record.
      for (const size_t offset : {1, 4, 8}) {
        const GuardedBytes block(RecordSize(l, mode), Flush::kStart, offset);
        auto* state = reinterpret_cast<SHState_32f*>(block.data());
        ASSERT_EQ(veskSHInit_32f(state, l, mode), StatusOk);
        EXPECT_TRUE(block.Intact()) << "L " << l << ", offset " << offset;
        const auto evaluate = [&](auto... arrays) { return veskSH_32f(arrays..., l, state); };
        EXPECT_TRUE(SameBits(Collect(set, Count(l), evaluate), expected)) << "L " << l << ", offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace vesk::test
