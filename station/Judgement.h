// How a point, a step and a run are judged: the statistics of a point's readings, its margin to
// its limits, and PASS or FAIL.
#pragma once

#include <optional>
#include <vector>

#include "station/Results.h"

namespace station {

// Count, mean, sample standard deviation (n - 1) and spread of `readings` (at least one).
RepeatStatistics StatisticsOf(const std::vector<double>& readings);

// The distance of `value` to the nearer of the limits present: positive inside, negative outside;
// absent without a limit or for a value that is not finite.
std::optional<double> MarginOf(double value, const Limits& limits);

// A point of `readings` judged on its mean against `limits`, and on their standard deviation
// against `standardDeviationLimit`. It fails outside a limit, above the deviation's limit, and
// when it is limited at all and its mean is not finite.
PointResult JudgePoint(Quantity quantity, double frequencyHz, std::vector<double> readings,
                       const Limits& limits, std::optional<double> standardDeviationLimit);

// FAIL when any point fails.
Verdict StepVerdict(const std::vector<PointResult>& points);
// FAIL when any step fails.
Verdict RunVerdict(const std::vector<StepResult>& steps);

}  // namespace station
