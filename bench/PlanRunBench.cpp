// The whole run of a production test plan (two tones and two sweeps) against a loop that only
// sleeps the same waits: the plan's settle times and the device's pause in each recording. The
// ratio less one is the run's own work (the program's start, the plan's reading, the analysis,
// the results store's writes and the report) as a share of the waits, which should stay within
// 5 %. It is measured with every settle time 0, where the waits are the device's pauses alone,
// and with the program's default settle time. The built quorva-measure runs as a program of its
// own on the simulated device, from the folder this benchmark lies in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Sweep.h"
#include "bench/Interleaving.h"
#include "bench/PlanWaits.h"
#include "bench/ProgramRun.h"
#include "platform/System.h"
#include "station/PlanReader.h"

namespace {

// A run's own work within 5 % of its waits.
constexpr double RatioGoal = 1.05;
// Rounds of one run and one sleeping loop each; a round at the default settle time takes about
// 95 s.
constexpr int ShortSettleRounds = 9;
constexpr int DefaultSettleRounds = 3;
// Each side once per round.
constexpr int RunsPerBlock = 1;

std::string Mask() {
  std::string mask;
  for (double f : analysis::SweepFrequencies)
    mask += std::string(mask.empty() ? "" : ",") + "{\"frequency_hz\":" + std::to_string(f) +
            ",\"lower\":60,\"upper\":100}";
  return "[" + mask + "]";
}

std::string PlanText(const std::string& program, int settleMs) {
  const std::string settle = std::to_string(settleMs);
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
  std::string steps;
  for (int index = 1; index <= PlanSteps; ++index) {
    const int channel = IsToneStep(index) ? index : index - PlanTones;
    steps += std::string(steps.empty() ? "" : ",") +
             (IsToneStep(index) ? tone(channel) : sweep(channel));
  }
  return "{\"name\":\"bench\",\"program\":\"" + program + "\",\"steps\":[" + steps + "]}";
}

void PlanRun(benchmark::State& state, int settleMs) {
  const std::filesystem::path bin = platform::ProgramFolder();
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("quorva-plan-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  const std::filesystem::path plan = scratch / "plan.json";
  std::ofstream(plan) << PlanText((bin / "Calib102.OUT").string(), settleMs);
  // The run keeps its results in an SQLite store of its own, as on a station.
  const std::vector<std::string> command = {
      (bin / "quorva-measure").string(),    "run", plan.string(), "--serial", "BENCH", "--store",
      (scratch / "results.sqlite").string()};
  bool passed = true;
  const Side run{[] {}, [&] { passed = passed && RunProgram(command, Silenced::Output) == 0; }};
  const Side waits{[] {}, [&] { SleepPlanWaits(settleMs); }};
  Interleaved(state, run, SingleReferences({{"SleptWaits", waits}}), RunsPerBlock);
  std::filesystem::remove_all(scratch);
  if (!passed) state.SkipWithError("the run did not pass");
  state.counters["WaitsMs"] = PlanWaitsMs(settleMs);
}
// Registers the run at each settle time and returns the compared pairs.
std::map<std::string, Comparison> RegisterAll() {
  std::map<std::string, Comparison> comparisons;
  for (const auto& [settleMs, rounds] :
       {std::pair{0, ShortSettleRounds},
        std::pair{station::DefaultPlanSettleMs, DefaultSettleRounds}}) {
    const std::string name = "PlanRun/Settle:" + std::to_string(settleMs);
    comparisons[name] = {"SleptWaits", RatioGoal};
    benchmark::RegisterBenchmark(name.c_str(), PlanRun, settleMs)
        ->UseManualTime()
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
  }
  return comparisons;
}

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, RegisterAll()); }
