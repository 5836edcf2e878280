// The windowed FFT and the level spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/ReproducibleMath.h"
#include "analysis/Transform.h"
#include "analysis/WindowedLevels.h"
#include "analysis/literal/LiteralTransform.h"

using namespace analysis;

namespace {

constexpr double Pi = std::numbers::pi;

// The level a normalized bin magnitude m reads.
double LevelOf(double m) {
  // The library's log10 is used and no floor is applied, so this serves only for bins above the
  // floor, compared within a tolerance.
  return 20 * std::log10(m * RootTwoToFourFigures * HannNoiseBandwidthBins / WordRangeInThousands /
                         SpectrumMicSensitivity / ReferencePressure) +
         LevelOffset;
}

// Fills the half-open range [from, to) and leaves the other slots as they are. The standard
// doesn't fix how the distribution turns the generator's output into doubles, so the noise may
// differ between standard libraries; tests must derive what they expect from the same array, not
// from stored numbers.
void FillWithNoise(SignalArray& a, int from, int to, unsigned seed, double amplitude) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> value(-amplitude, amplitude);
  for (int k = from; k < to; ++k) a[k] = value(generator);
}

// A whole `bin` gives a whole number of periods over the transform, so the window spreads the sine
// no further than the bins next to it. The slots past TransformLength are not touched.
void FillWithSine(SignalArray& a, double amplitude, int bin, double phase) {
  for (int k = 0; k < TransformLength; ++k)
    a[k] = amplitude * std::sin(2 * Pi * bin * k / TransformLength + phase);
}

// Every slot of both pairs of arrays holds the same bits.
void ExpectSameBits(const SignalArray& actual, const SignalArray& expected, const char* name) {
  int differing = 0;
  int first = -1;
  // Bits rather than ==, so that a zero of the wrong sign counts as a difference.
  for (int k = 0; k < SignalSlots; ++k)
    if (std::bit_cast<std::uint64_t>(actual[k]) != std::bit_cast<std::uint64_t>(expected[k])) {
      if (first < 0) first = k;
      ++differing;
    }
  // GoogleTest evaluates the streamed message only when the check fails, and then `first` is a
  // real slot; on success it is still -1 and must not be used as an index.
  EXPECT_EQ(differing, 0) << name << ": first differing slot " << first << ": " << actual[first]
                          << " instead of " << expected[first];
}

// Sentinels in the slots the transform must leave alone.
void MarkTail(SignalArray& a, double base) {
  // Each slot gets a different value, so a tail that was shifted or copied shows as well as one
  // that was overwritten.
  for (int k = TransformLength; k < SignalSlots; ++k) a[k] = base + k;
}
void ExpectTailMarked(const SignalArray& a, double base) {
  for (int k = TransformLength; k < SignalSlots; ++k) EXPECT_EQ(a[k], base + k) << "slot " << k;
}

// A recording's arrays, zero at the start of every test.
class LevelSpectrumTest : public testing::Test {
 protected:
  // The analysis:: is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the free function.
  void ComputeLevelSpectrum() { analysis::ComputeLevelSpectrum(AnalysisData, Spectrum); }

  // Samples on entry; the call works in place and leaves the transform's real parts here.
  SignalArray AnalysisData{};
  SignalArray Spectrum{};
};

// Were the earlier noise not cleared, it would enter the transform as imaginary parts and lift the
// bins off the floor. Slots up to HighestBin hold levels, while those above it hold linear
// magnitudes, hence the floor in one range and 0.0 in the other.
TEST_F(LevelSpectrumTest, AllZeroInputReadsTheFloorEverywhere) {
  FillWithNoise(Spectrum, 0, TransformLength, 1, 100.0);  // an earlier result, to be cleared
  MarkTail(AnalysisData, 1000.0);
  MarkTail(Spectrum, 2000.0);
  ComputeLevelSpectrum();
  for (int k = 0; k <= HighestBin; ++k) ASSERT_EQ(Spectrum[k], SpectrumFloorLevel) << "bin " << k;
  for (int k = HighestBin + 1; k < TransformLength; ++k)
    ASSERT_EQ(Spectrum[k], 0.0) << "slot " << k;
  for (int k = 0; k < TransformLength; ++k) ASSERT_EQ(AnalysisData[k], 0.0) << "slot " << k;
  ExpectTailMarked(AnalysisData, 1000.0);
  ExpectTailMarked(Spectrum, 2000.0);
}

// The window is 1/2 less half a cosine of one period. A constant c therefore leaves c / 2 in bin 0
// and c / 4 in bins 1 and -1, and bin -1 is stored in the last slot.
TEST_F(LevelSpectrumTest, ConstantReadsHalfAtBinZeroAndAQuarterBesideIt) {
  const double c = 1.0e6;
  AnalysisData.fill(0.0);
  std::fill_n(AnalysisData.begin(), TransformLength, c);
  ComputeLevelSpectrum();
  EXPECT_NEAR(Spectrum[0], LevelOf(c / 2), 1e-9);
  EXPECT_NEAR(Spectrum[1], LevelOf(c / 4), 1e-9);
  EXPECT_NEAR(Spectrum[TransformLength - 1], c / 4, c * 1e-12);  // linear, not a level
  // Rounding leaves tiny residues in these bins. Among the levels they fall below the floor and
  // read exactly the floor level; in the linear slots they remain, so only a bound can be asked of
  // them.
  for (int k = 2; k <= HighestBin; ++k) ASSERT_EQ(Spectrum[k], SpectrumFloorLevel) << "bin " << k;
  for (int k = HighestBin + 1; k < TransformLength - 1; ++k)
    ASSERT_LT(Spectrum[k], c * 1e-12) << "slot " << k;
}

struct OnBinSine {
  int bin;
  double phase;
};

// LevelSpectrumTest is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class OnBinSineTest : public LevelSpectrumTest, public testing::WithParamInterface<OnBinSine> {};

// A real sine of amplitude A puts A / 2 in its bin and A / 2 in the mirror bin, and the window
// halves both: 2.0e6 reads 5.0e5. The phase turns the complex value without changing its
// magnitude.
TEST_P(OnBinSineTest, ReadsAQuarterOfItsAmplitudeWhateverItsPhase) {
  const double amplitude = 2.0e6;
  const OnBinSine sine = GetParam();
  FillWithSine(AnalysisData, amplitude, sine.bin, sine.phase);
  ComputeLevelSpectrum();
  EXPECT_NEAR(Spectrum[sine.bin], LevelOf(amplitude / 4), 1e-9);
  // The mirror bin above the levels holds the same magnitude, linear.
  EXPECT_NEAR(Spectrum[TransformLength - sine.bin], amplitude / 4, amplitude * 1e-12);
  // Bins two or more away carry nothing above the floor.
  for (int k = 0; k <= HighestBin; ++k) {
    // The two neighbours are skipped because the window puts half the bin's own magnitude in each.
    if (std::abs(k - sine.bin) > 1) {
      ASSERT_EQ(Spectrum[k], SpectrumFloorLevel) << "bin " << k;
    }
  }
}

// Tests are named by bin alone, so a second case on the same bin with another phase would need a
// different name.
INSTANTIATE_TEST_SUITE_P(Bins, OnBinSineTest,
                         testing::Values(OnBinSine{2, 0.0}, OnBinSine{256, 0.4},
                                         OnBinSine{341, Pi / 2}, OnBinSine{2048, 2.5},
                                         OnBinSine{4094, -1.2}),
                         [](const testing::TestParamInfo<OnBinSine>& info) {
                           return "Bin" + std::to_string(info.param.bin);
                         });

TEST_F(LevelSpectrumTest, LevelsJumpFromTheFloorToMinus54) {
  struct Case {
    double magnitude;
    double level;
    double tolerance;
  };
  // The first two rows lie on either side of the cutoff, and a tolerance of 0.0 asks for exactly
  // the floor level. Above it the usual 20 dB per factor of ten holds: from 1000 to 100000 is 40
  // dB, from -32.17 to 7.83.
  const Case cases[] = {{80.99, SpectrumFloorLevel, 0.0},
                        {81.0, -53.99995, 5e-6},
                        {1000.0, -32.17, 0.005},
                        {100000.0, 7.83, 0.005}};
  // The samples are refilled each time because the previous call replaced them with the
  // transform's real parts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magnitude);
    // An on-bin sine of amplitude 4 m gives its bin the magnitude m.
    FillWithSine(AnalysisData, 4 * c.magnitude, 1000, 0.3);
    ComputeLevelSpectrum();
    EXPECT_NEAR(Spectrum[1000], c.level, c.tolerance);
  }
}

// Slot k is weighted by (1 - cos(2 pi (k - 1) / n)) / 2, so the zero falls on slot 1 and the full
// weight on slot 4097, half a period later. Slot 0 is one step before the zero and gets sin^2(pi /
// n), not 0.
TEST(HannWindow, WeighsWithPhaseKMinusOne) {
  SignalArray data;
  data.fill(3.0);
  ApplyHannWindow(TransformLength, data);
  EXPECT_EQ(data[1], 0.0);
  EXPECT_EQ(data[HighestBin + 1], 3.0);
  // 1 - cos of a small angle keeps only part of its digits.
  const double slot0 = 3.0 * std::pow(std::sin(Pi / TransformLength), 2);
  EXPECT_NEAR(data[0], slot0, slot0 * 1e-9);
  EXPECT_NEAR(data[HighestBin], data[HighestBin + 2], 1e-15);  // symmetric about slot 4097
  for (int k = TransformLength; k < SignalSlots; ++k) EXPECT_EQ(data[k], 3.0) << "slot " << k;
}

// The full array is still allowed, and a throw there would fail the test. The braces in
// std::int16_t{SignalSlots + 1} make the compiler reject the value if it ever outgrows 16 bits.
TEST(HannWindow, RefusesACountBeyondTheArray) {
  SignalArray data;
  data.fill(3.0);
  ApplyHannWindow(SignalSlots, data);
  for (const std::int16_t n : {std::int16_t{SignalSlots + 1}, std::int16_t{32767}}) {
    EXPECT_THROW(ApplyHannWindow(n, data), std::out_of_range) << n;
  }
}

// 6144 fits the arrays but is 4096 + 2048, no power of two; 16384 is a power of two but too long.
// Each of the three functions has to check for itself, since callers may use the two steps
// separately.
TEST(Transform, RefusesALengthThatIsNotAPowerOfTwoWithinTheArrays) {
  SignalArray re{};
  SignalArray im{};
  for (const int n : {0, -8, 3, 6144, 16384}) {
    EXPECT_THROW(BitReverseOrder(re, im, n), std::invalid_argument) << n;
    EXPECT_THROW(ButterflyStages(re, im, n), std::invalid_argument) << n;
    EXPECT_THROW(Transform(re, im, n), std::invalid_argument) << n;
  }
}

// The count is signed, and zero or less means nothing to do rather than an error, unlike a count
// past the array, which throws.
TEST(HannWindow, NoCountDoesNothing) {
  for (const std::int16_t n : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-32768}}) {
    SignalArray data;
    data.fill(3.0);
    ApplyHannWindow(n, data);
    for (int k = 0; k < SignalSlots; ++k) ASSERT_EQ(data[k], 3.0) << "n " << n << ", slot " << k;
  }
}

TEST(HannWindow, MatchesTheCosineTakenInPlaceForEveryLength) {
  // Lengths alternate, so a weight kept from an earlier length would show.
  for (const int n : {16, 8192, 5, 16, 8192, 1}) {
    SCOPED_TRACE(n);
    SignalArray data;
    // Noise goes into every slot, not just the first n, so the comparison also catches a window
    // that writes past its count.
    FillWithNoise(data, 0, SignalSlots, 7, 1.0e5);
    SignalArray expected = data;
    ApplyHannWindow(static_cast<std::int16_t>(n), data);
    LiteralHannWindow(n, expected);
    ExpectSameBits(data, expected, "window");
  }
}

TEST(HannWindow, MatchesTheCosineTakenInPlaceForEveryPowerOfTwoAndBetween) {
  // Every length the transform takes, from the longest down, each followed by a length beside
  // it, which has no table.
  for (int n = TransformLength; n >= 1; n /= 2) {
    // The longest pair is 8192 and 8195, so the arrays must have at least 8195 slots, or
    // ApplyHannWindow would throw.
    for (const int length : {n, n + 3}) {
      SCOPED_TRACE(length);
      SignalArray data;
      FillWithNoise(data, 0, SignalSlots, length, 1.0e5);
      SignalArray expected = data;
      ApplyHannWindow(static_cast<std::int16_t>(length), data);
      LiteralHannWindow(length, expected);
      ExpectSameBits(data, expected, "window");
    }
  }
}

// The direct sum (1 / n) * sum of x[j] e^(-2 pi i k j / n), in long double.
std::vector<std::complex<long double>> DirectTransform(const SignalArray& re, const SignalArray& im,
                                                       int n) {
  // The n roots of unity are computed once, each straight from its own angle, so no error builds
  // up from one to the next.
  std::vector<std::complex<long double>> roots(n);
  for (int m = 0; m < n; ++m)
    roots[m] = std::polar(1.0L, -2 * std::numbers::pi_v<long double> * m / n);
  std::vector<std::complex<long double>> result(n);
  for (int k = 0; k < n; ++k) {
    std::complex<long double> sum = 0;
    // The roots repeat every n, so k * j can be reduced modulo n: for n = 8, k = 3 and j = 5, the
    // product 15 picks root 7. The sum takes n * n terms, some 67 million at 8192.
    for (int j = 0; j < n; ++j)
      sum += std::complex<long double>(re[j], im[j]) *
             roots[static_cast<std::size_t>(static_cast<long long>(k) * j % n)];
    result[k] = sum / static_cast<long double>(n);
  }
  return result;
}

TEST(Transform, AgreesWithTheDirectSum) {
  for (const int n : {2, 8, 64, 1024, 8192}) {
    SCOPED_TRACE(n);
    SignalArray re;
    SignalArray im;
    re.fill(0.0);
    im.fill(0.0);
    FillWithNoise(re, 0, n, 11, 1.0e4);
    FillWithNoise(im, 0, n, 12, 1.0e4);
    // Taken before the transform, which overwrites its input. BitReverseOrder must then come
    // before ButterflyStages, as the stages expect their input in bit-reversed order.
    const auto expected = DirectTransform(re, im, n);
    BitReverseOrder(re, im, n);
    ButterflyStages(re, im, n);
    long double largest = 0;
    for (const auto& x : expected) largest = std::max(largest, std::abs(x));
    long double worst = 0;
    for (int k = 0; k < n; ++k)
      worst = std::max(worst, std::abs(std::complex<long double>(re[k], im[k]) - expected[k]));
    // The worst error is measured against the largest bin, not each bin's own size, because a bin
    // that nearly cancels carries the rounding error of the larger terms.
    EXPECT_LT(worst / largest, 1e-9L);
    for (int k = n; k < SignalSlots; ++k) ASSERT_EQ(re[k], 0.0) << "slot " << k;
  }
}

// The direct sum allows a tolerance; this asks for the same bits as the literal version, so any
// change in the order of the arithmetic that alters a rounding shows. Noise past slot n checks
// that the rest stays untouched, and n = 1 is a valid length.
TEST(Transform, GivesTheBitsOfTheLiteralOrderForEveryLength) {
  for (int n = 1; n <= TransformLength; n *= 2) {
    SCOPED_TRACE(n);
    SignalArray re;
    SignalArray im;
    FillWithNoise(re, 0, SignalSlots, n, 1.0e4);
    FillWithNoise(im, 0, SignalSlots, n + 1, 1.0e4);
    SignalArray expectedRe = re;
    SignalArray expectedIm = im;
    BitReverseOrder(re, im, n);
    ButterflyStages(re, im, n);
    LiteralBitReverseOrder(expectedRe, expectedIm, n);
    LiteralButterflyStages(expectedRe, expectedIm, n);
    ExpectSameBits(re, expectedRe, "real parts");
    ExpectSameBits(im, expectedIm, "imaginary parts");
  }
}

// Transform does both steps itself, so a caller must not reorder the data first.
TEST(Transform, InOneCallGivesTheBitsOfTheLiteralOrderForEveryLength) {
  for (int n = 1; n <= TransformLength; n *= 2) {
    SCOPED_TRACE(n);
    SignalArray re;
    SignalArray im;
    FillWithNoise(re, 0, SignalSlots, 2 * n, 1.0e4);
    FillWithNoise(im, 0, SignalSlots, 2 * n + 1, 1.0e4);
    SignalArray expectedRe = re;
    SignalArray expectedIm = im;
    Transform(re, im, n);
    LiteralBitReverseOrder(expectedRe, expectedIm, n);
    LiteralButterflyStages(expectedRe, expectedIm, n);
    ExpectSameBits(re, expectedRe, "real parts");
    ExpectSameBits(im, expectedIm, "imaginary parts");
  }
}

TEST(LevelSpectrumOfLength, GivesTheBitsOfTheLiteralStepsForEveryLength) {
  for (int n = 1; n <= TransformLength; n *= 2) {
    SCOPED_TRACE(n);
    SignalArray samples;
    SignalArray spectrum;
    FillWithNoise(samples, 0, SignalSlots, 3 * n, 3.0e7);
    FillWithNoise(spectrum, 0, SignalSlots, 3 * n + 1, 50.0);
    SignalArray expectedSamples = samples;
    SignalArray expectedSpectrum = spectrum;
    ComputeLevelSpectrum(samples, spectrum, n);
    // What the spectrum held before is not an input, so its first n slots are zeroed to serve as
    // imaginary parts. The noise beyond them must survive.
    std::fill_n(expectedSpectrum.begin(), n, 0.0);
    LiteralHannWindow(n, expectedSamples);
    LiteralBitReverseOrder(expectedSamples, expectedSpectrum, n);
    LiteralButterflyStages(expectedSamples, expectedSpectrum, n);
    for (int k = 0; k < n; ++k) {
      // The analysis's own SquareRoot and Log10 are used here, since the library's logarithm could
      // differ in the last bit and break the comparison.
      const double magnitude = SquareRoot(expectedSamples[k] * expectedSamples[k] +
                                          expectedSpectrum[k] * expectedSpectrum[k]);
      // The factors are applied one at a time, in this order and across both lines, since folding
      // the constants together would round differently.
      const double x =
          magnitude * RootTwoToFourFigures * HannNoiseBandwidthBins / WordRangeInThousands;
      const double r = x / SpectrumMicSensitivity / ReferencePressure;
      // The offset is added to the floor too, and the slot n / 2 is still a level: for n = 8,
      // slots 0 to 4 hold levels and 5 to 7 linear magnitudes.
      expectedSpectrum[k] =
          k > n / 2 ? magnitude : (r < FloorRatio ? FloorLevel : 20 * Log10(r)) + LevelOffset;
    }
    ExpectSameBits(samples, expectedSamples, "real parts");
    ExpectSameBits(spectrum, expectedSpectrum, "spectrum");
  }
}

// The length has to be checked before anything is written. The window alone would accept 3 or
// 6144, so a check left to the transform would come after the samples had been weighted and the
// spectrum cleared.
TEST(LevelSpectrumOfLength, RefusesALengthTheTransformDoesNotTakeAndChangesNothing) {
  for (const int n : {0, 3, 6144, 16384}) {
    SignalArray samples;
    FillWithNoise(samples, 0, SignalSlots, 9, 1.0);
    SignalArray spectrum = samples;
    const SignalArray before = samples;
    EXPECT_THROW(ComputeLevelSpectrum(samples, spectrum, n), std::invalid_argument) << n;
    ExpectSameBits(samples, before, "samples");
    ExpectSameBits(spectrum, before, "spectrum");
  }
}

struct Recording {
  const char* name;
  // A plain function pointer, so the lambdas given for it cannot capture anything.
  void (*fill)(SignalArray&);
};

class LiteralOrderTest : public testing::TestWithParam<Recording> {};

// The zero fill comes first because a recording may set only some slots, or none, and the tail is
// marked last so that no recording can overwrite the marks.
TEST_P(LiteralOrderTest, LevelSpectrumGivesTheBitsOfTheLiteralOrder) {
  SignalArray samples;
  samples.fill(0.0);
  GetParam().fill(samples);
  MarkTail(samples, 1000.0);
  SignalArray spectrum;
  FillWithNoise(spectrum, 0, SignalSlots, 5, 50.0);
  SignalArray expectedSamples = samples;
  SignalArray expectedSpectrum = spectrum;
  ComputeLevelSpectrum(samples, spectrum);
  LiteralLevelSpectrum(expectedSamples, expectedSpectrum);
  ExpectSameBits(samples, expectedSamples, "real parts");
  ExpectSameBits(spectrum, expectedSpectrum, "spectrum");
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, LiteralOrderTest,
    testing::Values(
        Recording{"Noise", [](SignalArray& a) { FillWithNoise(a, 0, TransformLength, 3, 3.0e7); }},
        // The longest recording fills half the transform.
        Recording{"HalfFilled", [](SignalArray& a) { FillWithNoise(a, 0, 4096, 4, 3.0e7); }},
        Recording{"ToneWithHarmonics",
                  [](SignalArray& a) {
                    // At 24000 samples a second, 1000 Hz falls at bin 341.33 and 2000 Hz at
                    // 682.67, between bins, so their energy spreads widely; 3000 Hz falls exactly
                    // on bin 1024.
                    for (int k = 0; k < TransformLength; ++k)
                      a[k] = 6.0e7 * std::sin(2 * Pi * 1000.0 * k / 24000) +
                             6.0e5 * std::sin(2 * Pi * 2000.0 * k / 24000 + 0.5) +
                             6.0e4 * std::sin(2 * Pi * 3000.0 * k / 24000 + 1.0);
                  }},
        Recording{"Silence", [](SignalArray&) {}}),
    [](const testing::TestParamInfo<Recording>& info) { return info.param.name; });

}  // namespace
