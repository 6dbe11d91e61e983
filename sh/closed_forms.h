// The basis by its expanded polynomials. The powers of x, y and z, and x^2 - y^2, are floats; all else is done in
// double precision and rounded once. The float powers cost the high bands half their digits, and define the result.
#pragma once

#include "sh/bands.h"
#include "sh/basis.h"
#include "sh/directions.h"

namespace vesk::sh {

// What the closed forms of a direction share. The arrays go by exponent or by order, up to the last band.
template <class Float>
class Terms {
 public:
  using Real = Double<Float>;

  template <class Band>
  [[gnu::always_inline]] Terms(const Direction<Float>& direction, Band lastBand) {
    x_[0] = y_[0] = ToDouble(Splat<Float>(1.0F));
    Direction<Float> power = direction;
    const auto raise = [&](int k) __attribute__((always_inline)) {
      x_[k] = ToDouble(power.x);
      y_[k] = ToDouble(power.y);
      z[k] = ToDouble(power.z);
      ExpandOrder(k);
      if (k == 2) cosine[k] = ToDouble(power.x - power.y);
      power = {power.x * direction.x, power.y * direction.y, power.z * direction.z};
    };
    ForEachBand<1>(lastBand, raise);
  }

  Real z[kMaxBand + 1];
  Real cosine[kMaxBand + 1];  // T(m)
  Real sine[kMaxBand + 1];    // T(-m)

 private:
  // The term of (x + iy)^m in y^j, without its factor i if it has one.
  [[gnu::always_inline]] Real Term(int m, int j) const { return kComplexPowers[m][j] * (x_[m - j] * y_[j]); }

  [[gnu::always_inline]] void ExpandOrder(int m) {
    Real real = x_[m], imaginary = Term(m, 1);
    for (int j = 2; j < m; j += 2) {
      real = real + Term(m, j);
      imaginary = imaginary + Term(m, j + 1);
    }
    cosine[m] = m % 2 == 0 ? real + Term(m, m) : real;
    sine[m] = imaginary;
  }

  Real x_[kMaxBand + 1], y_[kMaxBand + 1];
};

template <int l, int m>
constexpr Polynomial kLegendre = LegendreDerivative(l, m);

// The terms of Q(l, m), without its scale, from that in z^k down.
template <int l, int m, int k = l - m, class Real>
[[gnu::always_inline]] inline auto LegendreSum(const Real* z) {
  constexpr f64 kCoefficient = kLegendre<l, m>.coefficient[k];
  if constexpr (k == 0) {
    return kCoefficient;
  } else if constexpr (k == 1) {
    return kCoefficient * z[k];
  } else {
    return kCoefficient * z[k] + LegendreSum<l, m, k - 2>(z);
  }
}

// Writes Y(l, m) to centre[m] and Y(l, -m) to centre[-m], and so on for the higher orders.
template <int l, int m = 0, class Float>
[[gnu::always_inline]] inline void WriteOrders(const Terms<Float>& terms, Float* centre) {
  constexpr f64 kConstant = Normalisation(l, m) * kLegendre<l, m>.scale;
  const auto polar = kConstant * LegendreSum<l, m>(terms.z);
  if constexpr (m == 0) {
    centre[0] = ToFloat(polar);
  } else {
    centre[m] = ToFloat(polar * terms.cosine[m]);
    centre[-m] = ToFloat(polar * terms.sine[m]);
  }
  if constexpr (m < l) WriteOrders<l, m + 1>(terms, centre);
}

// Writes the 2l + 1 values of band l, in straight-line code.
template <int l, class Float>
[[gnu::always_inline]] inline void SHBandPoly_32f(const Terms<Float>& terms, Float* __restrict values) {
  if constexpr (l == 0) {
    values[0] = Splat<Float>(kBand0Value);
  } else {
    WriteOrders<l>(terms, values + l);
  }
}

// Writes the values of bands 0 to kLastBand.
template <class Float, int kLastBand>
[[gnu::always_inline]] inline void SHDirectAll_32f(const Direction<Float>& direction, BandConstant<kLastBand> lastBand,
                                                   Float* values) {
  const Terms<Float> terms(direction, lastBand);
  const auto write = [&]<int l>(BandConstant<l> /*band*/) __attribute__((always_inline)) {
    SHBandPoly_32f<l>(terms, values + ValueIndex(l, -l));
  };
  ForEachBand<0>(lastBand, write);
}

// The same for a band that is not known in advance.
void SHDirectAll_32f(const Direction<f32>& direction, int lastBand, f32* values);
void SHDirectAll_32f(const Direction<F32x4>& direction, int lastBand, F32x4* values);

// Writes the values of one band, for one direction after another.
void WriteBand(const Directions& directions, int band, f32* dst);

}  // namespace vesk::sh
