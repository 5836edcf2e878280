// The spectral maximum, the distortion analyses and their readout lines.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "analysis/LevelAnalysis.h"
#include "analysis/ReadoutText.h"

using namespace analysis;

namespace {

constexpr double Floor = SpectrumFloorLevel;
constexpr DistortionKind HarmonicDistortion = DistortionKind::Harmonic;
constexpr DistortionKind TotalDistortion = DistortionKind::Total;

// The inputs of the analysis as the program has them after its first recording.
class AnalysisTest : public testing::Test {
 protected:
  // Only bins 0 to HighestBin get the floor; the slots above keep the 0.0 of their initializer.
  void SetUp() override { std::fill_n(Spectrum.begin(), HighestBin + 1, Floor); }

  // The last two numbers set the time signal's scale: 32768 counts stand for 10 V.
  SpectralMaximum FindSpectralMaximum() const {
    return analysis::FindSpectralMaximum(Spectrum, TimeAmp,
                                         {BinWidth, MicSensitivity, 10.0, 32768.0});
  }

  std::optional<std::int32_t> FundamentalBinOf(const std::string& text) const {
    return analysis::FundamentalBinOf(text, BinWidth);
  }

  // Runs the distortion analysis, keeping the marked bins in order.
  std::optional<DistortionAnalysis> Analyse(const std::string& text) {
    // Cleared on every call, so ticks holds the marks of the latest analysis only, even when a
    // test runs several.
    ticks.clear();
    return AnalyseDistortion(Spectrum, SortedSpectrum, text, DistortionMode, BinWidth,
                             [this](std::int32_t bin) { ticks.push_back(bin); });
  }

  // 2.9296875 Hz, which puts bin 341 at 999.0234375 Hz and bin 4096 at 12000 Hz.
  const double BinWidth = 24000.0 / 8192;
  double MicSensitivity = SpectrumMicSensitivity;
  double TimeAmp = 0.0;
  DistortionKind DistortionMode = HarmonicDistortion;
  SignalArray Spectrum{};
  SignalArray SortedSpectrum{};
  std::vector<std::int32_t> ticks;
};

TEST(RealToText, TwoDecimalsRightAlignedInSevenNeverCut) {
  // 12345.6 needs eight characters and gets them: seven is a minimum width, not a limit.
  const std::pair<double, const char*> cases[] = {{1000.2, "1000.20"},   {85.314, "  85.31"},
                                                  {0.0, "   0.00"},      {-100.0, "-100.00"},
                                                  {12345.6, "12345.60"}, {999.0234375, " 999.02"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(RealToText(value), text) << value;
}

TEST(PressureToDbSpl, JumpsToTheFloorJustBelowARatioOfOneThousandth) {
  const auto PressureToDbSpl = [](double x) { return analysis::PressureToDbSpl(x, 2000.0); };
  // 20 / 2000 / 0.00002 is a ratio of 500, and 20 * log10(500) = 53.9794.
  EXPECT_NEAR(PressureToDbSpl(20.0), 53.9794, 1e-4);
  EXPECT_EQ(PressureToDbSpl(0.0), -100.0);
  // The smallest x whose ratio reaches 0.001, and the one just below it.
  double x = 0.001 * 0.00002 * 2000.0;
  while (x / 2000.0 / 0.00002 >= 0.001) x = std::nextafter(x, 0.0);
  // x is now the largest double whose ratio stays below 0.001. It reads -100, while the next
  // double up reads 20 * log10(0.001) = -60, so no level between the two is given.
  EXPECT_EQ(PressureToDbSpl(x), -100.0);
  EXPECT_NEAR(PressureToDbSpl(std::nextafter(x, 1.0)), -60.0, 1e-9);
}

TEST(PowerOf, IsTheExponentialOfTheScaledLogarithm) {
  // The result goes through a logarithm and an exponential, so it is compared with a tolerance;
  // only the power 0 is exact, since exp(0) is 1.
  EXPECT_NEAR(PowerOf(10, -2), 0.01, 1e-16);
  EXPECT_NEAR(PowerOf(10, 1.5), std::sqrt(1000.0), 1e-12);
  EXPECT_EQ(PowerOf(10, 0), 1.0);
}

using SpectralMaximumTest = AnalysisTest;

// No level is above 0 dB, so the maximum stays at bin 0 with level 0. The time level of a zero
// peak is the floor of -100 dB, whose seven characters leave no blank after the colon.
TEST_F(SpectralMaximumTest, ZeroSpectrumShowsZeroPadded) {
  Spectrum.fill(0.0);
  MicSensitivity = 5.0;
  const SpectralMaximum maximum = FindSpectralMaximum();
  EXPECT_EQ(maximum.MaxBin, 0);
  EXPECT_EQ(maximum.MaxLevel, 0.0);
  EXPECT_EQ(maximum.Line, "Max. Freq:   0.00Hz SpecAmp:   0.00 TimeAmp:-100.00 dB SPL");
}

TEST_F(SpectralMaximumTest, LineWithTheMaximumAndTheTimeLevel) {
  Spectrum[341] = 85.314;
  Spectrum[700] = 85.3;
  // 65536 counts are 20 V at 10 V per 32768 counts, and the line shows the 53.98 dB that
  // PressureToDbSpl gives for 20 with a divisor of 2000.
  TimeAmp = 65536;
  const SpectralMaximum maximum = FindSpectralMaximum();
  EXPECT_EQ(maximum.MaxBin, 341);
  EXPECT_EQ(maximum.MaxLevel, 85.314);
  EXPECT_EQ(maximum.Line, "Max. Freq: 999.02Hz SpecAmp:  85.31 TimeAmp:  53.98 dB SPL");
}

// The search starts from bin 0 at 0 dB and replaces that only by a strictly higher level. This is
// why the lower bin wins a tie, and why a spectrum with nothing above 0 dB reports bin 0.
TEST_F(SpectralMaximumTest, SearchesBins100ToTheTopAndKeepsTheLowerOfEqualLevels) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> levels;
    int maxBin;
    double maxLevel;
  };
  const Case cases[] = {
      {"tie", {{500, 60.0}, {700, 60.0}}, 500, 60.0},
      {"below 100 ignored", {{99, 90.0}, {0, 95.0}, {200, 40.0}}, 200, 40.0},
      {"bin 100 counts", {{100, 30.0}}, 100, 30.0},
      {"top bin counts", {{4096, 30.0}, {4097, 99.0}}, 4096, 30.0},
      {"nothing above 0 dB", {{300, -1.0}}, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills every slot, not just the bins SetUp covers, because one case writes to slot 4097 and
    // its 99 dB must not stay for the next.
    std::fill_n(Spectrum.begin(), SignalSlots, Floor);
    for (const auto& [bin, level] : c.levels) Spectrum[bin] = level;
    const SpectralMaximum maximum = FindSpectralMaximum();
    EXPECT_EQ(maximum.MaxBin, c.maxBin);
    EXPECT_EQ(maximum.MaxLevel, c.maxLevel);
  }
}

using HarmonicDistortionTest = AnalysisTest;

// Harmonics are multiples of the fundamental's bin: 2 * 341 = 682 up to 12 * 341 = 4092, eleven in
// all, as 13 * 341 = 4433 lies beyond the spectrum. The levels 40 and 60 dB down add power ratios
// of 1e-4 and 1e-6, and the other nine bins lie at the floor, so the root is just over 1 %.
TEST_F(HarmonicDistortionTest, OnePercentAt1000Hz) {
  Spectrum[341] = 80.0;
  Spectrum[682] = 40.0;
  Spectrum[1023] = 20.0;
  const auto result = Analyse("1000");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->FundamentalBin, 341);
  EXPECT_EQ(result->DistortionBins, 11);
  EXPECT_NEAR(result->DistortionPercent, 100 * std::sqrt(1e-4 + 1e-6 + 9 * std::pow(10, -17.4)),
              1e-12);
  EXPECT_EQ(result->Line, "         Freq: 999.02Hz SpecAmp:  80.00dB SPL (THD:    1.00% Bins:11)");
  const std::vector<std::int32_t> harmonics = {682,  1023, 1364, 1705, 2046, 2387,
                                               2728, 3069, 3410, 3751, 4092};
  EXPECT_EQ(ticks, harmonics);
}

// Every multiple of bin 0 is bin 0 again, so only the limit of 20 harmonics ends the count. Each
// is as loud as the fundamental, which gives 100 * sqrt(20) = 447.21 %.
TEST_F(HarmonicDistortionTest, FrequencyZeroCountsBinZeroTwentyTimes) {
  Spectrum[0] = 37.5;
  const auto result = Analyse("0");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->DistortionBins, 20);
  EXPECT_EQ(result->Line, "         Freq:   0.00Hz SpecAmp:  37.50dB SPL (THD:  447.21% Bins:20)");
  EXPECT_EQ(ticks, std::vector<std::int32_t>(20, 0));
}

// 6000 Hz is bin 2048, whose double is 4096, the top bin itself. A harmonic must lie below the top
// bin to count, so none is left and the line says so instead of giving a percentage.
TEST_F(HarmonicDistortionTest, NoHarmonicBelowTheTopFrom6000Hz) {
  Spectrum[2048] = 71.234;
  const auto result = Analyse("6000");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->FundamentalBin, 2048);
  EXPECT_EQ(result->DistortionBins, 0);
  EXPECT_EQ(result->DistortionPercent, 0.0);
  EXPECT_EQ(result->Line, "         Freq:6000.00Hz SpecAmp:  71.23 (No THD available)");
  EXPECT_TRUE(ticks.empty());
}

// Bin 2047 has its double at 4094, just inside, and its triple at 6141, outside. One harmonic 20
// dB down is 10 %.
TEST_F(HarmonicDistortionTest, OneHarmonicJustBelowHalfTheTop) {
  Spectrum[2047] = 60.0;
  Spectrum[4094] = 40.0;
  const auto result = Analyse("5997");  // bin 2047
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Line, "         Freq:5997.07Hz SpecAmp:  60.00dB SPL (THD:   10.00% Bins:1)");
  EXPECT_EQ(ticks, std::vector<std::int32_t>{4094});
}

// A trailing unit is ignored, and text with no leading number reads as 0, which is bin 0.
TEST_F(HarmonicDistortionTest, TextThatDoesNotReadWhollyCountsWhatReadsBeforeTheStop) {
  Spectrum[341] = 80.0;
  Spectrum[682] = 60.0;
  const auto whole = Analyse("1000");
  const auto withUnit = Analyse("1000Hz");
  ASSERT_TRUE(whole && withUnit);
  EXPECT_EQ(withUnit->Line, whole->Line);
  const auto nothing = Analyse("abc");
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->FundamentalBin, 0);
}

// Without text there is no result at all, unlike a frequency outside the spectrum, which still
// gives a result and a line.
TEST_F(AnalysisTest, NoStimulusTextNoAnalysis) {
  for (const DistortionKind mode : {HarmonicDistortion, TotalDistortion}) {
    DistortionMode = mode;
    EXPECT_FALSE(Analyse(""));
    EXPECT_TRUE(ticks.empty());
  }
}

// The bin is rounded before it is checked: -2 Hz is -0.68 bins and becomes -1, and 12002 Hz is
// 4096.68 and becomes 4097, both outside. Numbers too large for a double are treated the same way.
TEST_F(AnalysisTest, FundamentalBeyondTheSpectrumReadsNothing) {
  struct Case {
    const char* text;
    DistortionKind mode;
    const char* line;
  };
  const char* const noThd = "         Freq: beyond the spectrum (No THD available)";
  const char* const noTdc = "         Freq: beyond the spectrum (No TDC available)";
  const Case cases[] = {
      {"-1000", HarmonicDistortion, noThd}, {"-2", HarmonicDistortion, noThd},
      {"12002", HarmonicDistortion, noThd}, {"1e300", HarmonicDistortion, noThd},
      {"1e999", HarmonicDistortion, noThd}, {"-1e999", HarmonicDistortion, noThd},
      {"-1000", TotalDistortion, noTdc},    {"12002", TotalDistortion, noTdc},
      {"1e999", TotalDistortion, noTdc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DistortionMode = c.mode;
    const auto result = Analyse(c.text);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->FundamentalBin);
    EXPECT_EQ(result->DistortionBins, 0);
    EXPECT_EQ(result->DistortionPercent, 0.0);
    EXPECT_EQ(result->Line, c.line);
    EXPECT_TRUE(ticks.empty());
  }
}

TEST_F(AnalysisTest, EdgesOfTheSpectrumStillAnalyse) {
  Spectrum[0] = 10.0;
  Spectrum[HighestBin] = 20.0;
  // These round back into the spectrum: -1 Hz is -0.34 bins, and 12001.46 Hz is 4096.498, just
  // under the half that would round to 4097.
  const std::pair<const char*, int> cases[] = {{"-1", 0}, {"12001", 4096}, {"12001.46", 4096}};
  for (const auto& [text, bin] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FundamentalBinOf(text), bin);
  }
  // The line shows the frequency of the bin, 12000.00, not the 12001 that was typed.
  EXPECT_EQ(Analyse("12001")->Line, "         Freq:12000.00Hz SpecAmp:  20.00 (No THD available)");
  DistortionMode = TotalDistortion;
  EXPECT_EQ(Analyse("12001")->DistortionBins, 30);
}

class TotalDistortionTest : public AnalysisTest {
 protected:
  void SetUp() override {
    // Must run first, as it fills the spectrum with the floor.
    AnalysisTest::SetUp();
    DistortionMode = TotalDistortion;
  }
};

// Each of the thirty bins is 40 dB down and adds 1e-4, so the result is 100 * sqrt(30 * 1e-4) =
// 5.48 %. The excluded window reaches four bins to each side of the fundamental, here 337 to 345.
TEST_F(TotalDistortionTest, ThirtyBinsFortyDecibelsDown) {
  Spectrum[341] = 80.0;
  // The fundamental's neighbours are louder than everything else but never count, nor do the
  // two end bins.
  for (int k = 337; k <= 345; ++k)
    if (k != 341) Spectrum[k] = 70.0;
  Spectrum[0] = 79.0;
  Spectrum[HighestBin] = 79.0;
  std::vector<std::int32_t> loud;
  for (int k = 1000; k < 4000; k += 100) {
    Spectrum[k] = 40.0;
    loud.push_back(k);
  }
  const auto result = Analyse("1000");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->DistortionBins, 30);
  EXPECT_EQ(result->Line, "         Freq: 999.02Hz SpecAmp:  80.00dB SPL (TDC:    5.48% Bins:30)");
  EXPECT_EQ(ticks, loud);
}

TEST_F(TotalDistortionTest, EqualLevelsAreTakenLowerPositionFirst) {
  Spectrum[341] = 80.0;
  Spectrum[2000] = 40.0;
  Spectrum[1500] = 40.0;
  Spectrum[3000] = 50.0;
  const auto result = Analyse("1000");
  ASSERT_TRUE(result);
  // Marks come in order of falling level, not of frequency: the 50 dB bin first, then the equal
  // pair by position.
  EXPECT_EQ(ticks, (std::vector<std::int32_t>{3000, 1500, 2000}));
  EXPECT_NEAR(result->DistortionPercent, 100 * std::sqrt(1e-3 + 2e-4 + 27 * std::pow(10, -17.4)),
              1e-12);
}

TEST_F(TotalDistortionTest, LowFundamentalsBlankTheirNeighboursInTheCopy) {
  // Bin 10: bins 6 to 14 are loud, but overwritten in the working copy, so the values swapped
  // into positions 6 to 14 are the thirty bins at 40 dB.
  Spectrum[10] = 80.0;
  for (int k = 6; k <= 14; ++k)
    if (k != 10) Spectrum[k] = 70.0;
  std::vector<std::int32_t> loud;
  for (int k = 100; k < 130; ++k) {
    Spectrum[k] = 40.0;
    loud.push_back(k);
  }
  const auto result = Analyse("29.296875");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->FundamentalBin, 10);
  EXPECT_EQ(result->Line, "         Freq:  29.30Hz SpecAmp:  80.00dB SPL (TDC:    5.48% Bins:30)");
  EXPECT_EQ(ticks, loud);
  // The blanking and the swaps take place in the working copy, so the spectrum itself must come
  // out unchanged.
  for (int k = 6; k <= 14; ++k) EXPECT_EQ(Spectrum[k], k == 10 ? 80.0 : 70.0) << "bin " << k;
}

// The three levels 20 dB down add 0.01 each and the one 25 dB down adds 0.00316, so the result is
// 100 * sqrt(0.03316) = 18.21 %.
TEST_F(TotalDistortionTest, ExcludedPositionsAboveBin29KeepTheirOwnValues) {
  // Bin 32: positions 28 to 30 are excluded from the search, not overwritten, so with nothing
  // louder outside they stay in the sum.
  Spectrum[32] = 80.0;
  for (int k = 28; k <= 30; ++k) Spectrum[k] = 60.0;
  Spectrum[500] = 55.0;
  const auto result = Analyse("93.75");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->FundamentalBin, 32);
  EXPECT_EQ(ticks, std::vector<std::int32_t>{500});
  EXPECT_EQ(result->Line, "         Freq:  93.75Hz SpecAmp:  80.00dB SPL (TDC:   18.21% Bins:30)");
  for (int k = 28; k <= 30; ++k) EXPECT_EQ(SortedSpectrum[k], 60.0) << "position " << k;
}

// Steps of the TDC search written out plainly, one position at a time: the marked positions and
// the sum, for a fundamental in bins 0 to 4096.
std::pair<std::vector<std::int32_t>, double> PlainTotalDistortion(const SignalArray& Spectrum,
                                                                  int fundamental) {
  SignalArray sorted = Spectrum;
  // The blanked window includes the fundamental itself. Outside 5 to 29 nothing is overwritten,
  // and the window is only skipped by the search below.
  if (fundamental >= 5 && fundamental <= 29)
    for (int k = fundamental - 4; k <= fundamental + 4; ++k) sorted[k] = -999.0;
  std::vector<std::int32_t> marked;
  for (int i = 1; i <= 30; ++i) {
    double cur = sorted[i];
    // 0 means that nothing beats the value already at position i. It then stays there unmarked but
    // still counts in the sum, so there can be fewer than thirty marks.
    int best = 0;
    for (int j = i; j <= 4095; ++j)
      if ((j < fundamental - 4 || j > fundamental + 4) && sorted[j] > cur) {
        cur = sorted[j];
        best = j;
      }
    if (best > 0) {
      std::swap(sorted[i], sorted[best]);
      // Records the position in the partly swapped copy. After earlier swaps, this can differ from
      // the bin where the level was first read.
      marked.push_back(best);
    }
  }
  double sum = 0;
  for (int i = 1; i <= 30; ++i) {
    // The reference level comes from the untouched spectrum, because the copy may hold -999 or a
    // swapped value at the fundamental.
    const double g = std::exp((sorted[i] - Spectrum[fundamental]) / 20 * std::log(10.0)) * 100;
    sum += g * g;
  }
  return {marked, std::sqrt(sum)};
}

TEST_F(TotalDistortionTest, SearchesAsThePlainStepsDoOnRandomSpectraWithTies) {
  std::mt19937 generator(17);
  // Half-decibel steps over a small range make equal levels common.
  std::uniform_int_distribution<int> halfDecibels(0, 40);
  // The list includes both sides of the limits at 5 and 29, where blanking starts and stops, and
  // bins whose window runs past either end of the spectrum.
  for (const int fundamental : {0, 1, 4, 5, 10, 29, 30, 32, 341, 2048, 4091, 4095, 4096}) {
    SCOPED_TRACE(fundamental);
    for (int k = 0; k <= HighestBin; ++k) Spectrum[k] = 20.0 + 0.5 * halfDecibels(generator);
    const auto [marked, percent] = PlainTotalDistortion(Spectrum, fundamental);
    // Rounding to two decimals moves the frequency by at most about 0.005 Hz, far less than half a
    // bin, so the text reads back as the same bin.
    const auto result = Analyse(RealToText(fundamental * BinWidth));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->FundamentalBin, fundamental);
    EXPECT_EQ(ticks, marked);
    EXPECT_DOUBLE_EQ(result->DistortionPercent, percent);
  }
}

}  // namespace
