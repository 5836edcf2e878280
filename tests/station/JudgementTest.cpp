// Statistics, margins and verdicts of points, worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "station/Judgement.h"

namespace {

using station::JudgePoint;
using station::Limits;
using station::Quantity;
using station::Verdict;

// Gives StatisticsOf and JudgePoint small sets of readings and compares the results with figures
// worked out by hand. The margin comes from the limits on the value, while the verdict can also
// fail on the optional limit on the deviation. NaN stands for a reading that could not be had, and
// whether it fails the point depends on there being a limit to meet.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

TEST(RepeatStatistics, AreTheMeanTheSampleDeviationAndTheSpread) {
  // 1, 2, 3, 6: mean 3, squares 4 + 1 + 0 + 9 = 14, over n - 1 = 3.
  const station::RepeatStatistics s = station::StatisticsOf({1.0, 2.0, 3.0, 6.0});
  EXPECT_EQ(s.count, 4);
  EXPECT_DOUBLE_EQ(s.mean, 3.0);
  EXPECT_DOUBLE_EQ(s.standardDeviation, std::sqrt(14.0 / 3.0));
  EXPECT_DOUBLE_EQ(s.spread, 5.0);

  // A single reading has n - 1 = 0; its deviation is expected to be 0, not the NaN of 0 / 0.
  const station::RepeatStatistics one = station::StatisticsOf({79.5});
  EXPECT_EQ(one.count, 1);
  EXPECT_EQ(one.mean, 79.5);
  EXPECT_EQ(one.standardDeviation, 0.0);
  EXPECT_EQ(one.spread, 0.0);
}

// An absent limit leaves that side open; with both absent there is no margin at all and the point
// passes.
struct MarginCase {
  double value;
  Limits limits;
  std::optional<double> margin;
  Verdict verdict;
};

TEST(Margin, IsTheDistanceToTheNearerLimitPositiveInside) {
  const MarginCase cases[] = {
      {80.0, {78.0, 82.0}, 2.0, Verdict::Pass},
      {81.5, {78.0, 82.0}, 0.5, Verdict::Pass},
      {77.0, {78.0, 82.0}, -1.0, Verdict::Fail},
      {83.25, {78.0, 82.0}, -1.25, Verdict::Fail},
      {78.0, {78.0, 82.0}, 0.0, Verdict::Pass},  // on the limit passes
      {2.5, {std::nullopt, 3.0}, 0.5, Verdict::Pass},
      {3.5, {std::nullopt, 3.0}, -0.5, Verdict::Fail},
      {-10.0, {-12.0, std::nullopt}, 2.0, Verdict::Pass},
      {50.0, {}, std::nullopt, Verdict::Pass},
  };
  for (const MarginCase& c : cases) {
    // One reading is its own mean and no deviation limit is given, so the limits alone decide:
    // 81.5 is 3.5 above 78 and 0.5 below 82, and the smaller is the margin.
    const station::PointResult point =
        JudgePoint(Quantity::LevelDbSpl, 1000.0, {c.value}, c.limits, std::nullopt);
    ASSERT_EQ(point.margin.has_value(), c.margin.has_value()) << c.value;
    if (c.margin) {
      EXPECT_DOUBLE_EQ(*point.margin, *c.margin) << c.value;
    }
    EXPECT_EQ(point.verdict, c.verdict) << c.value;
  }
}

TEST(Verdict, FailsAScatterAboveTheDeviationLimitAndAnUnreadableLimitedValue) {
  // 79 and 81: mean 80 inside, deviation sqrt(2) = 1.41.
  EXPECT_EQ(JudgePoint(Quantity::LevelDbSpl, 500.0, {79.0, 81.0}, {78.0, 82.0}, 1.0).verdict,
            Verdict::Fail);
  EXPECT_EQ(JudgePoint(Quantity::LevelDbSpl, 500.0, {79.0, 81.0}, {78.0, 82.0}, 1.5).verdict,
            Verdict::Pass);
  // No distortion value: failing where limited, reported only where not.
  const station::PointResult limited =
      JudgePoint(Quantity::DistortionPercent, 8000.0, {Nan}, {std::nullopt, 3.0}, std::nullopt);
  EXPECT_EQ(limited.verdict, Verdict::Fail);
  // NaN has no distance to a limit, so the margin is absent rather than NaN.
  EXPECT_FALSE(limited.margin);
  EXPECT_EQ(JudgePoint(Quantity::DistortionPercent, 8000.0, {Nan}, {}, std::nullopt).verdict,
            Verdict::Pass);
  // One silent repeat among good ones makes the deviation fail too.
  EXPECT_EQ(JudgePoint(Quantity::LevelDbSpl, 500.0, {80.0, Nan}, {}, 1.0).verdict, Verdict::Fail);
}

}  // namespace
