#include <array>
#include <bit>
#include <complex>
#include <numbers>

#include "tests/sh/support.h"
#include "tests/support/bits.h"

namespace vesk::test {
namespace {

// The definition, by a road that the library does not take: Bonnet's recursion for the unnormalised derivatives of the
// Legendre polynomials, and a complex power, all in double precision.
f64 Exact(int l, int m, f64 x, f64 y, f64 z) {
  const int k = std::abs(m);
  f64 q = 1, below = 0, factorials = 1;
  std::complex<f64> t = 1;
  for (int i = 1; i <= k; ++i) {
    q *= 1 - 2 * i;
    t *= std::complex<f64>(x, y);
  }
  for (int n = k + 1; n <= l; ++n) below = std::exchange(q, ((2 * n - 1) * z * q - (n + k - 1) * below) / (n - k));
  for (int i = l - k + 1; i <= l + k; ++i) factorials *= i;
  return std::sqrt((k == 0 ? 1 : 2) * (2 * l + 1) / (4 * std::numbers::pi) / factorials) * q *
         (m < 0 ? t.imag() : t.real());
}

// The largest error in each band, as a fraction of the band's largest value.
std::array<f64, kTopBand + 1> Errors(SHMode mode, u64 seed) {
  const DirectionSet set = UnitDirections(501, seed);
  const std::vector<f32> values = AllBands(set, kTopBand, Record(kTopBand, mode));
  std::array<f64, kTopBand + 1> errors = {};
  for (int l = 0; l <= kTopBand; ++l) {
    for (int i = 0; i < set.Size(); ++i) {
      for (int m = -l; m <= l; ++m) {
        const f64 error =
            std::abs(values[i * Count(kTopBand) + Index(l, m)] - Exact(l, m, set.x[i], set.y[i], set.z[i]));
        if (!(error <= errors[l])) errors[l] = error;
      }
    }
    errors[l] /= Exact(l, 0, 0, 0, 1);
  }
  return errors;
}

TEST(Harmonics, BothModesStayWithinTheirErrorBounds) {
  for (u64 seed = 1; seed <= 12; ++seed) {
    const auto direct = Errors(SHModeDirect, seed), recurrence = Errors(SHModeRecurrence, seed);
    for (int l = 0; l <= kTopBand; ++l) {
      EXPECT_LT(direct[l], 5e-3 / std::pow(2.05, kTopBand - l)) << "seed " << seed << ", band " << l;
      EXPECT_LT(recurrence[l], 2e-6) << "seed " << seed << ", band " << l;
    }
    // Powers in double precision would be accurate, and would be other results.
    EXPECT_GT(direct[kTopBand], 1e-4) << "seed " << seed;
  }
}

TEST(Harmonics, GiveTheWorkedValues) {
  const struct {
    f32 x, y, z;
    int l, m;
    f32 direct, recurrence;
  } cases[] = {
      {NAN, 0, 0, 0, 0, std::bit_cast<f32>(0x3E906EBB), std::bit_cast<f32>(0x3E906EBB)},
      {1, 1, 1, 1, -1, -std::bit_cast<f32>(0x3EFA2A1C), -std::bit_cast<f32>(0x3EFA2A1D)},
      {1, 0, 0, 1, 1, -0.48860252F, -0.48860255F},
      {0, 0, 2, 1, 0, 0.97720504F, 0.9772051F},
      {0, 0, 2, 2, 0, 3.4693072F, 3.4693077F},
      {0, 0, 2, 2, 1, 0, 0},
      {0, 0, 1, 3, 0, std::bit_cast<f32>(0x3F3F10F8), std::bit_cast<f32>(0x3F3F10FA)},
  };
  for (const auto& c : cases) {
    const DirectionSet set = {{c.x}, {c.y}, {c.z}};
    EXPECT_EQ(AllBands(set, c.l, Record(3, SHModeDirect))[Index(c.l, c.m)], c.direct) << c.l << ", " << c.m;
    EXPECT_EQ(AllBands(set, c.l, Record(3, SHModeRecurrence))[Index(c.l, c.m)], c.recurrence) << c.l << ", " << c.m;
  }
  EXPECT_EQ(OneBand({{0}, {0}, {1}}, kTopBand)[kTopBand], 1.5706373F);
}

// Also where a component is a zero of either sign, infinite or not a number: a zero's sign, like an infinity, comes
// from the signs of the terms whatever their grouping.
TEST(Harmonics, LowClosedFormsRoundOnlyTheirPowersAndTheirResults) {
  DirectionSet set = UnitDirections(200);
  const DirectionSet mixed = MixedDirections();
  for (std::vector<f32> DirectionSet::*axis : {&DirectionSet::x, &DirectionSet::y, &DirectionSet::z}) {
    (set.*axis).insert((set.*axis).begin(), (mixed.*axis).begin(), (mixed.*axis).end());
  }
  std::vector<f32> expected;
  for (int i = 0; i < set.Size(); ++i) {
    const f32 fx = set.x[i], fy = set.y[i], fz = set.z[i];
    const f64 x = fx, x2 = fx * fx, x3 = fx * fx * fx, y = fy, y2 = fy * fy, y3 = fy * fy * fy;
    const f64 z = fz, z2 = fz * fz, z3 = fz * fz * fz, difference = fx * fx - fy * fy;
    for (const f64 value :
         {0.28209479177387814, -0.4886025119029199 * y, 0.4886025119029199 * z, -0.4886025119029199 * x,
          1.092548430592079 * x * y, -1.092548430592079 * y * z, 0.31539156525252 * (3 * z2 - 1),
          -1.092548430592079 * x * z, 0.5462742152960395 * difference, -0.5900435899266435 * (3 * x2 * y - y3),
          2.890611442640554 * x * y * z, -0.4570457994644657 * y * (5 * z2 - 1), 0.3731763325901154 * (5 * z3 - 3 * z),
          -0.4570457994644657 * x * (5 * z2 - 1), 1.445305721320277 * z * difference,
          -0.5900435899266435 * (x3 - 3 * x * y2)}) {
      expected.push_back(static_cast<f32>(value));
    }
  }
  EXPECT_TRUE(SameBits(AllBands(set, 3, Record(3, SHModeDirect)), expected));
  for (int l = 0; l <= 3; ++l) {
    std::vector<f32> band;
    for (int i = 0; i < set.Size(); ++i) {
      band.insert(band.end(), expected.begin() + i * Count(3) + l * l, expected.begin() + i * Count(3) + Count(l));
    }
    EXPECT_TRUE(SameBits(OneBand(set, l), band)) << "band " << l;
  }
}

// Y(l, m) from the stored floats of the bands below.
f64 RecurrenceStep(const Record& record, const f32* values, int l, int m, f64 x, f64 y, f64 z) {
  const int k = std::abs(m), entry = l * (l + 1) / 2 + k;
  const f64 a = record->recurZ[entry], b = record->recurPrev[entry];
  if (l == 0) return a;
  if (l == 1) return a * std::array{y, z, x}[m + 1];
  const f64 u = values[Index(l - 1, l - 1)], v = values[Index(l - 1, 1 - l)];
  if (k == l) return (m > 0 ? u * x - v * y : u * y + v * x) * a;
  const f64 first = (a * z) * values[Index(l - 1, m)];
  return k == l - 1 ? first : first + b * values[Index(l - 2, m)];
}

TEST(Harmonics, RecurrenceRoundsEachValueOnceAndUsesTheRecordsFactors) {
  const DirectionSet set = MixedDirections();
  const Record record(20, SHModeRecurrence);
  record->recurZ[0] = 0.25F;
  record->recurZ[2] = -0.4F;
  std::vector<f32> expected;
  for (int i = 0; i < set.Size(); ++i) {
    f32 values[Count(kTopBand)];
    for (int l = 0; l <= kTopBand; ++l) {
      for (int m = -l; m <= l; ++m) {
        values[Index(l, m)] = static_cast<f32>(RecurrenceStep(record, values, l, m, set.x[i], set.y[i], set.z[i]));
      }
    }
    expected.insert(expected.end(), values, values + Count(kTopBand));
  }
  EXPECT_TRUE(SameBits(AllBands(set, kTopBand, record), expected));
}

// A record that its caller filled: bands 0 and 1 read only the first table, and band 2 the second too. Its band-0
// value is copied as it is, so even a signalling NaN comes out with its own bits.
TEST(Harmonics, BandsBelowTwoNeedNoSecondTable) {
  const DirectionSet set = MixedDirections();
  const Record record(2, SHModeRecurrence);
  constexpr u32 kSignalling = 0x7F800123;
  record->recurZ[0] = std::bit_cast<f32>(kSignalling);
  SHState_32f withoutSecond = *record.get();
  withoutSecond.recurPrev = nullptr;
  for (const int l : {0, 1}) {
    const auto evaluate = [&](auto... arrays) { return veskSH_32f(arrays..., l, &withoutSecond); };
    const std::vector<f32> values = Collect(set, Count(l), evaluate);
    EXPECT_TRUE(SameBits(values, AllBands(set, l, record))) << l;
    for (int i = 0; i < set.Size(); ++i)
      EXPECT_EQ(std::bit_cast<u32>(values[i * Count(l)]), kSignalling) << l << ", " << i;
  }
}

// In batches of all the mixed directions, and of their first few: on each side of one four and of two.
TEST(Harmonics, ValuesDependOnNeitherTheBandsAskedForNorTheBatch) {
  const DirectionSet mixed = MixedDirections();
  for (const int size : {mixed.Size(), 3, 4, 5, 7, 8, 9}) {
    const auto prefix = [&](const std::vector<f32>& axis) { return std::vector(axis.begin(), axis.begin() + size); };
    const DirectionSet set = {prefix(mixed.x), prefix(mixed.y), prefix(mixed.z)};
    for (const SHMode mode : kModes) {
      const Record record(kTopBand, mode);
      std::vector<std::vector<f32>> alone;
      for (int i = 0; i < size; ++i) alone.push_back(AllBands({{set.x[i]}, {set.y[i]}, {set.z[i]}}, kTopBand, record));
      const auto slices = [&](int first, int last) {
        std::vector<f32> result;
        for (const auto& values : alone) result.insert(result.end(), values.begin() + first, values.begin() + last);
        return result;
      };
      for (int l = 0; l <= kTopBand; ++l) {
        EXPECT_TRUE(SameBits(AllBands(set, l, record), slices(0, Count(l))))
            << size << " directions, mode " << mode << ", L " << l;
        if (mode == SHModeRecurrence) continue;
        EXPECT_TRUE(SameBits(OneBand(set, l), slices(l * l, Count(l)))) << size << " directions, band " << l;
      }
    }
  }
}

}  // namespace
}  // namespace vesk::test
