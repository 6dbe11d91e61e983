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

// Only the first channel has zeros at the directions whose values are huge or not finite. Each channel has a sample
// of 1 in a four and in the last direction, which goes alone. Two large coefficients that cancel where x equals y make
// the order of an inverse transform's sum show.
Signal MixedSignal(int channels, int count, int lastBand) {
  Random random(lastBand);
  Signal signal;
  for (int c = 0; c < channels; ++c) {
    signal.samples.push_back(random.Floats(count, -2, 2));
    signal.coefficients.push_back(random.Floats(Count(lastBand), -2, 2));
    signal.samples[c][c] = signal.samples[c][count - 1] = 1;
  }
  signal.samples[0][10] = signal.samples[0][12] = 0;
  signal.samples[0][11] = -0.0F;
  if (channels == 3 && lastBand > 0) {
    signal.coefficients[2][Index(1, -1)] = 1e12F;
    signal.coefficients[2][Index(1, 1)] = -1e12F;
  }
  return signal;
}

void ExpectTheDefinition(Function function, const DirectionSet& set, int lastBand, const Record& record) {
  const Floats values = AllBands(set, lastBand, record);
  Signal expected = MixedSignal(CoefficientArrays(function), set.Size(), lastBand);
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
        ExpectTheDefinition(function, finite, lastBand, record);
        ExpectTheDefinition(function, MixedDirections(), lastBand, record);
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

// Four directions go together, and a zero sample in any one of them, or in the one after them, adds +0 against the
// infinite values of its direction. The other samples, and the other channels' samples there, are not zero.
TEST(HarmonicsTransforms, AZeroSampleInAnyPlaceAddsPositiveZero) {
  const Record record(1, SHModeDirect);
  for (const Function function : {Function::kFwdC1, Function::kFwdC3, Function::kFwdP3}) {
    for (int zero = 0; zero < 5; ++zero) {
      DirectionSet set = UnitDirections(5);
      set.x[zero] = HUGE_VALF;
      Signal signal;
      for (int c = 0; c < CoefficientArrays(function); ++c) {
        signal.samples.push_back(Floats(5, 1.5F));
        signal.coefficients.push_back(Floats(Count(1), -0.0F));
      }
      signal.samples[0][zero] = zero % 2 == 0 ? 0.0F : -0.0F;
      const Signal actual = Transformed(function, set, signal, 1, record);
      Project(AllBands(set, 1, record), signal.samples[0], &signal.coefficients[0]);
      EXPECT_TRUE(SameBits(actual.coefficients[0], signal.coefficients[0]))
          << "function " << static_cast<int>(function) << ", zero at " << zero;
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
  Random random(1);
  for (const auto& c : cases) {
    const Floats given = random.Floats(Count(c.lastBand), -1, 1);
    const Floats found = quadrature.RoundTrip(given, c.lastBand, Record(c.lastBand, c.mode));
    for (size_t k = 0; k < given.size(); ++k) EXPECT_NEAR(found[k], given[k], c.tolerance) << c.mode << ", " << k;
  }
}

}  // namespace
}  // namespace vesk::test
