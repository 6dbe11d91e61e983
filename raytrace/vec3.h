// Three-component vectors, and the planar arrays in which rays keep them.
#pragma once

#include <cmath>

#include "frame/checked.h"
#include "platform/lanes.h"

namespace vesk {

constexpr int kX = 0, kY = 1, kZ = 2;
constexpr int kAxes = 3;

// A component is a number, or one number in each of several lanes.
template <class T>
struct Vec3 {
  T c[kAxes];

  constexpr T& operator[](int axis) { return c[axis]; }
  constexpr const T& operator[](int axis) const { return c[axis]; }

  friend constexpr Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a[kX] + b[kX], a[kY] + b[kY], a[kZ] + b[kZ]};
  }
  friend constexpr Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a[kX] - b[kX], a[kY] - b[kY], a[kZ] - b[kZ]};
  }
  friend constexpr Vec3 operator*(const Vec3& a, const Vec3& b) {
    return {a[kX] * b[kX], a[kY] * b[kY], a[kZ] * b[kZ]};
  }
  friend constexpr Vec3 operator*(const Vec3& a, T s) { return {a[kX] * s, a[kY] * s, a[kZ] * s}; }
  friend constexpr Vec3 operator/(const Vec3& a, T s) { return {a[kX] / s, a[kY] / s, a[kZ] / s}; }
};

using Vec3d = Vec3<f64>;

constexpr Vec3d Widen(const f32* xyz) { return {xyz[kX], xyz[kY], xyz[kZ]}; }

constexpr void StoreRounded(f32* xyz, const Vec3d& v) {
  for (int axis = 0; axis < kAxes; ++axis) xyz[axis] = static_cast<f32>(v[axis]);
}

template <class T>
constexpr T Dot(const Vec3<T>& a, const Vec3<T>& b) {
  return (a[kX] * b[kX] + a[kY] * b[kY]) + a[kZ] * b[kZ];
}

// The same sum in another order, which rounds differently.
template <class T>
constexpr T DotXLast(const Vec3<T>& a, const Vec3<T>& b) {
  return (a[kY] * b[kY] + a[kZ] * b[kZ]) + a[kX] * b[kX];
}

constexpr Vec3d Cross(const Vec3d& a, const Vec3d& b) {
  return {a[kY] * b[kZ] - a[kZ] * b[kY], a[kZ] * b[kX] - a[kX] * b[kZ], a[kX] * b[kY] - a[kY] * b[kX]};
}

// The axis of the largest magnitude. The first wins a tie.
inline int DominantAxis(const Vec3d& v) {
  const int axis = std::abs(v[kY]) > std::abs(v[kX]) ? kY : kX;
  return std::abs(v[kZ]) > std::abs(v[axis]) ? kZ : axis;
}

// An array of vectors as three planes. `T` is f32 or const f32.
template <class T>
class Planes {
 public:
  explicit Planes(T* const* table) : planes_{table[kX], table[kY], table[kZ]} {}

  // Null if any plane is.
  bool operator==(std::nullptr_t) const { return AnyNullPlane(planes_, kX, kZ); }

  T* operator[](int axis) const { return planes_[axis]; }

  Vec3d Get(ptrdiff_t i) const { return {planes_[kX][i], planes_[kY][i], planes_[kZ][i]}; }

  void Set(ptrdiff_t i, const Vec3d& v) const {
    for (int axis = 0; axis < kAxes; ++axis) planes_[axis][i] = static_cast<f32>(v[axis]);
  }

 private:
  T* planes_[kAxes];
};

}  // namespace vesk
