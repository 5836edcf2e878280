// The yields and the failing steps and points from the tallies kept as runs end, against a
// computation of their own from the run, run_end, run_step and step_point rows, after every start
// and end: two stations ending one unit's runs out of the order of their starts, one unit failing
// one point in two runs, a run that never ends, one ended without a verdict, one ended after its
// day was closed, one from a clock set back; and a store migrated from versions 4 and 5 with runs
// in it, against the same runs written now.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lineview/LineStatistics.h"
#include "store/LineTallies.h"
#include "tests/store/OlderStores.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

using Group = std::tuple<std::string, std::string, std::string>;  // plan, station, day
using Counts = std::array<std::int64_t, 8>;  // as lineview::YieldRow lists them

Counts CountsOf(const lineview::YieldRow& row) {
  return {row.units,       row.runs,           row.incompleteRuns, row.firstCompleted,
          row.firstPassed, row.passedBySecond, row.lastCompleted,  row.lastPassed};
}

std::map<Group, Counts> YieldsOf(const lineview::LineStatistics& statistics) {
  std::map<Group, Counts> groups;
  for (const lineview::YieldRow& row : statistics.yields)
    groups[{row.plan, row.station, row.day}] = CountsOf(row);
  return groups;
}

// Every group's counts from the rows: each unit's runs in the order of (start, number), a run
// without a verdict (ended or not) incomplete.
std::map<Group, Counts> YieldsFromRows(store::SqlConnection& connection, const std::string& runs) {
  std::map<std::pair<std::string, std::string>, std::vector<std::vector<std::string>>> units;
  for (const store::SqlRow& row :
       connection.Query("SELECT r.plan_name, r.serial, r.station, r.start_utc, e.verdict FROM run r"
                        " LEFT JOIN run_end e ON e.run_id = r.id WHERE " +
                        runs + " ORDER BY r.start_utc, r.id")) {
    const auto* verdict = std::get_if<std::string>(&row.at(4));
    units[{std::get<std::string>(row.at(0)), std::get<std::string>(row.at(1))}].push_back(
        {std::get<std::string>(row.at(2)), std::get<std::string>(row.at(3)).substr(0, 10),
         verdict ? *verdict : ""});
  }
  std::map<Group, Counts> groups;
  for (const auto& [unit, attempts] : units) {
    const auto passed = [](const std::vector<std::string>& a) { return a[2] == "PASS"; };
    const auto completed = [](const std::vector<std::string>& a) { return !a[2].empty(); };
    Counts counts{1, static_cast<std::int64_t>(attempts.size()), 0, 0, 0, 0, 0, 0};
    for (const auto& attempt : attempts) counts[2] += completed(attempt) ? 0 : 1;
    if (completed(attempts.front())) {
      counts[3] = 1;
      counts[4] = passed(attempts.front());
      counts[5] = passed(attempts.front()) || (attempts.size() > 1 && passed(attempts[1]));
    }
    if (completed(attempts.back())) {
      counts[6] = 1;
      counts[7] = passed(attempts.back());
    }
    const std::string& station = attempts.front()[0];
    const std::string& day = attempts.front()[1];
    for (const Group& group :
         {Group{unit.first, "", ""}, Group{unit.first, station, ""}, Group{unit.first, "", day}}) {
      for (std::size_t i = 0; i < counts.size(); ++i) groups[group][i] += counts[i];
    }
  }
  return groups;
}

using FailureKey = std::tuple<std::string, std::int32_t, std::string, std::int32_t, std::string,
                              double>;                 // as store::PointKey lists it
using Failed = std::pair<std::int64_t, std::int64_t>;  // units, runs

// The failing steps and points, and the units and runs that failed each.
std::map<FailureKey, Failed> ParetoOf(const lineview::LineStatistics& statistics) {
  std::map<FailureKey, Failed> failed;
  for (const auto* rows : {&statistics.steps, &statistics.points}) {
    for (const lineview::ParetoRow& row : *rows) {
      const store::PointKey& k = row.key;
      failed[{k.plan, k.stepIndex, k.stepName, k.pointIndex, k.quantity, k.frequencyHz}] = {
          row.units, row.runs};
    }
  }
  return failed;
}

// The same from the rows: every failed step (point 0) and point of every run, ended or not.
std::map<FailureKey, Failed> ParetoFromRows(store::SqlConnection& connection,
                                            const std::string& runs) {
  std::map<FailureKey, std::pair<std::set<std::string>, std::int64_t>> failed;
  const auto add = [&](const store::SqlRow& row, std::int32_t point, const std::string& quantity,
                       double frequency) {
    auto& [units, runs] = failed[{std::get<std::string>(row.at(0)),
                                  static_cast<std::int32_t>(std::get<std::int64_t>(row.at(2))),
                                  std::get<std::string>(row.at(3)), point, quantity, frequency}];
    units.insert(std::get<std::string>(row.at(1)));
    ++runs;
  };
  const std::string steps = " FROM run r JOIN run_step s ON s.run_id = r.id";
  for (const store::SqlRow& row :
       connection.Query("SELECT r.plan_name, r.serial, s.step_index, s.name" + steps +
                        " WHERE s.verdict = 'FAIL' AND " + runs))
    add(row, 0, "", 0.0);
  for (const store::SqlRow& row : connection.Query(
           "SELECT r.plan_name, r.serial, s.step_index, s.name, p.point_index, p.quantity, "
           "p.frequency_hz" +
           steps + " JOIN step_point p ON p.step_id = s.id WHERE p.verdict = 'FAIL' AND " + runs)) {
    add(row, static_cast<std::int32_t>(std::get<std::int64_t>(row.at(4))),
        std::get<std::string>(row.at(5)), std::get<double>(row.at(6)));
  }
  std::map<FailureKey, Failed> counts;
  for (const auto& [key, tally] : failed)
    counts[key] = {static_cast<std::int64_t>(tally.first.size()), tally.second};
  return counts;
}

// A filter the tallies cannot answer (a time within a day): the figures from the runs' rows.
constexpr const char* RowsOnlySince = "2000-01-01T00:00:01Z";

std::int64_t RowCount(store::SqlConnection& connection, const std::string& table) {
  return std::get<std::int64_t>(connection.Query("SELECT COUNT(*) FROM " + table).at(0).at(0));
}

// A step's number and one of its points' (from 1), or 0 for the step alone (an error).
using StepPoint = std::pair<std::size_t, std::size_t>;

struct Planned {
  const char* label;
  const char* serial;
  const char* station;
  const char* startUtc;
  std::optional<station::Verdict> verdict;  // none: ended without one
  std::vector<StepPoint> failed;            // the rest pass
};

station::RunResult RunOf(const Planned& planned, std::uint32_t seed) {
  station::RunResult run = synthetic::Run(planned.serial, planned.station, seed);
  run.identity.startUtc = planned.startUtc;
  run.identity.endUtc = planned.startUtc;
  run.verdict = planned.verdict;
  for (station::StepResult& step : run.steps) {
    step.verdict = station::Verdict::Pass;
    for (station::PointResult& point : step.points) point.verdict = station::Verdict::Pass;
  }
  for (const auto& [step, point] : planned.failed) {
    run.steps.at(step - 1).verdict = station::Verdict::Fail;
    if (point > 0) run.steps.at(step - 1).points.at(point - 1).verdict = station::Verdict::Fail;
  }
  return run;
}

constexpr auto Pass = station::Verdict::Pass;
constexpr auto Fail = station::Verdict::Fail;

// Three days of two stations. U1's retest at S2 starts after its first attempt at S1 and ends
// before it, and its third fails the point its first failed; U2's first attempt never ends, with a
// failed point; U3's first ends without a verdict after its step failed, its second and third fail
// one point; LATE starts on S1's first day and ends after S1 closed it; BACK starts at S2 from a
// clock set back into a closed day.
const std::vector<Planned> Runs = {
    {"U1a", "U1", "S1", "2026-05-01T08:00:00Z", Fail, {{1, 2}}},
    {"U1b", "U1", "S2", "2026-05-01T08:05:00Z", Pass, {}},
    {"U2a", "U2", "S2", "2026-05-01T09:00:00Z", Pass, {{2, 3}}},
    {"LATE", "U4", "S1", "2026-05-01T23:00:00Z", Pass, {{2, 5}}},
    {"U3a", "U3", "S1", "2026-05-02T08:00:00Z", std::nullopt, {{1, 0}}},
    {"U2b", "U2", "S1", "2026-05-02T08:30:00Z", Pass, {}},
    {"U3b", "U3", "S2", "2026-05-02T09:00:00Z", Fail, {{1, 2}}},
    {"U1c", "U1", "S1", "2026-05-02T10:00:00Z", Fail, {{1, 2}, {2, 3}}},
    {"U3c", "U3", "S2", "2026-05-03T08:00:00Z", Pass, {{1, 2}}},
    {"BACK", "U5", "S2", "2026-04-30T12:00:00Z", Fail, {{1, 2}}},
    {"U5b", "U5", "S1", "2026-05-03T09:00:00Z", Pass, {}},
};

// Starts (+) and ends (-) in the order the stations write them; U2a never ends.
const std::vector<std::string> Events = {"+U1a", "+U1b", "-U1b", "+U2a",  "-U1a", "+LATE", "+U3a",
                                         "-U3a", "+U2b", "-U2b", "-LATE", "+U3b", "+U1c",  "-U3b",
                                         "-U1c", "+U3c", "-U3c", "+BACK", "+U5b", "-U5b",  "-BACK"};

class LineTalliesTest : public StoreEngineTest {
 protected:
  // The figures of every run, of the plan's, of those of a filter the tallies cannot answer, of a
  // station's and of those from a day, against the test's own from the rows the filter admits.
  void ExpectTalliesOfTheRows(store::ResultsStore& store, const std::string& when) {
    const auto owner = Fresh().OwnerConnection();
    struct Filtered {
      store::RunFilter filter;
      const char* which;
      const char* runs;  // the same on `run r`
    };
    const std::vector<Filtered> filters = {
        {{}, "", "1 = 1"},
        {{.plan = PlanName()}, ", the plan's", "1 = 1"},
        {{.startsAtOrAfter = RowsOnlySince}, ", from the rows", "1 = 1"},
        {{.station = "S1"}, ", S1's", "r.station = 'S1'"},
        {{.startsAtOrAfter = "2026-05-02T00:00:00Z"},
         ", from the second day",
         "r.start_utc >= '2026-05-02T00:00:00Z'"}};
    for (const Filtered& f : filters) {
      const lineview::LineStatistics statistics =
          lineview::ComputeLineStatistics(store.LineTalliesOf(f.filter));
      EXPECT_EQ(YieldsOf(statistics), YieldsFromRows(*owner, f.runs)) << when << f.which;
      EXPECT_EQ(ParetoOf(statistics), ParetoFromRows(*owner, f.runs)) << when << f.which;
    }
  }

  void ExpectMigratedAsWrittenNow(std::int64_t version);

  static std::string PlanName() { return synthetic::Identity("U", "S", 1).planName; }
};

TEST_P(LineTalliesTest, TalliedFiguresAreThoseOfTheRowsAfterEveryStartAndEnd) {
  const auto store = Fresh().Open();
  std::map<std::string, store::RunId> ids;
  std::map<std::string, station::RunResult> runs;
  std::uint32_t seed = 1;
  for (const Planned& planned : Runs) runs[planned.label] = RunOf(planned, seed++);
  for (const std::string& event : Events) {
    const std::string label = event.substr(1);
    const station::RunResult& run = runs.at(label);
    if (event.front() == '+') {
      ids[label] = store->BeginRun(run.identity);
      for (const station::StepResult& step : run.steps) store->AddStep(ids[label], step);
    } else {
      store->EndRun(ids.at(label), run.identity.endUtc, run.verdict);
    }
    ExpectTalliesOfTheRows(*store, "after " + event);
  }
  const auto owner = Fresh().OwnerConnection();
  EXPECT_GT(RowCount(*owner, "yield_sums"), 0) << "no day's changes were summed";
  EXPECT_GT(RowCount(*owner, "yield_change"), 0);
  EXPECT_GT(RowCount(*owner, "open_run"), 0) << "no run was open when its day closed";
  EXPECT_GT(RowCount(*owner, "failure_sums"), 0) << "no day's failures were summed";
  EXPECT_GT(RowCount(*owner, "failure_change"), 0);
}

// Runs written as a program of `version` (4 or 5) left them, migrated: the same figures as the
// same runs written now, and the store goes on.
void LineTalliesTest::ExpectMigratedAsWrittenNow(std::int64_t version) {
  std::map<std::string, station::RunResult> runs;
  std::uint32_t seed = 1;
  for (const Planned& planned : Runs) runs[planned.label] = RunOf(planned, seed++);
  // The older store held every run but U5's second and the end of U3's third, which come after.
  const std::vector<std::string> before = {"U1a", "U1b", "U2a", "LATE", "U3a",
                                           "U2b", "U3b", "U1c", "U3c",  "BACK"};
  const auto endedBefore = [](const std::string& label) {
    return label != "U2a" && label != "U3c";
  };
  const auto writeNow = [&](store::ResultsStore& store) {
    for (const std::string& label : before) {
      const station::RunResult& run = runs.at(label);
      const store::RunId id = store.BeginRun(run.identity);
      for (const station::StepResult& step : run.steps) store.AddStep(id, step);
      if (endedBefore(label)) store.EndRun(id, run.identity.endUtc, run.verdict);
    }
  };
  if (version == 5) {
    writeNow(*Fresh().Open());
    LeaveAsVersion5(*Fresh().OwnerConnection());
  } else {
    Fresh().Open();  // an SQLite store's file
    const auto owner = Fresh().OwnerConnection();
    RecreateAtVersion(*owner, version);
    for (const std::string& label : before)
      WriteAsOlderVersion(*owner, runs.at(label), version, endedBefore(label));
  }
  ASSERT_EQ(store::ResultsStore::Open(Fresh().OwnerLocation(), store::StoreAccess::Init)
                ->Versions()
                .before,
            version);
  const auto migrated = Fresh().Open();
  ExpectTalliesOfTheRows(*migrated, "migrated");

  // The same runs written now, in a store beside it (an SQLite store's folder is the test's own).
  std::unique_ptr<FreshStore> beside;
  std::unique_ptr<store::ResultsStore> written;
  if (GetParam() == TestEngine::Sqlite) {
    written = store::ResultsStore::Open(Fresh().Location() + ".now", store::StoreAccess::Write);
  } else {
    beside = std::make_unique<FreshStore>(GetParam());
    written = beside->Open();
  }
  writeNow(*written);
  const lineview::LineStatistics ofMigrated =
      lineview::ComputeLineStatistics(migrated->LineTalliesOf({}));
  const lineview::LineStatistics ofWritten =
      lineview::ComputeLineStatistics(written->LineTalliesOf({}));
  EXPECT_EQ(YieldsOf(ofMigrated), YieldsOf(ofWritten));
  EXPECT_EQ(ParetoOf(ofMigrated), ParetoOf(ofWritten));
  EXPECT_EQ(ParetoOf(lineview::ComputeLineStatistics(migrated->LineTalliesOf({.station = "S2"}))),
            ParetoOf(lineview::ComputeLineStatistics(written->LineTalliesOf({.station = "S2"}))))
      << "S2's";
  ASSERT_EQ(ofMigrated.capability.size(), ofWritten.capability.size());
  for (std::size_t i = 0; i < ofMigrated.capability.size(); ++i) {
    EXPECT_EQ(ofMigrated.capability[i].all.count, ofWritten.capability[i].all.count) << i;
    EXPECT_EQ(ofMigrated.capability[i].passingRuns.count, ofWritten.capability[i].passingRuns.count)
        << i;
  }

  // The migrated store goes on: an old run ends, an old unit is retested.
  const auto idOf = [&](const char* startUtc) {
    return std::get<std::int64_t>(
        Fresh()
            .OwnerConnection()
            ->Query("SELECT id FROM run WHERE start_utc = ?", {std::string(startUtc)})
            .at(0)
            .at(0));
  };
  const station::RunResult& u3c = runs.at("U3c");
  migrated->EndRun(idOf(u3c.identity.startUtc.c_str()), u3c.identity.endUtc, u3c.verdict);
  ExpectTalliesOfTheRows(*migrated, "an old run ended");
  const station::RunResult& u5b = runs.at("U5b");
  const store::RunId retest = migrated->BeginRun(u5b.identity);
  migrated->EndRun(retest, u5b.identity.endUtc, u5b.verdict);
  ExpectTalliesOfTheRows(*migrated, "an old unit retested");
}

TEST_P(LineTalliesTest, StoreMigratedFromVersion4ReadsAsTheSameRunsWrittenNow) {
  ExpectMigratedAsWrittenNow(4);
}

TEST_P(LineTalliesTest, StoreMigratedFromVersion5ReadsAsTheSameRunsWrittenNow) {
  ExpectMigratedAsWrittenNow(5);
}

INSTANTIATE_TEST_SUITE_P(Engines, LineTalliesTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
