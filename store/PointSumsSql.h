// The SQL of a limited point's sums, in one place for the two that compute them: the line's
// statistics over the rows of runs (store/LineQueries.h) and the sums a station keeps per day
// (store/DaySums.h). Over `run r`, `run_end e`, `run_step s` and `step_point p`.
#pragma once

#include <string>

namespace store {

// The point's key, as the statistics group by it: plan, step, point, station and limits.
inline constexpr const char* PointKeyColumns =
    "r.plan_name, s.step_index, s.name, p.point_index, p.quantity, p.frequency_hz, r.station, "
    "p.lower_limit, p.upper_limit";
// The same in a select list, each named as the day sums' table names it.
inline constexpr const char* PointKeySelect =
    "r.plan_name AS plan_name, s.step_index AS step_index, s.name AS step_name, "
    "p.point_index AS point_index, p.quantity AS quantity, p.frequency_hz AS frequency_hz, "
    "r.station AS station, p.lower_limit AS lower_limit, p.upper_limit AS upper_limit";
// The sums' columns of the day sums' table, in PointAggregates' order.
inline constexpr const char* PointSumColumns =
    "all_count, all_sum, all_squares, all_minimum, all_maximum, passing_count, passing_sum, "
    "passing_squares, passing_minimum, passing_maximum, beyond_limits, unmeasured";

// The points the statistics sum: those with a limit.
inline constexpr const char* LimitedPoint =
    "(p.lower_limit IS NOT NULL OR p.upper_limit IS NOT NULL)";

// The value a point's sums are taken from, of the limits in `lower` and `upper`: their middle,
// or the one limit.
std::string ReferenceOf(const std::string& lower, const std::string& upper);

// The aggregates of a group of points, each named as PointSumColumns names it: of the finite values
// (count, sum and sum of squares from the reference, least and greatest), of those of the runs
// that passed, the finite values beyond a limit, the values not finite.
std::string PointAggregates();

}  // namespace store
