// quorva-measure against the window: the same actions on the simulated device with the same
// model and seed give the same device traffic, the same readout lines, the same spectrum and the
// same sweep levels, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/LevelAnalysis.h"
#include "conversions/Conversions.h"
#include "simulator/SimulatorControl.h"
#include "testmodule/Analysis.h"
#include "testmodule/ProgramState.h"
#include "testmodule/ToneOutput.h"
#include "tests/measure/MeasureRun.h"
#include "tests/measure/Tables.h"
#include "tests/testmodule/TestModuleFixture.h"

using conversions::IntToStr;
using conversions::RoundHalfEven;
using device::OutputChannel;

namespace {

// Where the spectrum plot writes its readouts (X0 = 5, Y0 = 40): the distortion line, the
// summary line, and the measured bin's readout beside BinBar.
constexpr int ReadoutLeft = 15;
// TextAt compares coordinates exactly, so these must equal the positions the plot writes at; a
// readout drawn one pixel away comes back as nullopt, not as a near match.
constexpr int DistortionLineTop = 5;
constexpr int SummaryLineTop = 25;
constexpr int MeasuredBinLeft = 435;

// Names one device model twice: `model` is the text handed to SimulatorModel for the console run,
// `simulated` the value that configures the device under the window. Both must mean the same
// model, or the two sides measure different devices.
struct ModelCase {
  const char* model;
  quorva_sim::Model simulated;
  int seed;
};
constexpr ModelCase Ideal{"ideal", quorva_sim::Model::Ideal, 1};

// The frequency is kept as text because the same characters go into the window's field and onto
// the command line, so both sides have to read spellings such as "1e3" alike. A distortion of
// "tdc" makes the test click All1; with another value the window keeps its start-up choice.
struct ToneCase {
  const char* name;
  std::int16_t channel;
  const char* frequency;
  std::int16_t level;
  std::int16_t microphone;
  const char* distortion;
  ModelCase model;
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages instead
// of the struct's raw bytes.
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

// The window started against a device of `model`, with its start-up's calls put aside.
class AgainstTheWindow : public TestModuleForm {
 protected:
  // The device is reset with the model and seed before Start, so that the window's start-up
  // already talks to the configured device.
  void StartWith(const ModelCase& model) {
    quorva_sim::Config config;
    config.model = model.simulated;
    config.seed = static_cast<std::uint64_t>(model.seed);
    quorva_sim::ResetDevice(config);
    Start();
    ASSERT_FALSE(CallsMade().empty());
    // Only the first start-up call is kept. AsConsoleTrace puts it in front of the window's later
    // calls, because the console's trace opens with its own initialize call.
    initializeCall_ = CallsMade().front();
    ClearCalls();
  }
  // What the console program's trace holds for the window's calls since the start-up.
  Calls AsConsoleTrace(const Calls& calls) const { return Joined({{initializeCall_}, calls}); }
  // The text the canvas last wrote at (x, y).
  std::optional<std::string> TextAt(int x, int y) const {
    // The loop runs on after a match, so a later text at the same place replaces an earlier one.
    // With no match the result stays empty, which equals no console line.
    std::optional<std::string> text;
    for (const platform::TTextJournalEntry& entry : form_->Canvas().TextJournal())
      if (entry.x == x && entry.y == y) text = entry.text;
    return text;
  }
  // The options that tone and sweep share. The caller puts the subcommand, and any options of its
  // own, in front of them.
  static QStringList Common(std::int16_t channel, std::int16_t level, std::int16_t microphone) {
    return {"--channel", QString::number(channel),    "--level",     QString::number(level),
            "--mic",     QString::number(microphone), "--settle-ms", "0"};
  }

  // Empty until StartWith has run, so AsConsoleTrace is of use only after it.
  std::string initializeCall_;
};

class ToneAgainstTheWindow : public AgainstTheWindow,
                             public testing::WithParamInterface<ToneCase> {};

// Works the window first and copies its results, then runs the console program twice with the same
// settings: once as text with a spectrum file, once as CSV. Each run gets the same model and seed,
// which is what makes exact comparison possible.
TEST_P(ToneAgainstTheWindow, GivesTheWindowsTrafficReadoutsAndSpectrum) {
  const ToneCase& c = GetParam();
  StartWith(c.model);
  TZidodORE& form = *form_;
  // The bar is moved to the bin of the stimulus frequency, so the readout beside it is the one to
  // hold against the console's third line.
  const std::optional<std::int32_t> bin =
      analysis::FundamentalBinOf(c.frequency, analysis::BinWidthHz);
  ASSERT_TRUE(bin);
  if (c.microphone == 2) form.RadioButton2.SetChecked(true);
  if (std::string(c.distortion) == "tdc") form.All1.Click();
  form.BinBar.SetPosition(*bin);
  // Puts aside any calls caused by choosing the microphone, the distortion kind and the bin, so
  // the recorded traffic begins with the tone itself.
  ClearCalls();

  // The calls are compared as an ordered list, so the order of these actions matters: frequency,
  // level, switching on, then measuring.
  const ToneChannel channel = ToneChannelOf(form, static_cast<OutputChannel>(c.channel));
  channel.frequencyField.SetText(c.frequency);
  channel.levelField.SetText(IntToStr(c.level));
  channel.onBox.SetChecked(true);
  form.Button3.Click();
  // Listed in the order in which the console has to print them: distortion, summary, measured bin.
  const std::vector<std::optional<std::string>> windowLines = {
      TextAt(ReadoutLeft, DistortionLineTop), TextAt(ReadoutLeft, SummaryLineTop),
      TextAt(MeasuredBinLeft, form.BinBar.Top())};
  // Results are copied before the channel is switched off and the form closed, so that they
  // describe the measurement and not what those steps leave behind.
  const SignalArray windowSpectrum = Spectrum;
  const SpectralMaximum windowMaximum = ReadSpectralMaximum();
  const std::optional<DistortionAnalysis> windowDistortion = ReadDistortion({});
  // Switching off and closing belong to the compared traffic, since the console's trace also ends
  // with a silenced tone and QV_Close. The calls are therefore read only after both.
  channel.onBox.SetChecked(false);
  form.Close();
  const Calls windowCalls = CallsMade();

  const ScratchFolder scratch;
  const std::filesystem::path spectrumFile = scratch.Path() / "spectrum.csv";
  const QStringList arguments =
      QStringList{"tone", "--frequency", c.frequency, "--distortion", c.distortion} +
      Common(c.channel, c.level, c.microphone);
  const MeasureRun text = RunMeasure(
      arguments + QStringList{"--spectrum", QString::fromStdString(spectrumFile.string())},
      SimulatorModel(c.model.model, c.model.seed));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.trace, AsConsoleTrace(windowCalls));

  // Wrapped in optional to match windowLines, so a readout the window never wrote shows up as an
  // ordinary mismatch. The comparison also fixes the number of lines at three.
  std::vector<std::optional<std::string>> consoleLines;
  for (const std::string& line : SplitLines(text.out)) consoleLines.emplace_back(line);
  EXPECT_EQ(consoleLines, windowLines);

  const CsvTable spectrum = ParseCsv(ReadFileText(spectrumFile));
  EXPECT_EQ(spectrum.header, (std::vector<std::string>{"frequency_hz", "level_db_spl"}));
  // Bins run from 0 to HighestBin inclusive, hence the one extra row. It is an ASSERT because the
  // loop below indexes the rows by bin.
  ASSERT_EQ(spectrum.rows.size(), static_cast<std::size_t>(analysis::HighestBin + 1));
  for (int i = 0; i <= analysis::HighestBin; ++i) {
    const std::vector<std::string>& row = spectrum.rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(CsvNumber(row[0]), i * BinWidth) << "bin " << i;
    // Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0 and lets equal NaNs
    // match. The file must therefore hold enough digits to give back the very same double.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(CsvNumber(row[1])),
              std::bit_cast<std::uint64_t>(windowSpectrum[static_cast<std::size_t>(i)]))
        << "bin " << i;
  }

  const MeasureRun csv = RunMeasure(arguments + QStringList{"--format", "csv"},
                                    SimulatorModel(c.model.model, c.model.seed));
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const CsvTable row = ParseCsv(csv.out);
  ASSERT_EQ(row.rows.size(), 1u);
  // Looks a cell up by its header name, so this test does not depend on the column order. The
  // single row was asserted just before.
  const auto cell = [&](const char* name) { return row.rows[0][CsvColumn(row, name)]; };
  // Guards both optionals, which are dereferenced without a further check below.
  ASSERT_TRUE(windowDistortion && windowDistortion->FundamentalBin);
  const analysis::DistortionAnalysis& distortion = *windowDistortion;
  EXPECT_EQ(CsvNumber(cell("max_frequency_hz")), windowMaximum.MaxBin * BinWidth);
  EXPECT_EQ(CsvNumber(cell("max_level_db_spl")), windowMaximum.MaxLevel);
  EXPECT_EQ(CsvNumber(cell("time_level_db_spl")), windowMaximum.TimeLevel);
  EXPECT_EQ(CsvNumber(cell("stimulus_bin")), *distortion.FundamentalBin);
  EXPECT_EQ(CsvNumber(cell("stimulus_level_db_spl")),
            windowSpectrum[static_cast<std::size_t>(*distortion.FundamentalBin)]);
  // With no distortion bins there is no percentage to report, so the cell must be empty; CsvNumber
  // would fail the test on such a cell.
  EXPECT_EQ(CsvNumber(cell("distortion_bins")), distortion.DistortionBins);
  if (distortion.DistortionBins > 0)
    EXPECT_EQ(CsvNumber(cell("distortion_percent")), distortion.DistortionPercent);
  else
    EXPECT_EQ(cell("distortion_percent"), "");
}

// The last argument turns each case's name into the test's suffix, so the names must be unique and
// hold only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToneAgainstTheWindow,
    testing::Values(
        ToneCase{"Channel1At750HzIdeal", 1, "750", 90, 1, "thd", Ideal},
        ToneCase{"Channel1TdcBetweenBins",
                 1,
                 "1000.4",
                 70,
                 1,
                 "tdc",
                 {"default", quorva_sim::Model::Default, 7}},
        ToneCase{
            "ExponentText", 1, "1e3", 60, 1, "thd", {"default", quorva_sim::Model::Default, 5}},
        ToneCase{"Channel2OnMicrophone2",
                 2,
                 "3000",
                 80,
                 2,
                 "thd",
                 {"default", quorva_sim::Model::Default, 3}},
        ToneCase{"Channel2CrosstalkWithoutThd",
                 2,
                 "6000",
                 85,
                 1,
                 "thd",
                 {"default", quorva_sim::Model::Default, 11}}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

// Carries no frequency, because the sweep goes through its own steps; their frequencies are read
// from SweepResults.
struct SweepCase {
  const char* name;
  std::int16_t channel;
  std::int16_t level;
  std::int16_t microphone;
  ModelCase model;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepAgainstTheWindow : public AgainstTheWindow,
                              public testing::WithParamInterface<SweepCase> {};

// One window sweep is held against two console runs: the text run for the printed table, the CSV
// run for the traffic and the exact levels. SweepResults is read only in the last loop, so it must
// still hold the window's sweep after the form has closed and both runs have ended.
TEST_P(SweepAgainstTheWindow, GivesTheWindowsTrafficLevelsAndTable) {
  const SweepCase& c = GetParam();
  StartWith(c.model);
  TZidodORE& form = *form_;
  if (c.microphone == 2) form.RadioButton2.SetChecked(true);
  ClearCalls();

  const ToneChannel channel = ToneChannelOf(form, static_cast<OutputChannel>(c.channel));
  channel.levelField.SetText(IntToStr(c.level));
  channel.onBox.SetChecked(true);
  form.Button4.Click();
  form.ShowLastSpectra1.Click();
  std::vector<std::string> windowTable;
  for (int i = 0; i < form.ListBox1.Count(); ++i) windowTable.push_back(form.ListBox1.Item(i));
  form.Close();
  const Calls windowCalls = CallsMade();
  ASSERT_EQ(windowTable.size(), 13u) << "the heading, the click row and eleven steps";
  // The console lists the steps alone, without entry 0, which no sweep writes.
  windowTable.erase(windowTable.begin() + 1);

  const QStringList common = QStringList{"sweep"} + Common(c.channel, c.level, c.microphone);
  const MeasureRun text = RunMeasure(common, SimulatorModel(c.model.model, c.model.seed));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(SplitLines(text.out), windowTable);
  EXPECT_EQ(text.err, "") << "no progress line when standard error is no terminal";

  const MeasureRun csv = RunMeasure(common + QStringList{"--format", "csv"},
                                    SimulatorModel(c.model.model, c.model.seed));
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(csv.trace, AsConsoleTrace(windowCalls));
  const CsvTable table = ParseCsv(csv.out);
  EXPECT_EQ(table.header,
            (std::vector<std::string>{"frequency_hz", "level_db_spl", "difference_db"}));
  ASSERT_EQ(table.rows.size(), 11u);
  // Counts from 1 because entry 0 of SweepResults is no step: step 1 is held against rows[0] and
  // step 11 against rows[10].
  for (std::size_t s = 1; s <= table.rows.size(); ++s) {
    const std::vector<std::string>& row = table.rows[s - 1];
    ASSERT_TRUE(SweepResults[s].Level);
    EXPECT_EQ(CsvNumber(row[0]), SweepResults[s].Frequency);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(CsvNumber(row[1])),
              std::bit_cast<std::uint64_t>(*SweepResults[s].Level))
        << "step " << s;
    // The difference is the set level minus the measured one, so a step that comes out too quiet
    // is positive: 80 set and 78 measured give 2.
    EXPECT_EQ(CsvNumber(row[2]), RoundHalfEven(c.level - *SweepResults[s].Level));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepAgainstTheWindow,
    testing::Values(
        SweepCase{"Channel1Ideal", 1, 80, 1, Ideal},
        SweepCase{"Channel2OnMicrophone2", 2, 70, 2, {"default", quorva_sim::Model::Default, 4}}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// The window's actions written out: the console's traffic is the test module's, command for
// command, and not merely the same as whatever the window does.
TEST(ToneTraffic, IsTheTestModulesCommandsInOrder) {
  // Runs the console alone against a written list, so a change that altered the window and the
  // console alike would still be caught here.
  const MeasureRun run = RunMeasure(
      {"tone", "--channel", "2", "--frequency", "750", "--level", "70", "--settle-ms", "0"},
      SimulatorModel("ideal", 1));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.trace.empty());
  // The first call is left out because it carries a file path; its start and end are checked
  // separately below. The trace was asserted not empty, without which begin() + 1 would be
  // invalid.
  EXPECT_EQ(Calls(run.trace.begin() + 1, run.trace.end()),
            Joined({FrequencyCalls(112, 750),
                    ToneCalls(0, 0),
                    ToneCalls(0, 0),
                    ToneCalls(0, 1000),
                    {"QV_DSPFuncTx 201 0", "QV_DSPFuncRx 201 32760", "QV_GetIntArray 8190"},
                    ToneCalls(0, 0),
                    {"QV_Close"}}));
  EXPECT_TRUE(run.trace.front().starts_with("QV_Initialize ")) << run.trace.front();
  EXPECT_TRUE(run.trace.front().ends_with("/Calib102.OUT")) << run.trace.front();
}

}  // namespace
