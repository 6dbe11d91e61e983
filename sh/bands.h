// A band is either an int or a BandConstant. Code that is written for both is a compact loop for the one and
// straight-line code for the other, whose values stay in registers.
#pragma once

#include <type_traits>

namespace vesk::sh {

template <int kBand>
using BandConstant = std::integral_constant<int, kBand>;

// Calls body(l) for l = kFirst to `last`; each l is a constant if `last` is.
template <int kFirst, class Body>
[[gnu::always_inline]] inline void ForEachBand(int last, const Body& body) {
  for (int l = kFirst; l <= last; ++l) body(l);
}

template <int kFirst, int kLast, class Body>
[[gnu::always_inline]] inline void ForEachBand(BandConstant<kLast> last, const Body& body) {
  if constexpr (kFirst <= kLast) {
    body(BandConstant<kFirst>());
    ForEachBand<kFirst + 1>(last, body);
  }
}

// Beyond this band, straight-line code gains little and outgrows the instruction cache.
constexpr int kLastUnrolledBand = 4;

// Calls body(band), with the band as a constant if it is a low one.
template <int kBand = 0, class Body>
void WithLowBandAsConstant(int band, const Body& body) {
  if constexpr (kBand > kLastUnrolledBand) {
    body(band);
  } else if (band == kBand) {
    body(BandConstant<kBand>());
  } else {
    WithLowBandAsConstant<kBand + 1>(band, body);
  }
}

}  // namespace vesk::sh
