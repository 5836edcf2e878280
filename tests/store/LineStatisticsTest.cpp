// The line's statistics against a computation of their own from the rows a small store holds:
// hand-checkable units (a pass, a fail then a pass, an incomplete first attempt, a unit that
// fails twice, a pass retested into a fail), a two-sided, a one-sided and a constant point, and
// two stations, on both engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lineview/LineStatistics.h"
#include "store/LineTallies.h"
#include "tests/store/OneStepRuns.h"
#include "tests/store/StoreEngines.h"

namespace {

enum class End { Pass, Fail, Incomplete };

struct Attempt {
  const char* serial;
  const char* station;
  const char* startUtc;
  End end;
  double level;       // limits 78 to 82
  double distortion;  // upper limit 3 alone
};

// Five units on two stations. First attempts with a verdict: A, B, D, E (C's is incomplete);
// passed first: B, E (FPY 2/4); passed by the second: A, B, E (SPY 3/4); last attempts: A, B, C, D
// pass, E fails (LPY 4/5).
const std::vector<Attempt> Attempts = {
    {"A", "S1", "2026-03-01T08:00:00Z", End::Fail, 83.5, 1.0},
    {"B", "S1", "2026-03-01T08:10:00Z", End::Pass, 80.2, 1.2},
    {"C", "S2", "2026-03-01T08:20:00Z", End::Incomplete, 80.4, 1.1},
    {"A", "S2", "2026-03-01T09:00:00Z", End::Pass, 80.9, 0.9},
    {"D", "S2", "2026-03-02T08:00:00Z", End::Fail, 77.0, 1.3},
    {"C", "S1", "2026-03-02T08:30:00Z", End::Pass, 79.6, 1.4},
    {"D", "S1", "2026-03-02T09:00:00Z", End::Fail, 80.0, 3.5},
    {"E", "S2", "2026-03-02T09:30:00Z", End::Pass, 81.0, 2.0},
    {"D", "S2", "2026-03-02T10:00:00Z", End::Pass, 79.9, 0.8},
    {"E", "S1", "2026-03-03T08:00:00Z", End::Fail, 82.5, 1.0},
};

constexpr const char* Plan = "line plan";
constexpr double MaximumFrequency = 1000.0;  // the same in every run: s = 0

void Write(store::ResultsStore& store, const Attempt& attempt) {
  const station::StepResult step = one_step_runs::ToneStep(
      "tone", MaximumFrequency,
      {{station::Quantity::LevelDbSpl, attempt.level, {78.0, 82.0}},
       {station::Quantity::DistortionPercent, attempt.distortion, {std::nullopt, 3.0}},
       {station::Quantity::MaximumFrequencyHz, MaximumFrequency, {990.0, 1010.0}}});
  const bool failed = step.verdict == station::Verdict::Fail;
  if (attempt.end != End::Incomplete) {
    ASSERT_EQ(failed, attempt.end == End::Fail) << attempt.serial << " " << attempt.startUtc;
  }
  // A run without a verdict dies after its step.
  one_step_runs::WriteRun(
      store, one_step_runs::Identity(attempt.serial, attempt.station, attempt.startUtc, Plan), step,
      attempt.end == End::Incomplete ? std::nullopt : std::optional<std::string>(attempt.startUtc));
}

// What the rows say, computed apart from the store's queries and lineview's code: each unit's
// attempts from the run and run_end rows, each point's values from step_point.
struct Expected {
  std::int64_t units = 0, runs = 0, incomplete = 0, firstCompleted = 0, firstPassed = 0,
               bySecond = 0, lastCompleted = 0, lastPassed = 0;
};

Expected YieldsFromRows(store::SqlConnection& connection) {
  std::map<std::string, std::vector<std::optional<std::string>>> units;
  for (const store::SqlRow& row : connection.Query(
           "SELECT r.serial, e.verdict FROM run r LEFT JOIN run_end e ON e.run_id = r.id"
           " ORDER BY r.start_utc, r.id")) {
    const auto* verdict = std::get_if<std::string>(&row.at(1));
    units[std::get<std::string>(row.at(0))].push_back(verdict ? std::optional(*verdict)
                                                              : std::nullopt);
  }
  Expected expected;
  for (const auto& [serial, attempts] : units) {
    ++expected.units;
    expected.runs += static_cast<std::int64_t>(attempts.size());
    expected.incomplete += std::count(attempts.begin(), attempts.end(), std::nullopt);
    const auto passed = [](const std::optional<std::string>& v) { return v == "PASS"; };
    if (attempts.front()) {
      ++expected.firstCompleted;
      expected.firstPassed += passed(attempts.front());
      expected.bySecond += passed(attempts.front()) || (attempts.size() > 1 && passed(attempts[1]));
    }
    if (attempts.back()) {
      ++expected.lastCompleted;
      expected.lastPassed += passed(attempts.back());
    }
  }
  return expected;
}

// The values of a point from its rows, every run or the passing runs alone, of every station or
// of one.
std::vector<double> ValuesFromRows(store::SqlConnection& connection, const std::string& quantity,
                                   bool passingOnly, const std::string& station = "") {
  std::vector<double> values;
  for (const store::SqlRow& row :
       connection.Query("SELECT p.mean, e.verdict, r.station FROM step_point p"
                        " JOIN run_step s ON s.id = p.step_id JOIN run r ON r.id = s.run_id"
                        " LEFT JOIN run_end e ON e.run_id = r.id WHERE p.quantity = ?",
                        {quantity})) {
    const auto* verdict = std::get_if<std::string>(&row.at(1));
    if (passingOnly && !(verdict && *verdict == "PASS")) continue;
    if (!station.empty() && std::get<std::string>(row.at(2)) != station) continue;
    values.push_back(std::get<double>(row.at(0)));
  }
  return values;
}

double Mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Two passes: the mean, then the squares of the deviations from it.
double SampleDeviation(const std::vector<double>& values) {
  const double mean = Mean(values);
  double squares = 0.0;
  for (const double value : values) squares += (value - mean) * (value - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

constexpr double Close = 1e-9;

class LineStatisticsTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    if (IsSkipped()) return;
    const auto store = Fresh().Open();
    for (const Attempt& attempt : Attempts) Write(*store, attempt);
  }

  lineview::LineStatistics Statistics(const store::RunFilter& filter = {}) {
    return lineview::ComputeLineStatistics(Fresh().Open()->LineTalliesOf(filter));
  }

  const lineview::CapabilityRow& CapabilityOf(const lineview::LineStatistics& statistics,
                                              const std::string& quantity) {
    const auto row = std::find_if(statistics.capability.begin(), statistics.capability.end(),
                                  [&](const auto& r) { return r.key.quantity == quantity; });
    if (row == statistics.capability.end()) {
      ADD_FAILURE() << "no capability of " << quantity;
      static const lineview::CapabilityRow none;
      return none;
    }
    return *row;
  }
};

TEST_P(LineStatisticsTest, YieldsAreThoseOfTheUnitsAttemptsInTimeOrder) {
  const lineview::LineStatistics statistics = Statistics();
  ASSERT_FALSE(statistics.yields.empty());
  const lineview::YieldRow& all = statistics.yields.front();
  EXPECT_EQ(all.plan, Plan);
  EXPECT_TRUE(all.station.empty() && all.day.empty());

  const Expected rows = YieldsFromRows(*Fresh().OwnerConnection());
  struct Case {
    const char* name;
    std::int64_t got, fromRows, byHand;
  };
  for (const Case& c :
       {Case{"units", all.units, rows.units, 5}, Case{"runs", all.runs, rows.runs, 10},
        Case{"incomplete runs", all.incompleteRuns, rows.incomplete, 1},
        Case{"first completed", all.firstCompleted, rows.firstCompleted, 4},
        Case{"first passed", all.firstPassed, rows.firstPassed, 2},
        Case{"passed by the second", all.passedBySecond, rows.bySecond, 3},
        Case{"last completed", all.lastCompleted, rows.lastCompleted, 5},
        Case{"last passed", all.lastPassed, rows.lastPassed, 4}}) {
    EXPECT_EQ(c.got, c.fromRows) << c.name;
    EXPECT_EQ(c.got, c.byHand) << c.name;
  }
  EXPECT_DOUBLE_EQ(all.firstPassYield.value.value(), 0.5);
  EXPECT_DOUBLE_EQ(all.secondPassYield.value.value(), 0.75);
  EXPECT_DOUBLE_EQ(all.lastPassYield.value.value(), 0.8);

  // By the first attempt's station: S1 first tested A and B, S2 C, D and E, whose first
  // attempts are incomplete, failed and passed.
  const auto row = [&](const std::string& station, const std::string& day) {
    const auto found =
        std::find_if(statistics.yields.begin(), statistics.yields.end(),
                     [&](const auto& r) { return r.station == station && r.day == day; });
    EXPECT_NE(found, statistics.yields.end()) << station << " " << day;
    return found == statistics.yields.end() ? lineview::YieldRow{} : *found;
  };
  EXPECT_EQ(row("S1", "").units, 2);
  EXPECT_DOUBLE_EQ(row("S1", "").firstPassYield.value.value_or(-1), 0.5);
  EXPECT_EQ(row("S2", "").units, 3);
  EXPECT_EQ(row("S2", "").firstCompleted, 2);
  EXPECT_DOUBLE_EQ(row("S2", "").firstPassYield.value.value_or(-1), 0.5);
  EXPECT_DOUBLE_EQ(row("S2", "").lastPassYield.value.value_or(-1), 2.0 / 3.0);
  EXPECT_EQ(row("", "2026-03-01").units, 3);
  EXPECT_EQ(row("", "2026-03-02").units, 2);
}

TEST_P(LineStatisticsTest, FilteredOutRunsAreNoAttempts) {
  // From the second day on: C's first attempt there passed, A and B are gone.
  const lineview::LineStatistics statistics =
      Statistics({.startsAtOrAfter = "2026-03-02T00:00:00Z"});
  const lineview::YieldRow& all = statistics.yields.front();
  EXPECT_EQ(all.units, 3);  // C, D, E
  EXPECT_EQ(all.incompleteRuns, 0);
  EXPECT_EQ(all.firstPassed, 2);  // C, E
  EXPECT_TRUE(Statistics({.plan = "no such plan"}).yields.empty());
}

TEST_P(LineStatisticsTest, ParetoCountsUnitsNotRuns) {
  const lineview::LineStatistics statistics = Statistics();
  // D failed the level once and the distortion once; A and E the level: the level failed three
  // units, the distortion one; the step itself three units in four runs.
  ASSERT_EQ(statistics.steps.size(), 1u);
  EXPECT_EQ(statistics.steps.front().units, 3);
  EXPECT_EQ(statistics.steps.front().runs, 4);
  ASSERT_EQ(statistics.points.size(), 2u);
  EXPECT_EQ(statistics.points[0].key.quantity, "level_db_spl");
  EXPECT_EQ(statistics.points[0].units, 3);
  EXPECT_EQ(statistics.points[0].runs, 3);
  EXPECT_EQ(statistics.points[1].key.quantity, "distortion_percent");
  EXPECT_EQ(statistics.points[1].units, 1);
}

TEST_P(LineStatisticsTest, CapabilityMatchesTheValuesOfTheRows) {
  const lineview::LineStatistics statistics = Statistics();
  const auto connection = Fresh().OwnerConnection();
  struct Case {
    const char* quantity;
    std::optional<double> lower, upper;
  };
  for (const Case& c : {Case{"level_db_spl", 78.0, 82.0}, Case{"distortion_percent", {}, 3.0}}) {
    SCOPED_TRACE(c.quantity);
    const lineview::CapabilityRow& row = CapabilityOf(statistics, c.quantity);
    for (const bool passingOnly : {false, true}) {
      const std::vector<double> values = ValuesFromRows(*connection, c.quantity, passingOnly);
      const lineview::Capability& got = passingOnly ? row.passingRuns : row.all;
      const double mean = Mean(values), s = SampleDeviation(values);
      double nearest = c.upper.value() - mean;
      if (c.lower) nearest = std::min(nearest, mean - *c.lower);
      EXPECT_EQ(got.count, static_cast<std::int64_t>(values.size()));
      EXPECT_NEAR(got.mean.value.value(), mean, Close);
      EXPECT_NEAR(got.standardDeviation.value.value(), s, Close);
      EXPECT_NEAR(got.cpk.value.value(), nearest / (3 * s), Close);
    }
    EXPECT_EQ(row.all.count, 10);
    EXPECT_EQ(row.passingRuns.count, 5);  // B, A, C, E, D's third
  }
  // Beyond the limits: 83.5, 77.0 and 82.5 of ten levels; 3.5 of ten distortions.
  EXPECT_DOUBLE_EQ(CapabilityOf(statistics, "level_db_spl").beyondLimitsShare.value.value(), 0.3);
  EXPECT_DOUBLE_EQ(CapabilityOf(statistics, "distortion_percent").beyondLimitsShare.value.value(),
                   0.1);
  // The same value in every run: no spread, no Cpk, and the reason.
  const lineview::CapabilityRow& constant = CapabilityOf(statistics, "max_frequency_hz");
  EXPECT_EQ(constant.all.standardDeviation.value, 0.0);
  EXPECT_FALSE(constant.all.cpk.value);
  EXPECT_NE(constant.all.cpk.undefinedBecause.find("s = 0"), std::string::npos);
}

TEST_P(LineStatisticsTest, OneValueHasNoCpk) {
  const lineview::LineStatistics statistics = Statistics({.serial = "B"});
  const lineview::CapabilityRow& row = CapabilityOf(statistics, "level_db_spl");
  EXPECT_EQ(row.all.count, 1);
  EXPECT_FALSE(row.all.standardDeviation.value);
  EXPECT_FALSE(row.all.cpk.value);
  EXPECT_FALSE(row.all.cpk.undefinedBecause.empty());
}

TEST_P(LineStatisticsTest, EachStationIsSetAgainstTheOthers) {
  const lineview::LineStatistics statistics = Statistics();
  const auto connection = Fresh().OwnerConnection();
  for (const std::string station : {"S1", "S2"}) {
    SCOPED_TRACE(station);
    const auto row = std::find_if(
        statistics.stations.begin(), statistics.stations.end(),
        [&](const auto& r) { return r.station == station && r.key.quantity == "level_db_spl"; });
    ASSERT_NE(row, statistics.stations.end());
    const std::vector<double> here = ValuesFromRows(*connection, "level_db_spl", false, station);
    const std::vector<double> all = ValuesFromRows(*connection, "level_db_spl", false);
    std::vector<double> others;
    for (const double value : all)
      if (std::find(here.begin(), here.end(), value) == here.end()) others.push_back(value);
    EXPECT_NEAR(row->difference.value.value(), Mean(here) - Mean(others), Close);
    EXPECT_NEAR(row->toleranceShare.value.value(), (Mean(here) - Mean(others)) / 4.0, Close);
    const double error = std::sqrt(std::pow(SampleDeviation(here), 2) / here.size() +
                                   std::pow(SampleDeviation(others), 2) / others.size());
    EXPECT_NEAR(row->welchT.value.value(), (Mean(here) - Mean(others)) / error, Close);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, LineStatisticsTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
