// Records and sets of directions for the tests of the spherical harmonics.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

inline DirectionSet UnitDirections(int count) {
  Random random(count);
  DirectionSet set;
  for (int i = 0; i < count; ++i) {
    const f64 height = random.Double(-1, 1);
    set.AddUnit(height, random.Double(0, 7));
  }
  return set;
}

// Unit directions among ones whose values overflow, underflow or are not numbers. Their count is no multiple of four.
inline DirectionSet MixedDirections() {
  DirectionSet set = UnitDirections(8);
  set.Add(0, -0.0, 0);
  set.Add(1e-5, -2e-21, 1e-3);
  set.Add(3e4, 0.5, -2e3);
  set.Add(std::numeric_limits<f64>::quiet_NaN(), 1, 0.5);
  set.Add(0.25, 1, -std::numeric_limits<f64>::infinity());
  set.Add(1.5, -2.25, 0.75);
  set.AddUnit(0.3, 2);
  return set;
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
