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
#include "quorvadll/WordScale.h"
#include "simulator/SimulatorControl.h"
#include "tests/simulator/LevelReading.h"
#include "tests/simulator/SimulatorTestSupport.h"

namespace {

using namespace simtest;

// The documented scale: words of amplitude of a 90 dB SPL tone.
constexpr double WordsAt90Db = 5141300.05;

// Fixture that holds no state of its own: the device belongs to the simulator and outlives a test,
// so a test first calls one of the Start methods, then sets tones, then records.
class Acoustics : public testing::Test {
 protected:
  void Start(const quorva_sim::Config& config) {
    // The reset comes before the load, so the program starts on a device that already has the new
    // configuration and carries nothing over from the test before.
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
    // Only the played channel gets a frequency. The other keeps its earlier one, which does no
    // harm because the next call sets its amplitude to 0.
    SendFrequency(channel, frequencyHz);
    SendTone(channel == 1 ? amplitude : 0, channel == 2 ? amplitude : 0);
  }
  // Each call makes a new recording and so moves the sample clock on. To compare both microphones
  // over the same samples, record once and build two readings from those words.
  static LevelReading ReadMicrophone(int microphone) {
    return LevelReading(RecordWords(), microphone);
  }
};

TEST(Calibration, TheWordScaleIsTheDocumentedOne) {
  EXPECT_NEAR(quorva_dll::WordAmplitudeAtFullLevel(), WordsAt90Db, 0.01);
}

TEST_F(Acoustics, AFullLevelToneOnChannel1IsASineOfTheDocumentedAmplitudeAtMicrophone1) {
  StartIdeal();
  Play(1, 10000, 750);
  const std::vector<std::int32_t> words = RecordWords();
  // 8190 words are 4095 pairs, one word per microphone in each.
  ASSERT_EQ(words.size(), 8190u);
  const std::vector<double> mic1 = MicrophoneSamples(words, Microphone1);
  for (std::size_t n = 0; n < mic1.size(); ++n) {
    const double expected =
        WordsAt90Db * std::sin(2.0 * std::numbers::pi * 750.0 * static_cast<double>(n) / 24000.0);
    // One word of tolerance covers the rounding of each sample to a whole word.
    ASSERT_NEAR(mic1[n], expected, 1.0) << "sample " << n;
  }
  // At 750 Hz a cycle takes 32 samples, so sample 8 falls exactly on the crest and 5141300.05
  // rounds to 5141300.
  EXPECT_EQ(*std::max_element(mic1.begin(), mic1.end()), 5141300);
  const std::vector<double> mic2 = MicrophoneSamples(words, Microphone2);
  EXPECT_TRUE(std::all_of(mic2.begin(), mic2.end(), [](double w) { return w == 0.0; }));
}

TEST_F(Acoustics, WordZeroOfEveryPairIsMicrophone2) {
  StartIdeal();
  Play(2, 10000, 1500);
  const std::vector<std::int32_t> words = RecordWords();
  EXPECT_EQ(words[0], 0);  // sin 0
  // Word 2 is microphone 2's second sample. At 1500 Hz a cycle takes 16 samples, so it lies a
  // sixteenth of a cycle in: 5141300.05 * sin(22.5 degrees) rounds to 1967490.
  EXPECT_EQ(words[2], std::lround(WordsAt90Db * std::sin(2.0 * std::numbers::pi / 16.0)));
  for (std::size_t i = 1; i < words.size(); i += 2) ASSERT_EQ(words[i], 0) << "word " << i;
}

TEST_F(Acoustics, ChannelsOffGiveSilence) {
  StartIdeal();
  // Both channels get a frequency first, so the silence can come only from the zero amplitudes.
  SendFrequency(1, 750);
  SendFrequency(2, 1500);
  SendTone(0, 0);
  const std::vector<std::int32_t> words = RecordWords();
  ASSERT_EQ(words.size(), 8190u);
  EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](std::int32_t w) { return w == 0; }));
}

// The expected level follows 90 + 20 log10(|amplitude| / 10000): 1000 gives 70 dB, 1 gives 10 dB
// and 100000 gives 110 dB. A negative amplitude only inverts the sine, so -10000 still reads 90
// dB.
struct LevelCase {
  int channel;
  std::int32_t amplitude;
  std::int32_t frequencyHz;
  double levelDbSpl;
  // GoogleTest finds this by name and prints it for a failing case in place of the raw bytes of
  // the struct.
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
  // The tones are chosen to fall on a bin: 750 Hz is bin 256 and 6000 Hz is bin 2048. Between bins
  // the reading would be low.
  const int bin = static_cast<int>(std::lround(c.frequencyHz / BinWidthHz));
  // A recording is 4095 samples, one short of 128 cycles at 750 Hz, so each recording starts a
  // 32nd of a cycle earlier in phase than the last.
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
  // The first recording ends after 170.625 cycles, so the second has to begin 0.625 of a cycle in,
  // at about -3.6 million words.
  const double cyclesAtEnd = 1000.0 * 4095.0 / 24000.0;
  for (std::size_t n = 0; n < second.size(); ++n) {
    const double cycles = cyclesAtEnd + 1500.0 * static_cast<double>(n) / 24000.0;
    ASSERT_NEAR(second[n], WordsAt90Db * std::sin(2.0 * std::numbers::pi * cycles), 1.0)
        << "sample " << n;
  }
  // The first recording starts at sin 0, so equal first samples would mean that the phase had
  // restarted.
  EXPECT_NE(first[0], second[0]);
}

TEST_F(Acoustics, ReloadingTheProgramStartsTheGeneratorsAgain) {
  StartIdeal();
  Play(1, 10000, 1000);
  const std::vector<std::int32_t> first = RecordWords();
  LoadProgramFile("Calib102.OUT");
  Play(1, 10000, 1000);
  // Without the restart this recording would begin 0.625 of a cycle in, so exact equality shows
  // that the phase went back to 0.
  EXPECT_EQ(RecordWords(), first);
}

TEST_F(Acoustics, FrequenciesAreThoseOfASampledSine) {
  StartIdeal();
  // Reloading after each recording makes the next one start at phase 0, without which the word for
  // word comparisons below could not hold.
  auto record = [](std::int32_t frequencyHz) {
    Play(1, 10000, frequencyHz);
    const std::vector<std::int32_t> words = RecordWords();
    LoadProgramFile("Calib102.OUT");
    return words;
  };
  const std::vector<std::int32_t> tone = record(750);
  // 24750 Hz is the sample rate plus 750 Hz. Each sample advances one extra whole cycle, which
  // leaves the sine's value unchanged.
  EXPECT_EQ(record(24750), tone);
  // A negative frequency runs the phase backwards from 0, and sin(-x) = -sin(x), so each word
  // changes sign.
  std::vector<std::int32_t> inverted = record(-750);
  std::transform(inverted.begin(), inverted.end(), inverted.begin(),
                 [](std::int32_t w) { return -w; });
  EXPECT_EQ(inverted, tone);
  // At 0 Hz the phase stays at the 0 the reload gave it, so each sample is sin 0.
  const std::vector<std::int32_t> dc = record(0);
  EXPECT_TRUE(std::all_of(dc.begin(), dc.end(), [](std::int32_t w) { return w == 0; }));
}

TEST_F(Acoustics, AbsurdSettingsGiveWordsWithinTheConvertersRange) {
  Start(quorva_sim::Config{});
  for (const std::int32_t amplitude : {INT32_MAX, INT32_MIN}) {
    // 12000 Hz is half the sample rate, 11999 Hz lies just below it, and 1 Hz completes only about
    // a sixth of a cycle in a recording.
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
  // This amplitude asks for some 500 times the word range. At four samples a cycle, whatever phase
  // the loop left, some sample and the one two later lie at least 0.7 of the peak out on opposite
  // sides, so both ends are reached.
  SendTone(INT32_MAX, 0);
  const std::vector<double> mic1 = MicrophoneSamples(RecordWords(), Microphone1);
  EXPECT_EQ(*std::max_element(mic1.begin(), mic1.end()), INT32_MAX);
  EXPECT_EQ(*std::min_element(mic1.begin(), mic1.end()), INT32_MIN);
}

// Takes amplitudes, hence the factor 20: a ratio of 0.01 gives -40 dB. An amplitude of 0 gives
// minus infinity, which still passes the upper bounds below.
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
  // The third harmonic is 10 dB weaker than the second, so the same noise shifts its level about
  // three times as much, hence the wider tolerance.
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
  // The path's response at 3000 Hz (-0.591 dB) acts on the harmonic and its response at 1500 Hz
  // (-0.227 dB) on the fundamental, so the ratio becomes -45.364 dB. The third harmonic, at 4500
  // Hz, works the same way.
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic2, 4080, 2 * 255), fundamental),
              -45.0 - 0.591 + 0.227, 0.01);
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic2, 4080, 3 * 255), fundamental),
              -55.0 - 1.203 + 0.227, 0.01);
}

// Channel 1's harmonics lie 40 and 50 dB below the tone and fall on bins at 750 Hz, so they
// alone read as 100 sqrt(10^-4 + 10^-5) percent. The test module's half-filled window leaks into
// every bin it sums, by what the ideal bench reads at the same phase (the first recording after
// the start); bin by bin the amplitudes add as vectors, so the reading lies within that leakage
// of the harmonics' value (the noise floor adds less than 0.001 %).
TEST_F(Acoustics, TheTestModuleReadsChannel1sThdAsItsHarmonicsAndItsWindowsLeakageImply) {
  StartIdeal();
  Play(1, 10000, 750);
  const double leakage = ReadMicrophone(Microphone1).ThdPercent(256);
  EXPECT_GT(leakage, 0.0);
  // The leakage serves as the tolerance below, so it must stay well under the 1.05 % expected
  // there.
  EXPECT_LT(leakage, 0.5);
  // Starting again puts this recording at phase 0, the phase at which the leakage was measured.
  StartDefault();
  Play(1, 10000, 750);
  const double harmonicsAlone =
      100 * std::sqrt(std::pow(10, -40.0 / 10) + std::pow(10, -50.0 / 10));
  EXPECT_NEAR(ReadMicrophone(Microphone1).ThdPercent(256), harmonicsAlone, leakage + 0.001);
}

TEST_F(Acoustics, HarmonicsAtOrAboveNyquistAreLeftOut) {
  StartDefault();
  Play(1, 10000, 4500);  // 765 cycles in 4080 samples; the third harmonic would alias to 10500 Hz
  const std::vector<double> mic1 = MicrophoneSamples(RecordWords(), Microphone1);
  const double fundamental = AmplitudeOfWholeCycles(mic1, 4080, 765);
  EXPECT_NEAR(RelativeDb(AmplitudeOfWholeCycles(mic1, 4080, 1530), fundamental), -40.0, 0.01);
  // 1785 cycles in 4080 samples is 10500 Hz, where 13500 Hz would fold back to (24000 - 13500).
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
  // The response adds in decibels to the full level: at 9000 Hz, bin 3072 should read 90 - 3.554 =
  // 86.446 dB.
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
  // Play also silences channel 1. Otherwise its second harmonic, 3000 Hz at 50 dB, would fall in
  // the bin read next and disturb the 54 dB expected there.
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
    // Starting at bin 100 keeps clear of the microphone offset, which shows up around bin 0. Steps
    // of 7 give 571 readings.
    for (int bin = 100; bin <= 4096; bin += 7) {
      const double level = reading.LevelDbSpl(bin);
      loudest = std::max(loudest, level);
      // Powers are averaged, not decibels, because a mean of decibel values would come out lower
      // than the mean power.
      power += std::pow(10.0, level / 10.0);
      ++bins;
    }
    EXPECT_NEAR(10.0 * std::log10(power / bins), -18.0, 1.5) << "the floor's mean power per bin";
    EXPECT_LT(loudest, -5.0);
  }
}

TEST_F(Acoustics, TheDefaultBenchIsTheSameForTheSameSeed) {
  // Joining two recordings makes the comparison cover the noise as it runs on into the second one,
  // not just its start.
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
