// A run's store work, as quorva-measure's run does it, on each engine: the run's row, four steps
// (two tones with their 4097-level spectra, two sweeps of eleven points measured three times),
// each in its transaction, and the run's end. Compared with the waits of such a run's plan
// (two tones and two sweeps with 50 ms settle times), which its measuring time can only exceed.
//
// SQLite writes a file in a temporary folder, with the store's own settings (WAL, every commit
// synced). PostgreSQL writes to the server of QUORVA_BENCH_POSTGRES, else of
// QUORVA_TEST_POSTGRES_OWNER (scripts/with-postgres.sh starts one); without either its benchmark
// is skipped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/ResultsStore.h"
#include "tests/store/SyntheticRuns.h"

namespace {

// The plan's waits: a tone waits its settle time once; a sweep waits before and after each of
// its eleven recordings.
constexpr double SettleMs = 50;
constexpr int Tones = 2;
constexpr int Sweeps = 2;
constexpr int SweepFrequencies = synthetic::SweepPoints;
constexpr double PlanWaitsMs = Tones * SettleMs + Sweeps * SweepFrequencies * 2 * SettleMs;

std::optional<std::string> PostgresLocation() {
  for (const char* name : {"QUORVA_BENCH_POSTGRES", "QUORVA_TEST_POSTGRES_OWNER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(value);
  }
  return std::nullopt;
}

// Tone, sweep, tone, sweep, as the plan's steps 1 to 4.
std::vector<station::StepResult> PlanSteps(std::uint32_t seed) {
  std::vector<station::StepResult> steps;
  for (std::int32_t index = 1; index <= Tones + Sweeps; ++index) {
    station::StepResult step =
        synthetic::Step(2 - index % 2, seed + static_cast<std::uint32_t>(index));
    step.index = index;
    steps.push_back(std::move(step));
  }
  return steps;
}

void WriteRuns(benchmark::State& state, store::ResultsStore& store) {
  const station::RunResult run = synthetic::Run("SN-BENCH", "bench", 1);
  const std::vector<station::StepResult> steps = PlanSteps(1);
  for (auto _ : state) {
    const store::RunId id = store.BeginRun(run.identity);
    for (const station::StepResult& step : steps) store.AddStep(id, step);
    store.EndRun(id, run.identity.endUtc, run.verdict);
  }
  // What a run's store work is set against: at most 5 % of it.
  state.counters["PlanWaitsMs"] = PlanWaitsMs;
}

void SqliteRun(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorva-store-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    const auto store =
        store::ResultsStore::Open((folder / "results.sqlite").string(), store::StoreAccess::Write);
    WriteRuns(state, *store);
  }
  std::filesystem::remove_all(folder);
}

void PostgresRun(benchmark::State& state) {
  const std::optional<std::string> location = PostgresLocation();
  if (!location) {
    state.SkipWithError("no PostgreSQL server: set QUORVA_BENCH_POSTGRES");
    return;
  }
  const auto store = store::ResultsStore::Open(*location, store::StoreAccess::Write);
  WriteRuns(state, *store);
}

BENCHMARK(SqliteRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PostgresRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
