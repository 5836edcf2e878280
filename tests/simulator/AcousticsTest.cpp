// The sound the simulated device records: the calibrated scale, the interleave, the running
// sample clock, the default bench's figures, and sane words for absurd settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <ostream>

#include "analysis/RecordedWords.h"
#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"
#include "simulator/Calibration.h"
#include "simulator/SimulatorControl.h"
#include "tests/simulator/LevelReading.h"
#include "tests/simulator/SimulatorTestSupport.h"

namespace {

using namespace simtest;

// The documented scale: words of amplitude of a 90 dB SPL tone.
constexpr double WordsAt90Db = 5141300.05;

class Acoustics : public testing::Test {
 protected:
  void Start(const quorva_sim::Config& config) {
    quorva_sim::ResetDevice(config);
    LoadProgramFile("Calib102.OUT");
  }
  void StartIdeal() { Start(IdealConfig()); }
  void StartDefault(std::uint64_t seed = quorva_sim::DefaultSeed) {
    quorva_sim::Config config;
    config.seed = seed;
    Start(config);
  }
  // Plays the tone on one channel only.
  static void Play(int channel, std::int32_t amplitude, std::int32_t frequencyHz) {
    SendFrequency(channel, frequencyHz);
    SendTone(channel == 1 ? amplitude : 0, channel == 2 ? amplitude : 0);
  }
  static LevelReading ReadMicrophone(int microphone) {
    return LevelReading(RecordWords(), microphone);
  }
};

TEST(Calibration, TheWordScaleIsTheDocumentedOne) {
  EXPECT_NEAR(quorva_sim::WordAmplitudeAtFullLevel(), WordsAt90Db, 0.01);
}

TEST_F(Acoustics, AFullLevelToneOnChannel1IsASineOfTheDocumentedAmplitudeAtMicrophone1) {
  StartIdeal();
  Play(1, 10000, 750);
  const std::vector<std::int32_t> words = RecordWords();
  ASSERT_EQ(words.size(), 8190u);
  const std::vector<double> mic1 = MicrophoneSamples(words, Microphone1);
  for (std::size_t n = 0; n < mic1.size(); ++n) {
    const double expected =
        WordsAt90Db * std::sin(2.0 * std::numbers::pi * 750.0 * static_cast<double>(n) / 24000.0);
    ASSERT_NEAR(mic1[n], expected, 1.0) << "sample " << n;
  }
  EXPECT_EQ(*std::max_element(mic1.begin(), mic1.end()), 5141300);
  const std::vector<double> mic2 = MicrophoneSamples(words, Microphone2);
  EXPECT_TRUE(std::all_of(mic2.begin(), mic2.end(), [](double w) { return w == 0.0; }));
}

TEST_F(Acoustics, WordZeroOfEveryPairIsMicrophone2) {
  StartIdeal();
  Play(2, 10000, 1500);
  const std::vector<std::int32_t> words = RecordWords();
  EXPECT_EQ(words[0], 0);  // sin 0
  EXPECT_EQ(words[2], std::lround(WordsAt90Db * std::sin(2.0 * std::numbers::pi / 16.0)));
  for (std::size_t i = 1; i < words.size(); i += 2) ASSERT_EQ(words[i], 0) << "word " << i;
}

TEST_F(Acoustics, ChannelsOffGiveSilence) {
  StartIdeal();
  SendFrequency(1, 750);
  SendFrequency(2, 1500);
  SendTone(0, 0);
  const std::vector<std::int32_t> words = RecordWords();
  ASSERT_EQ(words.size(), 8190u);
  EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](std::int32_t w) { return w == 0; }));
}

struct LevelCase {
  int channel;
  std::int32_t amplitude;
  std::int32_t frequencyHz;
  double levelDbSpl;
  friend void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "channel " << c.channel << " amplitude " << c.amplitude << " at " << c.frequencyHz
        << " Hz";
  }
};

class IdealLevel : public Acoustics, public testing::WithParamInterface<LevelCase> {};

// With the test module's own processing, a tone on a bin reads its level within 0.05 dB, whatever
// phase each recording starts at.
TEST_P(IdealLevel, ReadsWithinFiveHundredthsOfADecibel) {
  const LevelCase& c = GetParam();
  StartIdeal();
  Play(c.channel, c.amplitude, c.frequencyHz);
  const int bin = static_cast<int>(std::lround(c.frequencyHz / BinWidthHz));
  for (int recording = 0; recording < 3; ++recording) {
    SCOPED_TRACE(recording);
    EXPECT_NEAR(ReadMicrophone(c.channel == 1 ? Microphone1 : Microphone2).LevelDbSpl(bin),
                c.levelDbSpl, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tones, IdealLevel,
    testing::Values(LevelCase{1, 10000, 750, 90.0}, LevelCase{1, 10000, 1500, 90.0},
                    LevelCase{1, 10000, 3000, 90.0}, LevelCase{1, 10000, 6000, 90.0},
                    LevelCase{2, 10000, 750, 90.0}, LevelCase{2, 10000, 6000, 90.0},
                    LevelCase{1, 1000, 1500, 70.0}, LevelCase{2, 100, 3000, 50.0},
                    LevelCase{1, 1, 750, 10.0}, LevelCase{1, -10000, 3000, 90.0},
                    LevelCase{1, 100000, 750, 110.0}));

TEST_F(Acoustics, TheSampleClockRunsOnBetweenRecordings) {
  StartIdeal();
  Play(1, 10000, 1000);
  const std::vector<double> first = MicrophoneSamples(RecordWords(), Microphone1);
  SendFrequency(1, 1500);  // a new frequency goes on from the phase reached
  const std::vector<double> second = MicrophoneSamples(RecordWords(), Microphone1);
  const double cyclesAtEnd = 1000.0 * 4095.0 / 24000.0;
  for (std::size_t n = 0; n < second.size(); ++n) {
    const double cycles = cyclesAtEnd + 1500.0 * static_cast<double>(n) / 24000.0;
    ASSERT_NEAR(second[n], WordsAt90Db * std::sin(2.0 * std::numbers::pi * cycles), 1.0)
        << "sample " << n;
  }
  EXPECT_NE(first[0], second[0]);
}

TEST_F(Acoustics, ReloadingTheProgramStartsTheGeneratorsAgain) {
  StartIdeal();
  Play(1, 10000, 1000);
  const std::vector<std::int32_t> first = RecordWords();
  LoadProgramFile("Calib102.OUT");
  Play(1, 10000, 1000);
  EXPECT_EQ(RecordWords(), first);
}

TEST_F(Acoustics, FrequenciesAreThoseOfASampledSine) {
  StartIdeal();
  auto record = [](std::int32_t frequencyHz) {
    Play(1, 10000, frequencyHz);
    const std::vector<std::int32_t> words = RecordWords();
    LoadProgramFile("Calib102.OUT");
    return words;
  };
  const std::vector<std::int32_t> tone = record(750);
  EXPECT_EQ(record(24750), tone);
  std::vector<std::int32_t> inverted = record(-750);
  std::transform(inverted.begin(), inverted.end(), inverted.begin(),
                 [](std::int32_t w) { return -w; });
  EXPECT_EQ(inverted, tone);
  const std::vector<std::int32_t> dc = record(0);
  EXPECT_TRUE(std::all_of(dc.begin(), dc.end(), [](std::int32_t w) { return w == 0; }));
}

TEST_F(Acoustics, AbsurdSettingsGiveWordsWithinTheConvertersRange) {
  Start(quorva_sim::Config{});
  for (const std::int32_t amplitude : {INT32_MAX, INT32_MIN}) {
    for (const std::int32_t frequency : {INT32_MAX, INT32_MIN, 12000, 11999, 1}) {
      SCOPED_TRACE(testing::Message() << amplitude << " at " << frequency << " Hz");
      SendFrequency(1, frequency);
      SendFrequency(2, frequency);
      SendTone(amplitude, amplitude);
      const std::vector<std::int32_t> words = RecordWords();
      ASSERT_EQ(words.size(), 8190u);
    }
  }
  // A full-scale square wave: the converter saturates at the ends of the word range.
  SendFrequency(1, 6000);
  SendTone(INT32_MAX, 0);
  const std::vector<double> mic1 = MicrophoneSamples(RecordWords(), Microphone1);
  EXPECT_EQ(*std::max_element(mic1.begin(), mic1.end()), INT32_MAX);
  EXPECT_EQ(*std::min_element(mic1.begin(), mic1.end()), INT32_MIN);
}

double RelativeDb(double amplitude, double reference) {
  return 20.0 * std::log10(amplitude / reference);
}

// 750 Hz makes 127 whole cycles in 4064 samples, and its harmonics whole multiples of that.
TEST_F(Acoustics, Channel1sHarmonicsAreAtTheirDocumentedLevelsOnItsFlatPath) {
  StartDefault();
  Play(1, 10000, 750);
  const std::vector<double> mic1 = MicrophoneSamples(RecordWords(), Microphone1);
  const double fundamental = AmplitudeOfWholeCycles(mic1, 4064, 127);
  EXPECT_NEAR(RelativeDb(fundamental, WordsAt90Db), 0.0, 0.01);
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic1, 4064, 2 * 127), fundamental), -40.0, 0.01);
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic1, 4064, 3 * 127), fundamental), -50.0, 0.03);
  EXPECT_LT(RelativeDb(AmplitudeOfWholeCycles(mic1, 4064, 4 * 127), fundamental), -90.0);
}

// 1500 Hz makes 255 whole cycles in 4080 samples.
TEST_F(Acoustics, Channel2sHarmonicsFollowItsPathsResponse) {
  StartDefault();
  Play(2, 10000, 1500);
  const std::vector<double> mic2 = MicrophoneSamples(RecordWords(), Microphone2);
  const double fundamental = AmplitudeOfWholeCycles(mic2, 4080, 255);
  EXPECT_NEAR(RelativeDb(fundamental, WordsAt90Db), -0.227, 0.01);
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic2, 4080, 2 * 255), fundamental),
              -45.0 - 0.591 + 0.227, 0.01);
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic2, 4080, 3 * 255), fundamental),
              -55.0 - 1.203 + 0.227, 0.01);
}

// The test module's own window, half filled, leaks 50 to 65 dB below a tone into distant bins,
// so its THD reading varies with the phase a recording starts at. The first recording after the
// program starts begins at phase 0 and reads as the README's table says.
TEST_F(Acoustics, TheTestModuleReadsChannel1sThdAsTabulated) {
  StartDefault();
  Play(1, 10000, 750);
  EXPECT_NEAR(ReadMicrophone(Microphone1).ThdPercent(256), 1.06, 0.005);
}

// A row of the README's table of what the test module reads: a full-level tone on channel 1 at
// microphone 1, the first recording after the program is loaded.
struct ReadingRow {
  std::int32_t frequencyHz;
  double idealDbSpl;
  double defaultDbSpl;
  // THD in percent; negative where the table gives none.
  double idealThd;
  double defaultThd;
  friend void PrintTo(const ReadingRow& r, std::ostream* os) { *os << r.frequencyHz << " Hz"; }
};

class TabulatedReading : public Acoustics, public testing::WithParamInterface<ReadingRow> {
 protected:
  void ExpectReading(double levelDbSpl, double thdPercent) {
    const ReadingRow& row = GetParam();
    Play(1, 10000, row.frequencyHz);
    const int bin = static_cast<int>(std::lround(row.frequencyHz / BinWidthHz));
    const LevelReading reading = ReadMicrophone(Microphone1);
    // The table gives two decimals.
    EXPECT_NEAR(reading.LevelDbSpl(bin), levelDbSpl, 0.005);
    if (thdPercent >= 0.0) {
      EXPECT_NEAR(reading.ThdPercent(bin), thdPercent, 0.005);
    }
  }
};

TEST_P(TabulatedReading, IdealModel) {
  StartIdeal();
  ExpectReading(GetParam().idealDbSpl, GetParam().idealThd);
}

TEST_P(TabulatedReading, DefaultModel) {
  StartDefault();
  ExpectReading(GetParam().defaultDbSpl, GetParam().defaultThd);
}

constexpr double NoThd = -1.0;
INSTANTIATE_TEST_SUITE_P(Readme, TabulatedReading,
                         testing::Values(ReadingRow{250, 89.76, 89.76, 1.21, 1.56},
                                         ReadingRow{500, 89.81, 89.81, 0.68, 1.29},
                                         ReadingRow{750, 90.01, 90.01, 0.22, 1.06},
                                         ReadingRow{1000, 89.79, 89.79, 0.25, 1.05},
                                         ReadingRow{1500, 90.01, 90.01, 0.15, 1.02},
                                         ReadingRow{2000, 89.80, 89.80, 0.17, 1.09},
                                         ReadingRow{3000, 90.00, 90.00, 0.10, 0.97},
                                         ReadingRow{4000, 89.80, 89.80, 0.05, 0.96},
                                         ReadingRow{6000, 90.00, 90.00, NoThd, NoThd},
                                         ReadingRow{8000, 89.80, 89.80, NoThd, NoThd},
                                         ReadingRow{10000, 89.80, 89.80, NoThd, NoThd}));

struct BetweenBinsCase {
  std::int32_t frequencyHz;
  double dbLow;  // how far below 90 dB SPL the README says the tone reads
  friend void PrintTo(const BetweenBinsCase& c, std::ostream* os) { *os << c.frequencyHz << " Hz"; }
};

class BetweenBins : public Acoustics, public testing::WithParamInterface<BetweenBinsCase> {};

// The reading's bin is the nearest to the tone; off its centre the tone reads low.
TEST_P(BetweenBins, AToneOffItsBinsCentreReadsLowAsTheReadmeSays) {
  StartIdeal();
  Play(1, 10000, GetParam().frequencyHz);
  const int bin = static_cast<int>(std::lround(GetParam().frequencyHz / BinWidthHz));
  EXPECT_NEAR(90.0 - ReadMicrophone(Microphone1).LevelDbSpl(bin), GetParam().dbLow, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Readme, BetweenBins,
                         testing::Values(BetweenBinsCase{1000, 0.21},  // a third of a bin off
                                         BetweenBinsCase{60, 0.50}));  // nearly half a bin off

// The byte count of 4096 pairs or more is negative in its low 16 bits, so the test module, which
// reads it so, finds no pair to read and reports an empty recording.
TEST_F(Acoustics, TheTestModuleReadsRecordingsOfUpTo4095Pairs) {
  for (const auto& [pairs, pairsRead] :
       {std::pair{4095, 4095}, std::pair{4096, 0}, std::pair{5000, 0}}) {
    SCOPED_TRACE(pairs);
    Start(IdealConfig(pairs));
    QV_DSPFuncTx(RecordFunction, 0);
    EXPECT_EQ(analysis::PairCountOf(analysis::WordCountOf(QV_DSPFuncRx(RecordFunction))),
              pairsRead);
  }
}

TEST_F(Acoustics, HarmonicsAtOrAboveNyquistAreLeftOut) {
  StartDefault();
  Play(1, 10000, 4500);  // 765 cycles in 4080 samples; the third harmonic would alias to 10500 Hz
  const std::vector<double> mic1 = MicrophoneSamples(RecordWords(), Microphone1);
  const double fundamental = AmplitudeOfWholeCycles(mic1, 4080, 765);
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic1, 4080, 1530), fundamental), -40.0, 0.01);
  EXPECT_LT(RelativeDb(AmplitudeOfWholeCycles(mic1, 4080, 1785), fundamental), -90.0);
}

struct ResponseCase {
  std::int32_t frequencyHz;
  double responseDb;  // channel 2 to microphone 2, from the README's table
  friend void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.frequencyHz << " Hz"; }
};

class Channel2Response : public Acoustics, public testing::WithParamInterface<ResponseCase> {};

TEST_P(Channel2Response, IsNotFlat) {
  StartDefault();
  Play(2, 10000, GetParam().frequencyHz);
  const int bin = static_cast<int>(std::lround(GetParam().frequencyHz / BinWidthHz));
  EXPECT_NEAR(ReadMicrophone(Microphone2).LevelDbSpl(bin), 90.0 + GetParam().responseDb, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Channel2Response,
                         testing::Values(ResponseCase{750, -0.336}, ResponseCase{1500, -0.227},
                                         ResponseCase{3000, -0.591}, ResponseCase{6000, -1.943},
                                         ResponseCase{9000, -3.554}));

TEST_F(Acoustics, EachChannelIsHeardAtTheOtherMicrophone) {
  StartDefault();
  Play(1, 10000, 1500);
  EXPECT_NEAR(ReadMicrophone(Microphone2).LevelDbSpl(512), 90.0 - 30.0, 0.05);
  Play(2, 10000, 3000);
  EXPECT_NEAR(ReadMicrophone(Microphone1).LevelDbSpl(1024), 90.0 - 36.0, 0.05);
}

TEST_F(Acoustics, TheDefaultBenchHasALowNoiseFloorAndMicrophoneOffsets) {
  StartDefault();
  SendTone(0, 0);
  const std::vector<std::int32_t> words = RecordWords();
  for (const int microphone : {Microphone1, Microphone2}) {
    SCOPED_TRACE(microphone);
    const std::vector<double> samples = MicrophoneSamples(words, microphone);
    const double mean =
        std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    EXPECT_NEAR(mean, microphone == Microphone1 ? 1000.0 : -1000.0, 20.0);
    const LevelReading reading(words, microphone);
    double power = 0.0;
    double loudest = -1000.0;
    int bins = 0;
    for (int bin = 100; bin <= 4096; bin += 7) {
      const double level = reading.LevelDbSpl(bin);
      loudest = std::max(loudest, level);
      power += std::pow(10.0, level / 10.0);
      ++bins;
    }
    EXPECT_NEAR(10.0 * std::log10(power / bins), -18.0, 1.5) << "the floor's mean power per bin";
    EXPECT_LT(loudest, -5.0);
  }
}

TEST_F(Acoustics, TheDefaultBenchIsTheSameForTheSameSeed) {
  auto twoRecordings = [this](std::uint64_t seed) {
    StartDefault(seed);
    Play(1, 1000, 1000);
    std::vector<std::int32_t> words = RecordWords();
    const std::vector<std::int32_t> second = RecordWords();
    words.insert(words.end(), second.begin(), second.end());
    return words;
  };
  const std::vector<std::int32_t> first = twoRecordings(7);
  EXPECT_EQ(twoRecordings(7), first);
  EXPECT_NE(twoRecordings(8), first);
  const std::vector<std::int32_t> a = RecordWords();
  EXPECT_NE(a, RecordWords()) << "the noise runs on between recordings";
}

}  // namespace
