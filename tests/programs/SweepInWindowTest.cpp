// QuorvaTest as built, in a real window on a virtual display, with the calibration program in its
// working folder: a multifrequency sweep run to its end, one stopped with its button, the window
// closed by Settings > Exit or by its close button during one, and input queued behind the
// close, read through the trace.
#include <gtest/gtest.h>

#include <QThread>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/programs/ProgramWindows.h"

namespace {

using namespace programs;

using Lines = std::vector<std::string>;

// A client point within a control at (left, top) of its parent at (left, top).
constexpr int Inside = 6;
// CheckBox1 at 328, 36 and Button4 at 318, 104 in panel1 at 8, 344.
constexpr int CheckBox1X = 8 + 328 + Inside, CheckBox1Y = 344 + 36 + Inside;
constexpr int Button4X = 8 + 318 + Inside, Button4Y = 344 + 104 + Inside;
// Button3 ("Record") at 183, 104, Button1 ("Output") at 233, 33, CheckBox2 at 328, 69 and
// Button12 ("DLL Version") at 431, 8 in panel1; Button8 (the spectrum's "+") at 512, 8.
constexpr int Button3X = 8 + 183 + Inside, Button3Y = 344 + 104 + Inside;
constexpr int Button1X = 8 + 233 + Inside, Button1Y = 344 + 33 + Inside;
constexpr int CheckBox2X = 8 + 328 + Inside, CheckBox2Y = 344 + 69 + Inside;
constexpr int Button12X = 8 + 431 + Inside, Button12Y = 344 + 8 + Inside;
constexpr int Button8X = 512 + Inside, Button8Y = 8 + Inside;
// The "Settings" menu at the left of the menu bar; its "&Exit" item.
constexpr int SettingsMenuX = 20;
constexpr const char* ExitKey = "e";

constexpr int SweepSteps = 11;
// The start-up sends one frequency to channel 1 and five tone commands.
constexpr int StartUpChannel1Frequencies = 1;
constexpr int StartUpToneCommands = 5;

const std::string Channel1Frequency = "QV_DSPFuncTx 111 4";
const std::string ToneCommand = "QV_DSPFuncTx 101 8";
const std::string SilentTone = "QV_PutByteArray 8 00 00 00 00 00 00 00 00";

int SweptFrequencies(const Lines& lines) {
  return CountLinesStartingWith(lines, Channel1Frequency) - StartUpChannel1Frequencies;
}

// The hertz of each frequency command to channel 1 after the start-up's, from its staged bytes.
std::vector<std::int32_t> SweptHertz(const Lines& lines) {
  std::vector<std::int32_t> hertz;
  int seen = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] != Channel1Frequency || ++seen <= StartUpChannel1Frequencies) continue;
    std::uint32_t value = 0;
    // "QV_PutByteArray 4 b0 b1 b2 b3", least significant byte first.
    const std::string bytes = lines[i - 1].substr(std::string("QV_PutByteArray 4 ").size());
    for (int b = 3; b >= 0; --b)
      value =
          value << 8 | static_cast<std::uint32_t>(std::stoul(bytes.substr(3 * b, 2), nullptr, 16));
    hertz.push_back(static_cast<std::int32_t>(value));
  }
  return hertz;
}

bool EndsWithTheToneOff(const Lines& lines) {
  return lines.size() >= 2 && lines[lines.size() - 2] == SilentTone && lines.back() == ToneCommand;
}

class SweepInWindow : public ProgramWindowTest {
 protected:
  // Starts the program, checks channel 1's output and clicks "Multifrequency".
  void StartSweep() {
    std::filesystem::copy_file(BinDir() / "Calib102.OUT", Folder() / "Calib102.OUT");
    Start(TestModuleWindow);
    ASSERT_TRUE(WaitForTrace(program_->Process(), Trace(), [](const Lines& lines) {
      return CountLinesStartingWith(lines, ToneCommand) == StartUpToneCommands;
    })) << "no start-up";
    ClickClient(CheckBox1X, CheckBox1Y);
    ASSERT_TRUE(WaitForTrace(program_->Process(), Trace(), [](const Lines& lines) {
      return CountLinesStartingWith(lines, ToneCommand) == StartUpToneCommands + 1;
    })) << "the check box sent no tone";
    ClickClient(Button4X, Button4Y);
  }
  // Waits until the sweep has sent the frequency of step `step`.
  void WaitForStep(int step) {
    ASSERT_TRUE(
        WaitForTrace(program_->Process(), Trace(),
                     [step](const Lines& lines) { return SweptFrequencies(lines) >= step; }))
        << "the sweep did not reach step " << step;
  }
  // The program ended by itself with code 0 before the sweep could have finished, with the tone
  // off just before the device's close and no call after it.
  void ExpectEndedDuringTheSweep() {
    ExpectEndsWithCodeZero();
    const Lines lines = TraceLines();
    EXPECT_LT(SweptFrequencies(lines), SweepSteps);
    EXPECT_EQ(CountLinesStartingWith(lines, "QV_Close"), 1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "QV_Close") << "a device call after the device's close";
    EXPECT_TRUE(EndsWithTheToneOff(Lines(lines.begin(), lines.end() - 1)));
  }
};

TEST_F(SweepInWindow, RunsTheElevenFrequenciesInOrderAndEndsWithTheToneOff) {
  ASSERT_NO_FATAL_FAILURE(StartSweep());
  ASSERT_TRUE(WaitForTrace(
      program_->Process(), Trace(),
      [](const Lines& lines) {
        return SweptFrequencies(lines) == SweepSteps && EndsWithTheToneOff(lines);
      },
      StartUpMs + 2 * SweepSteps * 1000));
  const Lines lines = TraceLines();
  EXPECT_EQ(SweptHertz(lines), (std::vector<std::int32_t>{250, 500, 750, 1000, 1500, 2000, 3000,
                                                          4000, 6000, 8000, 10000}));
  EXPECT_EQ(CountLinesStartingWith(lines, "QV_GetIntArray"), SweepSteps);
  EXPECT_EQ(program_->Process().state(), QProcess::Running);
  driver_->RequestClose(main_);
  ExpectEndsWithCodeZero();
}

TEST_F(SweepInWindow, StopDuringTheSecondStepEndsTheSweepWithTheToneOff) {
  ASSERT_NO_FATAL_FAILURE(StartSweep());
  ASSERT_NO_FATAL_FAILURE(WaitForStep(2));
  // Elsewhere on the button than the start's click: the pointer has to move for the click.
  ClickClient(Button4X + Inside, Button4Y);
  ASSERT_TRUE(WaitForTrace(program_->Process(), Trace(), EndsWithTheToneOff));
  // Nothing follows the tone off: the sweep has ended.
  QThread::msleep(3000);
  const Lines lines = TraceLines();
  EXPECT_TRUE(EndsWithTheToneOff(lines));
  EXPECT_GE(SweptFrequencies(lines), 2);
  EXPECT_LE(SweptFrequencies(lines), 4);
  EXPECT_EQ(CountLinesStartingWith(lines, "QV_GetIntArray"), SweptFrequencies(lines));
  EXPECT_EQ(program_->Process().state(), QProcess::Running);
  driver_->RequestClose(main_);
  ExpectEndsWithCodeZero();
}

TEST_F(SweepInWindow, SettingsExitDuringASweepEndsTheProgramAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartSweep());
  ASSERT_NO_FATAL_FAILURE(WaitForStep(2));
  ASSERT_TRUE(driver_->Click(main_, SettingsMenuX, menuHeight_ / 2));
  ASSERT_TRUE(driver_->Type(ExitKey));
  ExpectEndedDuringTheSweep();
}

TEST_F(SweepInWindow, TheCloseButtonDuringASweepEndsTheProgramAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartSweep());
  ASSERT_NO_FATAL_FAILURE(WaitForStep(2));
  driver_->RequestClose(main_);
  ExpectEndedDuringTheSweep();
}

// A close request and then a click queued together while the sweep waits before a recording:
// the close is carried out first and the click reaches no handler.
struct QueuedClickCase {
  const char* name;
  int x, y;
  // On the menu bar at x rather than in the client area.
  bool menuBar = false;
};

void PrintTo(const QueuedClickCase& c, std::ostream* os) { *os << c.name; }

class ClickQueuedBehindACloseDuringASweep : public SweepInWindow,
                                            public testing::WithParamInterface<QueuedClickCase> {};

TEST_P(ClickQueuedBehindACloseDuringASweep, EndsTheProgramWithCodeZeroAndNoCallAfterTheClose) {
  ASSERT_NO_FATAL_FAILURE(StartSweep());
  // Step 2's frequency is sent; its wait of a second before the recording has begun.
  ASSERT_NO_FATAL_FAILURE(WaitForStep(2));
  const QueuedClickCase& c = GetParam();
  driver_->RequestClose(main_);
  if (c.menuBar) {
    ASSERT_TRUE(driver_->Click(main_, c.x, menuHeight_ / 2));
  } else {
    ClickClient(c.x, c.y);
  }
  // A box would keep the program running.
  ExpectEndedDuringTheSweep();
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickQueuedBehindACloseDuringASweep,
                         testing::Values(QueuedClickCase{"Record", Button3X, Button3Y},
                                         QueuedClickCase{"Output", Button1X, Button1Y},
                                         QueuedClickCase{"Channel2Box", CheckBox2X, CheckBox2Y},
                                         // Beside the start's click: xdotool waits for the pointer to move.
                                         QueuedClickCase{"Multifrequency", Button4X + Inside,
                                                         Button4Y},
                                         QueuedClickCase{"DllVersion", Button12X, Button12Y},
                                         QueuedClickCase{"SpectrumZoom", Button8X, Button8Y},
                                         QueuedClickCase{"SettingsMenu", SettingsMenuX, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
