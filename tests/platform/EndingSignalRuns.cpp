#include "tests/platform/EndingSignalRuns.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <thread>

namespace {

constexpr int SignalExitCodeBase = 128;
// Within the ending of the first signal, which takes longer than this even in a fast build.
constexpr auto SecondSignalGap = std::chrono::milliseconds(2);
// Generous, for a sanitizer build on a busy machine; the test goes on as soon as the program ends.
constexpr int EndMs = 30000;

}  // namespace

std::vector<EndingSignalCase> EndingSignalCases() {
  return {{"Hangup", {SIGHUP}},      {"CtrlC", {SIGINT}},        {"Quit", {SIGQUIT}},
          {"BrokenPipe", {SIGPIPE}}, {"Termination", {SIGTERM}}, {"CtrlCTwice", {SIGINT, SIGINT}}};
}

void ExpectEndedBySignals(QProcess& program, const EndingSignalCase& c) {
  ASSERT_EQ(program.state(), QProcess::Running) << "ended before the signal";
  const auto pid = static_cast<pid_t>(program.processId());
  for (std::size_t i = 0; i < c.sent.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(SecondSignalGap);
    ASSERT_EQ(::kill(pid, c.sent[i]), 0);
  }
  ASSERT_TRUE(program.waitForFinished(EndMs)) << "still running after the signals";
  ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(program.exitCode(), SignalExitCodeBase + c.sent.front());
}
