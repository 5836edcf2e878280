// quorva-measure ended by signals: each signal that ends a program, alone, twice within a few
// milliseconds or several in a burst, during a tone's settle wait or at any moment of a sweep,
// leaves the tone off and the device closed as the last calls, and exits with 128 plus the first
// signal's number.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/measure/MeasureRun.h"
#include "tests/support/BinDir.h"
#include "tests/testmodule/DeviceCalls.h"

#if !defined(_WIN32)

namespace {

constexpr int SignalExitBase = 128;
// Each case runs this often in each place, at moments drawn anew each time.
constexpr int Repetitions = 3;
// Long enough for a sanitizer build on a busy machine to show its tone.
constexpr auto ToneLimit = std::chrono::seconds(60);
constexpr int EndLimitMs = 30000;

// The tone's settle wait outlasts any test; the sweep's waits are short, so that a signal
// comes as often during a device call or a recording as during a wait.
const QStringList ToneInItsWait = {"tone",    "--channel", "1",           "--frequency", "1000",
                                   "--level", "80",        "--settle-ms", "3600000"};
const QStringList SweepAnyMoment = {"sweep", "--channel",   "1", "--level",
                                    "80",    "--settle-ms", "20"};
// How long after the tone starts the first signal comes: during the wait, or anywhere within
// the sweep's first steps.
constexpr int ToneDelayMaxUs = 20000;
constexpr int SweepDelayMaxUs = 400000;

struct SignalCase {
  const char* name;
  std::vector<int> sent;
  // The gap between two signals, drawn from 0 to this.
  int gapMaxUs;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// The tone command of channel 1 at 80 dB has been sent: amplitude 10000 is 90 dB, and each
// 20 dB less is a tenth.
bool ToneSounds(const std::vector<std::string>& trace) {
  const Calls on =
      ToneCalls(static_cast<std::int32_t>(std::lround(10000 * std::pow(10.0, -0.5))), 0);
  for (std::size_t i = 0; i + 1 < trace.size(); ++i)
    if (trace[i] == on[0] && trace[i + 1] == on[1]) return true;
  return false;
}

bool EndsWith(const std::vector<std::string>& trace, const Calls& last) {
  return trace.size() >= last.size() &&
         Calls(trace.end() - static_cast<std::ptrdiff_t>(last.size()), trace.end()) == last;
}

class EndingSignals : public testing::TestWithParam<SignalCase> {
 protected:
  // Runs `command`, sends the case's signals once the tone sounds and checks the ending.
  void EndWhileTheToneSounds(const QStringList& command, int delayMaxUs) {
    const SignalCase& c = GetParam();
    const ScratchFolder scratch;
    const std::filesystem::path trace = scratch.Path() / "trace.txt";
    QProcess process;
    process.setProcessEnvironment(MeasureEnvironment({}, trace));
    process.setWorkingDirectory(QString::fromStdString(TestBinDir().string()));
    process.start(QString::fromStdString(MeasureProgram().string()), command);
    ASSERT_TRUE(process.waitForStarted());
    const auto pid = static_cast<pid_t>(process.processId());
    const auto limit = std::chrono::steady_clock::now() + ToneLimit;
    while (!ToneSounds(ReadTraceLines(trace)) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(process.state(), QProcess::Running) << "ended before the signal";
    ASSERT_TRUE(ToneSounds(ReadTraceLines(trace))) << "no tone";

    std::this_thread::sleep_for(std::chrono::microseconds(Draw(delayMaxUs)));
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::microseconds(Draw(c.gapMaxUs)));
      ::kill(pid, c.sent[i]);
    }

    ASSERT_TRUE(process.waitForFinished(EndLimitMs)) << "still running after the signals";
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(process.exitCode(), SignalExitBase + c.sent.front());
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "quorva-measure: interrupted by signal " + std::to_string(c.sent.front()) +
                  ": the tone is off and the device closed\n");
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "") << "no results after a signal";
    const std::vector<std::string> lines = ReadTraceLines(trace);
    EXPECT_TRUE(EndsWith(lines, Joined({ToneCalls(0, 0), {"QV_Close"}})))
        << "the last call: " << (lines.empty() ? "none" : lines.back());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "QV_Close"), 1);
  }

  int Draw(int maxUs) { return std::uniform_int_distribution<int>(0, maxUs)(random_); }

  std::mt19937 random_{std::random_device{}()};
};

TEST_P(EndingSignals, DuringTheTonesWaitLeaveTheToneOffAndTheDeviceClosed) {
  for (int run = 0; run < Repetitions; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_NO_FATAL_FAILURE(EndWhileTheToneSounds(ToneInItsWait, ToneDelayMaxUs));
  }
}

TEST_P(EndingSignals, AtAnyMomentOfASweepLeaveTheToneOffAndTheDeviceClosed) {
  for (int run = 0; run < Repetitions; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_NO_FATAL_FAILURE(EndWhileTheToneSounds(SweepAnyMoment, SweepDelayMaxUs));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingSignals,
    testing::Values(SignalCase{"Hangup", {SIGHUP}, 0}, SignalCase{"CtrlC", {SIGINT}, 0},
                    SignalCase{"Quit", {SIGQUIT}, 0}, SignalCase{"BrokenPipe", {SIGPIPE}, 0},
                    SignalCase{"Termination", {SIGTERM}, 0}, SignalCase{"Alarm", {SIGALRM}, 0},
                    SignalCase{"User1", {SIGUSR1}, 0},
                    SignalCase{"CtrlCTwiceWithin2ms", {SIGINT, SIGINT}, 2000},
                    // Signals pending together are delivered lowest number first, whatever
                    // order they were sent in: the first of the burst is its lowest, so that it
                    // is the first caught.
                    SignalCase{"ABurstOfFive", {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGINT}, 500}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace

#endif
