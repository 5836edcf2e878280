/*
 * Turns the repeated readings of a point into statistics, a margin and a verdict, then folds
 * verdicts upward. JudgePoint takes the statistics first, because the margin is that of their
 * mean. StepVerdict reads the verdicts stored in the points and RunVerdict those stored in the
 * steps, so each level must be filled in before the next one is asked. The functions share no
 * state.
 */
#include "station/Judgement.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace station {

RepeatStatistics StatisticsOf(const std::vector<double>& readings) {
  if (readings.empty()) throw std::logic_error("a point without a reading");
  RepeatStatistics statistics;
  const double n = static_cast<double>(readings.size());
  statistics.count = static_cast<std::int32_t>(readings.size());
  statistics.mean = std::accumulate(readings.begin(), readings.end(), 0.0) / n;
  // With one reading the division below would be 0 / 0. Readings 90, 92 and 94 give mean 92,
  // squares 8, deviation sqrt(8 / 2) = 2 and spread 4.
  if (readings.size() > 1) {
    double squares = 0.0;
    for (double r : readings) squares += (r - statistics.mean) * (r - statistics.mean);
    statistics.standardDeviation = std::sqrt(squares / (n - 1.0));
  }
  const auto [lowest, highest] = std::minmax_element(readings.begin(), readings.end());
  statistics.spread = *highest - *lowest;
  return statistics;
}

std::optional<double> MarginOf(double value, const Limits& limits) {
  if (!std::isfinite(value) || (!limits.lower && !limits.upper)) return std::nullopt;
  std::optional<double> margin;
  // For limits 90 to 95, a value of 93 gives min(3, 2) = 2, and 96 gives min(6, -1) = -1.
  if (limits.lower) margin = value - *limits.lower;
  if (limits.upper)
    margin = margin ? std::min(*margin, *limits.upper - value) : *limits.upper - value;
  return margin;
}

PointResult JudgePoint(Quantity quantity, double frequencyHz, std::vector<double> readings,
                       const Limits& limits, std::optional<double> standardDeviationLimit) {
  PointResult point;
  point.quantity = quantity;
  point.frequencyHz = frequencyHz;
  // Must come before the readings are moved into the point, which leaves nothing to compute from.
  point.statistics = StatisticsOf(readings);
  point.readings = std::move(readings);
  point.limits = limits;
  point.standardDeviationLimit = standardDeviationLimit;
  point.margin = MarginOf(point.statistics.mean, limits);
  const bool limited = limits.lower || limits.upper || standardDeviationLimit;
  // A mean exactly on a limit has margin 0 and passes.
  const bool outside = point.margin && *point.margin < 0.0;
  // A deviation that is not finite (a reading of silence among others) fails its limit too.
  const bool scattered =
      standardDeviationLimit && !(point.statistics.standardDeviation <= *standardDeviationLimit);
  // MarginOf gives no margin for such a mean, so `outside` alone would let it pass.
  const bool unreadable = limited && !std::isfinite(point.statistics.mean);
  point.verdict = outside || scattered || unreadable ? Verdict::Fail : Verdict::Pass;
  return point;
}

// A step without points passes.
Verdict StepVerdict(const std::vector<PointResult>& points) {
  return std::any_of(points.begin(), points.end(),
                     [](const PointResult& p) { return p.verdict == Verdict::Fail; })
             ? Verdict::Fail
             : Verdict::Pass;
}

Verdict RunVerdict(const std::vector<StepResult>& steps) {
  return std::any_of(steps.begin(), steps.end(),
                     [](const StepResult& s) { return s.verdict == Verdict::Fail; })
             ? Verdict::Fail
             : Verdict::Pass;
}

}  // namespace station
