// The logarithm and the level conversion on lanes against the scalar functions, bit for bit: on
// a dense sample of doubles, and through the level spectrum on recordings of the simulated
// device's default model.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "analysis/DoubleLanes.h"
#include "analysis/LaneBatch.h"
#include "analysis/LaneKernels.h"
#include "analysis/LaneLevels.h"
#include "analysis/RecordedWords.h"
#include "analysis/ReproducibleMath.h"
#include "analysis/VectorWidth.h"
#include "analysis/WindowedLevels.h"
#include "analysis/literal/LiteralTransform.h"
#include "quorvadll/WordScale.h"
#include "simulator/AcousticBench.h"

using namespace analysis;

namespace {

// The lane functions on `x`, on the lanes of each vector width's kernels (LaneKernels.h), each
// built for its width. x.size() is a multiple of the widest lanes' count.
// The level spectrum takes whole batches of the kernel's registers (LaneBatch.h) and single
// registers for the bins left over; the level spectrum's tests check the single ones.
template <typename Kernel>
using BatchOf = LaneBatch<typename Kernel::Lanes, Kernel::BatchParts>;

template <typename Kernel>
LANES_INLINE void Log10OfEachOn(const double* x, double* result, int count) {
  using Lanes = BatchOf<Kernel>;
  for (int k = 0; k < count; k += LanesOf<Lanes>) {
    Lanes in, out;
    LoadLanes(in, x + k);
    Log10Lanes(out, in);
    StoreLanes(result + k, out);
  }
}
template <typename Kernel>
LANES_INLINE void LevelOfEachOn(const double* x, double* result, int count) {
  using Lanes = BatchOf<Kernel>;
  for (int k = 0; k < count; k += LanesOf<Lanes>) {
    Lanes in, out;
    LoadLanes(in, x + k);
    BinMagnitudesToDbSpl(out, in);
    StoreLanes(result + k, out);
  }
}

using LaneFunction = void (*)(const double*, double*, int);
struct LaneFunctions {
  VectorWidth width;
  LaneFunction log10, level;
};

#if ANALYSIS_X86_KERNELS
ANALYSIS_AVX512_TARGET void Log10OfEachAvx512(const double* x, double* result, int count) {
  Log10OfEachOn<Avx512Kernel>(x, result, count);
}
ANALYSIS_AVX512_TARGET void LevelOfEachAvx512(const double* x, double* result, int count) {
  LevelOfEachOn<Avx512Kernel>(x, result, count);
}
ANALYSIS_AVX2_TARGET void Log10OfEachAvx2(const double* x, double* result, int count) {
  Log10OfEachOn<Avx2Kernel>(x, result, count);
}
ANALYSIS_AVX2_TARGET void LevelOfEachAvx2(const double* x, double* result, int count) {
  LevelOfEachOn<Avx2Kernel>(x, result, count);
}
#endif

std::vector<LaneFunctions> EveryWidth() {
  return {
#if ANALYSIS_X86_KERNELS
    {VectorWidth::Avx512, Log10OfEachAvx512, LevelOfEachAvx512},
        {VectorWidth::Avx2, Log10OfEachAvx2, LevelOfEachAvx2},
#endif
    {
      VectorWidth::Portable, Log10OfEachOn<PortableKernel>, LevelOfEachOn<PortableKernel>
    }
  };
}

// The most lanes of any kernel's batch (four registers of eight): the sample comes in whole sets
// of them.
constexpr int MostLanes = 32;
#if ANALYSIS_X86_KERNELS
static_assert(LanesOf<BatchOf<Avx512Kernel>> <= MostLanes &&
              LanesOf<BatchOf<Avx2Kernel>> <= MostLanes);
#endif

// Counts the values whose lane result differs from the scalar one in any bit.
void ExpectLanesMatch(const std::vector<double>& x, void (*lanes)(const double*, double*, int),
                      double (*scalar)(double)) {
  ASSERT_EQ(x.size() % MostLanes, 0u);
  std::vector<double> got(x.size());
  lanes(x.data(), got.data(), static_cast<int>(x.size()));
  std::size_t differing = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    const double expected = scalar(x[k]);
    if (std::bit_cast<std::uint64_t>(got[k]) != std::bit_cast<std::uint64_t>(expected)) {
      if (differing == 0)
        ADD_FAILURE() << "first difference at " << std::hexfloat << x[k] << ": " << got[k]
                      << " instead of " << expected;
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u) << "of " << x.size();
}

// Every binade of the normal numbers, each at its ends, around the mantissa where the reduction
// doubles (sqrt(1/2)), and at random mantissas; a stretch of consecutive doubles from the
// spectrum's floor ratio on; the special values, each among normal neighbours in its set of
// lanes.
std::vector<double> DenseSample() {
  std::vector<double> x;
  std::mt19937_64 random(17);
  constexpr std::uint64_t MantissaMask = (std::uint64_t{1} << 52) - 1;
  const std::uint64_t sqrtHalfMantissa =
      std::bit_cast<std::uint64_t>(std::sqrt(0.5)) & MantissaMask;
  for (std::uint64_t exponent = 1; exponent <= 2046; ++exponent) {
    const std::uint64_t binade = exponent << 52;
    for (std::uint64_t m : {std::uint64_t{0}, std::uint64_t{1}, MantissaMask - 1, MantissaMask})
      x.push_back(std::bit_cast<double>(binade | m));
    for (std::uint64_t d = 0; d < 8; ++d)
      x.push_back(std::bit_cast<double>(binade | (sqrtHalfMantissa - 4 + d)));
    for (int r = 0; r < 20; ++r)
      x.push_back(std::bit_cast<double>(binade | (random() & MantissaMask)));
  }
  double next = FloorRatio;
  for (int k = 0; k < (1 << 18); ++k) {
    x.push_back(next);
    next = std::nextafter(next, 1.0);
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (const double special :
       {0.0, -0.0, -1.0, -inf, inf, std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min() / 2,
        std::nextafter(std::numeric_limits<double>::min(), 0.0)}) {
    for (int lane = 0; lane < MostLanes; ++lane)
      for (int k = 0; k < MostLanes; ++k) x.push_back(k == lane ? special : 1.5 + k);
  }
  while (x.size() % MostLanes != 0) x.push_back(1.0);
  return x;
}

// Each width this processor runs; one it does not run is named as left out.
TEST(LaneLevels, Log10OnLanesGivesTheScalarBitsOnADenseSample) {
  const std::vector<double> sample = DenseSample();
  for (const LaneFunctions& f : EveryWidth()) {
    SCOPED_TRACE(static_cast<int>(f.width));
    if (!ProcessorRuns(f.width)) {
      std::cout << "[  SKIPPED ] width " << static_cast<int>(f.width) << ": not run here\n";
      continue;
    }
    ExpectLanesMatch(sample, f.log10, Log10);
  }
}

TEST(LaneLevels, LevelsOnLanesGiveTheScalarBitsOnADenseSample) {
  // Magnitudes are the arguments here: the sample scaled onto the ratio's floor lies across it.
  std::vector<double> magnitudes = DenseSample();
  for (double& m : magnitudes) m *= 81.0;
  for (const LaneFunctions& f : EveryWidth()) {
    SCOPED_TRACE(static_cast<int>(f.width));
    if (!ProcessorRuns(f.width)) {
      std::cout << "[  SKIPPED ] width " << static_cast<int>(f.width) << ": not run here\n";
      continue;
    }
    ExpectLanesMatch(magnitudes, f.level, BinMagnitudeToDbSpl);
  }
}

// Recordings of the simulated device's default model (responses, crosstalk, harmonics, offsets,
// noise), in quantised words as it gives them.
struct DeviceRecording {
  const char* name;
  std::array<quorva_sim::ChannelTone, quorva_sim::ChannelCount> tones;
  std::uint64_t seed;
};

void PrintTo(const DeviceRecording& recording, std::ostream* out) { *out << recording.name; }

class DeviceRecordingTest : public testing::TestWithParam<DeviceRecording> {};

TEST_P(DeviceRecordingTest, LevelSpectrumGivesTheBitsOfTheLiteralOrder) {
  constexpr std::int16_t Pairs = quorva_sim::DefaultPairsPerRecording;
  quorva_sim::Config config;
  config.seed = GetParam().seed;
  quorva_sim::AcousticBench bench(config);
  std::vector<std::int32_t> words;
  bench.Record(GetParam().tones, Pairs, words);
  std::array<SignalArray, 2> microphones{};
  SplitRecording(words, Pairs, microphones[0], microphones[1]);
  for (SignalArray& samples : microphones) {
    SignalArray expectedSamples = samples;
    SignalArray spectrum{}, expectedSpectrum{};
    ComputeLevelSpectrum(samples, spectrum);
    LiteralLevelSpectrum(expectedSamples, expectedSpectrum);
    int differing = 0;
    int aboveFloor = 0;
    for (int k = 0; k < SignalSlots; ++k) {
      differing += std::bit_cast<std::uint64_t>(spectrum[k]) !=
                   std::bit_cast<std::uint64_t>(expectedSpectrum[k]);
      aboveFloor += k <= HighestBin && spectrum[k] > SpectrumFloorLevel;
    }
    EXPECT_EQ(differing, 0);
    // The noise puts most bins above the floor, so most go through the logarithm.
    EXPECT_GT(aboveFloor, HighestBin / 2);
  }
}

constexpr auto FullLevel = static_cast<std::int32_t>(quorva_dll::FullLevelAmplitude);

INSTANTIATE_TEST_SUITE_P(
    Recordings, DeviceRecordingTest,
    testing::Values(DeviceRecording{"Tone1000HzAt90dBOnChannel1", {{{FullLevel, 1000}, {0, 0}}}, 1},
                    DeviceRecording{"Tone250HzOnChannel2", {{{0, 0}, {FullLevel / 30, 250}}}, 2},
                    DeviceRecording{"BothChannels", {{{FullLevel, 5000}, {FullLevel, 333}}}, 3},
                    DeviceRecording{"NoiseAlone", {{{0, 0}, {0, 0}}}, 4}),
    [](const testing::TestParamInfo<DeviceRecording>& info) { return info.param.name; });

}  // namespace
