// Every vector width's kernels against the literal order, bit for bit: each width is called
// explicitly, so that a processor that runs the widest one still checks the narrower ones. A
// width this processor does not run is skipped, and says so.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include "analysis/Constants.h"
#include "analysis/Transform.h"
#include "analysis/VectorWidth.h"
#include "analysis/WindowedLevels.h"
#include "analysis/literal/LiteralTransform.h"

using namespace analysis;

namespace {

// Fills all slots, including those past the length under test. The same seed gives the same values
// again, so a failure can be repeated.
void FillWithNoise(SignalArray& a, unsigned seed, double amplitude) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> value(-amplitude, amplitude);
  for (double& x : a) x = value(generator);
}

// Compares bit patterns because == would take 0.0 and -0.0 for equal and a NaN for different from
// itself. It covers all SignalSlots, so a write past the tested length counts as a difference too.
int DifferingSlots(const SignalArray& actual, const SignalArray& expected) {
  int differing = 0;
  for (int k = 0; k < SignalSlots; ++k)
    differing +=
        std::bit_cast<std::uint64_t>(actual[k]) != std::bit_cast<std::uint64_t>(expected[k]);
  return differing;
}

class VectorWidthTest : public testing::TestWithParam<VectorWidth> {
 protected:
  // A skip in SetUp keeps the test body from running, so no kernel is called on a processor that
  // lacks its instructions.
  void SetUp() override {
    if (!ProcessorRuns(GetParam()))
      GTEST_SKIP() << "this processor (or build) does not run the kernels of this width";
  }
};

TEST_P(VectorWidthTest, TransformGivesTheBitsOfTheLiteralOrderForEveryLength) {
  // Lengths are the powers of two 1, 2, 4 and so on up to TransformLength, the short ones
  // included, where there are fewer values than a wide register holds.
  for (int n = 1; n <= TransformLength; n *= 2) {
    SCOPED_TRACE(n);
    SignalArray re, im;
    // Neighbouring seeds give the two parts different noise, 20 and 21 for n = 4, so that mixing
    // up re and im shows.
    FillWithNoise(re, 5 * n, 1.0e4);
    FillWithNoise(im, 5 * n + 1, 1.0e4);
    SignalArray expectedRe = re, expectedIm = im;
    LiteralBitReverseOrder(expectedRe, expectedIm, n);
    LiteralButterflyStages(expectedRe, expectedIm, n);
    // The transform overwrites its input, so the copies for the separate steps are taken first.
    // Reordering and then the butterfly stages must give the same bits as the single call.
    SignalArray stepsRe = re, stepsIm = im;
    Transform(re, im, n, GetParam());
    EXPECT_EQ(DifferingSlots(re, expectedRe), 0);
    EXPECT_EQ(DifferingSlots(im, expectedIm), 0);
    BitReverseOrder(stepsRe, stepsIm, n, GetParam());
    ButterflyStages(stepsRe, stepsIm, n, GetParam());
    EXPECT_EQ(DifferingSlots(stepsRe, expectedRe), 0);
    EXPECT_EQ(DifferingSlots(stepsIm, expectedIm), 0);
  }
}

TEST_P(VectorWidthTest, LevelSpectrumGivesTheBitsOfTheLiteralStepsForEveryLength) {
  for (int n = 1; n <= TransformLength; n *= 2) {
    SCOPED_TRACE(n);
    SignalArray samples, spectrum;
    // Amplitudes from far below the floor to far above it, so that bins fall on both sides.
    FillWithNoise(samples, 7 * n, n % 3 == 0 ? 3.0e3 : 3.0e7);
    // The output starts as noise, and the expected array is copied from it, so a slot written by
    // only one of the two computations shows up.
    FillWithNoise(spectrum, 7 * n + 1, 1.0);
    SignalArray expectedSamples = samples, expectedSpectrum = spectrum;
    ComputeLevelSpectrum(samples, spectrum, n, GetParam());
    LiteralLevelSpectrum(expectedSamples, expectedSpectrum, n);
    // The samples are compared as well, because both computations must leave the same contents in
    // their input array.
    EXPECT_EQ(DifferingSlots(samples, expectedSamples), 0);
    EXPECT_EQ(DifferingSlots(spectrum, expectedSpectrum), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, VectorWidthTest,
                         testing::Values(VectorWidth::Portable, VectorWidth::Avx2,
                                         VectorWidth::Avx512),
                         [](const testing::TestParamInfo<VectorWidth>& info) {
                           // GoogleTest needs a distinct name for each parameter. A new width
                           // added to the values without its own case would be named Portable a
                           // second time.
                           switch (info.param) {
                             case VectorWidth::Avx2:
                               return std::string("Avx2");
                             case VectorWidth::Avx512:
                               return std::string("Avx512");
                             default:
                               return std::string("Portable");
                           }
                         });

TEST(VectorWidth, TheWidestIsOneTheProcessorRunsAndTheBaselineAlwaysRuns) {
  EXPECT_TRUE(ProcessorRuns(VectorWidth::Portable));
  EXPECT_TRUE(ProcessorRuns(WidestVectorWidth()));
  // No width the processor runs is wider than the one chosen.
  if (WidestVectorWidth() != VectorWidth::Avx512) {
    EXPECT_FALSE(ProcessorRuns(VectorWidth::Avx512));
  }
}

TEST(VectorWidth, AWidthTheProcessorDoesNotRunIsRefusedWithNothingChanged) {
  for (VectorWidth width : {VectorWidth::Avx2, VectorWidth::Avx512}) {
    // Only refused widths are tried; where the processor runs both, the loop checks nothing and
    // the test passes.
    if (ProcessorRuns(width)) continue;
    SignalArray re{}, im{};
    re[0] = 1.0;
    EXPECT_THROW(Transform(re, im, TransformLength, width), std::invalid_argument);
    EXPECT_THROW(ComputeLevelSpectrum(re, im, TransformLength, width), std::invalid_argument);
    EXPECT_EQ(re[0], 1.0);
  }
}

}  // namespace
