#include <numbers>

#include "tests/sh/calls.h"
#include "tests/sh/support.h"
#include "tests/support/bits.h"

namespace vesk::test {
namespace {

using Floats = std::vector<f32>;

// What a transform reads and writes, by channel.
struct Signal {
  std::vector<Floats> samples, coefficients;
};

// Lays the signal out as `function` takes it, in guarded arrays, and returns it as the call left it.
Signal Transformed(Function function, const DirectionSet& set, Signal signal, int lastBand, const Record& record) {
  const size_t channels = signal.samples.size(), count = set.x.size(), stride = IsInterleaved(function) ? 3 : 1;
  const Guarded<f32> x(set.x), y(set.y), z(set.z);
  std::vector<Guarded<f32>> samples, coefficients;
  Call call = {{x.data(), y.data(), z.data()}, {}, {}, set.Size(), static_cast<u32>(lastBand), record.get()};
  for (size_t c = 0; c < channels; ++c) {
    call.coefficients[c] = coefficients.emplace_back(signal.coefficients[c]).data();
    call.samples[c] = c % stride == 0 ? samples.emplace_back(count * stride).data() : call.samples[0] + c;
    for (size_t i = 0; i < count; ++i) call.samples[c][i * stride] = signal.samples[c][i];
  }
  EXPECT_EQ(call(function), StatusOk);
  for (size_t c = 0; c < channels; ++c) {
    signal.coefficients[c] = coefficients[c].Values();
    for (size_t i = 0; i < count; ++i) signal.samples[c][i] = call.samples[c][i * stride];
  }
  return signal;
}

void Project(const Floats& values, const Floats& samples, Floats* coefficients) {
  for (size_t i = 0; i < values.size(); ++i) {
    const f32 sample = samples[i / coefficients->size()];
    (*coefficients)[i % coefficients->size()] += sample == 0 ? 0 : sample * values[i];
  }
}

void Reconstruct(const Floats& values, const Floats& coefficients, Floats* samples) {
  for (size_t i = 0; i < samples->size(); ++i) {
    f64 sum = 0;
    for (size_t k = 0; k < coefficients.size(); ++k) sum += f64{values[i * coefficients.size() + k]} * coefficients[k];
    (*samples)[i] = static_cast<f32>(sum);
  }
}

// Every channel has zeros of both signs at the directions whose values are huge or not finite, so that the sums stay
// finite, and one more zero at a direction of its own, in another lane for each channel. Each channel has a sample of 1
// in a four and in the last direction that goes alone and has finite values. Two large coefficients that cancel where
// x equals y make the order of an inverse transform's sum show.
Signal MixedSignal(const DirectionSet& set, int channels, int lastBand) {
  Random random(lastBand);
  const int count = set.Size();
  int lastOne = count - 1;
  while (!IsModest(set, lastOne)) --lastOne;
  Signal signal;
  for (int c = 0; c < channels; ++c) {
    Floats& samples = signal.samples.emplace_back(random.Floats(count, -2, 2));
    signal.coefficients.push_back(random.Floats(Count(lastBand), -2, 2));
    for (int i = 0; i < count; ++i) samples[i] = IsModest(set, i) ? samples[i] : (i + c) % 2 == 0 ? 0.0F : -0.0F;
    samples[c] = samples[lastOne] = 1;
    samples[5 * c + 5] = 0;
  }
  if (channels == 3 && lastBand > 0) {
    signal.coefficients[2][Index(1, -1)] = 1e12F;
    signal.coefficients[2][Index(1, 1)] = -1e12F;
  }
  return signal;
}

// The basis values come from veskSH_32f, whose values evaluate_test.cpp holds on their own.
void ExpectTheDefinition(Function function, const DirectionSet& set, Signal expected, int lastBand,
                         const Record& record) {
  const Floats values = AllBands(set, lastBand, record);
  const Signal actual = Transformed(function, set, expected, lastBand, record);
  for (size_t c = 0; c < expected.samples.size(); ++c) {
    if (IsForward(function)) {
      Project(values, expected.samples[c], &expected.coefficients[c]);
    } else {
      Reconstruct(values, expected.coefficients[c], &expected.samples[c]);
    }
    EXPECT_TRUE(SameBits(actual.coefficients[c], expected.coefficients[c])) << "channel " << c;
    EXPECT_TRUE(SameBits(actual.samples[c], expected.samples[c])) << "channel " << c;
  }
}

TEST(HarmonicsTransforms, AccumulateTheEvaluatorsValuesInOrder) {
  DirectionSet finite = UnitDirections(23);
  finite.x[1] = finite.y[1];
  finite.x[22] = finite.y[22];
  for (const SHMode mode : kModes) {
    const Record record(kTopBand, mode);
    for (const int lastBand : {0, 1, 2, 3, 4, 5, 8, 15}) {
      for (const Function function : kTransforms) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", L " << lastBand << ", function "
                                        << static_cast<int>(function));
        for (const DirectionSet& set : {finite, MixedDirections()}) {
          ExpectTheDefinition(function, set, MixedSignal(set, CoefficientArrays(function), lastBand), lastBand, record);
        }
      }
    }
  }
}

TEST(HarmonicsTransforms, ZerosGivePositiveZeros) {
  const Record record(2, SHModeRecurrence);
  for (const int count : {1, 4}) {
    const Signal negative = {{Floats(count, -0.0F)}, {Floats(9, -0.0F)}};
    const DirectionSet set = UnitDirections(count);
    EXPECT_TRUE(SameBits(Transformed(Function::kFwdC1, set, negative, 2, record).coefficients[0], Floats(9)));
    EXPECT_TRUE(SameBits(Transformed(Function::kInvC1, set, {negative.samples, {{-0.0F}}}, 0, record).samples[0],
                         Floats(count)));
  }
}

// Four directions go together, and one of them, or the one after them, has an infinite x and so an infinite Y(1, 1).
// Each special value goes in turn into one channel there: as its sample, or as its coefficient of Y(1, 1). A zero
// sample adds +0 even against the infinite values, also to a coefficient of -0, and a zero coefficient times the
// infinite value is not a number. The other samples are not zero, but for a zero elsewhere in the four, with which a
// four meets a zero or not; the other coefficients are -0 in a forward transform and not zero in an inverse one.
TEST(HarmonicsTransforms, SpecialValuesInAnyPlaceAndChannel) {
  const f32 specials[] = {0.0F, -0.0F, std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::signaling_NaN(),
                          -HUGE_VALF};
  const Record record(1, SHModeDirect);
  for (const Function function : kTransforms) {
    const int channels = CoefficientArrays(function);
    for (int place = 0; place < 5; ++place) {
      DirectionSet set = UnitDirections(5);
      set.x[place] = HUGE_VALF;
      for (int channel = 0; channel < channels; ++channel) {
        for (const f32 special : specials) {
          for (const bool zeroElsewhere : {false, true}) {
            if (zeroElsewhere && !IsForward(function)) continue;
            SCOPED_TRACE(testing::Message()
                         << "function " << static_cast<int>(function) << ", place " << place << ", channel " << channel
                         << ", value " << special << ", zero elsewhere " << zeroElsewhere);
            Signal signal;
            for (int c = 0; c < channels; ++c) {
              signal.samples.push_back(Floats(5, 1.5F));
              signal.coefficients.push_back(Floats(Count(1), IsForward(function) ? -0.0F : -0.75F));
            }
            if (zeroElsewhere) signal.samples[(channel + 1) % channels][(place + 1) % 4] = 0;
            if (IsForward(function)) {
              signal.samples[channel][place] = special;
            } else {
              signal.coefficients[channel][Index(1, 1)] = special;
            }
            ExpectTheDefinition(function, set, signal, 1, record);
          }
        }
      }
    }
  }
}

// Gauss-Legendre heights by equal steps of azimuth: exact for the product of any two functions of the basis.
struct Quadrature {
  static constexpr int kRings = kTopBand + 1, kSpokes = 2 * kRings;

  Quadrature() {
    for (int ring = 0; ring < kRings; ++ring) {
      f64 z = std::cos(std::numbers::pi * (ring + 0.75) / (kRings + 0.5)), slope = 0;
      for (int step = 0; step < 5; ++step) {
        f64 p = 1, below = 0;
        for (int n = 1; n <= kRings; ++n) below = std::exchange(p, ((2 * n - 1) * z * p - (n - 1) * below) / n);
        slope = kRings * (z * p - below) / (z * z - 1);
        z -= p / slope;
      }
      for (int spoke = 0; spoke < kSpokes; ++spoke) {
        set.AddUnit(z, 2 * std::numbers::pi * spoke / kSpokes);
        weights.push_back(4 * std::numbers::pi / kSpokes / ((1 - z * z) * slope * slope));
      }
    }
  }

  // The coefficients of the function that has these.
  Floats RoundTrip(const Floats& coefficients, int lastBand, const Record& record) const {
    Floats samples =
        Transformed(Function::kInvC1, set, {{Floats(weights.size())}, {coefficients}}, lastBand, record).samples[0];
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<f32>(samples[i] * weights[i]);
    return Transformed(Function::kFwdC1, set, {{samples}, {Floats(coefficients.size())}}, lastBand, record)
        .coefficients[0];
  }

  DirectionSet set;
  std::vector<f64> weights;
};

// Random mixtures of the whole basis come back only if every pair of its functions is orthonormal.
TEST(HarmonicsTransforms, ReturnABandLimitedFunction) {
  const Quadrature quadrature;
  const struct {
    SHMode mode;
    int lastBand;
    f64 tolerance;
  } cases[] = {{SHModeRecurrence, kTopBand, 1e-5}, {SHModeDirect, 6, 1e-5}, {SHModeDirect, kTopBand, 1e-2}};
  for (u64 seed = 1; seed <= 16; ++seed) {
    Random random(seed);
    for (const auto& c : cases) {
      const Floats given = random.Floats(Count(c.lastBand), -1, 1);
      const Floats found = quadrature.RoundTrip(given, c.lastBand, Record(c.lastBand, c.mode));
      for (size_t k = 0; k < given.size(); ++k) {
        EXPECT_NEAR(found[k], given[k], c.tolerance) << "seed " << seed << ", mode " << c.mode << ", " << k;
      }
    }
  }
}

}  // namespace
}  // namespace vesk::test
