// The basis by its expanded polynomials, as straight-line code. The powers of x, y and z, and x^2 - y^2, are floats;
// all else is done in double precision and rounded once. The float powers cost the high bands most of their digits,
// and they are part of the result.
#pragma once

#include "sh/basis.h"
#include "sh/directions.h"

namespace vesk::sh {

template <class Float>
class ClosedForms {
 public:
  [[gnu::always_inline]] explicit ClosedForms(const Direction<Float>& direction)
      : direction_(direction), power_(direction) {}

  // Writes the values of band l alone.
  template <int l>
  [[gnu::always_inline]] void OneBand(Float* values) {
    RaiseUpTo<l>();
    Orders<l>(values + l);
  }

  // Writes the values of bands 0 to lastBand, which share the powers. Code is made for the bands up to kBandLimit.
  template <int kBandLimit, int l = 0>
  [[gnu::always_inline]] void AllBands(int lastBand, Float* values) {
    Raise<l>();
    Orders<l>(values + ValueIndex(l, 0));
    if constexpr (l < kBandLimit) {
      if (l < lastBand) AllBands<kBandLimit, l + 1>(lastBand, values);
    }
  }

 private:
  using Real = Double<Float>;

  // Forms the k-th powers, T(k) and T(-k) from the lower powers.
  template <int k>
  [[gnu::always_inline]] void Raise() {
    if constexpr (k > 1) power_ = {power_.x * direction_.x, power_.y * direction_.y, power_.z * direction_.z};
    if constexpr (k > 0) {
      x_[k] = ToDouble(power_.x);
      y_[k] = ToDouble(power_.y);
      z_[k] = ToDouble(power_.z);
      cosine_[k] = k == 2 ? ToDouble(power_.x - power_.y) : BinomialSum<k, 0>();
      sine_[k] = BinomialSum<k, 1>();
    }
  }

  template <int k>
  [[gnu::always_inline]] void RaiseUpTo() {
    if constexpr (k > 0) RaiseUpTo<k - 1>();
    Raise<k>();
  }

  // Every other term of (x + iy)^m, from that in y^j on, without its factor i.
  template <int m, int j>
  [[gnu::always_inline]] Real BinomialSum() const {
    constexpr f64 kCoefficient = Sign(j / 2) * Binomial(m, j);
    const Real term = kCoefficient * (j == 0 ? x_[m] : j == m ? y_[m] : x_[m - j] * y_[j]);
    if constexpr (j + 2 <= m) return term + BinomialSum<m, j + 2>();
    return term;
  }

  template <int l, int m>
  static constexpr Polynomial kLegendre = LegendreDerivative(l, m);

  // The terms of Q(l, m), without its scale, from that in z^k down.
  template <int l, int m, int k = l - m>
  [[gnu::always_inline]] auto LegendreSum() const {
    constexpr f64 kCoefficient = kLegendre<l, m>.coefficient[k];
    if constexpr (k == 0) {
      return kCoefficient;
    } else if constexpr (k == 1) {
      return kCoefficient * z_[k];
    } else {
      return kCoefficient * z_[k] + LegendreSum<l, m, k - 2>();
    }
  }

  // Writes Y(l, m) to band[m] and Y(l, -m) to band[-m], and so on for the higher orders.
  template <int l, int m = 0>
  [[gnu::always_inline]] void Orders(Float* band) const {
    constexpr f64 kConstant = Normalisation(l, m) * kLegendre<l, m>.scale;
    const auto polar = kConstant * LegendreSum<l, m>();
    if constexpr (l == 0) {
      band[0] = Splat<Float>(kBand0Value);
    } else if constexpr (m == 0) {
      band[0] = ToFloat(polar);
    } else {
      band[m] = ToFloat(polar * cosine_[m]);
      band[-m] = ToFloat(polar * sine_[m]);
    }
    if constexpr (m < l) Orders<l, m + 1>(band);
  }

  Direction<Float> direction_;
  Direction<Float> power_;  // The highest so far.
  // By exponent or order, from 1.
  Real x_[kMaxBand + 1], y_[kMaxBand + 1], z_[kMaxBand + 1];
  Real cosine_[kMaxBand + 1], sine_[kMaxBand + 1];
};

// ClosedForms::AllBands is long, so these two are the only copies of it for a band that is not known in advance.
void SHDirectAll_32f(const Direction<f32>& direction, int lastBand, f32* values);
void SHDirectAll_32f(const Direction<F32x4>& direction, int lastBand, F32x4* values);

template <int kLastBand>
[[gnu::always_inline]] inline void SHDirectAll_32f(const Direction<F32x4>& direction,
                                                   std::integral_constant<int, kLastBand> lastBand, F32x4* values) {
  ClosedForms<F32x4>(direction).AllBands<kLastBand>(lastBand, values);
}

}  // namespace vesk::sh
