// The line's store at a year of a line (bench/LineYear.h): how long `results stats`, a page of
// `results list`, each page of the line's view and a run's store work take on a store that holds
// a year, and how many bytes a run takes in the store, on each engine.
//
// SQLite: the year is kept in the folder QUORVA_BENCH_LINE_FOLDER names, filled at the first
// bench that needs it and read again by the next ones (without the folder the SQLite benches are
// skipped). PostgreSQL: the year is kept in the store QUORVA_BENCH_POSTGRES names (the store's
// owner), else in the test command's server (QUORVA_TEST_POSTGRES_OWNER, which
// scripts/with-postgres.sh removes when it ends). A store that does not hold exactly the year's
// runs is emptied and filled again. The sizes: QUORVA_BENCH_LINE_SQLITE_RUNS (100000 by default)
// and QUORVA_BENCH_LINE_POSTGRES_RUNS (1000000); the fill says how far it is on standard error.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "bench/LineYear.h"
#include "bench/LineYearFill.h"
#include "lineview/LineStatistics.h"
#include "lineview/PageRoutes.h"
#include "lineview/StatisticsText.h"
#include "store/LineTallies.h"
#include "store/ResultsStore.h"

namespace {

constexpr std::int64_t DefaultSqliteRuns = 100000;
constexpr std::int64_t DefaultPostgresRuns = 1000000;
// The goals: the median of repeated answers, per engine at its year's size.
constexpr double SqliteGoalMs = 500.0;
constexpr double PostgresGoalMs = 300.0;
constexpr int Repetitions = 7;
// One station writes at a time to an SQLite file; a server takes the line's stations at once.
constexpr int SqliteWriters = 1;
constexpr int PostgresWriters = 6;
constexpr std::int64_t PageRuns = 100;
// Runs enough that the tables' pages are full and the plan's one row is lost among them.
constexpr std::int64_t BytesRuns = 2000;

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::int64_t RunsOf(const char* name, std::int64_t fallback) {
  const std::optional<std::string> value = Variable(name);
  return value ? std::stoll(*value) : fallback;
}

struct Year {
  std::string location;
  std::int64_t runs = 0;
  int writers = 1;
  double goalMs = 0.0;
  double fillRate = 0.0;  // runs a second, when this process filled it
};

std::optional<Year> SqliteYear() {
  const std::optional<std::string> folder = Variable("QUORVA_BENCH_LINE_FOLDER");
  if (!folder) return std::nullopt;
  const std::int64_t runs = RunsOf("QUORVA_BENCH_LINE_SQLITE_RUNS", DefaultSqliteRuns);
  std::filesystem::create_directories(*folder);
  return Year{
      (std::filesystem::path(*folder) / ("line-year-" + std::to_string(runs) + ".sqlite")).string(),
      runs, SqliteWriters, SqliteGoalMs};
}

std::optional<Year> PostgresYear() {
  std::optional<std::string> location = Variable("QUORVA_BENCH_POSTGRES");
  if (!location) location = Variable("QUORVA_TEST_POSTGRES_OWNER");
  if (!location) return std::nullopt;
  return Year{*location, RunsOf("QUORVA_BENCH_LINE_POSTGRES_RUNS", DefaultPostgresRuns),
              PostgresWriters, PostgresGoalMs};
}

// The year, filled if the store does not hold it yet; once per engine and process.
Year* Filled(bool sqlite) {
  static std::map<bool, std::optional<Year>> years;
  if (!years.contains(sqlite)) {
    std::optional<Year> year = sqlite ? SqliteYear() : PostgresYear();
    if (year && lineyear::StoredYearRuns(year->location) != year->runs) {
      lineyear::Empty(year->location);
      year->fillRate = lineyear::Fill(year->location, lineyear::Outline(year->runs), year->writers);
    }
    years[sqlite] = std::move(year);
  }
  std::optional<Year>& year = years[sqlite];
  return year ? &*year : nullptr;
}

// Times `work` once per iteration.
template <typename Work>
void TimeEach(benchmark::State& state, Work work) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// Times `work` on the engine's year once per iteration, in ms, against the engine's goal.
template <typename Work>
void Timed(benchmark::State& state, bool sqlite, Work work) {
  Year* year = Filled(sqlite);
  if (year == nullptr) {
    state.SkipWithError(sqlite ? "no folder for the year: set QUORVA_BENCH_LINE_FOLDER"
                               : "no PostgreSQL server: set QUORVA_BENCH_POSTGRES");
    return;
  }
  TimeEach(state, [&] { work(*year); });
  state.counters["Runs"] = static_cast<double>(year->runs);
  state.counters["StoreBytesPerRun"] =
      static_cast<double>(lineyear::StoreBytes(year->location)) / static_cast<double>(year->runs);
  state.counters["GoalMs"] = year->goalMs;
  if (year->fillRate > 0.0) state.counters["FillRunsPerS"] = year->fillRate;
}

// `results stats` of the whole year, as the command computes and prints it.
void Stats(benchmark::State& state, bool sqlite) {
  Timed(state, sqlite, [](const Year& year) {
    const auto store = store::ResultsStore::Open(year.location, store::StoreAccess::Read);
    const std::string text =
        lineview::StatisticsAsText(lineview::ComputeLineStatistics(store->LineTalliesOf({})));
    benchmark::DoNotOptimize(text.data());
  });
}

// The latest page of `results list`, and a page from the year's middle (`--before RUN`).
void List(benchmark::State& state, bool sqlite, bool middle) {
  Timed(state, sqlite, [&state, middle](const Year& year) {
    const auto store = store::ResultsStore::Open(year.location, store::StoreAccess::Read);
    store::RunPage page{std::nullopt, PageRuns};
    if (middle) page.before = year.runs / 2;
    const std::vector<store::RunSummary> runs = store->ListRuns({}, page);
    if (static_cast<std::int64_t>(runs.size()) != PageRuns) state.SkipWithError("a short page");
  });
}

// A page of the line's view as the server makes it (lineview/PageRoutes.h), on a store opened for
// reading as `serve` opens it: the query from the year's middle unit, run and plan.
void Page(benchmark::State& state, bool sqlite, const std::string& path,
          const std::function<lineview::QueryParameters(const Year&)>& query) {
  // The store open and the query made before the clock starts, as a server's connection is.
  std::unique_ptr<store::ResultsStore> store;
  lineview::QueryParameters parameters;
  if (const Year* year = Filled(sqlite)) {
    store = store::ResultsStore::Open(year->location, store::StoreAccess::Read);
    parameters = query(*year);
  }
  Timed(state, sqlite, [&](const Year&) {
    const lineview::PageReply reply = lineview::ReplyTo(*store, path, parameters);
    if (reply.status != 200)
      state.SkipWithError(("status " + std::to_string(reply.status)).c_str());
    state.counters["PageBytes"] = static_cast<double>(reply.body.size());
  });
}

lineyear::RunOutline MiddleRun(const Year& year) {
  return lineyear::Outline(year.runs)[static_cast<std::size_t>(year.runs / 2)];
}

// A run's store work, as a station does it, on the store that holds the year. Its runs are of
// a station outside the year, so that the year's store is still the year's.
void RunWrite(benchmark::State& state, bool sqlite) {
  std::optional<std::unique_ptr<store::ResultsStore>> store;
  lineyear::RunOutline outline = lineyear::Outline(1).front();
  const station::RunResult run = [&] {
    station::RunResult made = lineyear::Run(outline);
    made.identity.station = "bench";
    return made;
  }();
  Timed(state, sqlite, [&](const Year& year) {
    if (!store) store = store::ResultsStore::Open(year.location, store::StoreAccess::Write);
    lineyear::WriteWhole(**store, run, run.steps.size());
  });
}

// The same on an SQLite store of its own that holds only the runs this bench writes, to set
// against the year's.
void RunWriteOnEmpty(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorva-empty-store-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    const auto store =
        store::ResultsStore::Open((folder / "empty.sqlite").string(), store::StoreAccess::Write);
    const station::RunResult run = lineyear::Run(lineyear::Outline(1).front());
    TimeEach(state, [&] { lineyear::WriteWhole(*store, run, run.steps.size()); });
  }
  std::filesystem::remove_all(folder);
}

// A run's bytes as version 3 wrote them and as this program writes them, SQLite, over the first
// runs of the SQLite year (the statistics' day sums included), in a folder of its own.
void RunBytes(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorva-run-bytes-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string version3 = (folder / "version3.sqlite").string();
  const std::string version4 = (folder / "version4.sqlite").string();
  const std::string newer = (folder / "now.sqlite").string();
  // The first days of the SQLite year: as many runs a day as the year has.
  std::vector<lineyear::RunOutline> runs = lineyear::Outline(DefaultSqliteRuns);
  runs.resize(BytesRuns);
  for (auto _ : state) {
    lineyear::FillAsOlderVersion(version3, runs, 3);
    lineyear::FillAsOlderVersion(version4, runs, 4);
    lineyear::Fill(newer, runs, SqliteWriters);
  }
  const auto perRun = [](const std::string& location) {
    return static_cast<double>(lineyear::StoreBytes(location)) / BytesRuns;
  };
  state.counters["Version3BytesPerRun"] = perRun(version3);
  state.counters["Version4BytesPerRun"] = perRun(version4);
  state.counters["BytesPerRun"] = perRun(newer);
  state.counters["Share"] = perRun(newer) / perRun(version3);
  std::filesystem::remove_all(folder);
}

void Register(const std::string& name, std::function<void(benchmark::State&)> bench) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(bench))
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(Repetitions)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}

void RegisterPages(const std::string& prefix, bool sqlite) {
  const auto page = [&](const char* name, const char* path,
                        std::function<lineview::QueryParameters(const Year&)> query) {
    Register(prefix + name, [=](benchmark::State& state) { Page(state, sqlite, path, query); });
  };
  const auto none = [](const Year&) { return lineview::QueryParameters{}; };
  page("PageOverview", "/", none);
  page("PageUnits", "/units", none);
  page("PageUnitsFromMiddle", "/units", [](const Year& year) {
    return lineview::QueryParameters{{"serial", MiddleRun(year).serial}};
  });
  page("PageUnit", "/unit", [](const Year& year) {
    return lineview::QueryParameters{{"serial", MiddleRun(year).serial}};
  });
  page("PagePoint", "/point", [](const Year& year) {
    return lineview::QueryParameters{
        {"plan", lineyear::Run(MiddleRun(year)).identity.planName}, {"step", "1"}, {"point", "1"}};
  });
  page("PagePointMonth", "/point", [](const Year& year) {
    return lineview::QueryParameters{
        {"plan", lineyear::Run(MiddleRun(year)).identity.planName},
        {"step", "1"},
        {"point", "1"},
        {"from", lineyear::YearTime(MiddleRun(year).second).substr(0, 10)},
        {"runs", "10000"}};
  });
  page("PageRun", "/run", [](const Year& year) {
    return lineview::QueryParameters{{"id", std::to_string(year.runs / 2)}};
  });
  page("PageCalibrations", "/calibrations", none);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& [engine, sqlite] : {std::pair{"Sqlite", true}, std::pair{"Postgres", false}}) {
    const std::string prefix = std::string(engine) + "Year/";
    Register(prefix + "Stats", [sqlite](benchmark::State& state) { Stats(state, sqlite); });
    Register(prefix + "ListLatestPage",
             [sqlite](benchmark::State& state) { List(state, sqlite, false); });
    Register(prefix + "ListMiddlePage",
             [sqlite](benchmark::State& state) { List(state, sqlite, true); });
    RegisterPages(prefix, sqlite);
    Register(prefix + "RunWrite", [sqlite](benchmark::State& state) { RunWrite(state, sqlite); });
  }
  Register("SqliteEmpty/RunWrite", RunWriteOnEmpty);
  benchmark::RegisterBenchmark("RunBytes/Sqlite", RunBytes)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
