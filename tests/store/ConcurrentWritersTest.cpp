// Stations writing at once, each a process of its own, and a station killed in the middle of a
// run: every run and point arrives once, units retested by several stations at once are tallied
// as their rows give them, and a killed run stays incomplete with its finished steps.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "lineview/LineStatistics.h"
#include "store/ResultsStore.h"
#include "tests/store/ChildProcess.h"
#include "tests/store/RunComparison.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"
#include "tests/store/WriterSeeds.h"

namespace {

constexpr const char* Writer = "store_test_writer";
constexpr std::int32_t RunsPerWriter = 25;

class ConcurrentWritersTest : public StoreEngineTest {};

TEST_P(ConcurrentWritersTest, EveryRunAndPointArrivesOnce) {
  // A line of eight stations on one server; two processes on one station's file.
  const int writers = GetParam() == TestEngine::Postgres ? 8 : 2;
  std::vector<std::unique_ptr<ChildProcess>> processes;
  for (int w = 0; w < writers; ++w) {
    processes.push_back(std::make_unique<ChildProcess>(
        HelperProgram(Writer), std::vector<std::string>{Fresh().Location(), "W" + std::to_string(w),
                                                        std::to_string(RunsPerWriter)}));
  }
  for (auto& process : processes) EXPECT_EQ(process->Wait(), 0);

  const auto store = Fresh().Open();
  const std::vector<store::RunSummary> runs = store->ListRuns({});
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(writers * RunsPerWriter));
  std::set<store::RunId> ids;
  std::map<std::string, store::RunId> bySerial;
  for (const store::RunSummary& run : runs) {
    ids.insert(run.id);
    EXPECT_TRUE(bySerial.emplace(run.identity.serial, run.id).second)
        << run.identity.serial << " twice";
    EXPECT_NE(run.outcome, store::RunOutcome::Incomplete) << run.identity.serial;
  }
  EXPECT_EQ(ids.size(), runs.size());

  // Every point, each once, where its run and step put it, with the value its writer wrote.
  const std::vector<store::PointRow> points = store->ExportPoints({});
  EXPECT_EQ(points.size(),
            runs.size() * static_cast<std::size_t>(synthetic::TonePoints + synthetic::SweepPoints));
  std::set<std::tuple<store::RunId, std::int32_t, std::int32_t>> places;
  for (const store::PointRow& row : points) {
    EXPECT_TRUE(places.emplace(row.run.id, row.stepIndex, row.pointIndex).second);
  }
  for (int w = 0; w < writers; ++w) {
    const std::string name = "W" + std::to_string(w);
    for (std::int32_t i = 0; i < RunsPerWriter; ++i) {
      const std::string serial = RunSerial(name, i);
      ASSERT_EQ(bySerial.count(serial), 1u) << serial << " is missing";
      if (i % 8 != 0) continue;  // a sample read back whole
      SCOPED_TRACE(serial);
      ExpectSameRun(synthetic::Run(serial, name, RunSeed(name, i)),
                    store->FindRun(bySerial[serial]).value().result);
    }
  }
}

// Stations retesting the same units at once, in starts out of order across ten days: each run's
// end tallies its unit's yields and failures from the other ends, which the unit's lock makes
// each see, so the tallies give what the runs' own rows give.
TEST_P(ConcurrentWritersTest, UnitsRetestedAtOnceTallyAsTheirRows) {
  const int writers = GetParam() == TestEngine::Postgres ? 8 : 2;
  constexpr std::int32_t Units = 5;
  std::vector<std::unique_ptr<ChildProcess>> processes;
  for (int w = 0; w < writers; ++w) {
    processes.push_back(std::make_unique<ChildProcess>(
        HelperProgram(Writer),
        std::vector<std::string>{Fresh().Location(), "W" + std::to_string(w),
                                 std::to_string(RunsPerWriter), std::to_string(Units)}));
  }
  for (auto& process : processes) EXPECT_EQ(process->Wait(), 0);

  const auto store = Fresh().Open();
  // A time within a day: the tallies cannot answer it, the figures come from the rows.
  const lineview::LineStatistics rows = lineview::ComputeLineStatistics(
      store->LineTalliesOf({.startsAtOrAfter = "2000-01-01T00:00:01Z"}));
  const lineview::LineStatistics tallied =
      lineview::ComputeLineStatistics(store->LineTalliesOf({}));
  ASSERT_FALSE(rows.points.empty()) << "no run failed a point";
  const auto yields = [](const lineview::LineStatistics& statistics) {
    std::vector<std::vector<std::int64_t>> counts;
    for (const lineview::YieldRow& row : statistics.yields) {
      counts.push_back({row.units, row.runs, row.incompleteRuns, row.firstCompleted,
                        row.firstPassed, row.passedBySecond, row.lastCompleted, row.lastPassed});
    }
    return counts;
  };
  const auto pareto = [](const std::vector<lineview::ParetoRow>& failed) {
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int64_t, std::int64_t>> counts;
    for (const lineview::ParetoRow& row : failed)
      counts.emplace_back(row.key.stepIndex, row.key.pointIndex, row.units, row.runs);
    return counts;
  };
  EXPECT_EQ(yields(tallied), yields(rows));
  EXPECT_EQ(pareto(tallied.steps), pareto(rows.steps));
  EXPECT_EQ(pareto(tallied.points), pareto(rows.points));
  // One station's own yields, from its tallies and from its rows.
  EXPECT_EQ(yields(lineview::ComputeLineStatistics(store->LineTalliesOf({.station = "W1"}))),
            yields(lineview::ComputeLineStatistics(store->LineTalliesOf(
                {.station = "W1", .startsAtOrAfter = "2000-01-01T00:00:01Z"}))));
  ASSERT_FALSE(rows.yields.empty());
  EXPECT_EQ(rows.yields.front().units, Units);
  EXPECT_EQ(rows.yields.front().runs, writers * RunsPerWriter);
}

TEST_P(ConcurrentWritersTest, KilledStationLeavesAnIncompleteRunWithItsFinishedSteps) {
  const std::string name = "K1";
  ChildProcess writer(HelperProgram(Writer), {Fresh().Location(), name, "hold", "1"});
  const std::string line = writer.ReadLine();
  ASSERT_EQ(line.rfind("held ", 0), 0u) << line;
  const store::RunId id = std::stoll(line.substr(5));
  writer.Kill(SIGKILL);
  EXPECT_EQ(writer.Wait(), 128 + SIGKILL);

  const auto store = Fresh().Open();
  const store::StoredRun stored = store->FindRun(id).value();
  EXPECT_EQ(stored.summary.outcome, store::RunOutcome::Incomplete);
  EXPECT_FALSE(stored.result.verdict);
  const station::RunResult written = synthetic::Run(RunSerial(name, 0), name, RunSeed(name, 0));
  ASSERT_EQ(stored.result.steps.size(), 1u);
  ExpectSameStep(written.steps[0], stored.result.steps[0]);
  EXPECT_EQ(store->ListRuns({.outcome = store::RunOutcome::Incomplete}).size(), 1u);
  EXPECT_TRUE(store->ListRuns({.outcome = store::RunOutcome::Pass}).empty());
  EXPECT_TRUE(store->ListRuns({.outcome = store::RunOutcome::Fail}).empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentWritersTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
