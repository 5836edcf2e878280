// The whole run of a production test plan (two tones and two sweeps with 50 ms settle times)
// against the sum of its waits: the plan's settle times and the device's pause in each recording.
// What is left, the run's own work (the program's start, the plan's reading, the analysis, the
// results store's writes and the reports), should stay within 5 % of the waits. The built quorva-measure runs as a program
// of its own on the simulated device, from the folder this benchmark lies in.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Sweep.h"
#include "device/ReadBack.h"
#include "platform/System.h"

extern char** environ;

namespace {

constexpr int SettleMs = 50;
constexpr int Tones = 2;
constexpr int Sweeps = 2;
constexpr double OwnWorkGoalPercent = 5.0;
constexpr int Runs = 5;

// A sweep waits its settle time before each recording and after it.
constexpr int PlanWaitsMs = Tones * SettleMs + Sweeps * analysis::SweepSteps * 2 * SettleMs;
constexpr int Recordings = Tones + Sweeps * analysis::SweepSteps;
constexpr int WaitsMs = PlanWaitsMs + Recordings * RecordPauseMs;

std::string Mask() {
  std::string mask;
  for (double f : analysis::SweepFrequencies)
    mask += std::string(mask.empty() ? "" : ",") + "{\"frequency_hz\":" + std::to_string(f) +
            ",\"lower\":60,\"upper\":100}";
  return "[" + mask + "]";
}

std::string PlanText(const std::string& program) {
  const std::string settle = std::to_string(SettleMs);
  const auto tone = [&](int channel) {
    return "{\"name\":\"tone " + std::to_string(channel) +
           "\",\"type\":\"tone\",\"channel\":" + std::to_string(channel) +
           ",\"frequency_hz\":1000,\"level_db\":80,\"settle_ms\":" + settle +
           ",\"limits\":{\"level_db_spl\":{\"lower\":70,\"upper\":90}}}";
  };
  const auto sweep = [&](int channel) {
    return "{\"name\":\"sweep " + std::to_string(channel) +
           "\",\"type\":\"sweep\",\"channel\":" + std::to_string(channel) +
           ",\"level_db\":80,\"settle_ms\":" + settle + ",\"limits\":{\"mask\":" + Mask() + "}}";
  };
  return "{\"name\":\"bench\",\"program\":\"" + program + "\",\"steps\":[" + tone(1) + "," +
         tone(2) + "," + sweep(1) + "," + sweep(2) + "]}";
}

// Runs the program with its output to /dev/null; its exit code.
int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("quorva-measure does not start");
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<double> runSeconds;

void PlanRun(benchmark::State& state) {
  const std::filesystem::path bin = ProgramFolder();
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                        ("quorva-plan-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  const std::filesystem::path plan = scratch / "plan.json";
  std::ofstream(plan) << PlanText((bin / "Calib102.OUT").string());
  // The run keeps its results in an SQLite store of its own, as on a station.
  const std::vector<std::string> command = {(bin / "quorva-measure").string(),
                                            "run",
                                            plan.string(),
                                            "--serial",
                                            "BENCH",
                                            "--store",
                                            (scratch / "results.sqlite").string()};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int exitCode = RunProgram(command);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (exitCode != 0) state.SkipWithError("the run did not pass");
    state.SetIterationTime(took.count());
    runSeconds.push_back(took.count());
  }
  std::filesystem::remove_all(scratch);
  state.counters["WaitsMs"] = WaitsMs;
}
BENCHMARK(PlanRun)->UseManualTime()->Iterations(Runs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (runSeconds.empty()) return 0;
  std::sort(runSeconds.begin(), runSeconds.end());
  const double medianMs = runSeconds[runSeconds.size() / 2] * 1000.0;
  const double ownMs = medianMs - WaitsMs;
  const double percent = 100.0 * ownMs / WaitsMs;
  std::printf(
      "\nPlan of %d tones and %d sweeps, settle %d ms: waits %d ms (settle %d ms, %d recordings x "
      "%d ms)\nwhole run, median of %zu: %.1f ms; own work %.1f ms = %.2f %% of the waits "
      "(goal <= %.0f %%): %s\n",
      Tones, Sweeps, SettleMs, WaitsMs, PlanWaitsMs, Recordings, RecordPauseMs, runSeconds.size(),
      medianMs, ownMs, percent, OwnWorkGoalPercent,
      percent <= OwnWorkGoalPercent ? "met" : "NOT MET");
  return 0;
}
