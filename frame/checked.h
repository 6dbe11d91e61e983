// Arithmetic and argument tests that cannot wrap or go out of range.
#pragma once

#include <algorithm>
#include <limits>

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk {

constexpr i32 kInt32Min = std::numeric_limits<i32>::min();
constexpr i32 kInt32Max = std::numeric_limits<i32>::max();

// A size that is to be reported or allocated as an i32. Sums and products stick just above that range.
class CheckedSize {
 public:
  // `value` is not negative. The conversion is implicit so that a formula reads as written.
  constexpr CheckedSize(i64 value) : value_(std::min(value, kTooLarge)) {}

  constexpr bool Fits() const { return value_ < kTooLarge; }
  // Only for a size that fits.
  constexpr i32 Value() const { return static_cast<i32>(value_); }

  friend constexpr CheckedSize operator+(CheckedSize a, CheckedSize b) { return a.value_ + b.value_; }
  friend constexpr CheckedSize operator*(CheckedSize a, CheckedSize b) { return a.value_ * b.value_; }

 private:
  static constexpr i64 kTooLarge = i64{kInt32Max} + 1;
  i64 value_;
};

template <class T>
constexpr CheckedSize ByteSize(CheckedSize count) {
  return count * i64{sizeof(T)};
}

// How a size query ends.
constexpr VeskStatus ReportSize(CheckedSize size, i32* pSize) {
  if (!size.Fits()) return StatusBadSize;
  *pSize = size.Value();
  return StatusOk;
}

// `value` is not negative.
template <class Int>
constexpr Int RoundUp(Int value, Int multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Whether truncation gives a 32-bit integer. NaN does not.
constexpr bool FitsInt32(f64 value) { return value > kInt32Min - 1.0 && value < kInt32Max + 1.0; }

// Truncates toward zero. NaN and values outside 32 bits give kInt32Min, on every processor.
constexpr i32 TruncToInt32(f64 value) { return FitsInt32(value) ? static_cast<i32>(value) : kInt32Min; }

template <class... Pointers>
constexpr bool AnyNull(Pointers... pointers) {
  return (... || (pointers == nullptr));
}

// Whether any of planes[first] to planes[last] is null.
template <class T>
constexpr bool AnyNullPlane(T* const* planes, ptrdiff_t first, ptrdiff_t last) {
  return std::any_of(planes + first, planes + last + 1, [](T* plane) { return plane == nullptr; });
}

}  // namespace vesk
