// What quorva-measure prints, from readings set here: JSON that reads strictly whatever the
// numbers (one that is not finite or missing is null, with its reason beside it), every finite
// number read back exactly, and CSV cells for a step without a reading.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "measure/Output.h"
#include "tests/measure/StrictJson.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// Serves the tone and the sweep alike. The sweep tests rely on the level of 80 for their
// differences.
measure::MeasureRequest Request(measure::OutputFormat format) {
  measure::MeasureRequest request;
  request.channel = 2;
  request.frequency = 1234.5;
  request.level = 80;
  request.microphone = 1;
  request.distortion = analysis::DistortionKind::Total;
  request.format = format;
  return request;
}

// Numbers whose shortest texts are long, so that a rounded one shows.
measure::ToneReading Reading() {
  // 0.1 + 0.2 needs 17 digits (0.30000000000000004) and 5e-324 is the smallest double above zero;
  // printing with fewer digits or flushing small numbers to zero would change their bits.
  measure::ToneReading reading;
  reading.maximum.MaxBin = 421;
  reading.maximum.MaxLevel = 0.1 + 0.2;
  reading.maximum.TimeLevel = 1.0 / 3;
  reading.stimulusBin = 421;
  reading.stimulusLevel = -123456.789e-7;
  reading.distortion.DistortionPercent = 5e-324;
  reading.distortion.DistortionBins = 30;
  return reading;
}

Json PrintedJson(const measure::ToneReading& reading) {
  std::ostringstream out;
  measure::PrintTone(out, Request(measure::OutputFormat::Json), reading);
  // The first newline must be the last character, so the object is one line and the line is ended.
  EXPECT_EQ(out.str().find('\n'), out.str().size() - 1) << "one line: " << out.str();
  return ReadStrictJson(out.str());
}

// Compares bits and not values, so that a last digit lost in printing or a changed sign of zero
// shows. The check for a number comes first because get<double>() throws on null.
bool SameBits(const Json& value, double expected) {
  return value.is_number() && std::bit_cast<std::uint64_t>(value.get<double>()) ==
                                  std::bit_cast<std::uint64_t>(expected);
}

TEST(ToneJson, HoldsEveryNumberExactlyInTheColumnsOrder) {
  const measure::ToneReading reading = Reading();
  const Json json = PrintedJson(reading);
  std::vector<std::string> names;
  // The order can be checked only because Json is the ordered kind; plain nlohmann::json would
  // hand the names back sorted.
  for (const auto& [name, value] : json.items()) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "channel", "frequency_hz", "level_db", "microphone", "max_frequency_hz",
                "max_level_db_spl", "time_level_db_spl", "stimulus_bin", "stimulus_frequency_hz",
                "stimulus_level_db_spl", "distortion", "distortion_percent", "distortion_bins"}));
  EXPECT_EQ(json["channel"], 2);
  EXPECT_EQ(json["level_db"], 80);
  EXPECT_EQ(json["microphone"], 1);
  EXPECT_TRUE(SameBits(json["frequency_hz"], 1234.5));
  // The bin is turned into hertz by the same product here, so even this derived number must match
  // to the bit.
  EXPECT_TRUE(SameBits(json["max_frequency_hz"], 421 * analysis::BinWidthHz));
  EXPECT_TRUE(SameBits(json["max_level_db_spl"], 0.1 + 0.2));
  EXPECT_TRUE(SameBits(json["time_level_db_spl"], 1.0 / 3));
  EXPECT_EQ(json["stimulus_bin"], 421);
  EXPECT_TRUE(SameBits(json["stimulus_level_db_spl"], -123456.789e-7));
  EXPECT_EQ(json["distortion"], "tdc");
  EXPECT_TRUE(SameBits(json["distortion_percent"], 5e-324));
  EXPECT_EQ(json["distortion_bins"], 30);
}

struct NotFiniteCase {
  const char* name;
  // A pointer to a member reaches only doubles that lie directly in ToneReading, which is why the
  // distortion percent needs the null case.
  double measure::ToneReading::*level;  // or null: the distortion percent
  double value;
  const char* member;
  const char* reason;
  // gtest finds this function and prints a case by its name instead of by its bytes.
  friend void PrintTo(const NotFiniteCase& c, std::ostream* os) { *os << c.name; }
};

class ToneJsonOfANumberNotFinite : public testing::TestWithParam<NotFiniteCase> {};

// One number of a good reading is spoiled at a time, so what changes in the output can come only
// from that number.
TEST_P(ToneJsonOfANumberNotFinite, IsNullWithTheReasonBesideIt) {
  const NotFiniteCase& c = GetParam();
  measure::ToneReading reading = Reading();
  if (c.level != nullptr)
    reading.*c.level = c.value;
  else
    reading.distortion.DistortionPercent = c.value;
  const Json json = PrintedJson(reading);
  ASSERT_TRUE(json.contains(c.member)) << json;
  EXPECT_TRUE(json[c.member].is_null()) << json;
  // A missing reason reads as the empty string here and so fails the comparison instead of
  // throwing.
  EXPECT_EQ(json.value(std::string(c.member) + "_reason", ""), c.reason);
  // The 13 members of a good reading and the one reason.
  EXPECT_EQ(json.size(), 14u) << "one reason more, nothing else: " << json;
}

// The maximum's levels, inside a struct of the reading, have a test of their own below.
const NotFiniteCase NotFiniteCases[] = {
    {"StimulusLevelMinusInfinity", &measure::ToneReading::stimulusLevel, -Infinity,
     "stimulus_level_db_spl", "minus infinity"},
    {"StimulusLevelPlusInfinity", &measure::ToneReading::stimulusLevel, Infinity,
     "stimulus_level_db_spl", "plus infinity"},
    {"StimulusLevelNaN", &measure::ToneReading::stimulusLevel, NotANumber, "stimulus_level_db_spl",
     "not a number"},
    {"DistortionMinusInfinity", nullptr, -Infinity, "distortion_percent", "minus infinity"},
    {"DistortionNaN", nullptr, NotANumber, "distortion_percent", "not a number"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ToneJsonOfANumberNotFinite, testing::ValuesIn(NotFiniteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both levels are spoiled at once, so each null must carry its own reason and not that of the
// other.
TEST(ToneJson, OfTheMaximumsLevelsNotFiniteIsNullWithTheReasons) {
  measure::ToneReading reading = Reading();
  reading.maximum.MaxLevel = -Infinity;
  reading.maximum.TimeLevel = NotANumber;
  const Json json = PrintedJson(reading);
  EXPECT_TRUE(json["max_level_db_spl"].is_null());
  EXPECT_EQ(json["max_level_db_spl_reason"], "minus infinity");
  EXPECT_TRUE(json["time_level_db_spl"].is_null());
  EXPECT_EQ(json["time_level_db_spl_reason"], "not a number");
}

TEST(ToneJson, WithoutAHarmonicInTheSpectrumTheDistortionIsNullWithItsReason) {
  measure::ToneReading reading = Reading();
  // The percent in the reading stays a finite number, so the null must come from the count of bins
  // alone.
  reading.distortion.DistortionBins = 0;
  const Json json = PrintedJson(reading);
  EXPECT_TRUE(json["distortion_percent"].is_null());
  EXPECT_EQ(json["distortion_percent_reason"],
            "no harmonic of the fundamental lies in the spectrum");
  EXPECT_EQ(json["distortion_bins"], 0);
}

TEST(ToneCsv, LeavesTheDistortionCellEmptyWithoutAHarmonic) {
  measure::ToneReading reading = Reading();
  reading.distortion.DistortionBins = 0;
  std::ostringstream out;
  measure::PrintTone(out, Request(measure::OutputFormat::Csv), reading);
  // The row is what follows the header's newline. Its end holds the distortion's kind, the empty
  // percent and the count 0.
  const std::string row = out.str().substr(out.str().find('\n') + 1);
  EXPECT_TRUE(row.ends_with(",tdc,,0\n")) << row;
}

// The first entry has a level; the three after it have none that can be printed, in the order of
// `nulls` in the test below. Keep the two in step.
const std::vector<analysis::SweepEntry> SweepEntries = {
    {250.0, 78.4}, {500.0, std::nullopt}, {750.0, -Infinity}, {1000.0, NotANumber}};

TEST(SweepJson, GivesEachStepsNumbersOrNullsWithTheirReasons) {
  std::ostringstream out;
  measure::PrintSweep(out, Request(measure::OutputFormat::Json), SweepEntries);
  const Json json = ReadStrictJson(out.str());
  EXPECT_EQ(json["channel"], 2);
  EXPECT_EQ(json["level_db"], 80);
  EXPECT_EQ(json["microphone"], 1);
  ASSERT_EQ(json["steps"].size(), 4u) << json;
  const Json& read = json["steps"][0];
  EXPECT_TRUE(SameBits(read["frequency_hz"], 250.0));
  EXPECT_TRUE(SameBits(read["level_db_spl"], 78.4));
  EXPECT_EQ(read["difference_db"], 2) << "80 - 78.4 rounds to 2";
  // Frequency, level and difference; a step with a good level carries no reason members.
  EXPECT_EQ(read.size(), 3u);
  const struct {
    const char* levelReason;
  } nulls[] = {{"the step has no reading"}, {"minus infinity"}, {"not a number"}};
  // nulls[i] belongs to step i + 1, since step 0 is the one with a reading.
  for (std::size_t i = 0; i < std::size(nulls); ++i) {
    const Json& step = json["steps"][i + 1];
    SCOPED_TRACE(step.dump());
    EXPECT_TRUE(step["level_db_spl"].is_null());
    EXPECT_EQ(step["level_db_spl_reason"], nulls[i].levelReason);
    // The difference is taken from the level, so without a level it is null too, with a reason of
    // its own.
    EXPECT_TRUE(step["difference_db"].is_null());
    EXPECT_EQ(step["difference_db_reason"], "the level has no value");
  }
}

TEST(SweepCsv, LeavesTheCellsOfAStepWithoutAReadingEmpty) {
  std::ostringstream out;
  measure::PrintSweep(out, Request(measure::OutputFormat::Csv), {SweepEntries[0], SweepEntries[1]});
  // 80 - 78.4 = 1.6 is printed as 2. The step without a reading keeps both commas, so its row has
  // as many cells as the header.
  EXPECT_EQ(out.str(), "frequency_hz,level_db_spl,difference_db\n250,78.4,2\n500,,\n");
}

}  // namespace
