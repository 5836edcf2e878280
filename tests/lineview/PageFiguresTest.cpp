// The pages' own figures beside the line's statistics: the individuals chart's limits worked
// out by hand, the times the runs record, the quantiles of the durations, and a point's series
// in the order of its runs' starts.
#include <gtest/gtest.h>

#include <cmath>

#include "lineview/PageFigures.h"

namespace {

TEST(IndividualsLimits, AreTheMeanAndThreeMeanMovingRangesOverD2) {
  // Moving ranges 2, 1, 3: their mean 2; sigma 2 / 1.128.
  const auto limits = lineview::IndividualsLimits({10.0, 12.0, 11.0, 14.0});
  ASSERT_TRUE(limits);
  EXPECT_DOUBLE_EQ(limits->centre, 11.75);
  EXPECT_DOUBLE_EQ(limits->sigma, 2.0 / 1.128);
  EXPECT_DOUBLE_EQ(limits->lower, 11.75 - 3 * 2.0 / 1.128);
  EXPECT_DOUBLE_EQ(limits->upper, 11.75 + 3 * 2.0 / 1.128);
  EXPECT_FALSE(lineview::IndividualsLimits({10.0}));
  EXPECT_FALSE(lineview::IndividualsLimits({}));
}

TEST(UtcSeconds, ReadsOnlyTheTimesTheRunsRecord) {
  EXPECT_EQ(lineview::UtcSeconds("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(lineview::UtcSeconds("2026-12-20T13:25:31Z"), 1797773131);
  EXPECT_EQ(lineview::UtcSeconds("2024-02-29T00:00:01Z"), 1709164801);
  for (const char* bad : {"", "2026-12-20", "2026-12-20 13:25:31Z", "2026-02-30T00:00:00Z",
                          "2026-12-20T24:00:00Z", "2026-12-20T13:25:31+01", "2026-1a-20T13:25:31Z"})
    EXPECT_FALSE(lineview::UtcSeconds(bad)) << bad;
}

TEST(Quantile, InterpolatesBetweenTheNearestRanks) {
  EXPECT_DOUBLE_EQ(lineview::Quantile({5, 1, 3, 2, 4}, 0.5), 3.0);
  EXPECT_DOUBLE_EQ(lineview::Quantile({10, 20}, 0.9), 19.0);
  EXPECT_DOUBLE_EQ(lineview::Quantile({7}, 0.9), 7.0);
  EXPECT_TRUE(std::isnan(lineview::Quantile({}, 0.5)));
}

store::PointRow Row(store::RunId id, const std::string& start, double value) {
  store::PointRow row;
  row.run.id = id;
  row.run.identity.serial = "S" + std::to_string(id);
  row.run.identity.startUtc = start;
  row.run.identity.planName = "P";
  row.stepIndex = 2;
  row.stepName = "sweep";
  row.pointIndex = 3;
  row.point.quantity = station::Quantity::LevelDbSpl;
  row.point.frequencyHz = 500;
  row.point.statistics.mean = value;
  row.point.limits = {1.0, id == 3 ? std::optional(9.0) : std::nullopt};
  return row;
}

TEST(SeriesOf, OrdersAPointsValuesByTheirRunsStartsAndLeavesOutTheNotFinite) {
  const auto series = lineview::SeriesOf({Row(1, "2026-12-20T10:00:00Z", 5.0),
                                          Row(2, "2026-12-20T09:00:00Z", 4.0),
                                          Row(3, "2026-12-20T11:00:00Z", NAN),
                                          Row(4, "2026-12-20T08:00:00Z", 3.0)});
  ASSERT_EQ(series.size(), 1u);
  const lineview::PointSeries& s = series.at({"P", 2, 3});
  EXPECT_EQ(s.values, (std::vector<double>{3.0, 4.0, 5.0}));
  EXPECT_EQ(s.serials, (std::vector<std::string>{"S4", "S2", "S1"}));
  EXPECT_EQ(s.notFinite, 1);
  EXPECT_EQ(s.limits.upper, 9.0) << "the latest run's limits";
  EXPECT_EQ(lineview::PointLabel(s.key), "sweep #3 level_db_spl at 500.00 Hz");
}

}  // namespace
