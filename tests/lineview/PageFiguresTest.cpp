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

store::PointValue Value(const std::string& serial, double mean, std::optional<double> upper) {
  return {serial,  "2026-12-20T10:00:0" + serial.substr(1) + "Z",
          "sweep", "level_db_spl",
          500.0,   mean,
          1.0,     upper};
}

TEST(SeriesOf, KeepsTheRunsOrderLeavesOutTheNotFiniteAndTakesTheLatestLimits) {
  const lineview::PointSeries s = lineview::SeriesOf(
      {"P", 2, 3}, {Value("S1", 3.0, std::nullopt), Value("S2", NAN, 8.0), Value("S3", 5.0, 9.0)});
  EXPECT_EQ(s.values, (std::vector<double>{3.0, 5.0}));
  EXPECT_EQ(s.serials, (std::vector<std::string>{"S1", "S3"}));
  EXPECT_EQ(s.starts.back(), "2026-12-20T10:00:03Z");
  EXPECT_EQ(s.notFinite, 1);
  EXPECT_EQ(s.limits.upper, 9.0);
  EXPECT_EQ(lineview::PointLabel(s.key), "sweep #3 level_db_spl at 500.00 Hz");
}

}  // namespace
