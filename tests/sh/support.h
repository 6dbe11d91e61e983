// Records and sets of directions for the tests of the spherical harmonics.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/guarded.h"
#include "tests/support/random.h"
#include "vesk/vesk.h"

namespace vesk::test {

constexpr int kTopBand = 15;
constexpr SHMode kModes[] = {SHModeDirect, SHModeRecurrence};

constexpr int Index(int l, int m) { return l * l + l + m; }
constexpr int Count(int lastBand) { return (lastBand + 1) * (lastBand + 1); }

inline i32 RecordSize(u32 maxBand, SHMode mode) {
  i32 size = 0;
  EXPECT_EQ(veskSHGetSize_32f(maxBand, mode, &size), StatusOk);
  return size;
}

class Record {
 public:
  Record(u32 maxBand, SHMode mode) : bytes_(RecordSize(maxBand, mode)) {
    EXPECT_EQ(veskSHInit_32f(get(), maxBand, mode), StatusOk);
  }

  SHState_32f* get() const { return reinterpret_cast<SHState_32f*>(bytes_.data()); }
  SHState_32f* operator->() const { return get(); }

 private:
  GuardedBytes bytes_;
};

// The factors of band l >= 2 in a record of the recurrence mode, from order 0 on in each table: each formula in double
// precision, rounded once, the integer terms exact. `z` may be null, to hold the second table alone.
inline testing::AssertionResult HoldsTheFactorsOfBand(int band, const f32* z, const f32* prev) {
  const f64 l = band;
  for (int order = 0; order <= band; ++order) {
    const f64 m = order;
    f64 a = std::sqrt((4 * l * l - 1) / (l * l - m * m));
    f64 b = -std::sqrt((2 * l + 1) * ((l - 1) * (l - 1) - m * m) / ((2 * l - 3) * (l * l - m * m)));
    if (order == 0) {
      a = std::sqrt(4 * l * l - 1) / l;
      b = (1 / l - 1) * std::sqrt((2 * l + 1) / (2 * l - 3));
    } else if (order == band) {
      a = -std::sqrt((2 * l + 1) / (2 * l));
      b = 0;
    }
    if ((z != nullptr && !SameBits(z[order], static_cast<f32>(a))) || !SameBits(prev[order], static_cast<f32>(b))) {
      return testing::AssertionFailure() << "band " << band << ", order " << order;
    }
  }
  return testing::AssertionSuccess();
}

inline testing::AssertionResult HoldsTheFactorsOfBands(const SHState_32f* record, int first, int last) {
  for (int band = first; band <= last; ++band) {
    const int entry = band * (band + 1) / 2;
    if (auto held = HoldsTheFactorsOfBand(band, record->recurZ + entry, record->recurPrev + entry); !held) return held;
  }
  return testing::AssertionSuccess();
}

struct DirectionSet {
  i32 Size() const { return static_cast<i32>(x.size()); }

  void Add(f64 dx, f64 dy, f64 dz) {
    x.push_back(static_cast<f32>(dx));
    y.push_back(static_cast<f32>(dy));
    z.push_back(static_cast<f32>(dz));
  }

  void AddUnit(f64 height, f64 azimuth) {
    const f64 radius = std::sqrt(1 - height * height);
    Add(radius * std::cos(azimuth), radius * std::sin(azimuth), height);
  }

  std::vector<f32> x, y, z;
};

inline DirectionSet UnitDirections(int count, u64 seed = 0) {
  Random random(seed == 0 ? count : seed);
  DirectionSet set;
  for (int i = 0; i < count; ++i) {
    const f64 height = random.Double(-1, 1);
    set.AddUnit(height, random.Double(0, 7));
  }
  return set;
}

// Values that a component may take beyond the finite ones of unit length.
inline const std::vector<f32>& SpecialComponents() {
  static const std::vector<f32> kValues = {-0.0F,
                                           std::numeric_limits<f32>::quiet_NaN(),
                                           std::numeric_limits<f32>::signaling_NaN(),
                                           std::numeric_limits<f32>::infinity(),
                                           -std::numeric_limits<f32>::infinity(),
                                           3e4F,
                                           -2e-21F};
  return kValues;
}

// Unit directions with one component replaced by each special value in turn, x first, so that each value meets each
// component in another lane of a four; then zero vectors of both signs, tiny, huge and long ones and one with x equal
// to y; and last three that mix the special values and go one at a time. Their count is no multiple of four.
inline DirectionSet MixedDirections() {
  const std::vector<f32>& specials = SpecialComponents();
  DirectionSet set = UnitDirections(3 * static_cast<int>(specials.size()));
  std::vector<f32>* const components[] = {&set.x, &set.y, &set.z};
  for (size_t i = 0; i < set.x.size(); ++i) (*components[i / specials.size()])[i] = specials[i % specials.size()];
  set.Add(0, -0.0, 0);
  set.x.push_back(-0.0F), set.y.push_back(-0.0F), set.z.push_back(-0.0F);
  set.Add(1e-5, -2e-21, 1e-3);
  set.Add(3e4, 0.5, -2e3);
  set.Add(1.5, -2.25, 0.75);
  set.AddUnit(0.3, 2);
  set.Add(1, 1, 1);
  // The last three go one at a time.
  set.Add(0.25, std::numeric_limits<f64>::quiet_NaN(), -std::numeric_limits<f64>::infinity());
  set.Add(-0.0, 0.5, -0.0);
  set.x.push_back(std::numeric_limits<f32>::signaling_NaN()), set.y.push_back(-0.0F), set.z.push_back(2);
  return set;
}

// Whether a direction's values at every band are finite and of the order of its components' powers.
inline bool IsModest(const DirectionSet& set, size_t i) {
  return std::abs(set.x[i]) <= 2 && std::abs(set.y[i]) <= 4 && std::abs(set.z[i]) <= 2;
}

// Calls evaluate(x, y, z, N, dst) on guarded arrays, and returns the `size` floats that it wrote for each direction.
template <class Evaluate>
std::vector<f32> Collect(const DirectionSet& set, int size, Evaluate evaluate) {
  const Guarded<f32> x(set.x), y(set.y), z(set.z), dst(set.x.size() * size);
  EXPECT_EQ(evaluate(x.data(), y.data(), z.data(), set.Size(), dst.data()), StatusOk);
  EXPECT_TRUE(dst.Intact());
  return dst.Values();
}

inline std::vector<f32> AllBands(const DirectionSet& set, int lastBand, const Record& record) {
  return Collect(set, Count(lastBand), [&](auto... arrays) { return veskSH_32f(arrays..., lastBand, record.get()); });
}

inline std::vector<f32> OneBand(const DirectionSet& set, int band) {
  return Collect(set, 2 * band + 1, [&](auto... arrays) { return veskSHBand_32f(arrays..., band); });
}

}  // namespace vesk::test
