// What the line's statistics are computed from, as the store reads it for a filter: the yields'
// and failures' tallies kept as runs end and the runs they do not hold, and the sums of each
// point's values per plan and station. Plain values: the statistics (lineview/) need no engine,
// and the tallies and sums let the store add up millions of runs where they lie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "store/ResultsStore.h"

namespace store {

// One run, with what its unit's attempts are ordered and grouped by.
struct RunTally {
  RunId id = 0;
  std::string serial;
  std::string plan;
  std::string station;
  std::string startUtc;
  RunOutcome outcome = RunOutcome::Incomplete;
  // Its end is in the yields' tallies (LineTallies::yields): its unit's yields there are those of
  // its tallied attempts alone.
  bool tallied = false;
};

// What units add to the yields of their group (docs/line-statistics.md), as counts that add up.
// A tally of the store may be negative: a later run's end takes back what its unit gave before.
struct YieldCounts {
  std::int64_t units = 0;
  std::int64_t runs = 0;
  std::int64_t incompleteRuns = 0;
  std::int64_t firstCompleted = 0;
  std::int64_t firstPassed = 0;
  std::int64_t passedBySecond = 0;  // of firstCompleted: passed at the first or second attempt
  std::int64_t lastCompleted = 0;
  std::int64_t lastPassed = 0;
};

// The counts of the units whose first attempt is of a plan, a station and a day (YYYY-MM-DD).
struct YieldTally {
  std::string plan;
  std::string station;
  std::string day;
  YieldCounts counts;
};

// Which step or point a figure belongs to. A point is one of its step's points, named by its
// index, quantity and frequency; pointIndex 0 names the step itself.
struct PointKey {
  std::string plan;
  std::int32_t stepIndex = 0;
  std::string stepName;
  std::int32_t pointIndex = 0;
  std::string quantity;
  double frequencyHz = 0.0;
};

// A key's fields in their order, for comparing keys.
inline auto PointKeyFields(const PointKey& key) {
  return std::tie(key.plan, key.stepIndex, key.stepName, key.pointIndex, key.quantity,
                  key.frequencyHz);
}

struct PointKeyOrder {
  bool operator()(const PointKey& a, const PointKey& b) const {
    return PointKeyFields(a) < PointKeyFields(b);
  }
};

// A step (pointIndex 0) or a point that failed in a run.
struct FailureTally {
  RunId run = 0;
  std::string serial;  // the run's unit, with key.plan
  PointKey key;
  // Its run's end is in the failures' tallies (LineTallies::failureCounts), and its unit with it.
  bool tallied = false;
};

// The failures' tallies of a step or point: the units that failed it, and the runs.
struct FailureCount {
  PointKey key;
  std::int64_t units = 0;
  std::int64_t runs = 0;
};

// Sums of one side of a point's values: the measured values (the points' means) that are finite.
// Sums are of the value minus `reference` (a limit, or the middle of two), so that the squares
// keep their digits when the values lie far from 0.
struct ValueSums {
  std::int64_t count = 0;
  double sum = 0.0;
  double sumOfSquares = 0.0;
  double minimum = 0.0;  // of the values themselves; meaningless when count is 0
  double maximum = 0.0;
};

// A point with limits at one station: its values in every run, and in the runs that passed.
struct PointSums {
  PointKey key;
  std::string station;
  std::optional<double> lower;
  std::optional<double> upper;
  double reference = 0.0;
  ValueSums all;
  ValueSums passingRuns;
  std::int64_t beyondLimits = 0;  // finite values outside a limit
  std::int64_t unmeasured = 0;    // values not finite (no reading): beyond its limits
};

struct LineTallies {
  // The tallies of every ended run the filter admits, where the store can answer the filter with
  // them (an empty list otherwise: those of the filter's station alone when it names one), and the
  // runs whose units' yields they cannot give alone: every run of a unit with a run not ended (at
  // the filter's station, if it names one; the tallied ones marked), or every run the filter
  // admits.
  std::vector<YieldTally> yields;
  std::vector<RunTally> runs;  // by plan, unit and start
  // The same of the failed steps and points: their tallies, where the store can answer the filter
  // with them, and the failures of every run of a unit with a run not ended (the tallied ones
  // marked), or of every run the filter admits.
  std::vector<FailureCount> failureCounts;
  std::vector<FailureTally> failures;
  std::vector<PointSums> points;  // by point and station
};

}  // namespace store
