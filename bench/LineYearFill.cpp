/*
 * Fills a results store with made-up runs, one writer thread per group of stations, and measures
 * what the store then holds in runs and bytes. Each run is built from its outline just before it
 * is written, so a long list of outlines never needs all its spectra in memory at once. Filling
 * goes through the store's own calls, while counting, sizing, emptying and writing older versions
 * use a plain SQL connection to the same location.
 */
#include "bench/LineYearFill.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/LineYear.h"
#include "store/PostgresConnection.h"
#include "store/ResultsStore.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"
#include "store/StoreLocation.h"
#include "tests/store/OlderStores.h"

namespace lineyear {
namespace {

// A cut-off run ends after its first steps, without a verdict.
constexpr std::size_t CutOffSteps = 2;
constexpr int ProgressParts = 20;

void WriteRun(store::ResultsStore& store, const RunOutline& outline) {
  const station::RunResult run = Run(outline);
  WriteWhole(store, run, outline.cutOff ? CutOffSteps : run.steps.size());
}

}  // namespace

// The caller keeps steps within run.steps.size(), since the index is not checked. EndRun is called
// for a cut-off run too, with the verdict that Run left unset.
void WriteWhole(store::ResultsStore& store, const station::RunResult& run, std::size_t steps) {
  const store::RunId id = store.BeginRun(run.identity);
  for (std::size_t i = 0; i < steps; ++i) store.AddStep(id, run.steps[i]);
  store.EndRun(id, run.identity.endUtc, run.verdict);
}

namespace {

std::unique_ptr<store::SqlConnection> OwnerConnection(const std::string& location) {
  const store::StoreLocation parsed = store::ParseStoreLocation(location);
  if (parsed.engine == store::Engine::Sqlite) {
    return store::OpenSqlite(parsed.file, store::ConnectionMode::Create);
  }
  return store::ConnectPostgres(parsed, store::ConnectionMode::Write);
}

}  // namespace

std::int64_t StoredYearRuns(const std::string& location) {
  // Opened for its effect alone: the returned store is gone before the query opens its own
  // connection.
  store::ResultsStore::Open(location, store::StoreAccess::Init);
  const std::vector<store::SqlRow> rows = OwnerConnection(location)->Query(
      "SELECT COUNT(*) FROM run WHERE station LIKE ?", {std::string(YearStationPrefix) + "%"});
  return std::get<std::int64_t>(rows.at(0).at(0));
}

void Empty(const std::string& location) {
  store::ResultsStore::Open(location, store::StoreAccess::Init);
  RecreateAtVersion(*OwnerConnection(location), store::CurrentSchemaVersion);
}

std::int64_t StoreBytes(const std::string& location) {
  const bool sqlite = store::ParseStoreLocation(location).engine == store::Engine::Sqlite;
  // pg_total_relation_size already includes a table's indexes and TOAST, so only ordinary tables
  // (relkind 'r') are summed, or those would count twice. PostgreSQL sums bigint as numeric, hence
  // the cast back for the 64-bit read below.
  const std::vector<store::SqlRow> rows = OwnerConnection(location)->Query(
      sqlite ? "SELECT SUM(pgsize) FROM dbstat"
             : "SELECT CAST(SUM(pg_total_relation_size(c.oid)) AS BIGINT) FROM pg_class c "
               "JOIN pg_namespace n ON n.oid = c.relnamespace "
               "WHERE n.nspname = current_schema() AND c.relkind = 'r'");
  return std::get<std::int64_t>(rows.at(0).at(0));
}

void FillAsOlderVersion(const std::string& location, const std::vector<RunOutline>& runs,
                        std::int64_t version) {
  const std::unique_ptr<store::SqlConnection> connection = OwnerConnection(location);
  RecreateAtVersion(*connection, version);
  for (const RunOutline& outline : runs) WriteAsOlderVersion(*connection, Run(outline), version);
}

double Fill(const std::string& location, const std::vector<RunOutline>& outlines, int writers) {
  const auto runs = static_cast<std::int64_t>(outlines.size());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer) {
    threads.emplace_back([&, writer] {
      const auto store = store::ResultsStore::Open(location, store::StoreAccess::Write);
      // The added 1 keeps a part from being zero in short fills, which would report at k = 0; 1000
      // runs give parts of 51.
      const std::int64_t part = runs / ProgressParts + 1;
      auto partStart = std::chrono::steady_clock::now();
      std::int64_t partFirst = 0;
      // A writer is a station, or several: each station's runs one after the other, in time.
      for (std::int64_t k = 0; k < runs; ++k) {
        const RunOutline& outline = outlines[static_cast<std::size_t>(k)];
        // With 4 writers, writer 0 takes stations 0, 4 and 8, and writer 3 takes 3 and 7. No
        // station is split between threads, which keeps its runs in order.
        if (outline.station % writers != writer) continue;
        WriteRun(*store, outline);
        // k also passes over the other writers' runs, so the printed rate is the whole line's,
        // taking the others to keep pace with writer 0.
        if (writer == 0 && k - partFirst >= part) {
          // The rate of the part just written: whether a run's writing slows as the store grows.
          const auto now = std::chrono::steady_clock::now();
          const std::chrono::duration<double> partTook = now - partStart;
          std::fprintf(stderr, "line year: %lld of %lld runs, the last %lld at %.0f runs/s\n",
                       static_cast<long long>(k), static_cast<long long>(runs),
                       static_cast<long long>(k - partFirst),
                       static_cast<double>(k - partFirst) / partTook.count());
          partStart = now;
          partFirst = k;
        }
      }
    });
  }
  // The threads use this function's locals by reference, so they must end before it returns. The
  // time taken includes opening the stores and making up the runs.
  for (std::thread& thread : threads) thread.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return static_cast<double>(runs) / took.count();
}

}  // namespace lineyear
