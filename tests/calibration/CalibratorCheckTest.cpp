// The calibrator check on spectra the simulated bench records with a sound calibrator and
// microphones set off their sensitivity, and on spectra made from them to spread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/RecordedWords.h"
#include "analysis/WindowedLevels.h"
#include "simulator/SimulatorControl.h"
#include "station/calibration/CalibratorCheck.h"
#include "tests/simulator/SimulatorTestSupport.h"

namespace {

using station::CalibrationRefusal;
using Variables = std::map<std::string, std::string, std::less<>>;

// Feeds the calibrator check with level spectra from the simulated bench and compares its offset,
// readings, spread and refusal with what the bench was set to produce. StartBench configures the
// shared device, RecordSpectrum turns one recording into a spectrum, and RecordSpectra collects
// three of them, as the check throws when given two. The spread tests copy a single recording and
// raise the copies by known steps instead, which makes the spread exact. A recording depends on
// the latest StartBench, so each new setup must come before the recordings meant for it.
constexpr int Recordings = 3;

// A fresh default bench (noise, offsets, crosstalk) as the variables configure it, its
// calibration program loaded and both channels silent.
void StartBench(const Variables& variables) {
  // The reset comes first, because the program and the tone settings below belong to the device it
  // sets up.
  quorva_sim::ResetDevice(
      quorva_sim::ConfigFromVariables([&](std::string_view name) -> std::optional<std::string> {
        // The map's std::less<> comparator lets find take the string_view directly, without
        // building a string.
        const auto found = variables.find(name);
        // A variable left out counts as unset, which keeps the default bench for that setting.
        if (found == variables.end()) return std::nullopt;
        return found->second;
      }));
  simtest::LoadProgramFile("Calib102.OUT");
  // With both generators silent, the calibrator is the one deliberate tone at the microphones.
  simtest::SendTone(0, 0);
}

// The level spectrum of microphone `microphone` (1 or 2) of one recording, as the test module
// reads it.
std::vector<double> RecordSpectrum(int microphone) {
  const std::vector<std::int32_t> words = simtest::RecordWords();
  analysis::SignalArray mic1{};
  analysis::SignalArray mic2{};
  // Half of the words is passed as the length, since a recording carries two microphones. That
  // half must fit in 16 bits.
  analysis::SplitRecording(words, static_cast<std::int16_t>(words.size() / 2), mic1, mic2);
  analysis::SignalArray spectrum{};
  analysis::ComputeLevelSpectrum(microphone == 1 ? mic1 : mic2, spectrum);
  // HighestBin itself is included, so the result has HighestBin + 1 levels. The check throws on a
  // spectrum one level shorter.
  return {spectrum.begin(), spectrum.begin() + analysis::HighestBin + 1};
}

std::vector<std::vector<double>> RecordSpectra(const Variables& variables, int microphone) {
  // Started once for the whole set: the recordings follow one another on a running bench, so their
  // spread is the bench's own and not that of repeated resets.
  StartBench(variables);
  std::vector<std::vector<double>> spectra;
  for (int i = 0; i < Recordings; ++i) spectra.push_back(RecordSpectrum(microphone));
  return spectra;
}

station::CalibratorCheckSettings Settings(int microphone, double referenceLevelDb,
                                          double frequencyHz = 1000.0) {
  // Fields not set here keep their defaults. Tests that need an offset limit or texts for the
  // record set them on the result.
  station::CalibratorCheckSettings settings;
  settings.microphone = microphone;
  settings.referenceLevelDb = referenceLevelDb;
  settings.frequencyHz = frequencyHz;
  return settings;
}

struct OffsetCase {
  std::string name;
  Variables variables;
  // Used both to pick the recorded channel and in the settings, so the two cannot disagree within
  // a case.
  int microphone;
  double referenceLevelDb;
  // The nominal frequency told to the check. The bench's tone may differ from it, as 1010 Hz does
  // from 1000 Hz in one case.
  double frequencyHz;
  // Negative when the microphone reads low: -0.8 makes 94 dB read 93.2, and the offset expected
  // from the check is +0.8.
  double deviationDb;  // the microphone's sensitivity set off by this
  // How near each reading, and their spread, lie to the level the calibrator gives.
  double toleranceDb = 0.02;
  friend void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }
};

class CalibratorCheckOffset : public testing::TestWithParam<OffsetCase> {};

// The offset makes up for the deviation set, within 0.02 dB, wherever the tone lies between bins.
TEST_P(CalibratorCheckOffset, IsTheMicrophonesDeviationTurnedAround) {
  const OffsetCase& c = GetParam();
  const station::CalibratorCheck check =
      station::CheckCalibrator(RecordSpectra(c.variables, c.microphone),
                               Settings(c.microphone, c.referenceLevelDb, c.frequencyHz));
  // The refusal's text is printed on failure, as it says why the check did not pass.
  EXPECT_FALSE(check.refusal.has_value()) << check.record.refusal;
  EXPECT_TRUE(check.record.passed);
  EXPECT_TRUE(check.record.refusal.empty());
  // value() throws when there is no offset, which fails the test instead of reading an empty
  // optional.
  EXPECT_NEAR(check.record.offsetDb.value(), -c.deviationDb, 0.02);
  ASSERT_EQ(check.record.readings.size(), static_cast<std::size_t>(Recordings));
  for (const double reading : check.record.readings)
    EXPECT_NEAR(reading, c.referenceLevelDb + c.deviationDb, c.toleranceDb);
  // The readings must agree among themselves as closely as each must agree with the set level.
  EXPECT_LT(check.spreadDb, c.toleranceDb);
  // The offset is the reference minus the mean reading: 94 - 93.2 = 0.8. This ties two results of
  // the same check together, so just rounding is allowed for and not the noise of the bench.
  EXPECT_NEAR(check.meanReadingDb, c.referenceLevelDb - check.record.offsetDb.value(), 1e-9);
}

// Bins are about 2.93 Hz wide, as bin 345 lies at 1010.7 Hz. So 750 Hz falls on bin 256 and 1000
// Hz between bins 341 and 342, while the 1010 Hz calibrator at about 344.7 is just inside the
// search that ends at bin 345. The second case sets microphone 1 off the other way, so that using
// the wrong microphone's deviation would show.
INSTANTIATE_TEST_SUITE_P(
    Bench, CalibratorCheckOffset,
    testing::Values(
        OffsetCase{"EightTenthsLow",
                   {{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}, {"QUORVA_SIM_MIC_OFFSET", "1:-0.8"}},
                   1,
                   94.0,
                   1000.0,
                   -0.8},
        OffsetCase{
            "Microphone2High",
            {{"QUORVA_SIM_CALIBRATOR", "2:114:1000"}, {"QUORVA_SIM_MIC_OFFSET", "1:-0.8,2:1.3"}},
            2,
            114.0,
            1000.0,
            1.3},
        // The tone's image at -250 Hz, 170 bins off, leaks into its band about 40 dB below it
        // through the half-filled window, and moves a reading by a few hundredths with the
        // phase; their mean stays within 0.02 dB.
        OffsetCase{"At250HzAnd104Db",
                   {{"QUORVA_SIM_CALIBRATOR", "1:104:250"}, {"QUORVA_SIM_MIC_OFFSET", "1:-2.5"}},
                   1,
                   104.0,
                   250.0,
                   -2.5,
                   0.05},
        OffsetCase{"OnABin", {{"QUORVA_SIM_CALIBRATOR", "2:94:750"}}, 2, 94.0, 750.0, 0.0},
        // A calibrator 1 % off its nominal frequency is still found.
        OffsetCase{"CalibratorOnePercentOff",
                   {{"QUORVA_SIM_CALIBRATOR", "1:94:1010"}, {"QUORVA_SIM_MIC_OFFSET", "1:0.4"}},
                   1,
                   94.0,
                   1000.0,
                   0.4},
        // Channel 2's silent generator aside, a unit's spread does not reach the microphone.
        OffsetCase{"OnASpreadUnit",
                   {{"QUORVA_SIM_CALIBRATOR", "1:94:1000"},
                    {"QUORVA_SIM_MIC_OFFSET", "1:-1.1"},
                    {"QUORVA_SIM_UNIT_SPREAD", "1"}},
                   1,
                   94.0,
                   1000.0,
                   -1.1}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

// A microphone set 0.8 dB low, checked at 94 dB, then reads a 90 dB tone on a bin at 90.00
// once the check's offset is added.
TEST(CalibratorCheck, ItsOffsetMakesAToneReadTrue) {
  const Variables bench = {{"QUORVA_SIM_CALIBRATOR", "1:94:1000"},
                           {"QUORVA_SIM_MIC_OFFSET", "1:-0.8"}};
  const station::CalibratorCheck check =
      station::CheckCalibrator(RecordSpectra(bench, 1), Settings(1, 94.0));
  // Stops here on a refusal, since the offset is read below and a refused check has none.
  ASSERT_TRUE(check.record.passed) << check.record.refusal;
  // The second bench has no calibrator but the same low microphone, so the offset meets the
  // deviation it was worked out for.
  StartBench({{"QUORVA_SIM_MIC_OFFSET", "1:-0.8"}});
  simtest::SendFrequency(1, 1500);
  simtest::SendTone(10000, 0);
  // 1500 Hz is bin 512. Rounding keeps a quotient that comes out slightly below a whole number
  // from being cut to the bin under it.
  const int bin = static_cast<int>(std::lround(1500 / analysis::BinWidthHz));
  // The raw level is about 89.2 dB, and the offset of about 0.8 dB brings it to 90.
  EXPECT_NEAR(RecordSpectrum(1)[static_cast<std::size_t>(bin)] + check.record.offsetDb.value(),
              90.0, 0.02);
}

TEST(CalibratorCheck, KeepsTheCheckInItsRecord) {
  station::CalibratorCheckSettings settings = Settings(2, 94.0);
  // The texts all differ, so a field stored in the wrong place would be noticed.
  settings.calibratorSerial = "CAL-2231";
  settings.operatorName = "R. Ortiz";
  settings.station = "Line 3";
  settings.checkedAtUtc = "2026-12-20T13:25:31Z";
  const station::CalibratorCheck check = station::CheckCalibrator(
      RecordSpectra({{"QUORVA_SIM_CALIBRATOR", "2:94:1000"}}, 2), settings);
  const station::CalibrationRecord& record = check.record;
  EXPECT_EQ(record.id, 0) << "the store gives the id";
  EXPECT_EQ(record.microphone, 2);
  // The time is the one given in the settings, not read from a clock by the check.
  EXPECT_EQ(record.checkedAtUtc, "2026-12-20T13:25:31Z");
  // Compared exactly, because the value is carried over from the settings and not calculated.
  EXPECT_EQ(record.referenceLevelDb, 94.0);
  EXPECT_EQ(record.frequencyHz, 1000.0);
  EXPECT_EQ(record.calibratorSerial, "CAL-2231");
  EXPECT_EQ(record.operatorName, "R. Ortiz");
  EXPECT_EQ(record.station, "Line 3");
  EXPECT_TRUE(record.passed);
}

struct RefusalCase {
  std::string name;
  Variables variables;
  int microphone;
  // Bounds the size of the offset in either direction: with a limit of 1.0, an offset of -1.20 dB
  // is refused.
  double offsetLimitDb;
  CalibrationRefusal refusal;
  // Just a part of the message, the piece that tells this refusal from the others.
  std::string messagePart;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class CalibratorCheckRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CalibratorCheckRefusal, SaysWhy) {
  const RefusalCase& c = GetParam();
  station::CalibratorCheckSettings settings = Settings(c.microphone, 94.0);
  // Set before the check runs, since the limit decides between a pass and an Offset refusal.
  settings.offsetLimitDb = c.offsetLimitDb;
  const station::CalibratorCheck check =
      station::CheckCalibrator(RecordSpectra(c.variables, c.microphone), settings);
  // Must stop the test when it fails, as the next line dereferences the optional.
  ASSERT_TRUE(check.refusal.has_value());
  EXPECT_EQ(*check.refusal, c.refusal);
  EXPECT_FALSE(check.record.passed);
  // Whatever it read, a refused check applies no offset.
  EXPECT_FALSE(check.record.offsetDb.has_value());
  EXPECT_NE(check.record.refusal.find(c.messagePart), std::string::npos) << check.record.refusal;
  // Without a tone there is no level to keep. The other refusals are not held to this, because
  // they are decided from readings that exist.
  if (c.refusal == CalibrationRefusal::NoTone) {
    EXPECT_TRUE(check.record.readings.empty());
  }
}

// The limit cases follow the sign rule of the offset: a microphone 3.5 dB low needs +3.50 dB,
// above 3.00, and one 1.2 dB high needs -1.20 dB, beyond 1.00. For a tone on the other microphone
// the message names recording 1, as the first recording without a tone already settles the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Bench, CalibratorCheckRefusal,
    testing::Values(
        RefusalCase{"NoCalibrator",
                    {},
                    1,
                    3.0,
                    CalibrationRefusal::NoTone,
                    "no calibrator tone within 4 bins of 1000.0 Hz on microphone 1"},
        RefusalCase{"CalibratorOnTheOtherMicrophone",
                    {{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}},
                    2,
                    3.0,
                    CalibrationRefusal::NoTone,
                    "recording 1 of 3"},
        // 1030 Hz lies 10 bins above 1000 Hz; the search ends at bin 345, 1010.7 Hz.
        RefusalCase{"CalibratorAtAnotherFrequency",
                    {{"QUORVA_SIM_CALIBRATOR", "1:94:1030"}},
                    1,
                    3.0,
                    CalibrationRefusal::NoTone,
                    "rises on beyond 1010.7 Hz, towards a tone farther off"},
        RefusalCase{"DeadMicrophone",
                    {{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}, {"QUORVA_SIM_DEAD_MIC", "1"}},
                    1,
                    3.0,
                    CalibrationRefusal::NoTone,
                    "no calibrator tone"},
        RefusalCase{"OffsetAboveTheDefaultLimit",
                    {{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}, {"QUORVA_SIM_MIC_OFFSET", "1:-3.5"}},
                    1,
                    station::DefaultOffsetLimitDb,
                    CalibrationRefusal::Offset,
                    "an offset of 3.50 dB is beyond the limit of 3.00 dB"},
        RefusalCase{"ReadingHighAboveAGivenLimit",
                    {{"QUORVA_SIM_CALIBRATOR", "2:94:1000"}, {"QUORVA_SIM_MIC_OFFSET", "2:1.2"}},
                    2,
                    1.0,
                    CalibrationRefusal::Offset,
                    "an offset of -1.20 dB"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(CalibratorCheck, TakesAnOffsetWithinAWiderLimit) {
  station::CalibratorCheckSettings settings = Settings(1, 94.0);
  // The same bench is refused at a limit of 3 dB, so the pass shows that the limit is taken from
  // the settings.
  settings.offsetLimitDb = 4.0;
  const station::CalibratorCheck check = station::CheckCalibrator(
      RecordSpectra({{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}, {"QUORVA_SIM_MIC_OFFSET", "1:-3.5"}},
                    1),
      settings);
  EXPECT_TRUE(check.record.passed) << check.record.refusal;
  EXPECT_NEAR(check.record.offsetDb.value(), 3.5, 0.02);
}

// Spectra of one recording, every bin of recording i raised by steps[i] dB: the calibrator's
// level changes from recording to recording by exactly that much.
std::vector<std::vector<double>> SpreadSpectra(const std::vector<double>& steps) {
  StartBench({{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}});
  // Recorded once: the copies share the same noise and phase, so they differ by the steps alone.
  const std::vector<double> recorded = RecordSpectrum(1);
  std::vector<std::vector<double>> spectra;
  for (const double step : steps) {
    std::vector<double> spectrum = recorded;
    // Raising all bins by the same number of decibels keeps the shape around the tone, so the
    // reading moves by exactly this step.
    for (double& level : spectrum) level += step;
    spectra.push_back(spectrum);
  }
  return spectra;
}

struct SpreadCase {
  // One entry for each spectrum handed to the check, so its length is also the expected number of
  // readings.
  std::vector<double> steps;
  bool refused;
  // The cases have no names, so a failure shows their steps instead.
  friend void PrintTo(const SpreadCase& c, std::ostream* os) {
    for (const double step : c.steps) *os << step << " ";
  }
};

class CalibratorCheckSpread : public testing::TestWithParam<SpreadCase> {};

TEST_P(CalibratorCheckSpread, AboveATenthOfADecibelIsRefused) {
  const SpreadCase& c = GetParam();
  const station::CalibratorCheck check =
      station::CheckCalibrator(SpreadSpectra(c.steps), Settings(1, 94.0));
  // The range from lowest to highest, not the distance from the mean: steps of -0.06 and 0.06 give
  // 0.12.
  const double spread = *std::max_element(c.steps.begin(), c.steps.end()) -
                        *std::min_element(c.steps.begin(), c.steps.end());
  EXPECT_NEAR(check.spreadDb, spread, 1e-9);
  // An empty optional compares unequal to Spread, so the same line also covers the checks that
  // pass.
  EXPECT_EQ(check.refusal == CalibrationRefusal::Spread, c.refused) << check.record.refusal;
  // The steps are at most 0.3 dB, well inside the offset limit, so here the spread alone decides.
  EXPECT_EQ(check.record.passed, !c.refused);
  EXPECT_EQ(check.record.readings.size(), c.steps.size()) << "readings kept either way";
  if (c.refused) {
    EXPECT_NE(check.record.refusal.find("more than 0.10 dB"), std::string::npos);
  }
}

// 0.09 and 0.11 lie on either side of the 0.10 dB limit, with no case exactly on it, where
// rounding would decide. In the last case each step is within 0.1 dB of zero and still the range
// is too wide. Four and five recordings are taken as well as three.
INSTANTIATE_TEST_SUITE_P(Synthetic, CalibratorCheckSpread,
                         testing::Values(SpreadCase{{0.0, 0.0, 0.0}, false},
                                         SpreadCase{{0.0, 0.09, 0.04}, false},
                                         SpreadCase{{0.0, 0.11, 0.05}, true},
                                         SpreadCase{{0.3, 0.0, 0.0, 0.0, 0.0}, true},
                                         SpreadCase{{-0.06, 0.06, 0.0, 0.0}, true}));

// A spread is told before an offset, which a spread makes meaningless.
TEST(CalibratorCheck, TellsASpreadBeforeAnOffset) {
  // Both refusals would apply: the range is 0.5 dB, and the mean lies about 5.2 dB above the
  // reference, far beyond 3 dB.
  const station::CalibratorCheck check =
      station::CheckCalibrator(SpreadSpectra({5.0, 5.5, 5.2}), Settings(1, 94.0));
  EXPECT_EQ(check.refusal, CalibrationRefusal::Spread);
}

TEST(CalibratorCheck, RefusesSettingsItCannotWorkWith) {
  // Good spectra, so that each throw below comes from the one thing changed in its call.
  const std::vector<std::vector<double>> spectra =
      RecordSpectra({{"QUORVA_SIM_CALIBRATOR", "1:94:1000"}}, 1);
  const std::vector<std::vector<double>> two(spectra.begin(), spectra.begin() + 2);
  EXPECT_THROW(station::CheckCalibrator(two, Settings(1, 94.0)), std::invalid_argument);
  EXPECT_THROW(station::CheckCalibrator(spectra, Settings(3, 94.0)), std::invalid_argument);
  EXPECT_THROW(station::CheckCalibrator(spectra, Settings(1, 94.0, 5.0)), std::invalid_argument);
  EXPECT_THROW(station::CheckCalibrator(spectra, Settings(1, 94.0, 12000.0)),
               std::invalid_argument);
  // NaN makes ordinary range comparisons false, so it has to be caught on its own.
  EXPECT_THROW(station::CheckCalibrator(spectra, Settings(1, std::nan(""))), std::invalid_argument);
  station::CalibratorCheckSettings noLimit = Settings(1, 94.0);
  // A limit of zero is rejected as a setting, by a throw, and not reported as a refused offset.
  noLimit.offsetLimitDb = 0.0;
  EXPECT_THROW(station::CheckCalibrator(spectra, noLimit), std::invalid_argument);
  std::vector<std::vector<double>> shortSpectra = spectra;
  // One level short of the HighestBin + 1 needed, and in the second spectrum, so that testing the
  // first alone would not find it.
  shortSpectra[1].resize(analysis::HighestBin);
  EXPECT_THROW(station::CheckCalibrator(shortSpectra, Settings(1, 94.0)), std::invalid_argument);
}

}  // namespace
