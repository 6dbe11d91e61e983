/*
 * Pins down which status wins when several arguments are bad at once, and that such calls write
 * nothing. Each test builds a Call through With, which points all its arrays at one canary-filled
 * block, then spoils what it wants to test. TearDown looks at the block after each test.
 */
#include "tests/sh/calls.h"
#include "tests/sh/support.h"

namespace vesk::test {
namespace {

// No call here may write, so one array stands for all.
class HarmonicsStatuses : public testing::Test {
 protected:
  Call With(i32 count, u32 band, const SHState_32f* state) const {
    const std::array<f32*, 3> arrays = {array_.data(), array_.data(), array_.data()};
    return {arrays, arrays, arrays, count, band, state};
  }

  void TearDown() override { EXPECT_TRUE(IsCanary(array_.begin(), array_.end())); }

  const Guarded<f32> array_{1024};
};

// The cases fix this order: a zero count, then a band above the record's maxBand. Next veskSH_32f
// refuses a bad mode or a band above 15, and only then accepts a negative count as nothing to do.
// The transforms accept the negative count first, so {-1, 16, {20, ...}} is StatusOk for them and
// kBadBand for it. Null tables come last, and matter only in recurrence mode.
TEST_F(HarmonicsStatuses, ComeInEachFunctionsOrder) {
  constexpr VeskStatus kBadBand = StatusBandOutOfRange;
  // Only has to be non-null: each case that uses it has a negative count or expects an error.
  f32* table = array_.data();
  const struct {
    i32 count;
    u32 band;
    SHState_32f state;
    VeskStatus all, transforms;
  } cases[] = {
      {0, 4, {3, 2, nullptr, nullptr}, StatusBadSize, StatusBadSize},
      {-1, 4, {3, SHModeDirect, nullptr, nullptr}, kBadBand, kBadBand},
      {1, ~0U, {3, SHModeDirect, nullptr, nullptr}, kBadBand, kBadBand},
      {-1, ~0U, {3, SHModeDirect, nullptr, nullptr}, kBadBand, kBadBand},
      {-1, 1U << 31, {3, SHModeRecurrence, table, table}, kBadBand, kBadBand},
      {-5, 3, {3, SHModeDirect, nullptr, nullptr}, StatusOk, StatusOk},
      {-5, 3, {1U << 31, SHModeDirect, nullptr, nullptr}, StatusOk, StatusOk},
      {1, 16, {20, SHModeDirect, nullptr, nullptr}, kBadBand, kBadBand},
      {1, 16, {20, SHModeRecurrence, table, table}, kBadBand, kBadBand},
      {-1, 16, {20, SHModeRecurrence, table, table}, kBadBand, StatusOk},
      {1, 3, {3, 2, table, table}, kBadBand, kBadBand},
      {-1, 3, {3, 2, table, table}, kBadBand, StatusOk},
      {-1, 3, {3, SHModeRecurrence, nullptr, nullptr}, StatusOk, StatusOk},
      {1, 3, {3, -1, table, table}, kBadBand, kBadBand},
      {-1, 3, {3, -1, table, table}, kBadBand, StatusOk},
      {-1, 15, {20, SHModeDirect, nullptr, nullptr}, StatusOk, StatusOk},
      {-1, 16, {20, SHModeDirect, nullptr, nullptr}, kBadBand, StatusOk},
      {-1, 15, {20, SHModeRecurrence, table, table}, StatusOk, StatusOk},
      {1, 0, {3, SHModeRecurrence, nullptr, table}, StatusNullPointer, StatusNullPointer},
      {1, 2, {3, SHModeRecurrence, table, nullptr}, StatusNullPointer, StatusNullPointer},
  };
  for (const auto& c : cases) {
    const Call call = With(c.count, c.band, &c.state);
    EXPECT_EQ(call(Function::kAll), c.all) << "case " << &c - cases;
    for (const Function transform : kTransforms) EXPECT_EQ(call(transform), c.transforms) << "case " << &c - cases;
  }
  // Without a record, the band's own limit is checked even before the zero count, the reverse of
  // the order above.
  for (const u32 band : {16U, 1U << 31, ~0U}) EXPECT_EQ(With(0, band, nullptr)(Function::kBand), kBadBand) << band;
  EXPECT_EQ(With(0, 15, nullptr)(Function::kBand), StatusBadSize);
  EXPECT_EQ(With(-5, 15, nullptr)(Function::kBand), StatusOk);
}

TEST_F(HarmonicsStatuses, ANullPointerComesFirst) {
  const Record record(3, SHModeDirect);
  for (int f = 0; f <= static_cast<int>(Function::kInvP3); ++f) {
    const auto function = static_cast<Function>(f);
    // Nulls one array at a time. The zero count and band 16, above the record's 3, are errors as
    // well, so StatusNullPointer shows that the pointers are checked before both.
    const auto expectEach = [&](std::array<f32*, 3> Call::*arrays, int used) {
      for (int i = 0; i < used; ++i) {
        Call call = With(0, 16, record.get());
        (call.*arrays)[i] = nullptr;
        EXPECT_EQ(call(function), StatusNullPointer) << "function " << f << ", array " << i;
      }
    };
    expectEach(&Call::directions, 3);
    expectEach(&Call::samples, SampleArrays(function));
    expectEach(&Call::coefficients, CoefficientArrays(function));
    // veskSHBand_32f takes no record, so there is no null one to refuse.
    if (function == Function::kBand) continue;
    EXPECT_EQ(With(0, 16, nullptr)(function), StatusNullPointer) << "function " << f;
  }
  f32* array = array_.data();
  f32* const planes[] = {array, array, array};
  // Here the list of planes is itself null. Call cannot express that, since it passes the data of
  // its own std::array, so these two go to the functions directly. Every other argument is good.
  EXPECT_EQ(veskSHTFwd_32f_P3I(array, array, array, nullptr, 1, planes, 0, record.get()), StatusNullPointer);
  EXPECT_EQ(veskSHTInv_32f_P3(nullptr, 0, array, array, array, planes, 1, record.get()), StatusNullPointer);
}

}  // namespace
}  // namespace vesk::test
