/*
 * Builds six Lanczos weights for taps one sample apart, starting at the signed distance `first`,
 * and scales them to sum to 1.
 */
#include <cmath>
#include <numbers>

#include "image/interp/weights.h"

namespace vesk {
namespace {

constexpr f64 kLobes = 3;

f64 Sinc(f64 v) {
  const f64 angle = std::numbers::pi * v;
  // The limit at 0, where the division would give NaN.
  return angle == 0 ? 1.0 : std::sin(angle) / angle;
}

template <class Quotient>
f64 Lanczos3Weight(f64 distance) {
  return std::abs(distance) < kLobes ? Sinc(distance) * Sinc(static_cast<Quotient>(distance / kLobes)) : 0.0;
}

}  // namespace

template <class Quotient>
Weights<6> LanczosWeights(f64 first) {
  Weights<6> weights;
  f64 sum = 0;
  for (size_t k = 0; k < weights.size(); ++k) {
    // A point at 5.25 has `first` = -2.25, so the distances run up to 2.75.
    weights[k] = Lanczos3Weight<Quotient>(first + static_cast<f64>(k));
    sum += weights[k];
  }
  for (f64& weight : weights) weight /= sum;
  return weights;
}

template Weights<6> LanczosWeights<f32>(f64);
template Weights<6> LanczosWeights<f64>(f64);

}  // namespace vesk
