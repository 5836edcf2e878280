// quorva-measure's start-up: `--help`, and `tone` with no settle time, each run as a program of
// its own beside a process that only sleeps what the command waits (the device's pause in the
// recording for tone, nothing for --help). The two run as pairs, alternating which goes first, so
// that load drifting over the run falls on both alike; the figure is the median over the pairs of
// the command's time less the sleeper's. Goals: --help at most 3 ms in all, tone at most 2 ms
// beyond its waits. A tone beside an SQLite store in the working directory, whose calibration it
// reads, is measured too, without a goal. The programs are the ones built beside this benchmark;
// it runs them in a temporary folder of its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ProgramRun.h"
#include "device/ReadBack.h"
#include "platform/System.h"
#include "store/StoreLocation.h"

namespace {

constexpr int Pairs = 101;
constexpr double HelpGoalMs = 3.0;
constexpr double ToneBeyondWaitsGoalMs = 2.0;

// One run's time in ms; throws when the program does not end as it should.
double TimedRun(const std::vector<std::string>& arguments) {
  const auto start = std::chrono::steady_clock::now();
  const int exitCode = RunProgram(arguments, Silenced::OutputAndErrors);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  if (exitCode != 0)
    throw std::runtime_error(arguments.front() + " " + arguments.at(1) + " ended with " +
                             std::to_string(exitCode));
  return took.count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct PairFigures {
  double commandMs;
  double sleeperMs;
  double beyondMs;  // the median of the pairs' differences
};

PairFigures MeasurePairs(const std::vector<std::string>& command,
                         const std::vector<std::string>& sleeper) {
  std::vector<double> commandMs, sleeperMs, beyondMs;
  for (int pair = 0; pair < Pairs; ++pair) {
    const bool commandFirst = pair % 2 == 0;
    const double first = TimedRun(commandFirst ? command : sleeper);
    const double second = TimedRun(commandFirst ? sleeper : command);
    const double c = commandFirst ? first : second;
    const double s = commandFirst ? second : first;
    commandMs.push_back(c);
    sleeperMs.push_back(s);
    beyondMs.push_back(c - s);
  }
  return {Median(commandMs), Median(sleeperMs), Median(beyondMs)};
}

void Report(const char* name, int waitsMs, const PairFigures& figures, std::optional<double> goalMs,
            double judgedMs) {
  std::printf("%-24s %8d %12.2f %12.2f %12.2f   ", name, waitsMs, figures.commandMs,
              figures.sleeperMs, figures.beyondMs);
  if (goalMs) {
    std::printf("<= %.1f ms: %s\n", *goalMs, judgedMs <= *goalMs ? "met" : "NOT MET");
  } else {
    std::printf("-\n");
  }
}

}  // namespace

int main() {
  const std::filesystem::path bin = platform::ProgramFolder();
  const std::string measure = (bin / "quorva-measure").string();
  const std::string sleeps = (bin / "startup_bench_sleeper").string();
  const std::string program = (bin / "Calib102.OUT").string();
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("quorva-startup-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  // No store in the working directory: tone opens none.
  std::filesystem::current_path(scratch);
  const std::vector<std::string> tone = {measure,       "tone", "--channel", "1",
                                         "--frequency", "1000", "--level",   "80",
                                         "--settle-ms", "0",    "--program", program};
  int failed = 0;
  try {
    std::printf("%d pairs each, medians in ms\n%-24s %8s %12s %12s %12s   %s\n", Pairs, "command",
                "waits", "command", "sleeper", "beyond", "goal");
    const PairFigures help = MeasurePairs({measure, "--help"}, {sleeps, "0"});
    Report("--help", 0, help, HelpGoalMs, help.commandMs);
    const std::vector<std::string> sleepsPause = {sleeps, std::to_string(device::RecordPauseMs)};
    const PairFigures bare = MeasurePairs(tone, sleepsPause);
    Report("tone, no store", device::RecordPauseMs, bare, ToneBeyondWaitsGoalMs, bare.beyondMs);
    failed += help.commandMs > HelpGoalMs;
    failed += bare.beyondMs > ToneBeyondWaitsGoalMs;
    // The default store in the working directory, which tone reads for its calibration.
    if (RunProgram({measure, "store", "init", "--store", store::DefaultStoreFile},
                   Silenced::OutputAndErrors) != 0)
      throw std::runtime_error("the store cannot be made");
    const PairFigures stored = MeasurePairs(tone, sleepsPause);
    Report("tone, SQLite store", device::RecordPauseMs, stored, std::nullopt, 0.0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
    failed = 1;
  }
  std::filesystem::current_path(bin);
  std::filesystem::remove_all(scratch);
  return failed == 0 ? 0 : 1;
}
