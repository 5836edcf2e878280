// A run's store work, as quorva-measure's run does it, on each engine, between the waits of the
// run's plan (two tones and two sweeps, bench/PlanWaits.h): the run's row, then after each
// step's waits its results in their transaction (a tone's three points and 4097-level spectrum,
// a sweep's eleven points measured three times), and the run's end. Against the same waits
// alone, interleaved run by run; the ratio less one is the store's share of the waits, measured
// with every settle time 0 (the waits are the device's pauses alone) and with the program's
// default settle time.
//
// SQLite writes a file in a temporary folder, with the store's own settings (WAL, every commit
// synced). PostgreSQL writes to the server of QUORVA_BENCH_POSTGRES, else of
// QUORVA_TEST_POSTGRES_OWNER (scripts/with-postgres.sh starts one); without either its benchmark
// is skipped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/Interleaving.h"
#include "bench/PlanWaits.h"
#include "station/PlanReader.h"
#include "store/ResultsStore.h"
#include "tests/store/SyntheticRuns.h"

namespace {

// The store's work within 5 % of the waits.
constexpr double RatioGoal = 1.05;
// Rounds of one run with the store and one without; a round at the default settle time takes
// about 95 s.
constexpr int ShortSettleRounds = 9;
constexpr int DefaultSettleRounds = 3;
constexpr int RunsPerBlock = 1;
// The synthetic runs' kinds of step.
constexpr std::int32_t SyntheticTone = 1;
constexpr std::int32_t SyntheticSweep = 2;

std::optional<std::string> PostgresLocation() {
  for (const char* name : {"QUORVA_BENCH_POSTGRES", "QUORVA_TEST_POSTGRES_OWNER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(value);
  }
  return std::nullopt;
}

// The plan's steps in its order.
std::vector<station::StepResult> StepResults(std::uint32_t seed) {
  std::vector<station::StepResult> steps;
  for (std::int32_t index = 1; index <= PlanSteps; ++index) {
    station::StepResult step = synthetic::Step(IsToneStep(index) ? SyntheticTone : SyntheticSweep,
                                               seed + static_cast<std::uint32_t>(index));
    step.index = index;
    steps.push_back(std::move(step));
  }
  return steps;
}

void WriteRuns(benchmark::State& state, store::ResultsStore& store, int settleMs) {
  const station::RunResult run = synthetic::Run("SN-BENCH", "bench", 1);
  const std::vector<station::StepResult> steps = StepResults(1);
  const Side withStore{[] {},
                       [&] {
                         const store::RunId id = store.BeginRun(run.identity);
                         SleepPlanWaits(settleMs, [&](int index) {
                           store.AddStep(id, steps[static_cast<std::size_t>(index - 1)]);
                         });
                         store.EndRun(id, run.identity.endUtc, run.verdict);
                       }};
  const Side waits{[] {}, [&] { SleepPlanWaits(settleMs); }};
  Interleaved(state, withStore, SingleReferences({{"SleptWaits", waits}}), RunsPerBlock);
  state.counters["WaitsMs"] = PlanWaitsMs(settleMs);
}

void SqliteRun(benchmark::State& state, int settleMs) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorva-store-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    const auto store =
        store::ResultsStore::Open((folder / "results.sqlite").string(), store::StoreAccess::Write);
    WriteRuns(state, *store, settleMs);
  }
  std::filesystem::remove_all(folder);
}

void PostgresRun(benchmark::State& state, int settleMs) {
  const std::optional<std::string> location = PostgresLocation();
  if (!location) {
    state.SkipWithError("no PostgreSQL server: set QUORVA_BENCH_POSTGRES");
    return;
  }
  const auto store = store::ResultsStore::Open(*location, store::StoreAccess::Write);
  WriteRuns(state, *store, settleMs);
}

// Registers each engine at each settle time and returns the compared pairs.
std::map<std::string, Comparison> RegisterAll() {
  using Engine = void (*)(benchmark::State&, int);
  std::map<std::string, Comparison> comparisons;
  for (const auto& [engineName, engine] :
       {std::pair<std::string, Engine>{"SqliteRun", SqliteRun}, {"PostgresRun", PostgresRun}})
    for (const auto& [settleMs, rounds] :
         {std::pair{0, ShortSettleRounds},
          std::pair{station::DefaultPlanSettleMs, DefaultSettleRounds}}) {
      const std::string name = engineName + "/Settle:" + std::to_string(settleMs);
      comparisons[name] = {"SleptWaits", RatioGoal};
      benchmark::RegisterBenchmark(name.c_str(), engine, settleMs)
          ->UseManualTime()
          ->Iterations(rounds)
          ->Unit(benchmark::kMillisecond);
    }
  return comparisons;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(RegisterAll());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
