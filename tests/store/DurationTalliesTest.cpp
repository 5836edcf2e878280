// The runs' durations from the tallies kept as runs end against the durations worked out from the
// run and run_end rows, after every start and end: runs over three days of two stations, one that
// never ends, one ended after its day was closed, one from a clock set back into a closed day, one
// whose end a clock set back puts before its start; and a store migrated from version 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "station/UtcTime.h"
#include "store/DurationTallies.h"
#include "tests/store/OlderStores.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

using Durations = std::map<std::string, std::vector<std::int64_t>>;  // by station, shortest first

Durations FromRows(store::SqlConnection& connection) {
  Durations durations;
  for (const store::SqlRow& row :
       connection.Query("SELECT r.station, r.start_utc, e.end_utc FROM run r"
                        " JOIN run_end e ON e.run_id = r.id")) {
    const auto start = station::ParseUtcText(std::get<std::string>(row.at(1)));
    const auto end = station::ParseUtcText(std::get<std::string>(row.at(2)));
    if (start && end && *end >= *start)
      durations[std::get<std::string>(row.at(0))].push_back((*end - *start).count());
  }
  for (auto& [station, seconds] : durations) std::sort(seconds.begin(), seconds.end());
  return durations;
}

Durations FromTallies(store::ResultsStore& store) {
  Durations durations;
  for (const store::DurationCount& count : store.RunDurations())
    durations[count.station].insert(durations[count.station].end(),
                                    static_cast<std::size_t>(count.runs), count.seconds);
  for (auto& [station, seconds] : durations) std::sort(seconds.begin(), seconds.end());
  return durations;
}

struct Planned {
  const char* label;
  const char* station;
  const char* startUtc;
  const char* endUtc;  // empty: never ends
};

// LATE starts on S1's first day and ends after S1 closed it; BACK starts at S2 from a clock set
// back into a closed day; SKEW ends, by a clock set back, before it started.
const std::vector<Planned> Runs = {
    {"A", "S1", "2026-05-01T08:00:00Z", "2026-05-01T08:00:42Z"},
    {"B", "S2", "2026-05-01T08:05:00Z", "2026-05-01T08:05:42Z"},
    {"OPEN", "S2", "2026-05-01T09:00:00Z", ""},
    {"LATE", "S1", "2026-05-01T23:59:30Z", "2026-05-02T00:01:00Z"},
    {"C", "S1", "2026-05-02T08:00:00Z", "2026-05-02T08:00:40Z"},
    {"D", "S2", "2026-05-02T09:00:00Z", "2026-05-02T09:01:05Z"},
    {"SKEW", "S1", "2026-05-02T10:00:00Z", "2026-05-02T09:59:00Z"},
    {"E", "S2", "2026-05-03T08:00:00Z", "2026-05-03T08:00:42Z"},
    {"BACK", "S2", "2026-04-30T12:00:00Z", "2026-04-30T12:00:50Z"},
    {"F", "S1", "2026-05-03T09:00:00Z", "2026-05-03T09:00:42Z"},
};

const std::vector<std::string> Events = {"+A", "+B",    "-B", "+OPEN", "-A",    "+LATE", "+C",
                                         "-C", "+D",    "-D", "-LATE", "+SKEW", "-SKEW", "+E",
                                         "-E", "+BACK", "+F", "-F",    "-BACK"};

station::RunResult RunOf(const Planned& planned, std::uint32_t seed) {
  station::RunResult run = synthetic::Run(planned.label, planned.station, seed);
  run.identity.startUtc = planned.startUtc;
  run.identity.endUtc = planned.endUtc;
  return run;
}

std::map<std::string, station::RunResult> AllRuns() {
  std::map<std::string, station::RunResult> runs;
  std::uint32_t seed = 1;
  for (const Planned& planned : Runs) runs[planned.label] = RunOf(planned, seed++);
  return runs;
}

std::int64_t RowCount(store::SqlConnection& connection, const std::string& table) {
  return std::get<std::int64_t>(connection.Query("SELECT COUNT(*) FROM " + table).at(0).at(0));
}

class DurationTalliesTest : public StoreEngineTest {};

TEST_P(DurationTalliesTest, TalliedDurationsAreThoseOfTheRowsAfterEveryStartAndEnd) {
  const auto store = Fresh().Open();
  const std::map<std::string, station::RunResult> runs = AllRuns();
  std::map<std::string, store::RunId> ids;
  for (const std::string& event : Events) {
    const std::string label = event.substr(1);
    const station::RunResult& run = runs.at(label);
    if (event.front() == '+') {
      ids[label] = store->BeginRun(run.identity);
    } else {
      store->EndRun(ids.at(label), run.identity.endUtc, run.verdict);
    }
    EXPECT_EQ(FromTallies(*store), FromRows(*Fresh().OwnerConnection())) << "after " << event;
  }
  const Durations all = FromTallies(*store);
  EXPECT_EQ(all.at("S1"), (std::vector<std::int64_t>{40, 42, 42, 90})) << "SKEW has none";
  EXPECT_EQ(all.at("S2"), (std::vector<std::int64_t>{42, 42, 50, 65}));
  const auto owner = Fresh().OwnerConnection();
  EXPECT_GT(RowCount(*owner, "duration_sums"), 0) << "no day's durations were counted";
  EXPECT_GT(RowCount(*owner, "duration_change"), 0);
}

TEST_P(DurationTalliesTest, MigratedStoreCountsTheDurationsOfItsEndedRuns) {
  const std::map<std::string, station::RunResult> runs = AllRuns();
  Fresh().Open();  // an SQLite store's file
  {
    const auto owner = Fresh().OwnerConnection();
    RecreateAtVersion(*owner, 4);
    for (const Planned& planned : Runs)
      if (std::string(planned.label) != "F")
        WriteAsOlderVersion(*owner, runs.at(planned.label), 4, *planned.endUtc != '\0');
  }
  ASSERT_EQ(store::ResultsStore::Open(Fresh().OwnerLocation(), store::StoreAccess::Init)
                ->Versions()
                .before,
            4);
  const auto migrated = Fresh().Open();
  EXPECT_EQ(FromTallies(*migrated), FromRows(*Fresh().OwnerConnection())) << "migrated";
  // It goes on: a later day's run closes the earlier days, and its own duration counts.
  const station::RunResult& f = runs.at("F");
  const store::RunId id = migrated->BeginRun(f.identity);
  migrated->EndRun(id, f.identity.endUtc, f.verdict);
  const Durations after = FromTallies(*migrated);
  EXPECT_EQ(after, FromRows(*Fresh().OwnerConnection())) << "after a run of a later day";
  EXPECT_EQ(after.at("S1").size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Engines, DurationTalliesTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
