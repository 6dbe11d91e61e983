// The real orthonormal basis with the Condon-Shortley phase, as polynomials in the components of a direction:
//
//   Y(l, m) = K(l, m) * Q(l, |m|)(z) * T(m)(x, y)
//
// Q(l, k) is the k-th derivative of the Legendre polynomial of degree l. T(m) is the real part of (x + iy)^m, and T(-m)
// its imaginary part. K normalises. All of it is worked out here, at compile time.
#pragma once

#include <array>
#include <numbers>
#include <numeric>

#include "platform/types.h"

namespace vesk::sh {

constexpr int kMaxBand = 15;

// Where Y(l, m) lies among the values of all bands.
constexpr int ValueIndex(int l, int m) { return l * l + l + m; }
constexpr int BandSize(int l) { return 2 * l + 1; }
// Of bands 0 to lastBand together.
constexpr int ValueCount(int lastBand) { return (lastBand + 1) * (lastBand + 1); }

constexpr int kMaxValues = ValueCount(kMaxBand);

constexpr i64 Binomial(int n, int k) { return k == 0 ? 1 : Binomial(n, k - 1) * (n - k + 1) / k; }

constexpr i64 Sign(int exponent) { return exponent % 2 == 0 ? 1 : -1; }

// [m][j] is the coefficient of x^(m - j) * y^j in T(m) if j is even, and in T(-m) if it is odd.
inline constexpr auto kComplexPowers = [] {
  std::array<std::array<f64, kMaxBand + 1>, kMaxBand + 1> table = {};
  for (int m = 0; m <= kMaxBand; ++m) {
    for (int j = 0; j <= m; ++j) table[m][j] = static_cast<f64>(Sign(j / 2) * Binomial(m, j));
  }
  return table;
}();

// Newton's iteration, which falls toward the root until rounding stops it.
constexpr f64 SquareRoot(f64 value) {
  for (f64 root = value + 1;;) {
    const f64 next = (root + value / root) / 2;
    if (next >= root) return root;
    root = next;
  }
}

// scale * (coefficient[0] + coefficient[1] * t + ...), with integer coefficients.
struct Polynomial {
  // Its coefficients are left without a common factor, which also keeps them small.
  constexpr Polynomial Derivative() const {
    Polynomial result;
    i64 common = 0;
    for (int power = 1; power <= 2 * kMaxBand; ++power) {
      result.coefficient[power - 1] = power * coefficient[power];
      common = std::gcd(common, result.coefficient[power - 1]);
    }
    for (i64& term : result.coefficient) term /= common;
    result.scale = scale * static_cast<f64>(common);
    return result;
  }

  f64 scale = 1;
  i64 coefficient[2 * kMaxBand + 1] = {};
};

// Q(l, k), from Rodrigues' formula: the (l + k)-th derivative of (z^2 - 1)^l, over 2^l * l!.
constexpr Polynomial LegendreDerivative(int l, int k) {
  Polynomial q;
  for (int power = 0; power <= 2 * l; power += 2) q.coefficient[power] = Sign(l - power / 2) * Binomial(l, power / 2);
  for (int i = 1; i <= l; ++i) {
    q = q.Derivative();
    q.scale /= 2 * i;
  }
  for (int i = 0; i < k; ++i) q = q.Derivative();
  return q;
}

// K(l, m), for m >= 0.
constexpr f64 Normalisation(int l, int m) {
  f64 factorials = 1;  // (l + m)! / (l - m)!
  for (int i = l - m + 1; i <= l + m; ++i) factorials *= i;
  return static_cast<f64>(Sign(m)) * SquareRoot((m == 0 ? 1 : 2) * BandSize(l) / (4 * std::numbers::pi * factorials));
}

// Y(0, 0), whatever the direction.
constexpr f32 kBand0Value = static_cast<f32>(Normalisation(0, 0));

}  // namespace vesk::sh
