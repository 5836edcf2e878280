// QuorvaTest as built, ended by signals: idle after its start-up (offscreen), during a
// multifrequency sweep with the tone on and while its "DLL Version" box is open (in a real window
// on a virtual display). Each ends as a close of the window does, the outputs switched off and
// the device closed as the last calls, with exit code 128 plus the first signal's number.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "device/DspFunctions.h"
#include "tests/platform/EndingSignalRuns.h"
#include "tests/programs/ProgramWindows.h"
#include "tests/testmodule/DeviceCalls.h"

namespace {

using namespace programs;

// A client point within a control at (left, top) of its parent at (left, top).
constexpr int Inside = 6;
// CheckBox1 at 328, 36, Button4 ("Multifrequency") at 318, 104 and Button12 ("DLL Version") at
// 431, 8 in panel1 at 8, 344.
constexpr int CheckBox1X = 8 + 328 + Inside, CheckBox1Y = 344 + 36 + Inside;
constexpr int Button4X = 8 + 318 + Inside, Button4Y = 344 + 104 + Inside;
constexpr int Button12X = 8 + 431 + Inside, Button12Y = 344 + 8 + Inside;

// The sweep plays at 80 dB: amplitude 10000 is 90 dB, and each 20 dB less is a tenth.
const Calls SweepTone =
    ToneCalls(static_cast<std::int32_t>(std::lround(10000 * std::pow(10.0, -0.5))), 0);
const std::string Channel1Frequency = FrequencyCalls(device::Channel1FrequencyFunction, 0)[1];
const Calls TheEnd = Joined({ToneCalls(0, 0), {"QV_Close"}});

bool Contains(const Calls& lines, const Calls& part) {
  return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
}

bool EndsWith(const Calls& lines, const Calls& last) {
  return lines.size() >= last.size() &&
         std::equal(last.begin(), last.end(),
                    lines.end() - static_cast<std::ptrdiff_t>(last.size()));
}

// The last tone command before the device's close: both outputs off.
void ExpectTheOutputsOffAndTheDeviceClosedLast(const Calls& lines) {
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "QV_Close"), 1);
  EXPECT_TRUE(EndsWith(lines, TheEnd))
      << "the last call: " << (lines.empty() ? "none" : lines.back());
}

class EndingSignals : public testing::TestWithParam<EndingSignalCase> {};

TEST_P(EndingSignals, AfterTheStartUpCloseTheDeviceAsTheWindowsCloseDoes) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const std::filesystem::path folder = std::filesystem::canonical(temporary.path().toStdString());
  std::filesystem::copy_file(BinDir() / "Calib102.OUT", folder / "Calib102.OUT");
  const std::filesystem::path trace = folder / "trace.txt";
  const Calls startUp = Joined({{programs::InitializeCall((folder / "Calib102.OUT").string())},
                                StartUpFieldCalls(),
                                StartUpFinalCalls()});
  RunningProgram program({BinDir() / "QuorvaTest", {}, folder, trace, {}});
  ASSERT_TRUE(WaitForTrace(program.Process(), trace, [&](const Calls& lines) {
    return lines == startUp;
  })) << "no start-up";

  ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignals(program.Process(), GetParam()));
  // Both outputs were off already: the close sends no tone command, only the device's close.
  EXPECT_EQ(ReadLines(trace), Joined({startUp, {"QV_Close"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingSignals, testing::ValuesIn(EndingSignalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class EndingSignalsInWindow : public ProgramWindowTest,
                              public testing::WithParamInterface<EndingSignalCase> {
 protected:
  void StartTestModule() {
    std::filesystem::copy_file(BinDir() / "Calib102.OUT", Folder() / "Calib102.OUT");
    Start(TestModuleWindow);
    ASSERT_TRUE(WaitForTrace(program_->Process(), Trace(), [](const Calls& lines) {
      return EndsWith(lines, StartUpFinalCalls());
    })) << "no start-up";
  }
};

// The signals come during the pause of the sweep's first step, with the tone on; the sweep
// goes no further than the step it was in.
TEST_P(EndingSignalsInWindow, DuringASweepSwitchTheToneOffAndCloseTheDevice) {
  ASSERT_NO_FATAL_FAILURE(StartTestModule());
  ClickClient(CheckBox1X, CheckBox1Y);
  ClickClient(Button4X, Button4Y);
  const auto sweptFrequencies = [](const Calls& lines) {
    // The start-up's frequency of channel 1 is the first.
    return CountLinesStartingWith(lines, Channel1Frequency) - 1;
  };
  ASSERT_TRUE(WaitForTrace(program_->Process(), Trace(), [&](const Calls& lines) {
    return Contains(lines, SweepTone) && sweptFrequencies(lines) >= 1;
  })) << "no sweep";

  ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignals(program_->Process(), GetParam()));
  const Calls lines = TraceLines();
  ExpectTheOutputsOffAndTheDeviceClosedLast(lines);
  EXPECT_LE(sweptFrequencies(lines), 2) << "the sweep went on";
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingSignalsInWindow, testing::ValuesIn(EndingSignalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A box would hold a close of the window until it closes; a signal closes the box first.
TEST_F(EndingSignalsInWindow, AQuitRequestWhileTheDllVersionBoxIsOpenClosesBoxAndDevice) {
  ASSERT_NO_FATAL_FAILURE(StartTestModule());
  ClickClient(Button12X, Button12Y);
  ASSERT_TRUE(driver_->WaitForWindow("QuorvaTest", StartUpMs)) << "no box";

  ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignals(program_->Process(), {"Termination", {SIGTERM}}));
  const Calls lines = TraceLines();
  EXPECT_EQ(CountLinesStartingWith(lines, "QV_DLLVer"), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "QV_Close");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "QV_Close"), 1);
}

}  // namespace
