// A unit that can fail and a bench to calibrate: each fault and calibration setting, set through
// its variable, read through the test module's analysis against the figure it implies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "quorvadll/WordScale.h"
#include "simulator/SimulatorControl.h"
#include "simulator/UnitFigures.h"
#include "tests/simulator/LevelReading.h"
#include "tests/simulator/SimulatorTestSupport.h"

namespace {

using namespace simtest;

using Variables = std::map<std::string, std::string, std::less<>>;

constexpr double WordsAt90Db = 5141300.05;
// Bins 256, 512, 1024 and 2048: tones that lie on a bin read their level there.
constexpr std::int32_t OnBin750Hz = 750;
constexpr std::int32_t OnBin1500Hz = 1500;
constexpr std::int32_t OnBin3000Hz = 3000;
// The bins either side of a tone's that hold nearly all of its power.
constexpr int CalibratorBandHalfWidth = 32;

// A fresh device of the configuration the variables give, its calibration program loaded.
void Start(const Variables& variables) {
  quorva_sim::ResetDevice(
      quorva_sim::ConfigFromVariables([&](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
      }));
  LoadProgramFile("Calib102.OUT");
}

Variables Ideal(Variables variables) {
  variables.emplace("QUORVA_SIM_MODEL", "ideal");
  return variables;
}

// Plays the tone on one channel only; channel 0 plays nothing.
void Play(int channel, std::int32_t amplitude, std::int32_t frequencyHz) {
  if (channel != 0) SendFrequency(channel, frequencyHz);
  SendTone(channel == 1 ? amplitude : 0, channel == 2 ? amplitude : 0);
}

int BinOf(double frequencyHz) { return static_cast<int>(std::lround(frequencyHz / BinWidthHz)); }

double ResonanceDb(double frequencyHz, double centreHz, double gainDb, double widthOctaves) {
  const double octaves = std::log2(frequencyHz / centreHz) / widthOctaves;
  return gainDb * std::pow(2.0, -octaves * octaves);
}

struct ReadingCase {
  std::string name;
  Variables variables;
  int channel;  // 0: no tone
  std::int32_t frequencyHz;
  int microphone;
  double levelDbSpl;        // worked out by hand from the settings
  std::int32_t readHz = 0;  // where the level is read; 0: at the tone's frequency
  friend void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
};

class FaultyUnit : public testing::TestWithParam<ReadingCase> {};

// Three recordings, each starting at another phase, read the level within 0.05 dB.
TEST_P(FaultyUnit, ReadsTheLevelItsSettingsImply) {
  const ReadingCase& c = GetParam();
  Start(c.variables);
  Play(c.channel, 10000, c.frequencyHz);
  for (int recording = 0; recording < 3; ++recording) {
    SCOPED_TRACE(recording);
    const int bin = BinOf(c.readHz != 0 ? c.readHz : c.frequencyHz);
    EXPECT_NEAR(LevelReading(RecordWords(), c.microphone).LevelDbSpl(bin), c.levelDbSpl, 0.05);
  }
}

const double HalfOctaveAbove1500Hz = OnBin1500Hz * std::numbers::sqrt2;

INSTANTIATE_TEST_SUITE_P(
    Settings, FaultyUnit,
    testing::Values(
        ReadingCase{"PathGainChannel1", Ideal({{"QUORVA_SIM_PATH_GAIN", "1:-3"}}), 1, OnBin1500Hz,
                    Microphone1, 87.0},
        ReadingCase{"PathGainChannel2", Ideal({{"QUORVA_SIM_PATH_GAIN", "1:-3,2:2.5"}}), 2,
                    OnBin3000Hz, Microphone2, 92.5},
        ReadingCase{"PathGainReachesTheCrosstalk",
                    {{"QUORVA_SIM_PATH_GAIN", "1:-3"}},
                    1,
                    OnBin1500Hz,
                    Microphone2,
                    90.0 - 30.0 - 3.0},
        // 1500 and 3000 Hz lie half an octave either side of 1500 sqrt 2.
        ReadingCase{"NotchHalfAnOctaveAbove",
                    Ideal({{"QUORVA_SIM_RESONANCE", "1:2121.3203435596:-6:1"}}), 1, OnBin1500Hz,
                    Microphone1, 90.0 - 6.0 * std::pow(2.0, -0.25)},
        ReadingCase{"NotchHalfAnOctaveBelow",
                    Ideal({{"QUORVA_SIM_RESONANCE", "1:2121.3203435596:-6:1"}}), 1, OnBin3000Hz,
                    Microphone1, 90.0 - 6.0 * std::pow(2.0, -0.25)},
        ReadingCase{"PeakAtItsCentre", Ideal({{"QUORVA_SIM_RESONANCE", "2:1500:4:0.5"}}), 2,
                    OnBin1500Hz, Microphone2, 94.0},
        ReadingCase{"PeakTwoWidthsAway", Ideal({{"QUORVA_SIM_RESONANCE", "2:1500:4:0.5"}}), 2,
                    OnBin750Hz, Microphone2, 90.0 + 4.0 / 16.0},
        ReadingCase{"TwoNotchesAdd", Ideal({{"QUORVA_SIM_RESONANCE", "1:1500:-3:1,1:3000:-3:1"}}),
                    1, OnBin1500Hz, Microphone1, 90.0 - 3.0 - 1.5},
        ReadingCase{"MicrophoneOffsetOnATone", Ideal({{"QUORVA_SIM_MIC_OFFSET", "1:-0.8"}}), 1,
                    OnBin1500Hz, Microphone1, 89.2},
        ReadingCase{"MicrophoneOffsetOnItsMicrophoneOnly",
                    Ideal({{"QUORVA_SIM_MIC_OFFSET", "1:-0.8,2:0.5"}}), 2, OnBin1500Hz, Microphone2,
                    90.5},
        ReadingCase{"MicrophoneOffsetOnTheCrosstalk",
                    {{"QUORVA_SIM_MIC_OFFSET", "1:-0.8"}},
                    2,
                    OnBin3000Hz,
                    Microphone1,
                    90.0 - 36.0 - 0.8},
        ReadingCase{"CalibratorWithoutATone", Ideal({{"QUORVA_SIM_CALIBRATOR", "1:94:750"}}), 0,
                    OnBin750Hz, Microphone1, 94.0},
        ReadingCase{"ToneBesideACalibrator", Ideal({{"QUORVA_SIM_CALIBRATOR", "2:94:750"}}), 2,
                    OnBin3000Hz, Microphone2, 90.0},
        ReadingCase{"CalibratorBesideATone", Ideal({{"QUORVA_SIM_CALIBRATOR", "2:94:750"}}), 2,
                    OnBin3000Hz, Microphone2, 94.0, OnBin750Hz},
        ReadingCase{"CalibratorThroughTheMicrophoneOffset",
                    {{"QUORVA_SIM_CALIBRATOR", "1:94:750"}, {"QUORVA_SIM_MIC_OFFSET", "1:-0.8"}},
                    0,
                    OnBin750Hz,
                    Microphone1,
                    93.2}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return info.param.name; });

// A tone between bins reads low at its bin, by the same amount with and without a fault, so the
// fault's own effect is the difference of the two.
TEST(Resonance, AtItsCentreGivesItsWholeGain) {
  constexpr double centreHz = 2121.3203435596;
  constexpr std::int32_t toneHz = 2121;
  Start(Ideal({}));
  Play(1, 10000, toneHz);
  const double flat = LevelReading(RecordWords(), Microphone1).LevelDbSpl(BinOf(toneHz));
  Start(Ideal({{"QUORVA_SIM_RESONANCE", "1:2121.3203435596:-6:1"}}));
  Play(1, 10000, toneHz);
  const double notched = LevelReading(RecordWords(), Microphone1).LevelDbSpl(BinOf(toneHz));
  EXPECT_NEAR(notched - flat, ResonanceDb(toneHz, centreHz, -6.0, 1.0), 0.01);
  EXPECT_NEAR(notched - flat, -6.0, 0.01);
}

// The harmonic distortion the test module reads of a 3000 Hz tone (its harmonics on bins
// 2048, 3072 and 4096), and the leakage of its half-filled window at the same phase.
double ThdAt3000Hz(const Variables& variables) {
  Start(variables);
  Play(1, 10000, OnBin3000Hz);
  return LevelReading(RecordWords(), Microphone1).ThdPercent(BinOf(OnBin3000Hz));
}

struct DistortionCase {
  std::string name;
  Variables variables;
  double thdPercent;  // of the harmonics alone
  friend void PrintTo(const DistortionCase& c, std::ostream* os) { *os << c.name; }
};

class AddedDistortion : public testing::TestWithParam<DistortionCase> {};

// The reading lies within the window's leakage (and, on the default bench, its noise: less
// than 0.001 %) of the harmonics' own THD.
TEST_P(AddedDistortion, ReadsAsTheHarmonicsItAdds) {
  const double leakage = ThdAt3000Hz(Ideal({}));
  EXPECT_LT(leakage, 0.2);
  EXPECT_NEAR(ThdAt3000Hz(GetParam().variables), GetParam().thdPercent, leakage + 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AddedDistortion,
    testing::Values(
        DistortionCase{"OnTheIdealBench", Ideal({{"QUORVA_SIM_DISTORTION", "1:2"}}), 2.0},
        DistortionCase{"FivePercent", Ideal({{"QUORVA_SIM_DISTORTION", "2:1,1:5"}}), 5.0},
        // In phase with channel 1's own second harmonic of 1 %, plus its third of 10^-2.5.
        DistortionCase{"OnTopOfTheModelsOwn",
                       {{"QUORVA_SIM_DISTORTION", "1:2"}},
                       std::hypot(1.0 + 2.0, 100.0 * std::pow(10.0, -50.0 / 20.0))}),
    [](const testing::TestParamInfo<DistortionCase>& info) { return info.param.name; });

TEST(AddedDistortion, IsASecondHarmonicOfThePercentageGiven) {
  Start(Ideal({{"QUORVA_SIM_DISTORTION", "1:2"}}));
  Play(1, 10000, OnBin3000Hz);
  // 3000 Hz makes 511 whole cycles in 4088 samples.
  const std::vector<double> mic1 = MicrophoneSamples(RecordWords(), Microphone1);
  const double fundamental = AmplitudeOfWholeCycles(mic1, 4088, 511);
  EXPECT_NEAR(fundamental, WordsAt90Db, 1.0);
  EXPECT_NEAR(AmplitudeOfWholeCycles(mic1, 4088, 2 * 511) / fundamental, 0.02, 1e-6);
  EXPECT_LT(AmplitudeOfWholeCycles(mic1, 4088, 3 * 511) / fundamental, 1e-6);
}

// The same seed and calls give the same noise: a dead microphone's words are those of a silent
// bench, whatever it would hear.
TEST(DeadMicrophone, RecordsItsNoiseFloorOnly) {
  Start({});
  Play(0, 0, 0);
  const std::vector<double> silent = MicrophoneSamples(RecordWords(), Microphone1);
  Start({{"QUORVA_SIM_DEAD_MIC", "1"}, {"QUORVA_SIM_CALIBRATOR", "1:94:1000"}});
  Play(1, 10000, OnBin1500Hz);
  const std::vector<std::int32_t> words = RecordWords();
  EXPECT_EQ(MicrophoneSamples(words, Microphone1), silent);
  const LevelReading dead(words, Microphone1);
  EXPECT_LT(dead.LevelDbSpl(BinOf(OnBin1500Hz)), -5.0) << "at most the noise floor's top";
  EXPECT_LT(dead.BandLevelDbSpl(BinOf(1000), CalibratorBandHalfWidth), 10.0);
  EXPECT_NEAR(LevelReading(words, Microphone2).LevelDbSpl(BinOf(OnBin1500Hz)), 90.0 - 30.0, 0.05)
      << "the other microphone still hears channel 1";
}

TEST(DeadMicrophone, OnTheIdealBenchRecordsNothing) {
  Start(Ideal({{"QUORVA_SIM_DEAD_MIC", "2"}}));
  Play(2, 10000, OnBin1500Hz);
  const std::vector<double> mic2 = MicrophoneSamples(RecordWords(), Microphone2);
  EXPECT_TRUE(std::all_of(mic2.begin(), mic2.end(), [](double w) { return w == 0.0; }));
}

// A microphone's sensitivity acts on what it hears, not on the noise and offset behind it.
TEST(MicrophoneOffset, LeavesTheNoiseFloorAsItIs) {
  Start({});
  Play(0, 0, 0);
  const std::vector<std::int32_t> silent = RecordWords();
  Start({{"QUORVA_SIM_MIC_OFFSET", "1:-0.8,2:3"}});
  Play(0, 0, 0);
  EXPECT_EQ(RecordWords(), silent);
}

// The spread's gain and tilt of channel `channel`'s path, from tones on bins 750 and 3000 Hz:
// each reads 90 + gain + tilt * log2(f / 1000).
quorva_sim::PathDeviation MeasuredDeviation(int channel) {
  const int microphone = channel == 1 ? Microphone1 : Microphone2;
  Play(channel, 10000, OnBin750Hz);
  const double low = LevelReading(RecordWords(), microphone).LevelDbSpl(BinOf(OnBin750Hz)) - 90.0;
  Play(channel, 10000, OnBin3000Hz);
  const double high = LevelReading(RecordWords(), microphone).LevelDbSpl(BinOf(OnBin3000Hz)) - 90.0;
  const double tilt = (high - low) / std::log2(3000.0 / 750.0);
  return {.gainDb = low - tilt * std::log2(750.0 / 1000.0), .tiltDbPerOctave = tilt};
}

double SampleStandardDeviation(const std::vector<double>& values) {
  const double mean =
      std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
  double squares = 0.0;
  for (const double value : values) squares += (value - mean) * (value - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

// Twenty seeds make twenty units: each reads the deviation drawn for it, they all differ, and
// their gains and tilts scatter as much as the spread says (for twenty draws the sample
// standard deviation lies within 0.6 and 1.4 times the true one, bar one case in a thousand;
// the seeds are fixed, so the outcome is too).
TEST(UnitSpread, TwentySeedsGiveTwentyUnitsThatDifferAsTheSpreadSays) {
  constexpr double spreadDb = 0.5;
  std::array<std::vector<double>, 2> gains;
  std::array<std::vector<double>, 2> tilts;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Start(Ideal({{"QUORVA_SIM_UNIT_SPREAD", "0.5"}, {"QUORVA_SIM_SEED", std::to_string(seed)}}));
    const auto drawn = quorva_sim::DrawUnitSpread(seed, spreadDb);
    for (const int channel : {1, 2}) {
      const quorva_sim::PathDeviation measured = MeasuredDeviation(channel);
      EXPECT_NEAR(measured.gainDb, drawn[channel - 1].gainDb, 0.02);
      EXPECT_NEAR(measured.tiltDbPerOctave, drawn[channel - 1].tiltDbPerOctave, 0.02);
      gains[channel - 1].push_back(measured.gainDb);
      tilts[channel - 1].push_back(measured.tiltDbPerOctave);
    }
  }
  for (int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel + 1);
    std::vector<double> sorted = gains[channel];
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GT(sorted[i] - sorted[i - 1], 1e-4);
    EXPECT_GT(SampleStandardDeviation(gains[channel]), 0.6 * spreadDb);
    EXPECT_LT(SampleStandardDeviation(gains[channel]), 1.4 * spreadDb);
    EXPECT_GT(SampleStandardDeviation(tilts[channel]), 0.6 * spreadDb / 2);
    EXPECT_LT(SampleStandardDeviation(tilts[channel]), 1.4 * spreadDb / 2);
  }
}

TEST(UnitSpread, TheSameSeedGivesTheSameUnitAndTheNoiseItsOwn) {
  auto recordings = [](const Variables& variables) {
    Start(variables);
    Play(1, 10000, 1000);
    std::vector<std::int32_t> words = RecordWords();
    Play(0, 0, 0);
    const std::vector<std::int32_t> silent = RecordWords();
    words.insert(words.end(), silent.begin(), silent.end());
    return words;
  };
  const Variables unit = {{"QUORVA_SIM_UNIT_SPREAD", "1"}, {"QUORVA_SIM_SEED", "5"}};
  const std::vector<std::int32_t> first = recordings(unit);
  EXPECT_EQ(recordings(unit), first);
  const std::vector<std::int32_t> model = recordings({{"QUORVA_SIM_SEED", "5"}});
  EXPECT_NE(std::vector<std::int32_t>(first.begin(), first.begin() + 8190),
            std::vector<std::int32_t>(model.begin(), model.begin() + 8190));
  EXPECT_EQ(std::vector<std::int32_t>(first.begin() + 8190, first.end()),
            std::vector<std::int32_t>(model.begin() + 8190, model.end()))
      << "the spread draws nothing from the noise's sequence";
}

// A calibrator of 90 dB SPL is heard as channel 1 plays amplitude 10000, word for word, when
// both start at phase 0.
TEST(Calibrator, IsATonesSineOfItsLevel) {
  Start(Ideal({}));
  Play(1, 10000, 1000);
  const std::vector<std::int32_t> tone = RecordWords();
  Start(Ideal({{"QUORVA_SIM_CALIBRATOR", "1:90:1000"}}));
  Play(0, 0, 0);
  const std::vector<std::int32_t> calibrator = RecordWords();
  EXPECT_EQ(calibrator, tone);
}

// 1000 Hz lies a third of a bin off bin 341; its whole level is the power around that bin.
TEST(Calibrator, At94DbAnd1000HzReads94WithNoTonePlaying) {
  Start({{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}});
  for (int recording = 0; recording < 3; ++recording) {
    SCOPED_TRACE(recording);
    const std::vector<std::int32_t> words = RecordWords();
    EXPECT_NEAR(
        LevelReading(words, Microphone1).BandLevelDbSpl(BinOf(1000), CalibratorBandHalfWidth), 94.0,
        0.02);
    EXPECT_LT(LevelReading(words, Microphone2).BandLevelDbSpl(BinOf(1000), CalibratorBandHalfWidth),
              10.0)
        << "only its own microphone hears it";
  }
}

// The calibrator's phase runs on the sample clock through every recording, and a program's start
// does not reset it: it is not the device's.
TEST(Calibrator, KeepsItsOwnContinuousPhase) {
  Start(Ideal({{"QUORVA_SIM_CALIBRATOR", "2:90:750"}}));
  RecordWords();
  LoadProgramFile("Calib102.OUT");
  Play(2, 10000, OnBin1500Hz);
  const std::vector<double> mic2 = MicrophoneSamples(RecordWords(), Microphone2);
  for (std::size_t n = 0; n < mic2.size(); ++n) {
    const double calibratorCycles = 750.0 * static_cast<double>(4095 + n) / 24000.0;
    const double toneCycles = 1500.0 * static_cast<double>(n) / 24000.0;
    ASSERT_NEAR(mic2[n],
                WordsAt90Db * (std::sin(2.0 * std::numbers::pi * calibratorCycles) +
                               std::sin(2.0 * std::numbers::pi * toneCycles)),
                1.0)
        << "sample " << n;
  }
}

}  // namespace
