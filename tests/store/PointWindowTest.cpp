// A point's window of runs, as the point's page reads it, against the same window picked from
// every value of the point in the store's rows: the latest runs that measured it within the
// window's times, in the order of their starts (then numbers), and whether earlier runs were left
// out; runs of another plan, and of the plan's runs one that does not reach the point's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "store/PageQueries.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

// (start, serial, mean) of a run's value, as the page shows it.
using Shown = std::tuple<std::string, std::string, double>;

struct Picked {
  std::vector<Shown> values;
  bool earlierLeftOut = false;
};

Picked FromRows(store::SqlConnection& connection, const store::MeasuredPoint& point,
                const store::PointWindow& window) {
  std::vector<std::tuple<std::string, std::int64_t, Shown>> all;
  for (const store::SqlRow& row : connection.Query(
           "SELECT r.start_utc, r.id, r.serial, p.mean, r.plan_name, s.step_index, p.point_index"
           " FROM run r, run_step s, step_point p WHERE s.run_id = r.id AND p.step_id = s.id")) {
    const std::string start = std::get<std::string>(row.at(0));
    if (std::get<std::string>(row.at(4)) != point.plan ||
        std::get<std::int64_t>(row.at(5)) != point.stepIndex ||
        std::get<std::int64_t>(row.at(6)) != point.pointIndex ||
        (window.from && start < *window.from) || (window.to && start > *window.to))
      continue;
    const auto* mean = std::get_if<double>(&row.at(3));
    all.emplace_back(start, std::get<std::int64_t>(row.at(1)),
                     Shown{start, std::get<std::string>(row.at(2)), mean ? *mean : NAN});
  }
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  Picked picked;
  const std::size_t runs = static_cast<std::size_t>(window.runs);
  picked.earlierLeftOut = all.size() > runs;
  for (std::size_t i = all.size() > runs ? all.size() - runs : 0; i < all.size(); ++i)
    picked.values.push_back(std::get<2>(all[i]));
  return picked;
}

Picked FromWindow(const store::WindowValues& window) {
  Picked picked{{}, window.earlierLeftOut};
  for (const store::PointValue& value : window.values)
    picked.values.emplace_back(value.startUtc, value.serial, value.mean);
  return picked;
}

class PointWindowTest : public StoreEngineTest {};

TEST_P(PointWindowTest, TheWindowIsTheLatestRunsWithinItsTimesThatMeasuredThePoint) {
  const auto store = Fresh().Open();
  // Twelve runs over three days, two of them at one second, three of another plan, one that
  // ended before its sweep.
  const std::vector<std::string> starts = {
      "2026-06-01T08:00:00Z", "2026-06-01T09:00:00Z", "2026-06-01T09:00:00Z",
      "2026-06-01T10:00:00Z", "2026-06-02T08:00:00Z", "2026-06-02T09:00:00Z",
      "2026-06-02T10:00:00Z", "2026-06-02T11:00:00Z", "2026-06-03T08:00:00Z",
      "2026-06-03T09:00:00Z", "2026-06-03T10:00:00Z", "2026-06-03T11:00:00Z"};
  std::uint32_t seed = 1;
  std::string plan;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    station::RunResult run = synthetic::Run("W" + std::to_string(i), i % 2 ? "S1" : "S2", seed++);
    run.identity.startUtc = starts[i];
    run.identity.endUtc = starts[i];
    if (i % 4 == 3)
      run.identity.planName += " other";
    else
      plan = run.identity.planName;
    if (i == 6) run.steps.resize(1);
    const store::RunId id = store->BeginRun(run.identity);
    for (const station::StepResult& step : run.steps) store->AddStep(id, step);
    store->EndRun(id, run.identity.endUtc, run.verdict);
  }
  const auto owner = Fresh().OwnerConnection();
  const std::vector<store::MeasuredPoint> points = {{plan, 2, 4}, {plan, 1, 1}};
  const std::vector<store::PointWindow> windows = {
      {.runs = 1000},
      {.runs = 3},
      {.runs = 2},
      {.to = "2026-06-02T23:59:59Z", .runs = 3},
      {.from = "2026-06-01T09:00:00Z", .to = "2026-06-02T10:00:00Z", .runs = 1000},
      {.from = "2026-06-02T00:00:00Z", .runs = 4},
      {.from = "2026-06-04T00:00:00Z", .runs = 10},
  };
  for (const store::MeasuredPoint& point : points) {
    for (const store::PointWindow& window : windows) {
      SCOPED_TRACE("step " + std::to_string(point.stepIndex) + ", from " +
                   window.from.value_or("-") + " to " + window.to.value_or("-") + ", " +
                   std::to_string(window.runs) + " runs");
      const Picked expected = FromRows(*owner, point, window);
      const Picked got = FromWindow(store->PointValuesOf(point, window));
      EXPECT_EQ(got.values, expected.values);
      EXPECT_EQ(got.earlierLeftOut, expected.earlierLeftOut);
    }
  }
  // The sweep's window of three holds the last day's runs of the plan; the run without its sweep
  // is not among the step's.
  const store::WindowValues sweep = store->PointValuesOf(points[0], {.runs = 3});
  ASSERT_EQ(sweep.values.size(), 3u);
  EXPECT_EQ(sweep.values.front().startUtc, "2026-06-03T08:00:00Z");
  EXPECT_TRUE(sweep.earlierLeftOut);
  EXPECT_EQ(store->PointValuesOf(points[0], {.runs = 1000}).values.size(), 8u);
  EXPECT_EQ(store->PointValuesOf(points[1], {.runs = 1000}).values.size(), 9u);
}

INSTANTIATE_TEST_SUITE_P(Engines, PointWindowTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
