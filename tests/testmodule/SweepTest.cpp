// The multifrequency sweep against the simulated device in virtual time: its device traffic,
// the entries it stores and the levels read, the channel choice, the stop request, a window
// closed during a sweep, failed recordings, and the results table.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Sweep.h"
#include "device/DspFunctions.h"
#include "platform/System.h"
#include "simulator/SimulatorControl.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Recording.h"
#include "testmodule/Settings.h"
#include "testmodule/Sweep.h"
#include "testmodule/ToneOutput.h"
#include "testmodule/display/SweepPlot.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

using device::Channel1FrequencyFunction;
using device::Channel2FrequencyFunction;
using device::FullLevel;
using device::FullLevelAmplitude;
using device::OutputChannel;
using device::RecordPauseMs;

namespace {

using case_names::PrintTo;

constexpr double SweepBinWidth = 24000.0 / 8192;
constexpr std::int32_t Steps = analysis::SweepSteps;

// A sweep's pauses, counted from 1: step s waits before its recording, in it, and after it.
std::size_t BeforeRecording(std::int32_t step) { return 3 * static_cast<std::size_t>(step) - 2; }
std::size_t AfterStep(std::int32_t step) { return 3 * static_cast<std::size_t>(step); }

// The virtual clock, which also runs an action during a chosen pause: what a user does while
// the window thread waits, or a look at the state at that moment.
class PauseActions {
 public:
  PauseActions() {
    platform::SetSleepHandler([this](int ms) {
      pauses_.push_back(ms);
      const auto action = actions_.find(pauses_.size());
      if (action != actions_.end()) action->second();
    });
  }
  ~PauseActions() { platform::SetSleepHandler({}); }
  PauseActions(const PauseActions&) = delete;
  PauseActions& operator=(const PauseActions&) = delete;

  void During(std::size_t pause, std::function<void()> action) {
    actions_[pause] = std::move(action);
  }
  void Restart() {
    pauses_.clear();
    actions_.clear();
  }
  const std::vector<int>& Pauses() const { return pauses_; }

 private:
  std::vector<int> pauses_;
  std::map<std::size_t, std::function<void()>> actions_;
};

// A click made now reaches the button when the window next processes its messages.
void QueueClick(TControl& control) {
  QWidget* widget = control.Widget();
  const QPointF at = QRectF(widget->rect()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at),
                                                        Qt::LeftButton, held, Qt::NoModifier));
  }
}

// An action of the user's that the window carries out when it next processes its messages;
// dropped with the form.
void Queue(TForm& form, std::function<void()> action) {
  QMetaObject::invokeMethod(form.Widget(), std::move(action), Qt::QueuedConnection);
}

Calls RecordingCalls() {
  const std::int32_t bytes = quorva_sim::DefaultPairsPerRecording * 8;
  return {"QV_DSPFuncTx 201 0", "QV_DSPFuncRx 201 " + std::to_string(bytes),
          "QV_GetIntArray " + std::to_string(bytes / 4)};
}

// The tone command with `amplitude` on `channel` and the other channel silent.
Calls ToneOn(std::int16_t channel, std::int32_t amplitude) {
  return channel == 1 ? ToneCalls(amplitude, 0) : ToneCalls(0, amplitude);
}

std::int32_t FrequencyFunctionOf(std::int16_t channel) {
  return channel == 1 ? Channel1FrequencyFunction : Channel2FrequencyFunction;
}

// Steps `first` to `last`: each frequency with its tone command, then the recording.
Calls StepCalls(std::int16_t channel, std::int32_t amplitude, std::int32_t first,
                std::int32_t last) {
  Calls calls;
  for (std::int32_t s = first; s <= last; ++s) {
    const auto hertz = static_cast<std::int32_t>(analysis::SweepFrequency(s));
    calls = Joined({calls, FrequencyCalls(FrequencyFunctionOf(channel), hertz),
                    ToneOn(channel, amplitude), RecordingCalls()});
  }
  return calls;
}

std::vector<int> StepPauses(std::int32_t steps) {
  std::vector<int> pauses;
  for (std::int32_t s = 1; s <= steps; ++s)
    pauses.insert(pauses.end(), {SweepPauseMs, RecordPauseMs, SweepPauseMs});
  return pauses;
}

// How much lower than on its bin a tone reads at `frequency`, in dB, with the window over the
// 4095 samples a recording fills: the magnitude of the window's transform at the tone's offset
// from its bin, against the window's sum.
double ScallopingDb(double frequency) {
  const double position = frequency / SweepBinWidth;
  const double offset = position - std::nearbyint(position);
  std::complex<double> response = 0;
  double sum = 0;
  for (int k = 0; k < quorva_sim::DefaultPairsPerRecording; ++k) {
    const double w = (1 - std::cos(2 * std::numbers::pi * (k - 1) / analysis::TransformLength)) / 2;
    response += w * std::polar(1.0, -2 * std::numbers::pi * offset * k / analysis::TransformLength);
    sum += w;
  }
  return 20 * std::log10(std::abs(response) / sum);
}

// The level a tone of `amplitude` reads on its own microphone at `frequency`.
double ExpectedLevel(std::int32_t amplitude, double frequency) {
  return FullLevel + 20 * std::log10(amplitude / FullLevelAmplitude) + ScallopingDb(frequency);
}

bool OnItsBin(double frequency) {
  const double position = frequency / SweepBinWidth;
  return position == std::nearbyint(position);
}

// Within 0.05 dB: the cut window leaks the tone's image at the negative frequency into its bin,
// which moves the reading by up to 0.035 dB at 250 Hz and less higher up, depending on the phase
// the recording starts at.
constexpr double LevelTolerance = 0.05;

class Sweep : public TestModuleForm {
 protected:
  void SetUp() override {
    TestModuleForm::SetUp();
    quorva_sim::Config ideal;
    ideal.model = quorva_sim::Model::Ideal;
    quorva_sim::ResetDevice(ideal);
    Start();
    ClearCalls();
    pauses_.Restart();
    messagesAtStart_ = messages_.Messages().size();
  }
  // The boxes shown since the start-up.
  std::vector<std::string> MessagesShown() const {
    const std::vector<std::string>& all = messages_.Messages();
    return {all.begin() + static_cast<std::ptrdiff_t>(messagesAtStart_), all.end()};
  }
  // The channel's level and check box, and which microphone is plotted; the calls cleared.
  void Prepare(std::int16_t channel, const std::string& level, bool plotMic2 = false) {
    const ToneChannel tone = ToneChannelOf(*form_, static_cast<OutputChannel>(channel));
    tone.levelField.SetText(level);
    tone.onBox.SetChecked(true);
    (plotMic2 ? form_->RadioButton2 : form_->RadioButton1).SetChecked(true);
    ClearCalls();
  }
  // What the last sweep stored in entry s.
  static const analysis::SweepEntry& Entry(std::int32_t s) {
    return SweepResults[static_cast<std::size_t>(s)];
  }
  static void ExpectEmptyFrom(std::int32_t first) {
    for (std::int32_t i = first; i < analysis::SweepEntryCount; ++i)
      EXPECT_EQ(Entry(i).Frequency, analysis::EmptyEntryFrequency) << "entry " << i;
  }
  void ExpectIdle() {
    EXPECT_FALSE(SweepRunning);
    EXPECT_FALSE(SweepInProgress);
    EXPECT_EQ(form_->Button4.Caption(), "Multifrequency");
    EXPECT_TRUE(form_->RecordCont.Enabled());
    EXPECT_FALSE(form_->RecordCont.Checked());
  }
  // Processes what is still queued, as the event loop does once the click handler returns.
  static void ReturnToTheEventLoop() { QCoreApplication::processEvents(); }

  // In place of the fixture's clock.
  PauseActions pauses_;
  std::size_t messagesAtStart_ = 0;
};

// --- The sweep's state ---------------------------------------------------------------------------

TEST(SweepState, StartsZeroAsWhenTheProgramLoads) {
  SweepResults[0] = {0.0, std::nullopt};
  SweepResults[300] = {10000.0, 90.0};
  SweepChannel = OutputChannel::Two;
  SweepIntensity = 80;
  SweepInProgress = true;
  RecordingFailed = true;
  ResetProgramState();
  for (const analysis::SweepEntry& entry : SweepResults)
    EXPECT_EQ(entry, (analysis::SweepEntry{0.0, 0.0})) << "every field 0, with a reading";
  EXPECT_EQ(SweepChannel, OutputChannel::None);
  EXPECT_EQ(SweepIntensity, 0);
  EXPECT_FALSE(SweepInProgress);
  EXPECT_FALSE(RecordingFailed);
}

// --- A whole sweep -------------------------------------------------------------------------------

struct WholeSweepCase {
  const char* name;
  std::int16_t channel;
  const char* level;
  bool plotMic2;
  // The tone reaches the plotted microphone.
  bool heard;
};

class WholeSweep : public Sweep, public testing::WithParamInterface<WholeSweepCase> {};

TEST_P(WholeSweep, ElevenFrequenciesInOrderEachRecordedAndReadOnItsBin) {
  const WholeSweepCase& c = GetParam();
  Prepare(c.channel, c.level, c.plotMic2);
  const std::int16_t level = ToneChannelOf(*form_, static_cast<OutputChannel>(c.channel)).intensity;
  const std::int32_t amplitude = LevelToAmplitude(level);
  pauses_.During(BeforeRecording(2), [&] {
    EXPECT_TRUE(SweepRunning);
    EXPECT_EQ(form_->Button4.Caption(), "Stop...");
    EXPECT_FALSE(form_->RecordCont.Enabled());
    EXPECT_EQ(form_->CheckBox1.Checked(), c.channel == 1);
    EXPECT_EQ(form_->CheckBox2.Checked(), c.channel == 2);
  });

  form_->Button4.Click();

  // The swept channel's box is unchecked and checked again, which sends its tone twice.
  EXPECT_EQ(CallsMade(), Joined({ToneCalls(0, 0), ToneOn(c.channel, amplitude),
                                 StepCalls(c.channel, amplitude, 1, Steps), ToneCalls(0, 0)}));
  EXPECT_EQ(pauses_.Pauses(), StepPauses(Steps));
  EXPECT_TRUE(MessagesShown().empty());
  EXPECT_EQ(SweepChannel, static_cast<OutputChannel>(c.channel));
  EXPECT_EQ(SweepIntensity, level);
  EXPECT_EQ(SweepCount, Steps);
  EXPECT_EQ(Entry(0).Frequency, 0.0);
  EXPECT_EQ(Entry(0).Level, 0.0);
  for (std::int32_t s = 1; s <= Steps; ++s) {
    const double f = analysis::SweepFrequency(s);
    EXPECT_EQ(Entry(s).Frequency, f);
    ASSERT_TRUE(Entry(s).Level.has_value()) << f << " Hz";
    if (!c.heard) {
      EXPECT_EQ(*Entry(s).Level, analysis::SpectrumFloorLevel) << f << " Hz";
    } else if (OnItsBin(f)) {
      EXPECT_NEAR(*Entry(s).Level, FullLevel + 20 * std::log10(amplitude / FullLevelAmplitude),
                  LevelTolerance)
          << f << " Hz";
    } else {
      EXPECT_NEAR(*Entry(s).Level, ExpectedLevel(amplitude, f), LevelTolerance) << f << " Hz";
    }
  }
  ExpectEmptyFrom(Steps + 1);
  ExpectIdle();
  EXPECT_FALSE(form_->CheckBox1.Checked() || form_->CheckBox2.Checked());
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(DisplayMode, DisplayedResult::SweepResult);
  EXPECT_FALSE(form_->StartBar.Visible() || form_->TimeBar.Visible() || form_->Button8.Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeSweep,
    testing::Values(WholeSweepCase{"Channel1OnMicrophone1", 1, "90", false, true},
                    WholeSweepCase{"Channel2OnMicrophone2", 2, "70", true, true},
                    WholeSweepCase{"Channel2WithMicrophone1Plotted", 2, "90", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sweep, TheScallopingBetweenBinsIsWhatTheTestExpectsAtTheSweepsFrequencies) {
  // The off-bin frequencies lie a third of a bin from theirs, where the cut window loses about a
  // fifth of a dB; the test's figure has to be that, or it would check nothing.
  for (std::int32_t s = 1; s <= Steps; ++s) {
    const double f = analysis::SweepFrequency(s);
    if (OnItsBin(f)) {
      EXPECT_NEAR(ScallopingDb(f), 0.0, 1e-12) << f << " Hz";
    } else {
      EXPECT_LT(ScallopingDb(f), -0.15) << f << " Hz";
      EXPECT_GT(ScallopingDb(f), -0.3) << f << " Hz";
    }
  }
}

// --- Choosing the channel and its level ----------------------------------------------------------

TEST_F(Sweep, WithBothBoxesCheckedChannel1IsSweptAndChannel2SwitchedOff) {
  Prepare(2, "90");
  Prepare(1, "70");
  form_->Button4.Click();
  const Calls calls = CallsMade();
  EXPECT_EQ(SweepChannel, OutputChannel::One);
  EXPECT_EQ(SweepIntensity, 70);
  EXPECT_EQ(calls, Joined({ToneCalls(0, 10000), ToneCalls(0, 0), ToneCalls(1000, 0),
                           StepCalls(1, 1000, 1, Steps), ToneCalls(0, 0)}));
}

TEST_F(Sweep, WithNeitherBoxCheckedOnlyTheMessageIsShown) {
  SweepResults[3] = {750.0, 12.5};
  SweepResults[200] = {5.0, 6.0};
  const analysis::SweepResultTable before = SweepResults;
  form_->RecordCont.SetChecked(true);

  form_->Button4.Click();

  EXPECT_EQ(MessagesShown(), std::vector<std::string>{NoSweepChannelMessage});
  EXPECT_TRUE(CallsMade().empty());
  EXPECT_TRUE(pauses_.Pauses().empty());
  EXPECT_TRUE(SweepResults == before);
  EXPECT_EQ(SweepCount, 0);
  EXPECT_EQ(SweepChannel, OutputChannel::None);
  EXPECT_TRUE(form_->RecordCont.Checked());
  EXPECT_TRUE(form_->RecordCont.Enabled());
  EXPECT_EQ(form_->Button4.Caption(), "Multifrequency");
}

TEST_F(Sweep, AChannelAtLevel0IsSweptAt80) {
  Prepare(1, "0");
  form_->Button4.Click();
  EXPECT_EQ(form_->Edit2.Text(), DefaultSweepLevelText);
  EXPECT_EQ(Chn1Intensity, 80);
  EXPECT_EQ(SweepIntensity, 80);
  const Calls calls = CallsMade();
  ASSERT_GE(calls.size(), 6u);
  // Unchecked and checked again at 0 dB, then the level field's own tone command.
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 6),
            Joined({ToneCalls(0, 0), ToneCalls(0, 0), ToneCalls(LevelToAmplitude(80), 0)}));
  EXPECT_NEAR(*Entry(3).Level, 80.0, LevelTolerance);
}

TEST_F(Sweep, AFrequencyFieldAlreadyReading250SendsNothingForTheFirstStep) {
  form_->Edit1.SetText("250");
  Prepare(1, "90");
  form_->Button4.Click();
  // The first step's recording follows the channel's tone at once.
  EXPECT_EQ(CallsMade(), Joined({ToneCalls(0, 0), ToneCalls(10000, 0), RecordingCalls(),
                                 StepCalls(1, 10000, 2, Steps), ToneCalls(0, 0)}));
  EXPECT_EQ(Entry(1).Frequency, 250.0);
}

// --- The stop request ----------------------------------------------------------------------------

TEST_F(Sweep, StopDuringStep3EndsAfterItsResultAndFinalPause) {
  Prepare(1, "90");
  pauses_.During(BeforeRecording(3), [&] { QueueClick(form_->Button4); });
  bool plotted = false;
  pauses_.During(AfterStep(3), [&] {
    EXPECT_FALSE(SweepRunning);
    EXPECT_EQ(form_->Button4.Caption(), "Multifrequency");
    EXPECT_TRUE(form_->RecordCont.Enabled());
    EXPECT_TRUE(Entry(3).Level.has_value()) << "step 3 stored its result before its pause";
    plotted = DisplayMode == DisplayedResult::SweepResult;
  });

  form_->Button4.Click();

  EXPECT_FALSE(plotted);
  EXPECT_EQ(CallsMade(), Joined({ToneCalls(0, 0), ToneCalls(10000, 0), StepCalls(1, 10000, 1, 3),
                                 ToneCalls(0, 0)}));
  EXPECT_EQ(pauses_.Pauses(), StepPauses(3));
  for (std::int32_t s = 1; s <= 3; ++s) {
    EXPECT_EQ(Entry(s).Frequency, analysis::SweepFrequency(s));
    EXPECT_TRUE(Entry(s).Level.has_value());
  }
  ExpectEmptyFrom(4);
  ExpectIdle();
  EXPECT_EQ(DisplayMode, DisplayedResult::SweepResult);
}

// A click made while the button read "Stop..." is a stop request or nothing, never a start: the
// design would start a new sweep with a click still queued when the last step has finished, or
// with a second click that arrives with the first.
struct StopClickCase {
  const char* name;
  std::size_t pause;
  int clicks;
  std::int32_t stepsRun;
};

class StopClicks : public Sweep, public testing::WithParamInterface<StopClickCase> {};

TEST_P(StopClicks, NeverStartASweep) {
  const StopClickCase& c = GetParam();
  Prepare(1, "90");
  pauses_.During(c.pause, [&] {
    for (int i = 0; i < c.clicks; ++i) QueueClick(form_->Button4);
  });

  form_->Button4.Click();
  ReturnToTheEventLoop();

  EXPECT_EQ(CallsMade(), Joined({ToneCalls(0, 0), ToneCalls(10000, 0),
                                 StepCalls(1, 10000, 1, c.stepsRun), ToneCalls(0, 0)}));
  EXPECT_EQ(pauses_.Pauses(), StepPauses(c.stepsRun));
  // A sweep started after the end would find the swept channel switched off, and say so.
  EXPECT_TRUE(MessagesShown().empty());
  ExpectIdle();
  EXPECT_EQ(DisplayMode, DisplayedResult::SweepResult);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopClicks,
    testing::Values(StopClickCase{"QueuedDuringTheLastPause", AfterStep(Steps), 1, Steps},
                    StopClickCase{"QueuedDuringTheLastRecording", BeforeRecording(Steps) + 1, 1,
                                  Steps},
                    StopClickCase{"TwiceDuringStep2", BeforeRecording(2), 2, 2},
                    StopClickCase{"ThriceDuringStep5", BeforeRecording(5), 3, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sweep, AClickAfterTheSweepHasReturnedStartsTheNextOne) {
  for (int sweep = 1; sweep <= 2; ++sweep) {
    Prepare(1, "90");
    pauses_.Restart();
    QueueClick(form_->Button4);
    ReturnToTheEventLoop();
    EXPECT_EQ(CallsMade(), Joined({ToneCalls(0, 0), ToneCalls(10000, 0),
                                   StepCalls(1, 10000, 1, Steps), ToneCalls(0, 0)}))
        << "sweep " << sweep;
    EXPECT_EQ(pauses_.Pauses(), StepPauses(Steps)) << "sweep " << sweep;
  }
}

// --- Closing the window during a sweep -----------------------------------------------------------

struct CloseCase {
  const char* name;
  // Requests the close while the sweep waits in step 2, or in its record handler's box.
  std::function<void(TZidodORE&)> request;
  bool inTheMessageBox;
};

class ClosedDuringSweep : public Sweep, public testing::WithParamInterface<CloseCase> {};

TEST_P(ClosedDuringSweep, EndsTheSweepAtOnceWithTheToneOffBeforeTheDeviceCloses) {
  const CloseCase& c = GetParam();
  Prepare(1, "90");
  // The box's stand-in requests the close while it is open.
  MessageRecorder messages([&] {
    if (c.inTheMessageBox && !form_->IsClosed()) c.request(*form_);
  });
  if (c.inTheMessageBox) {
    pauses_.During(BeforeRecording(2), [] { quorva_sim::ForceRecordByteCount(2); });
  } else {
    pauses_.During(BeforeRecording(2), [&] { Queue(*form_, [&] { c.request(*form_); }); });
  }

  form_->Button4.Click();
  ReturnToTheEventLoop();

  const Calls calls = CallsMade();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "QV_Close"), 1);
  EXPECT_EQ(calls.back(), "QV_Close") << "no device call after the device's close";
  const Calls step2 = c.inTheMessageBox ? Joined({FrequencyCalls(Channel1FrequencyFunction, 500),
                                                  ToneCalls(10000, 0),
                                                  {"QV_DSPFuncTx 201 0", "QV_DSPFuncRx 201 2"}})
                                        : StepCalls(1, 10000, 2, 2);
  EXPECT_EQ(calls, Joined({ToneCalls(0, 0),
                           ToneCalls(10000, 0),
                           StepCalls(1, 10000, 1, 1),
                           step2,
                           ToneCalls(0, 0),
                           {"QV_Close"}}));
  EXPECT_EQ(messages.Messages().size(), c.inTheMessageBox ? 1u : 0u) << "no box after the close";
  EXPECT_EQ(pauses_.Pauses(), (std::vector<int>{SweepPauseMs, RecordPauseMs, SweepPauseMs,
                                                SweepPauseMs, RecordPauseMs}))
      << "no pause after the close";
  EXPECT_EQ(DisplayMode, DisplayedResult::Nothing) << "nothing recorded or drawn after the close";
  for (const platform::TTextJournalEntry& text : form_->Canvas().TextJournal())
    EXPECT_NE(text.text.rfind("Max:", 0), 0u) << "no result plot after the close";
  EXPECT_FALSE(SweepRunning);
  EXPECT_FALSE(SweepInProgress);
  EXPECT_TRUE(form_->IsClosed());
  EXPECT_EQ(Entry(1).Frequency, 250.0);
  ExpectEmptyFrom(2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedDuringSweep,
    testing::Values(CloseCase{"BySettingsExit", [](TZidodORE& f) { f.Exit1.Click(); }, false},
                    CloseCase{"ByTheCloseBox", [](TZidodORE& f) { f.Close(); }, false},
                    CloseCase{"InTheRecordingsErrorBox", [](TZidodORE& f) { f.Close(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Input queued behind the close: the closed window takes none of it, whatever it is aimed at.
struct QueuedInputCase {
  const char* name;
  TControl& (*target)(TZidodORE&);
};

class InputQueuedBehindACloseDuringASweep
    : public Sweep,
      public testing::WithParamInterface<QueuedInputCase> {};

TEST_P(InputQueuedBehindACloseDuringASweep, ReachesNoHandler) {
  Prepare(1, "90");
  pauses_.During(BeforeRecording(2), [&] {
    Queue(*form_, [&] { form_->Close(); });
    QueueClick(GetParam().target(*form_));
  });

  form_->Button4.Click();
  ReturnToTheEventLoop();

  EXPECT_EQ(CallsMade(), Joined({ToneCalls(0, 0), ToneCalls(10000, 0), StepCalls(1, 10000, 1, 2),
                                 ToneCalls(0, 0), {"QV_Close"}}))
      << "no device call after the device's close";
  EXPECT_TRUE(MessagesShown().empty()) << "no box after the close";
  EXPECT_TRUE(form_->IsClosed());
  EXPECT_FALSE(SweepInProgress);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputQueuedBehindACloseDuringASweep,
    testing::Values(
        QueuedInputCase{"Record", [](TZidodORE& f) -> TControl& { return f.Button3; }},
        QueuedInputCase{"Output", [](TZidodORE& f) -> TControl& { return f.Button1; }},
        QueuedInputCase{"Channel2Box", [](TZidodORE& f) -> TControl& { return f.CheckBox2; }},
        QueuedInputCase{"Multifrequency", [](TZidodORE& f) -> TControl& { return f.Button4; }},
        QueuedInputCase{"DllVersion", [](TZidodORE& f) -> TControl& { return f.Button12; }},
        QueuedInputCase{"SpectrumZoom", [](TZidodORE& f) -> TControl& { return f.Button8; }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Failed recordings ---------------------------------------------------------------------------

TEST_F(Sweep, AStepWhoseRecordingFailsStoresNoReadingAndTheSweepGoesOn) {
  Prepare(1, "90");
  pauses_.During(BeforeRecording(4), [] { quorva_sim::ForceRecordByteCount(2); });
  pauses_.During(AfterStep(4), [] { quorva_sim::ForceRecordByteCount(std::nullopt); });

  form_->Button4.Click();

  EXPECT_EQ(MessagesShown(), std::vector<std::string>{ReadErrorMessage});
  EXPECT_EQ(Entry(4).Frequency, 1000.0);
  // No level left from step 3's recording in entry 4.
  for (std::int32_t s = 1; s <= Steps; ++s) {
    EXPECT_EQ(Entry(s).Level.has_value(), s != 4) << "step " << s;
  }
  EXPECT_EQ(pauses_.Pauses(), StepPauses(Steps));
  ExpectIdle();

  form_->ShowLastSpectra1.Click();
  ASSERT_EQ(form_->ListBox1.Count(), 13);
  EXPECT_EQ(form_->ListBox1.Item(5), " 1000 Hz        - dB SPL   Dif:     - dB");
}

TEST_F(Sweep, AStepWhoseRecordingFailsFirstHasNoReadingEither) {
  Prepare(1, "90");
  quorva_sim::ForceRecordByteCount(0);
  form_->Button4.Click();
  EXPECT_EQ(MessagesShown().size(), static_cast<std::size_t>(Steps));
  for (std::int32_t s = 1; s <= Steps; ++s) EXPECT_FALSE(Entry(s).Level.has_value());
  EXPECT_TRUE(SweepPlotPoints(SweepResults, SweepPlotXScale(BinWidth),
                              SweepFullScale(SweepResults, ResultPlotScale))
                  .empty());
}

// --- The results table ---------------------------------------------------------------------------

TEST_F(Sweep, TheTableBeforeAnySweepHoldsTheHeadingAndTheClickRow) {
  form_->ShowLastSpectra1.Click();
  EXPECT_TRUE(form_->Panel3.Visible());
  EXPECT_EQ(form_->Panel3.Left(), ResultsPanelLeft);
  ASSERT_EQ(form_->ListBox1.Count(), 2);
  EXPECT_EQ(form_->ListBox1.Item(0), "Results From Multifrquency Sweep: ");
  EXPECT_EQ(form_->ListBox1.Item(1), "Click        0.00 dB SPL   Dif:     0 dB");
}

TEST_F(Sweep, TheTableAfterASweepListsTheClickRowAndElevenFrequencies) {
  Prepare(1, "80");
  form_->ShowTable1.Click();
  form_->Button4.Click();
  form_->ShowLastSpectra1.Click();

  std::vector<std::string> shown;
  for (int i = 0; i < form_->ListBox1.Count(); ++i) shown.push_back(form_->ListBox1.Item(i));
  EXPECT_EQ(shown, analysis::SweepTableLines(SweepResults, SweepCount, SweepIntensity))
      << "the earlier table's lines are gone";
  ASSERT_EQ(shown.size(), 13u);
  EXPECT_EQ(shown[1], "Click        0.00 dB SPL   Dif:    80 dB");
  EXPECT_EQ(shown[4].substr(0, 9), "  750 Hz ");
  EXPECT_EQ(shown[4].substr(17), " dB SPL   Dif:     0 dB");
  EXPECT_EQ(shown[12].substr(0, 9), "10000 Hz ");
}

TEST_F(Sweep, TheTableDuringASweepShowsTheEntriesStoredSoFar) {
  Prepare(1, "90");
  std::vector<std::string> shown;
  pauses_.During(BeforeRecording(3),
                 [&] { Queue(*form_, [&] { form_->ShowLastSpectra1.Click(); }); });
  pauses_.During(AfterStep(3), [&] {
    for (int i = 0; i < form_->ListBox1.Count(); ++i) shown.push_back(form_->ListBox1.Item(i));
  });
  form_->Button4.Click();
  // Shown during step 3's message processing, before its result was stored.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2].substr(0, 9), "  250 Hz ");
  EXPECT_EQ(shown[3].substr(0, 9), "  500 Hz ");
}

}  // namespace
