// The test module's frame against the simulated device: the start-up and close traffic, the
// captions, the Display menu, the version box, the results panel's OK and the timer.
#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversions/Conversions.h"
#include "device/DeviceLibrary.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "simulator/SimulatorControl.h"
#include "testmodule/Glyphs.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Settings.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

namespace {

using case_names::PrintTo;

// --- Start-up ------------------------------------------------------------------------------------

TEST_F(TestModuleForm, StartUpOpensTheDeviceThenSendsLevelsFrequenciesAndAfterAPauseTheTone) {
  // The log's length at each pause shows where the pause fell.
  std::vector<std::pair<int, std::size_t>> pauses;
  // The handler must be in place before Start(), because the pause happens inside it. Each entry
  // pairs the pause's length with the number of device calls logged by then.
  platform::SetSleepHandler([&](int ms) { pauses.emplace_back(ms, CallsMade().size()); });

  Start();

  // The calls due before the pause: opening the device with the calibration program's path, built
  // from the current directory, then the field calls. The size of this list is also the position
  // at which the pause has to fall.
  const Calls before = Joined(
      {{InitializeCall(platform::ReadCurrentDir().path + "/" + device::CalibrationProgramName)},
       StartUpFieldCalls()});
  EXPECT_EQ(CallsMade(), Joined({before, StartUpFinalCalls()}));
  // Comparing the whole list demands exactly one pause, of the right length, after the last field
  // call and before the first of the final calls. A second pause elsewhere in the start-up would
  // fail here.
  EXPECT_EQ(pauses, (std::vector<std::pair<int, std::size_t>>{{StartUpPauseMs, before.size()}}));
  EXPECT_TRUE(messages_.Messages().empty());
  EXPECT_EQ(quorva_sim::LoadedProgram(), quorva_sim::Program::Calibration);
}

// Three of the settings are first moved away from their start values, so that the checks show
// Start() setting them and not merely finding them untouched.
TEST_F(TestModuleForm, StartUpLeavesTheSettingsAtTheirStartValues) {
  DisplayMode = DisplayedResult::Recording;
  SweepRunning = true;
  SpecZoom = 4;

  Start();

  EXPECT_EQ(SampleRate, 24000.0);
  EXPECT_EQ(FFTSize, 8192);
  // 24000 / 8192 = 2.9296875. The divisor is a power of two, so the quotient is exact in a double
  // and can be compared without a tolerance.
  EXPECT_EQ(BinWidth, 2.9296875);
  EXPECT_EQ(FullScaleCounts, 32768.0);
  EXPECT_EQ(FullScaleVolts, 10.0);
  // The sensitivity is 5 only until something is converted to dB SPL: a recording leaves 2000
  // behind, which the Display menu cases below make use of.
  EXPECT_EQ(MicSensitivity, 5.0);
  EXPECT_FALSE(SweepRunning);
  EXPECT_EQ(SweepCount, 0);
  EXPECT_EQ(SpecZoom, 1);
  EXPECT_EQ(TimeZoom, 1);
  EXPECT_EQ(ResultPlotScale, NormalizedResultScale);
  EXPECT_EQ(DisplayMode, DisplayedResult::Nothing);
  EXPECT_EQ(Chn1Frequency, 1000.0);
  EXPECT_EQ(Chn2Frequency, 1000.0);
  EXPECT_EQ(Chn1Intensity, 0);
  EXPECT_EQ(Chn2Intensity, 0);
  EXPECT_FALSE(Chn1On || Chn2On);

  EXPECT_EQ(form_->Edit1.Text(), "1000");
  EXPECT_EQ(form_->Edit3.Text(), "1000");
  EXPECT_EQ(form_->Edit2.Text(), "0");
  EXPECT_EQ(form_->Edit4.Text(), "0");
  // The level bars run opposite to the levels: a level of 0 goes with the bar's highest position.
  EXPECT_EQ(form_->ScrollBar1.Position(), LevelBarMax);
  EXPECT_EQ(form_->ScrollBar2.Position(), LevelBarMax);
  // With both channels off, the first two speed buttons show and the other two are hidden. Each
  // line checks a pair, so a failure does not tell which button of the two was wrong.
  EXPECT_TRUE(form_->SpeedButton1.Visible() && form_->SpeedButton2.Visible());
  EXPECT_FALSE(form_->SpeedButton3.Visible() || form_->SpeedButton4.Visible());
  EXPECT_TRUE(form_->Timer1.Enabled());
  EXPECT_EQ(form_->Timer1.Interval(), RecordTimerIntervalMs);
}

// The working directory the program starts in; the path of the calibration program follows it.
enum class StartFolder { Root, WithoutProgramFile, WithBlanks, LongerThanAPath };

struct StartFolderCase {
  const char* name;
  StartFolder folder;
};

// Derives from the form that is not yet started, since the working directory has to be changed
// before Start() reads it.
class StartedIn : public TestModuleForm, public testing::WithParamInterface<StartFolderCase> {
 protected:
  // Prepares the folder and enters it, but leaves Start() to the test. A failed ASSERT here ends
  // the set-up, and GoogleTest then skips the test body.
  void SetUp() override {
    TestModuleForm::SetUp();
    ASSERT_TRUE(temporary_.isValid());
    std::filesystem::path folder = temporary_.path().toStdString();
    switch (GetParam().folder) {
      case StartFolder::Root:
        // Keeps only the root of the temporary path, for example "/" from "/tmp/abc". This folder
        // exists already, which create_directories below accepts without an error.
        folder = folder.root_path();
        break;
      case StartFolder::WithoutProgramFile:
        break;
      case StartFolder::WithBlanks:
        folder /= "a folder with blanks";
        break;
      // The path grows by names of 40 characters, 41 bytes a step with the separator, until it is
      // longer than the device's limit. Many short names are needed because file systems also
      // limit the length of a single name.
      case StartFolder::LongerThanAPath:
        while (folder.string().size() <= device::MaxPathTextBytes) folder /= std::string(40, 'd');
        break;
    }
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
  }
  // Leaves the folder before the fixture's members are destroyed: temporary_ deletes its directory
  // then, and later tests must not start in a directory that is gone.
  void TearDown() override { std::filesystem::current_path(original_); }

  // Read when the fixture is constructed, which is before SetUp() changes the directory.
  std::filesystem::path original_ = std::filesystem::current_path();
  QTemporaryDir temporary_;
};

TEST_P(StartedIn, OpensTheCalibrationProgramOfTheWorkingDirectoryAndShowsNoMessage) {
  Start();

  ASSERT_FALSE(CallsMade().empty());
  // Asked of the system again instead of kept from SetUp(), because a temporary path that leads
  // through a symbolic link can come back in its resolved form.
  const std::string folder = std::filesystem::current_path().string();
  // The separator is added also after a root, which gives two in a row.
  EXPECT_EQ(CallsMade().front(), InitializeCall(folder + "/" + device::CalibrationProgramName));
  EXPECT_TRUE(messages_.Messages().empty());
  // The rest of the start-up goes on as with the program file.
  EXPECT_EQ(CallsMade().size(), 1 + StartUpFieldCalls().size() + StartUpFinalCalls().size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartedIn,
    testing::Values(StartFolderCase{"Root", StartFolder::Root},
                    StartFolderCase{"WithoutProgramFile", StartFolder::WithoutProgramFile},
                    StartFolderCase{"WithBlanks", StartFolder::WithBlanks},
                    StartFolderCase{"LongerThanAPath", StartFolder::LongerThanAPath}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Close ---------------------------------------------------------------------------------------

struct CloseCase {
  const char* name;
  bool channel1On;
  bool channel2On;
  // The complete device log expected from the close alone; what switching the channels on sent is
  // cleared beforehand.
  Calls calls;
};

// A channel that is off sends nothing when the form closes. With both on at 90, channel 1 goes
// first: its calls carry 0 and channel 2's unchanged 10000, and only the second set carries 0 and
// 0. QV_Close comes last in each row.
const CloseCase CloseCases[] = {
    {"NothingOn", false, false, {"QV_Close"}},
    {"Channel1On", true, false, Joined({ToneCalls(0, 0), {"QV_Close"}})},
    {"Channel2On", false, true, Joined({ToneCalls(0, 0), {"QV_Close"}})},
    {"BothOn", true, true, Joined({ToneCalls(0, 10000), ToneCalls(0, 0), {"QV_Close"}})},
};

class Closing : public StartedForm, public testing::WithParamInterface<CloseCase> {
 protected:
  // The levels are entered before the boxes are checked, so each tone starts at 90. DisplayMode is
  // set to something other than Nothing so that its reset can be seen, and the log is cleared last
  // so that only the close's traffic remains.
  void SwitchOn() {
    form_->Edit2.SetText("90");
    form_->Edit4.SetText("90");
    form_->CheckBox1.SetChecked(GetParam().channel1On);
    form_->CheckBox2.SetChecked(GetParam().channel2On);
    DisplayMode = DisplayedResult::Recording;
    ClearCalls();
  }
  // Shared by both ways of closing, so that they cannot drift apart. It checks the device log, the
  // controls, the globals behind them, and that the simulator no longer has a program loaded.
  void ExpectClosed() {
    EXPECT_EQ(CallsMade(), GetParam().calls);
    EXPECT_TRUE(form_->IsClosed());
    EXPECT_FALSE(form_->CheckBox1.Checked() || form_->CheckBox2.Checked());
    EXPECT_FALSE(Chn1On || Chn2On);
    EXPECT_FALSE(form_->Timer1.Enabled());
    EXPECT_EQ(form_->Timer1.Interval(), 0);
    EXPECT_EQ(DisplayMode, DisplayedResult::Nothing);
    EXPECT_EQ(quorva_sim::LoadedProgram(), quorva_sim::Program::None);
  }
};

TEST_P(Closing, ByTheCloseBoxSwitchesTheChannelsOffThenClosesTheDevice) {
  SwitchOn();
  form_->Close();
  ExpectClosed();
}

TEST_P(Closing, ByExitDoesTheSame) {
  SwitchOn();
  // Triggers the menu item's action, the route a user's choice takes, instead of calling Close()
  // directly.
  form_->Exit1.Action()->trigger();
  ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(Cases, Closing, testing::ValuesIn(CloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Captions and the Display menu ---------------------------------------------------------------

TEST_F(StartedForm, CaptionsAfterStartMirrorTheSettings) {
  const std::vector<std::pair<const TMenuItem*, std::string>> captions = {
      {&form_->StimulusSamplingRate1, "Sampling Rate:    24000 Hz"},
      {&form_->Microphone1, "&Microphone Sensitivity: 5.0000 V/Pa"},
      {&form_->TimeDomain1, "&Time Plot: Standard"},
      {&form_->DistortionCalculation1, "&Distortion Calculation: Harmonic (THD)"},
      {&form_->ResultPlotType1, "&Result Plot Scale: Normalized"},
  };
  for (const auto& [item, caption] : captions) EXPECT_EQ(item->Caption(), caption);
  EXPECT_EQ(form_->Button4.Caption(), "Multifrequency");
}

TEST_F(StartedForm, MultifrequencyButtonReadsStopWhileASweepRuns) {
  SweepRunning = true;
  // The flag alone does not change the button: its caption is worked out from SweepRunning when
  // UpdateCaptions() runs, so code that changes the flag has to call it as well.
  UpdateCaptions();
  EXPECT_EQ(form_->Button4.Caption(), "Stop...");
  SweepRunning = false;
  UpdateCaptions();
  EXPECT_EQ(form_->Button4.Caption(), "Multifrequency");
}

struct MenuCase {
  const char* name;
  // A pointer to member, because the table is built before a form exists; the test applies it to
  // its own form.
  TMenuItem TZidodORE::*item;
  std::int16_t timePlotMode;
  std::int16_t distortionMode;
  double resultPlotScale;
  const char* timePlotCaption;
  const char* distortionCaption;
  const char* resultScaleCaption;
  const char* sensitivityCaption;
};

// Before each choice: Compressed, TDC, a scale of 0, and the sensitivity a recording leaves; the
// captions are still those of the start, apart from the result plot's.
constexpr double ScaleBefore = 0.0;
// Unlike the caption either scale choice writes, so a rewrite is noticed even for Normalized,
// which is already the scale at start.
constexpr const char* ResultCaptionBefore = "Result Plot Type";
constexpr const char* Standard = "&Time Plot: Standard";
constexpr const char* Compressed = "&Time Plot: Compressed";
constexpr const char* Harmonic = "&Distortion Calculation: Harmonic (THD)";
constexpr const char* Total = "&Distortion Calculation: Total (TDC)";
constexpr const char* SensitivityAtStart = "&Microphone Sensitivity: 5.0000 V/Pa";
constexpr const char* SensitivityChanged = "&Microphone Sensitivity: 2000.0000 V/Pa";

// The first four choices refresh the captions from the settings. Standard, for example, changes
// only the time plot, yet its row expects Total and 2000 too, because those were set beforehand
// without a refresh. Absolute and Normalized rewrite only their own caption, so the others still
// read Standard, Harmonic and 5.0000.
const MenuCase MenuCases[] = {
    {"Standard", &TZidodORE::Standard1, StandardTimePlot, TotalDistortion, ScaleBefore, Standard,
     Total, ResultCaptionBefore, SensitivityChanged},
    {"Compressed", &TZidodORE::Compressed1, CompressedTimePlot, TotalDistortion, ScaleBefore,
     Compressed, Total, ResultCaptionBefore, SensitivityChanged},
    {"Harmonic", &TZidodORE::Harmonic1, CompressedTimePlot, HarmonicDistortion, ScaleBefore,
     Compressed, Harmonic, ResultCaptionBefore, SensitivityChanged},
    {"Total", &TZidodORE::All1, CompressedTimePlot, TotalDistortion, ScaleBefore, Compressed, Total,
     ResultCaptionBefore, SensitivityChanged},
    {"Absolute", &TZidodORE::Absolute2, CompressedTimePlot, TotalDistortion, AbsoluteResultScale,
     Standard, Harmonic, AbsoluteScaleCaption, SensitivityAtStart},
    {"Normalized", &TZidodORE::Normalized2, CompressedTimePlot, TotalDistortion,
     NormalizedResultScale, Standard, Harmonic, NormalizedScaleCaption, SensitivityAtStart},
};

class DisplayMenu : public StartedForm, public testing::WithParamInterface<MenuCase> {};

// Every choice repaints at once, so that a change of the distortion or of the result plot's
// scale shows without waiting for the next recording.
TEST_P(DisplayMenu, ChoiceSetsItsSettingAndCaptionAndRepaints) {
  const MenuCase& c = GetParam();
  // Assigned directly, with no call to UpdateCaptions(), so the captions are out of date when the
  // choice is made. That is what shows which of them a choice refreshes.
  TimePlotMode = CompressedTimePlot;
  DistortionMode = TotalDistortion;
  ResultPlotScale = ScaleBefore;
  form_->ResultPlotType1.SetCaption(ResultCaptionBefore);
  MicSensitivity = 2000.0;
  int paints = 0;
  // Counts the paints in place of the form's own handler. The count is read straight after the
  // trigger, so the repaint has to happen within the choice, and once only.
  form_->OnPaint = [&] { ++paints; };

  (form_.get()->*c.item).Action()->trigger();

  EXPECT_EQ(TimePlotMode, c.timePlotMode);
  EXPECT_EQ(DistortionMode, c.distortionMode);
  EXPECT_EQ(ResultPlotScale, c.resultPlotScale);
  EXPECT_EQ(form_->TimeDomain1.Caption(), c.timePlotCaption);
  EXPECT_EQ(form_->DistortionCalculation1.Caption(), c.distortionCaption);
  EXPECT_EQ(form_->ResultPlotType1.Caption(), c.resultScaleCaption);
  EXPECT_EQ(form_->Microphone1.Caption(), c.sensitivityCaption);
  EXPECT_EQ(paints, 1);
  // A menu choice concerns the display alone and sends nothing to the device.
  EXPECT_TRUE(CallsMade().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayMenu, testing::ValuesIn(MenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- DLL version ---------------------------------------------------------------------------------

struct VersionCase {
  const char* name;
  // Without a value there is no text at all, which is a case of its own; one message box is still
  // expected.
  std::optional<std::string> text;
  std::string shown;
};

// The limit is 255 bytes. A text of exactly that length passes whole; 254 letters followed by
// "wxyz" make 258 bytes, of which the last three are dropped and the "w" stays.
const VersionCase VersionCases[] = {
    {"Plain", "Quorva 2.5", "Quorva 2.5"},
    {"Longest", std::string(255, 'v'), std::string(255, 'v')},
    {"CutAfter255Bytes", std::string(254, 'v') + "wxyz", std::string(254, 'v') + "w"},
    {"Empty", std::string(), ""},
    {"NullAddress", std::nullopt, ""},
};

class DllVersion : public StartedForm, public testing::WithParamInterface<VersionCase> {};

TEST_P(DllVersion, ButtonShowsTheLibrarysTextVerbatim) {
  quorva_sim::Config config;
  config.versionText = GetParam().text;
  // The device gets its version text after the form has started, so the box can show it only if
  // the library is asked at the click.
  quorva_sim::ResetDevice(config);

  QTest::mouseClick(form_->Button12.Widget(), Qt::LeftButton);

  EXPECT_EQ(messages_.Messages(), std::vector<std::string>{GetParam().shown});
  EXPECT_EQ(CallsMade(), Calls{"QV_DLLVer"});
}

INSTANTIATE_TEST_SUITE_P(Cases, DllVersion, testing::ValuesIn(VersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Results panel -------------------------------------------------------------------------------

TEST_F(StartedForm, OkHidesTheResultsPanelWhichKeepsItsPlaceAndLines) {
  form_->Panel3.SetLeft(20);
  form_->ListBox1.Add("a line");
  form_->Panel3.Show();

  QTest::mouseClick(form_->Button7.Widget(), Qt::LeftButton);

  EXPECT_FALSE(form_->Panel3.Visible());
  EXPECT_EQ(form_->Panel3.Left(), 20);
  // OK only hides the panel. The list keeps its lines until a table is shown again and replaces
  // them.
  EXPECT_EQ(form_->ListBox1.Count(), 1);
}

// --- Timer ---------------------------------------------------------------------------------------

struct TickCase {
  const char* name;
  bool recordContinuously;
  bool recordingInProgress;
  int recordings;
};

const TickCase TickCases[] = {
    {"Unchecked", false, false, 0},
    {"Checked", true, false, 1},
    {"CheckedDuringARecording", true, true, 0},
};

class TimerTick : public StartedForm, public testing::WithParamInterface<TickCase> {};

TEST_P(TimerTick, RecordsWhenRecordContinuouslyIsCheckedAndNoRecordingIsInProgress) {
  const TickCase& c = GetParam();
  int recordings = 0;
  // The counter takes the place of the button's handler, so no real recording runs. It also pins
  // down the route: a tick has to record through Button3, or nothing is counted.
  form_->Button3.OnClick = [&] { ++recordings; };
  form_->RecordCont.SetChecked(c.recordContinuously);
  RecordingInProgress = c.recordingInProgress;

  // Called directly, so the test does not wait for the timer's interval.
  form_->Timer1.OnTimer();

  EXPECT_EQ(recordings, c.recordings);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerTick, testing::ValuesIn(TickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Glyphs --------------------------------------------------------------------------------------

bool HasInk(const platform::TPixelArt& art, TColor color) {
  // A colour counts only if it is drawn: a palette entry whose key appears in no row is passed
  // over, and the search goes on in case another entry has the same colour.
  for (const platform::TPixelArt::Ink& ink : art.palette) {
    if (!(ink.color == color)) continue;
    for (const std::string& row : art.rows)
      if (row.find(ink.key) != std::string::npos) return true;
  }
  return false;
}

TEST(Glyphs, AreLoudspeakersOf25By25WithTheirSquareAndOnlyTheOnGlyphHasWaves) {
  struct GlyphCase {
    const char* name;
    const platform::TPixelArt& art;
    TColor square;
    bool waves;
  };
  const GlyphCase cases[] = {{"off", SpeakerOffGlyph(), clBlue, false},
                             {"on", SpeakerOnGlyph(), clRed, true}};
  for (const GlyphCase& c : cases) {
    // Both glyphs go through the same checks, so the name is added to any failure message to tell
    // them apart.
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.art.rows.size(), static_cast<std::size_t>(GlyphSize));
    for (const std::string& row : c.art.rows) EXPECT_EQ(row.size(), std::size_t{GlyphSize});
    EXPECT_TRUE(HasInk(c.art, c.square));
    EXPECT_TRUE(HasInk(c.art, clBlack));
    // Works in both directions: green must be present in the on glyph and absent from the off
    // glyph.
    EXPECT_EQ(HasInk(c.art, clGreen), c.waves);
  }
}

}  // namespace
