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

TEST(Quantile, InterpolatesBetweenTheNearestRanksOfTheValuesRepeated) {
  struct Case {
    std::vector<lineview::CountedValue> values;
    double q;
    double expected;
  };
  const std::vector<Case> cases = {
      {{{5, 1}, {1, 1}, {3, 1}, {2, 1}, {4, 1}}, 0.5, 3.0},
      {{{10, 1}, {20, 1}}, 0.9, 19.0},
      {{{7, 1}}, 0.9, 7.0},
      // 10 10 10 20: rank 1.5 lies between two 10s, rank 2.7 between 10 and 20.
      {{{20, 1}, {10, 3}}, 0.5, 10.0},
      {{{20, 1}, {10, 3}}, 0.9, 17.0},
      // 1 x 999 then 100: the 90th percentile is the 900th value of 1000.
      {{{1, 999}, {100, 1}}, 0.9, 1.0},
      {{{1, 999}, {100, 1}}, 1.0, 100.0},
      {{{3, 0}, {4, 2}}, 0.5, 4.0},  // a value no run had is none
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(lineview::Quantile(c.values, c.q), c.expected)
        << c.values.size() << " values, q " << c.q;
  EXPECT_TRUE(std::isnan(lineview::Quantile({}, 0.5)));
  EXPECT_TRUE(std::isnan(lineview::Quantile({{2, 0}}, 0.5)));
}

TEST(DurationsByStation, GroupsTheCountsByStationShortestFirst) {
  const auto byStation =
      lineview::DurationsByStation({{"S2", 40, 2}, {"S1", 31, 1}, {"S2", 35, 5}, {"S1", 30, 4}});
  ASSERT_EQ(byStation.size(), 2u);
  const auto& s2 = byStation.at("S2");
  ASSERT_EQ(s2.size(), 2u);
  EXPECT_EQ(s2[0].value, 35.0);
  EXPECT_EQ(s2[0].runs, 5);
  EXPECT_EQ(s2[1].value, 40.0);
  EXPECT_EQ(byStation.at("S1").front().value, 30.0);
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
