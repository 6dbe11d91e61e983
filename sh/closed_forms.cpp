#include "sh/closed_forms.h"

namespace vesk::sh {

void SHDirectAll_32f(const Direction<f32>& direction, int lastBand, f32* values) {
  ClosedForms(direction).AllBands<kMaxBand>(lastBand, values);
}

void SHDirectAll_32f(const Direction<F32x4>& direction, int lastBand, F32x4* values) {
  ClosedForms(direction).AllBands<kMaxBand>(lastBand, values);
}

}  // namespace vesk::sh
