// The points' sums each station keeps per day give the statistics the sums of the runs' own rows:
// across days and stations, with a run that ends after its day was closed, one that never ends,
// one ended without a verdict and one from a clock set back, for every filter the sums answer, and
// for one point alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "store/LineTallies.h"
#include "store/PageQueries.h"
#include "store/ResultsStore.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

// A bound no run is near that the day sums cannot answer (a time within a day): the statistics
// are then summed from the runs' rows alone.
constexpr const char* RowsOnlySince = "2000-01-01T00:00:01Z";
constexpr const char* RowsOnlyUntil = "2099-12-31T00:00:01Z";

station::RunResult RunAt(const std::string& serial, const std::string& station,
                         const std::string& startUtc, std::uint32_t seed) {
  station::RunResult run = synthetic::Run(serial, station, seed);
  run.identity.startUtc = startUtc;
  run.identity.endUtc = startUtc;
  return run;
}

store::RunId Begin(store::ResultsStore& store, const station::RunResult& run) {
  const store::RunId id = store.BeginRun(run.identity);
  for (const station::StepResult& step : run.steps) store.AddStep(id, step);
  return id;
}

void ExpectSameSums(const store::ValueSums& expected, const store::ValueSums& actual,
                    const std::string& where) {
  EXPECT_EQ(expected.count, actual.count) << where;
  EXPECT_EQ(expected.minimum, actual.minimum) << where;
  EXPECT_EQ(expected.maximum, actual.maximum) << where;
  // Added in another order: equal to the last digits' rounding.
  EXPECT_NEAR(expected.sum, actual.sum, 1e-9 * (1.0 + std::abs(expected.sum))) << where;
  EXPECT_NEAR(expected.sumOfSquares, actual.sumOfSquares,
              1e-9 * (1.0 + std::abs(expected.sumOfSquares)))
      << where;
}

class DaySumsTest : public StoreEngineTest {};

TEST_P(DaySumsTest, StatisticsOfDaySumsAreThoseOfTheRows) {
  const auto store = Fresh().Open();
  std::uint32_t seed = 1;
  // A run of S1's first day that is still going when S1 closes the day, and ends after.
  const station::RunResult late = RunAt("LATE", "S1", "2026-05-01T23:50:00Z", seed++);
  const store::RunId lateId = Begin(*store, late);
  for (const char* day : {"2026-05-01", "2026-05-02", "2026-05-03"}) {
    for (const char* station : {"S1", "S2"}) {
      for (const char* time : {"T08:00:00Z", "T12:00:00Z"}) {
        const station::RunResult run =
            RunAt("SN-" + std::to_string(seed), station, std::string(day) + time, seed);
        ++seed;
        store->EndRun(Begin(*store, run), run.identity.endUtc, run.verdict);
      }
    }
  }
  store->EndRun(lateId, late.identity.endUtc, late.verdict);
  // A run that never ends, one that ends without its verdict, one from a clock set back.
  Begin(*store, RunAt("KILLED", "S2", "2026-05-02T09:00:00Z", seed++));
  const station::RunResult cut = RunAt("CUT", "S2", "2026-05-03T13:00:00Z", seed++);
  store->EndRun(Begin(*store, cut), cut.identity.endUtc, std::nullopt);
  const station::RunResult setBack = RunAt("BACK", "S1", "2026-04-30T10:00:00Z", seed++);
  store->EndRun(Begin(*store, setBack), setBack.identity.endUtc, setBack.verdict);
  ASSERT_GT(std::get<std::int64_t>(
                Fresh().OwnerConnection()->Query("SELECT COUNT(*) FROM point_sums").at(0).at(0)),
            0)
      << "no day was closed";

  struct Case {
    const char* what;
    store::RunFilter filter;
  };
  const std::vector<Case> cases = {
      {"every run", {}},
      {"a station", {.station = "S2"}},
      {"a plan", {.plan = "speaker-line"}},
      {"from a day", {.startsAtOrAfter = "2026-05-02T00:00:00Z"}},
      {"to a day", {.startsAtOrBefore = "2026-05-02T23:59:59Z"}},
  };
  const auto expectSame = [](const std::vector<store::PointSums>& expected,
                             const std::vector<store::PointSums>& actual, const std::string& what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    ASSERT_FALSE(expected.empty()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string where = what + ", point " + std::to_string(expected[i].key.pointIndex) +
                                " of step " + std::to_string(expected[i].key.stepIndex) + " at " +
                                expected[i].station;
      EXPECT_EQ(expected[i].station, actual[i].station) << where;
      EXPECT_EQ(expected[i].key.stepIndex, actual[i].key.stepIndex) << where;
      EXPECT_EQ(expected[i].key.pointIndex, actual[i].key.pointIndex) << where;
      EXPECT_EQ(expected[i].lower, actual[i].lower) << where;
      EXPECT_EQ(expected[i].reference, actual[i].reference) << where;
      ExpectSameSums(expected[i].all, actual[i].all, where + ", all");
      ExpectSameSums(expected[i].passingRuns, actual[i].passingRuns, where + ", passing");
      EXPECT_EQ(expected[i].beyondLimits, actual[i].beyondLimits) << where;
      EXPECT_EQ(expected[i].unmeasured, actual[i].unmeasured) << where;
    }
  };
  for (const Case& c : cases) {
    store::RunFilter rowsOnly = c.filter;
    if (!rowsOnly.startsAtOrAfter)
      rowsOnly.startsAtOrAfter = RowsOnlySince;
    else
      rowsOnly.startsAtOrBefore = RowsOnlyUntil;
    expectSame(store->LineTalliesOf(rowsOnly).points, store->LineTalliesOf(c.filter).points,
               c.what);
  }
  // A point's page reads its own point's sums alone: those of every run's, at every station.
  const std::vector<store::PointSums> every = store->LineTalliesOf({}).points;
  for (const std::int32_t step : {1, 2}) {
    for (const std::int32_t point : {1, 3}) {
      std::vector<store::PointSums> expected;
      for (const store::PointSums& sums : every) {
        if (sums.key.stepIndex == step && sums.key.pointIndex == point) expected.push_back(sums);
      }
      const store::LineTallies alone = store->PointTalliesOf({every.front().key.plan, step, point});
      EXPECT_TRUE(alone.yields.empty() && alone.failures.empty() && alone.failureCounts.empty());
      expectSame(expected, alone.points,
                 "point " + std::to_string(point) + " of step " + std::to_string(step) + " alone");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DaySumsTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
