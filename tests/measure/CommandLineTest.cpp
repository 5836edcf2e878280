// quorva-measure's command line: wrong arguments with their messages and exit code, the help,
// and the numbers of the CSV and JSON outputs as a strict parser reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/measure/MeasureRun.h"
#include "tests/measure/Tables.h"

namespace {

// The shell sees this code for any command line that cannot be carried out.
constexpr int ExitBadArguments = 2;

// The message is held without the program's name before it; the test adds that.
struct BadArguments {
  const char* name;
  QStringList arguments;
  const char* message;
};

// Found by the test library through the type's namespace, so a failed case is shown by its name.
void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.name; }

// Complete and valid as it stands. A case that adds to it is therefore wrong only in what it adds.
const QStringList Tone = {"tone", "--channel", "1", "--frequency", "1000", "--level", "80"};

class WrongCommandLine : public testing::TestWithParam<BadArguments> {};

TEST_P(WrongCommandLine, IsNamedWithTheUsageAndExitCode2BeforeTheDeviceIsTouched) {
  const BadArguments& c = GetParam();
  const MeasureRun run = RunMeasure(c.arguments);
  EXPECT_EQ(run.exitCode, ExitBadArguments);
  const std::vector<std::string> lines = SplitLines(run.err);
  // Both lines are read by index below, so there must be at least two.
  ASSERT_GE(lines.size(), 2u) << run.err;
  // The whole line is compared, so a message with more or less text than the case states fails.
  EXPECT_EQ(lines[0], std::string("quorva-measure: ") + c.message);
  EXPECT_EQ(lines[1],
            "usage: quorva-measure tone --channel 1|2 --frequency HZ --level DB [options]");
  // Messages go to the error output alone; a script that reads the results gets nothing instead of
  // half a table.
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.trace.empty()) << "the device was called";
}

// The numbers lie close to the limits, as 249.9 and 12000.5 do for 250 to 12000 Hz. 1e999 is too
// large for a double and must not pass as infinity. A level of 0 dB is wrong for a sweep, which
// starts at 1 dB, but in range for a tone. The joined form "--level=70" counts as the same option
// as "--level 80", so it is a repeat. The names become test names and must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongCommandLine,
    testing::Values(
        BadArguments{"NoCommand", {}, "a command is needed: tone or sweep"},
        BadArguments{"UnknownCommand", {"measure", "--channel", "1"}, "unknown command 'measure'"},
        BadArguments{"MissingValue",
                     {"tone", "--channel", "1", "--frequency", "1000", "--level"},
                     "--level needs a value"},
        BadArguments{"InfiniteFrequency",
                     {"tone", "--channel", "1", "--frequency", "1e999", "--level", "80"},
                     "--frequency: '1e999' is not a finite number"},
        BadArguments{"TrailingText",
                     {"tone", "--channel", "1", "--frequency", "1000", "--level", "12abc"},
                     "--level: '12abc' is not a number"},
        BadArguments{"Channel3",
                     {"tone", "--channel", "3", "--frequency", "1000", "--level", "80"},
                     "--channel: 3 is neither 1 nor 2"},
        BadArguments{"NegativeLevel",
                     {"tone", "--channel", "1", "--frequency", "1000", "--level", "-5"},
                     "--level: -5 is outside 0 to 100 dB"},
        BadArguments{"FrequencyAbove12000Hz",
                     {"tone", "--channel", "1", "--frequency", "12000.5", "--level", "80"},
                     "--frequency: 12000.5 is outside 250 to 12000 Hz"},
        BadArguments{"FrequencyTheWindowDoesNotSend",
                     {"tone", "--channel", "1", "--frequency", "249.9", "--level", "80"},
                     "--frequency: 249.9 is outside 250 to 12000 Hz"},
        BadArguments{"LevelNotWhole",
                     {"tone", "--channel", "1", "--frequency", "1000", "--level", "80.5"},
                     "--level: 80.5 is not a whole number"},
        BadArguments{"SweepAtZeroDb",
                     {"sweep", "--channel", "1", "--level", "0"},
                     "--level: 0 is outside 1 to 100 dB"},
        BadArguments{"MissingFrequency",
                     {"tone", "--channel", "1", "--level", "80"},
                     "tone needs --frequency"},
        BadArguments{"OptionOfTheOtherCommand",
                     {"sweep", "--channel", "1", "--level", "80", "--frequency", "1000"},
                     "sweep takes no --frequency"},
        BadArguments{"UnknownOption", Tone + QStringList{"--volume", "3"},
                     "unknown option '--volume'"},
        BadArguments{"GivenTwice", Tone + QStringList{"--level=70"}, "--level is given twice"},
        BadArguments{"StrayArgument", Tone + QStringList{"now"}, "unexpected argument 'now'"},
        BadArguments{"Microphone0", Tone + QStringList{"--mic", "0"},
                     "--mic: 0 is neither 1 nor 2"},
        BadArguments{"NegativeSettleTime", Tone + QStringList{"--settle-ms", "-1"},
                     "--settle-ms: -1 is outside 0 to 3600000 ms"},
        BadArguments{"UnknownDistortion", Tone + QStringList{"--distortion", "imd"},
                     "--distortion: 'imd' is neither thd nor tdc"},
        BadArguments{"UnknownFormat", Tone + QStringList{"--format", "xml"},
                     "--format: 'xml' is none of text, csv and json"},
        BadArguments{"EmptySpectrumFile", Tone + QStringList{"--spectrum="},
                     "--spectrum needs a file name"}),
    [](const testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

// The second command line asks for channel 3, which is an error by itself. Help has to win over
// it: exit code 0, the text on the standard output and no message.
TEST(Help, IsPrintedWithTheExitCodesAndNothingIsMeasured) {
  for (const QStringList& arguments :
       {QStringList{"--help"}, QStringList{"tone", "--channel", "3", "--help"}}) {
    const MeasureRun run = RunMeasure(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("usage: quorva-measure tone")) << run.out;
    EXPECT_NE(run.out.find("Exit codes:"), std::string::npos);
    EXPECT_NE(run.out.find("  3    a recording failed"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.trace.empty());
  }
}

// The program's help names every command, and each command's own help tells of it.
TEST(Help, ListsEveryCommandAndEachHasItsOwn) {
  const MeasureRun top = RunMeasure({"--help"});
  // The search for the commands starts here, so a name in the usage lines above does not count as
  // listed.
  const std::size_t commands = top.out.find("Commands:\n");
  ASSERT_NE(commands, std::string::npos) << top.out;
  EXPECT_NE(top.out.find("COMMAND --help"), std::string::npos);
  for (const char* command : {"tone", "sweep", "run", "mask", "results", "calibrations"}) {
    SCOPED_TRACE(command);
    // The line break and two blanks before the name and the blank after it make it the first word
    // of a line in the list; "run" inside another word does not match.
    EXPECT_NE(top.out.find("\n  " + std::string(command) + " ", commands), std::string::npos);
    const MeasureRun own = RunMeasure({command, "--help"});
    EXPECT_EQ(own.exitCode, 0);
    EXPECT_NE(own.out.find("quorva-measure " + std::string(command)), std::string::npos);
    EXPECT_TRUE(own.trace.empty());
  }
}

// 750 Hz lies on bin 750 × 8192 / 24000 = 256 of the spectrum, so the tone's level is not spread
// between bins and can be compared closely.
TEST(JsonOutput, OfAToneReadsAsOneObjectWithItsNumbers) {
  const MeasureRun run = RunMeasure({"tone", "--channel", "1", "--frequency", "750", "--level",
                                     "90", "--format", "json", "--settle-ms", "0"},
                                    SimulatorModel("ideal", 1));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const JsonFields fields = ParseJson(run.out);
  std::vector<std::string> names;
  for (const auto& [name, value] : fields) names.push_back(name);
  // The fields come in alphabetical order, not in the order in which they were printed. The list
  // is complete, so a field that is added or renamed must be changed here too.
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "channel", "distortion", "distortion_bins", "distortion_percent", "frequency_hz",
                "level_db", "max_frequency_hz", "max_level_db_spl", "microphone", "stimulus_bin",
                "stimulus_frequency_hz", "stimulus_level_db_spl", "time_level_db_spl"}));
  EXPECT_EQ(fields.at("channel"), "1");
  EXPECT_EQ(fields.at("microphone"), "1");
  // The parser marks a JSON string with "str:" and leaves a number as its text. So this also shows
  // that the value is quoted, and the lines around it that theirs are not.
  EXPECT_EQ(fields.at("distortion"), "str:thd");
  EXPECT_EQ(fields.at("stimulus_bin"), "256");
  // The 15th harmonic is at 15 × 256 = 3840 and the 16th at 4096, which is already past the last
  // bin counted.
  EXPECT_EQ(fields.at("distortion_bins"), "14") << "harmonics 2 to 15 of bin 256 lie below 4096";
  EXPECT_NEAR(CsvNumber(fields.at("max_level_db_spl")), 90.0, 0.05);
  // The fundamental is the strongest bin of the spectrum, so both fields must print the same text.
  EXPECT_EQ(fields.at("stimulus_level_db_spl"), fields.at("max_level_db_spl"));
  EXPECT_EQ(CsvNumber(fields.at("max_frequency_hz")), 750.0);
  EXPECT_EQ(CsvNumber(fields.at("stimulus_frequency_hz")), 750.0);
  EXPECT_GT(CsvNumber(fields.at("distortion_percent")), 0.0);
}

// 6000 Hz is bin 2048. Its second harmonic falls on 4096, the end of the spectrum, so no bin is
// left to sum.
TEST(JsonOutput, OfAToneWithoutHarmonicsInTheSpectrumHasNoDistortionValue) {
  const MeasureRun run = RunMeasure({"tone", "--channel", "1", "--frequency", "6000", "--level",
                                     "90", "--format", "json", "--settle-ms", "0"},
                                    SimulatorModel("ideal", 1));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const JsonFields fields = ParseJson(run.out);
  // Null and not 0, which would read as a tone without distortion.
  EXPECT_EQ(fields.at("distortion_percent"), "null");
  EXPECT_EQ(fields.at("distortion_bins"), "0");
}

TEST(JsonOutput, OfASweepHoldsItsElevenStepsInOrder) {
  const MeasureRun run = RunMeasure(
      {"sweep", "--channel", "1", "--level", "80", "--format", "json", "--settle-ms", "0"},
      SimulatorModel("ideal", 1));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const JsonFields fields = ParseJson(run.out);
  // Three fields for the whole sweep and three for each of its eleven steps, 36 in all; nested
  // ones are counted singly by their full path.
  EXPECT_EQ(fields.size(), 3u + 11u * 3u);
  EXPECT_EQ(fields.at("level_db"), "80");
  const double frequencies[] = {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000};
  for (int s = 0; s < 11; ++s) {
    // The parser names a field inside the list by its place, as in "steps[0].frequency_hz".
    const std::string step = "steps[" + std::to_string(s) + "].";
    EXPECT_EQ(CsvNumber(fields.at(step + "frequency_hz")), frequencies[s]);
    const double level = CsvNumber(fields.at(step + "level_db_spl"));
    // A flat ideal path reads 80 dB SPL on a bin and up to half a dB less between bins.
    EXPECT_NEAR(level, 79.75, 0.3) << step;
    // The difference is the level set less the level read, rounded to a whole dB. A step read at
    // 79.6 dB gives 0.4 and so 0.
    EXPECT_EQ(CsvNumber(fields.at(step + "difference_db")), std::round(80.0 - level)) << step;
  }
}

// A null without a reason would leave a reader guessing, so the rule is tested on commands at the
// edges of the range: the highest frequency and level, and a sweep at the lowest level.
TEST(JsonOutput, OfTheDefaultModelReadsStrictlyWithAReasonBesideEveryNull) {
  const QStringList runs[] = {
      {"tone", "--channel", "2", "--frequency", "1000", "--level", "60", "--mic", "1",
       "--distortion", "tdc"},
      {"tone", "--channel", "1", "--frequency", "12000", "--level", "100"},
      {"sweep", "--channel", "2", "--level", "1"},
  };
  for (const QStringList& run : runs) {
    SCOPED_TRACE(run.join(' ').toStdString());
    const MeasureRun measured = RunMeasure(
        run + QStringList{"--format", "json", "--settle-ms", "0"}, SimulatorModel("default", 7));
    ASSERT_EQ(measured.exitCode, 0) << measured.err;
    const JsonFields fields = ParseJson(measured.out);
    for (const auto& [name, value] : fields) {
      if (value != "null") continue;
      // The reason stands under the same path with "_reason" added, so the rule also holds inside
      // the steps of a sweep. It must be a string.
      const auto reason = fields.find(name + "_reason");
      EXPECT_TRUE(reason != fields.end() && reason->second.starts_with("str:")) << name;
    }
    // 12000 Hz has no harmonic below the spectrum's end.
    if (run.contains("12000")) {
      EXPECT_EQ(fields.at("distortion_percent_reason"),
                "str:no harmonic of the fundamental lies in the spectrum");
    }
  }
}

TEST(CsvOutput, OfAToneIsAHeaderAndOneRowWithUnitsInTheColumnNames) {
  const MeasureRun run =
      RunMeasure({"tone", "--channel", "2", "--frequency", "1500", "--level", "70", "--distortion",
                  "tdc", "--format", "csv", "--settle-ms", "0"},
                 SimulatorModel("ideal", 1));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CsvTable table = ParseCsv(run.out);
  // The order counts here, unlike for JSON: a reader that takes columns by their place would break
  // if two were swapped.
  EXPECT_EQ(table.header,
            (std::vector<std::string>{
                "channel", "frequency_hz", "level_db", "microphone", "max_frequency_hz",
                "max_level_db_spl", "time_level_db_spl", "stimulus_bin", "stimulus_frequency_hz",
                "stimulus_level_db_spl", "distortion", "distortion_percent", "distortion_bins"}));
  // The lookup below reads the first row without a check of its own, so there must be one.
  ASSERT_EQ(table.rows.size(), 1u);
  // Finds the column by its name in the header, so the values below do not depend on the order.
  const auto cell = [&](const char* name) { return table.rows[0][CsvColumn(table, name)]; };
  EXPECT_EQ(cell("microphone"), "2") << "the channel's own microphone by default";
  EXPECT_EQ(cell("distortion"), "tdc");
  EXPECT_EQ(cell("distortion_bins"), "30");
  EXPECT_NEAR(CsvNumber(cell("stimulus_level_db_spl")), 70.0, 0.05);
}

}  // namespace
